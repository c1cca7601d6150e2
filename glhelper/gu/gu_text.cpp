/*
 * Draws a text field and handles its caret, selection and numeric dragging. Remeasure and Draw
 * both fill char_positions, a list of pen positions that starts at the origin, and
 * positions_break_lines records which of the two layouts it holds; caret, selection and mouse code
 * translate between its entries and byte offsets in the text. A change of the text value leads
 * through OnTextChanged to a new measurement, and a new size notifies the parent. Numeric input
 * runs from OnMouse through NumericDelta, which yields a step, to ChangeNumber, which rewrites the
 * text.
 */
#include "glhelper/gu/gu_text.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

#include "glhelper/config/data.h"
#include "glhelper/gl/textdraw.h"
#include "glhelper/gu/gu_lookvalue.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/gu/gu_textindex.h"
#include "glhelper/window/glfw27.h"
#include "glhelper/window/inputstate.h"
#include "utils/check.h"
#include "utils/log.h"

namespace gu {
namespace {

using V = math3::Vec2<double>;

double ReadNumber(StyleManager& style, const std::string& name, double fallback) {
  // An empty value means the fallback, while text that is no number reads as 0, as strtod returns
  // without a conversion.
  const std::string value = style.GetString(name);
  return value.empty() ? fallback : std::strtod(value.c_str(), nullptr);
}

void FillRect(double x0, double y0, double x1, double y1) {
  glBegin(GL_QUADS);
  glVertex2d(x0, y0);
  glVertex2d(x1, y0);
  glVertex2d(x1, y1);
  glVertex2d(x0, y1);
  glEnd();
}

// The fractional part of c + 0.5: a colour that stands apart from the text's.
float Contrast(float c) {
  // 0.25 gives 0.75, 0.75 gives 0.25 and 1 gives 0.5, so the result lies half the range away from
  // c.
  return (c + 0.5f) - std::floor(c + 0.5f);
}

}  // namespace

TextNode::TextNode(UIManager& mgr, const std::string& default_text) : UINode(&mgr), mOnTextChanged(this) {
  StyleManager& style = mgr.style;
  style.EnterSection("_text");
  text_color.Bind(style.GetData("text_color"));
  if (!text_color.data) text_color.CreateData({1, 1, 1});
  select_color.Bind(style.GetData("select_color"));
  if (!select_color.data) {
    select_color.CreateData({0.5f, 0.5f, 0.5f});
    default_select_color = true;
  }
  if (StrongPtr<DataAbstract, true> bound = style.GetData("text"))
    text.Bind(bound);
  else
    text.Set(default_text);
  BindLookValue(style, "focus_state", focus_state);
  // Connected once the initial text is in place; the first measurement is the explicit Remeasure
  // below, which needs the font name and size read before it.
  text.change_event.Connect(mOnTextChanged);
  editable = style.GetInt("editable", 0) != 0;
  traversable = style.GetInt("traversable", 1) != 0;
  caret = style.GetInt("caret", 1) != 0;
  has_select = style.GetInt("has_select", caret ? 1 : 0) != 0;
  numeric = style.GetInt("numeric", 0) != 0;
  numeric_spin = style.GetInt("numeric_spin", 1) != 0;
  numeric_scroll_delta_abs = ReadNumber(style, "numeric_scroll_delta_abs", 0.01);
  numeric_scroll_delta_rel = ReadNumber(style, "numeric_scroll_delta_rel", 0.01);
  undo_length = style.GetInt("undo_length", 50);
  if (!editable) undo_length = 0;
  font_name = style.GetString("font_name");
  font_size = style.GetInt("font_size", 14);
  on_enter = style.GetEvent("on_enter");
  Remeasure();
  style.LeaveSection();
}

TextNode::~TextNode() {
  // The text value may be shared and outlive the node, so the receiver is cut off before the
  // members it works on are destroyed.
  mOnTextChanged.Disconnect();
}

math3::Vec2<double> TextNode::GetPriority() {
  return priority;
}

bool TextNode::TakesFocus() {
  return true;
}

bool TextNode::IsTraversable() {
  return traversable;
}

// Left and right keys set the same bit. Callers that compare with == therefore ask for that
// modifier alone, while a test with & also accepts combinations.
int TextNode::Modifiers() {
  using namespace glfw27;
  int m = 0;
  if (GetKey(kKeyLShift) || GetKey(kKeyRShift)) m |= kShift;
  if (GetKey(kKeyLAlt) || GetKey(kKeyRAlt)) m |= kAlt;
  if (GetKey(kKeyLCtrl) || GetKey(kKeyRCtrl)) m |= kControl;
  return m;
}

void TextNode::OnTextChanged(DataRefCached<std::string>&) {
  Remeasure();
}

void TextNode::Remeasure() {
  BeginText(font_name, font_size, 0);
  char_positions.assign(1, {0, 0});
  MeasureTextPositions(text.Get(), char_positions, false);
  positions_break_lines = false;
  // The last entry is the pen after the whole text, so its x is the width; for an empty text it is
  // the initial entry, 0.
  const V size(char_positions.back().x, GetTextLineHeight());
  EndText();
  // An unchanged size ends here, which spares the parent a new layout when an edit keeps the
  // width.
  if (size == min_size) return;
  min_size = max_size = size;
  NotifyParent();
}

size_t TextNode::CaretEntry() {
  const size_t last = char_positions.size() - 1;
  // A negative position stands for the end of the text. The minimum below keeps the index valid
  // when the text has grown since the positions were recorded.
  if (cursor_state.position < 0) return last;
  const int entry = EntryOfByte(text.Get(), cursor_state.position, positions_break_lines);
  return std::min(static_cast<size_t>(entry), last);
}

void TextNode::Draw(DrawParams& params) {
  params.used_size = ClampedSize(params.size, min_size, max_size);
  drawn_size = params.used_size;
  if (params.draw_flag != DrawParams::kDraw) return;
  const double line_height = min_size.y;
  const math3::Color<float> colour = text_color.Get();
  CursorState& c = cursor_state;
  if (has_select && IsFocused() && c.selection_begin >= 0) {
    VCHECK(c.selection_end >= c.selection_begin, "cursor_state.selection_end>=cursor_state.selection_begin");
    const std::string t = text.Get();
    const int n = static_cast<int>(t.size());
    // OnGotFocus sets the end to the largest integer to select everything; for a text of 3 bytes
    // it becomes 3 here.
    c.selection_begin = std::min(c.selection_begin, n);
    c.selection_end = std::min(c.selection_end, n);
    const size_t last = char_positions.size() - 1;
    const auto& b =
        char_positions[std::min<size_t>(EntryOfByte(t, c.selection_begin, positions_break_lines), last)];
    const auto& e =
        char_positions[std::min<size_t>(EntryOfByte(t, c.selection_end, positions_break_lines), last)];
    const math3::Color<float> s =
        default_select_color ? math3::Color<float>(Contrast(colour.r), Contrast(colour.g), Contrast(colour.b))
                             : select_color.Get();
    // The selection is filled before the text so that the glyphs land on top, and with texturing
    // off so that it shows the plain colour.
    glDisable(GL_TEXTURE_2D);
    glColor3f(s.r, s.g, s.b);
    FillRect(b.x, b.y, e.x, b.y + line_height);
  }
  glPushMatrix();
  BeginText(font_name, font_size, 0);
  glColor3f(colour.r, colour.g, colour.b);
  shown_text = text.Get();
  // The positions are rebuilt while drawing, so that later clicks and caret moves refer to the
  // layout that is on screen.
  char_positions.clear();
  char_positions.reserve(shown_text.size() + 1);
  char_positions.emplace_back(0.f, 0.f);
  DrawTextPositions(shown_text, char_positions, true);
  positions_break_lines = true;
  EndText();
  // Restores the node's own coordinates, which the caret rectangle below is given in.
  glPopMatrix();
  if (!caret || !IsFocused()) return;
  const int n = static_cast<int>(shown_text.size());
  if (c.position > n) c.position = n;
  const auto& p = char_positions[CaretEntry()];
  glColor3f(colour.r, colour.g, colour.b);
  FillRect(p.x - 1, p.y, p.x + 1, p.y + line_height);
}

// Bisects for the last entry not right of x, then picks the nearer of it and its successor. With
// entries at 0, 10 and 20, x = 14 ends with lo = 1 and hi = 2 and gives 1, as 6 > 4; x = 25 gives
// 3, one past the last entry.
int32_t TextNode::NearestCharIndex(math3::Vec2<double> position) {
  const int count = static_cast<int>(char_positions.size());
  const double x = position.x;
  int lo = 0, hi = count;
  while (hi > lo + 1) {
    const int mid = (lo + hi) / 2;
    if (char_positions[mid].x > x)
      hi = mid;
    else
      lo = mid;
  }
  if (hi == count) return count;
  return (char_positions[hi].x - x) > (x - char_positions[lo].x) ? lo : hi;
}

void TextNode::ShowCaret() {
  UINode* up = GetParent();
  if (!up) return;
  const auto& p = char_positions[CaretEntry()];
  up->ShowRect(this, p.x - 1, p.y, p.x + 3, p.y + min_size.y);
}

int32_t TextNode::GetCaret() {
  return cursor_state.position >= 0 ? cursor_state.position : static_cast<int32_t>(text.Get().size());
}

// Focus by traversal puts the caret at the end it came from, the start going forward and the end
// going backward; direct focus leaves it where it was.
void TextNode::OnGotFocus(int how) {
  if (how == kFocusForward) {
    cursor_state.position = 0;
    cursor_state.anchor = 0;
  } else if (how == kFocusBackward) {
    const std::string t = text.Get();
    cursor_state.position = -1;
    cursor_state.anchor = t.empty() ? -1 : CharStart(t, static_cast<int>(t.size()) - 1);
  }
  focus_state.Set(1);
  // Everything shows as selected however long the text, and typing replaces it.
  cursor_state.selection_begin = 0;
  cursor_state.selection_end = std::numeric_limits<int32_t>::max();
}

void TextNode::OnLostFocus() {
  utils::OutLine("TextNode::OnLostFocus");
  focus_state.Set(0);
  cursor_state.selection_begin = 0;
  cursor_state.selection_end = 0;
}

bool TextNode::OnMouse(const math3::Vec2<double>& position, int, const MouseState& state,
                       const MouseState& previous) {
  const int m = Modifiers();
  if (caret && (state.buttons & 1) && IsFocused()) {
    // Holding the hover keeps events coming as kMouseOutside when a drag leaves the field.
    SetHovered(true);
    const int entry = NearestCharIndex(position);
    // The first event of a press starts a new selection unless Shift alone is down; later events
    // with the button still held extend it.
    const int mode = (m == kShift || (previous.buttons & 1)) ? kExtendSelection : kClearSelection;
    MoveCaret(ByteOfEntry(text.Get(), entry, positions_break_lines), mode);
    SetFocus();
  }
  const double d = NumericDelta(state, previous);
  if (d != 0) ChangeNumber(d, m);
  return true;
}

double TextNode::NumericDelta(const MouseState& c, const MouseState& q) {
  double d = 0;
  if (editable && (c.buttons & 2) && IsFocused()) {
    SetHovered(true);
    if (numeric_spin) {
      if (q.buttons & 2) {
        const V now = V(c.x, c.y) - spin_centre;
        const V before = V(q.x, q.y) - spin_centre;
        // Both points must be more than 20 units from the centre, where angles are steady. The
        // atan2 of cross and dot product is the signed turn between them: from (30, 0) to (0, 30)
        // it is a quarter turn, so d is about 31.4.
        if (now.x * now.x + now.y * now.y > 400 && before.x * before.x + before.y * before.y > 400)
          d = 20 * std::atan2(before.x * now.y - before.y * now.x, before.x * now.x + before.y * now.y);
      } else {
        // The point where the button went down becomes the centre of the spin.
        spin_centre = {static_cast<double>(c.x), static_cast<double>(c.y)};
      }
    } else if (q.buttons & 2) {
      d = q.y - c.y;
    } else if (!mouse_grabbed) {
      mouse_grabbed = true;
      // The position is saved before the cursor is disabled, so that the release can put the
      // pointer back where the drag began.
      glfw27::GetMousePos(&saved_mouse_position[0], &saved_mouse_position[1]);
      glfw27::DisableMouseCursor();
    }
  } else if (mouse_grabbed) {
    glfw27::EnableMouseCursor();
    glfw27::SetMousePos(saved_mouse_position[0], saved_mouse_position[1]);
    mouse_grabbed = false;
  }
  // A wheel step replaces any drag step of the same event and, unlike dragging, does not need the
  // focus.
  if (editable && numeric && c.wheel != q.wheel) d = c.wheel - q.wheel;
  return d;
}

void TextNode::ChangeNumber(double d, int m) {
  std::istringstream in(text.Get());
  // The classic locale keeps the decimal point a dot for reading and writing, whatever the global
  // locale is.
  in.imbue(std::locale::classic());
  // A text that does not begin with a number reads as 0.
  double v = 0;
  in >> v;
  if ((m & kControl) != 0) {
    // The sign flips the exponent for negative numbers so that a positive d still raises the
    // value: with a relative step of 0.01 and d = 1, 100 becomes 101 and -100 about -99.01. Zero
    // stays zero.
    const double s = v > 0 ? 1 : -1;
    v *= std::pow(numeric_scroll_delta_rel + 1, s * d);
  } else {
    // Control has been dealt with above, so these are the remaining combinations. With an absolute
    // step of 0.01 and d = 3, the value moves by 0.03, with Shift by 0.003 and with Alt by 0.3.
    const double f = m == kShift ? 0.1 : m == kAlt ? 10 : m == (kShift | kAlt) ? 100 : 1;
    v += f * d * numeric_scroll_delta_abs;
  }
  std::ostringstream out;
  out.imbue(std::locale::classic());
  if (dynamic_cast<const DataUncached<int>*>(text.data.get())) {
    // An integer value holds no fraction and reads no exponent form: the field shows the whole number
    // the value then holds, so a Shift step (a tenth) leaves it as it is. Adding 0 turns -0 into 0.
    out << std::fixed << std::setprecision(0) << std::round(v) + 0.0;
  } else {
    out << v;
  }
  text.Set(out.str());
  LogChange();
}

}  // namespace gu
