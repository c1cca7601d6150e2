// The editing side of the text widget: keys, typed characters, the editing operations, clipboard and undo.
#include <algorithm>
#include <string>

#include "glhelper/gl/textdraw.h"
#include "glhelper/gu/gu_text.h"
#include "glhelper/gu/gu_textindex.h"
#include "glhelper/gu/keyboard.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/clipboard.h"
#include "glhelper/window/glfw27.h"
#include "utils/check.h"
#include "utils/log.h"

namespace gu {
namespace {

// The UTF-8 text of a typed character. The character event carries only the low byte of the code point;
// the window context still holds the whole code point of the event being delivered. A byte beyond 127
// without it is taken as Latin-1, so the text never receives a lone byte that is no UTF-8.
std::string TypedText(char c) {
  const unsigned byte = static_cast<unsigned char>(c);
  unsigned code = byte;
  const ContextWrapper* context = GetContextWrapper();
  if (context && context->last_code > 0x7F && (static_cast<unsigned>(context->last_code) & 0xFF) == byte)
    code = static_cast<unsigned>(context->last_code);
  if (code < 0x80) return std::string(1, c);
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return {};
  return WideToUtf8(std::wstring(1, static_cast<wchar_t>(code)));
}

}  // namespace

void TextNode::OnKey(int key, int action) {
  if (action != glfw27::kPress) return;
  const int m = Modifiers();
  const std::string t = text.Get();
  const int length = static_cast<int>(t.size());
  const int e = m == kShift ? kExtendSelection : kClearSelection;
  const int p = cursor_state.position;
  if (m == kShift && key == glfw27::kKeyInsert) {
    Paste();
  } else if (m == kControl) {
    switch (key) {
      case 'A':
        MoveCaret(0, kClearSelection);
        MoveCaret(length, kExtendSelection);
        break;
      case 'C':
      case glfw27::kKeyInsert:
        Copy();
        break;
      case 'V':
        Paste();
        break;
      case 'X':
      case glfw27::kKeyDel:
        Copy();
        DeleteForward();
        break;
      case 'Y':
        Redo();
        break;
      case 'Z':
        Undo();
        break;
      default:
        break;
    }
  } else if (m == 0 && key == glfw27::kKeyEnter) {
    if (on_enter) on_enter->Fire();
  } else if (m == 0 || m == kShift) {
    switch (key) {
      case glfw27::kKeyEsc:
        GetKeyboardManager()->SetFocus(nullptr, kFocusDirect);
        break;
      case glfw27::kKeyLeft:
        if (p > 0) {
          MoveCaret(PrevBoundary(t, p), e);
        } else if (p == -1 && length > 0) {
          MoveCaret(PrevBoundary(t, length), e);
        } else {
          MoveCaret(0, e);
          if (traversable && m == 0) FocusPrev();
        }
        break;
      case glfw27::kKeyRight:
        if (p >= 0 && p < length) {
          MoveCaret(NextBoundary(t, p), e);
        } else {
          MoveCaret(length, e);
          if (traversable && m == 0) FocusNext();
        }
        break;
      case glfw27::kKeyBackspace:
        DeleteBackward();
        break;
      case glfw27::kKeyDel:
        DeleteForward();
        break;
      case glfw27::kKeyHome:
        MoveCaret(0, e);
        break;
      case glfw27::kKeyEnd:
        MoveCaret(length, e);
        break;
      default:
        break;
    }
  }
  if (cursor_state.position >= length) cursor_state.position = -1;
}

void TextNode::OnChar(char c) {
  const int m = Modifiers();
  if (!editable || (m != 0 && m != kShift)) return;
  InsertText(TypedText(c));
}

void TextNode::MoveCaret(int index, int mode) {
  LogChange();
  // The end of the text is that of the text now, which the last drawing may not have shown yet.
  const int length = static_cast<int>(text.Get().size());
  CursorState& c = cursor_state;
  const int old = c.position < 0 ? length : c.position;
  c.position = index;
  int d = index;
  if (index >= length) {
    c.position = -1;
    d = length;
  } else if (index < 0) {
    d = length;
  }
  if (mode == kClearSelection) {
    c.selection_begin = c.selection_end = c.anchor = -1;
  } else if (mode == kExtendSelection) {
    if (c.anchor < 0) c.anchor = old;
    c.selection_begin = std::min(c.anchor, d);
    c.selection_end = std::max(c.anchor, d);
  }
  ShowCaret();
}

bool TextNode::ClampSelection(const std::string& t) {
  CursorState& c = cursor_state;
  const int n = static_cast<int>(t.size());
  c.selection_begin = std::min(c.selection_begin, n);
  c.selection_end = std::min(c.selection_end, n);
  if (c.selection_begin < 0 || c.selection_begin >= c.selection_end) return false;
  // A text changed elsewhere may leave an end inside a character: the whole character counts.
  c.selection_begin = CharStart(t, c.selection_begin);
  if (CharStart(t, c.selection_end) != c.selection_end) c.selection_end = NextBoundary(t, c.selection_end);
  return true;
}

bool TextNode::DeleteSelection() {
  if (!editable) return false;
  std::string t = text.Get();
  CursorState& c = cursor_state;
  // A selection left over an empty text would swallow the first character typed after it.
  if (t.empty()) c.selection_begin = c.selection_end = -1;
  if (t.empty() || !ClampSelection(t)) return false;
  t.erase(c.selection_begin, c.selection_end - c.selection_begin);
  c.position = c.selection_begin;
  c.selection_begin = c.selection_end = c.anchor = -1;
  text.Set(t);
  return true;
}

std::string TextNode::GetSelectedText() {
  const std::string t = text.Get();
  if (t.empty() || !ClampSelection(t)) return {};
  return t.substr(cursor_state.selection_begin, cursor_state.selection_end - cursor_state.selection_begin);
}

bool TextNode::InsertText(const std::string& s) {
  if (!editable) return false;
  DeleteSelection();
  std::string t = text.Get();
  if (s.empty()) return false;
  CursorState& c = cursor_state;
  if (c.position < 0) {
    t += s;
  } else if (c.position < static_cast<int>(t.size())) {
    const int at = CharStart(t, c.position);
    t.insert(at, s);
    c.position = at + static_cast<int>(s.size());
  } else {
    t += s;
    c.position = -1;
  }
  text.Set(t);
  ShowCaret();
  return true;
}

void TextNode::DeleteBackward() {
  DeleteCharacter(true);
}

void TextNode::DeleteForward() {
  DeleteCharacter(false);
}

// Writes the text back even when nothing went, so the change event always follows the key.
void TextNode::DeleteCharacter(bool backward) {
  if (!editable) return;
  LogChange();
  if (DeleteSelection()) return;
  std::string t = text.Get();
  CursorState& c = cursor_state;
  const int n = static_cast<int>(t.size());
  int at = -1;
  if (backward && n > 0 && c.position != 0)
    at = CharStart(t, c.position < 0 ? n - 1 : std::min(c.position - 1, n - 1));
  else if (!backward && c.position >= 0 && c.position < n)
    at = CharStart(t, c.position);
  if (at >= 0) {
    t.erase(at, CharLength(t, at));
    if (c.position >= 0) c.position = at;
  }
  text.Set(t);
}

void TextNode::Copy() {
  const std::string s = GetSelectedText();
  if (!s.empty()) GetX11Clipboard().Set(s);
}

void TextNode::Paste() {
  InsertText(GetX11Clipboard().Get());
}

bool TextNode::LogChange() {
  if (undo_length <= 0) return false;
  // A log of one would drop each entry as soon as it is written: two is the smallest that works.
  const size_t capacity = static_cast<size_t>(std::max(undo_length, 2));
  const std::string t = text.Get();
  const int size = static_cast<int>(undo_log.size());
  if (undo_pos >= 0 && undo_pos < size && undo_log[undo_pos].text == t) return false;
  ++undo_pos;
  if (undo_pos < size) {
    // A change after undos: the undone entries cannot be redone any more.
    undo_log.erase(undo_log.begin() + undo_pos + 1, undo_log.end());
  } else {
    undo_log.emplace_back();
    if (undo_log.size() >= capacity) undo_log.pop_front();
  }
  undo_pos = static_cast<int32_t>(undo_log.size()) - 1;
  VCHECK(undo_pos >= 0, "undo_pos>=0");
  undo_log[undo_pos] = {cursor_state, t};
  return true;
}

void TextNode::Undo() {
  if (!editable) return;
  utils::OutLine("Undo");
  LogChange();
  if (undo_pos < 1) return;
  --undo_pos;
  if (undo_pos >= static_cast<int>(undo_log.size())) return;
  const UndoEntry entry = undo_log[undo_pos];
  text.Set(entry.text);
  cursor_state = entry.cursor;
}

void TextNode::Redo() {
  if (!editable) return;
  utils::OutLine("Redo");
  if (undo_pos + 1 >= static_cast<int>(undo_log.size())) return;
  ++undo_pos;
  const UndoEntry entry = undo_log[undo_pos];
  text.Set(entry.text);
  cursor_state = entry.cursor;
}

void TextNode::StoreCursor() {
  if (undo_pos >= 0 && undo_pos < static_cast<int>(undo_log.size())) undo_log[undo_pos].cursor = cursor_state;
}

}  // namespace gu
