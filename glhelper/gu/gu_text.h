// The text widget: a shared text in one font, shown as a label or edited as a field with caret,
// selection, clipboard and undo, and a numeric mode in which the wheel or a right-button drag changes it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/gu/gu_node.h"
#include "utils/color.h"
#include "utils/vec.h"

namespace gu {

class TextNode : public UINode {
 public:
  // Indices are byte offsets into the UTF-8 text that always fall between whole characters; -1 as the
  // position stands for the end of the text, -1 in the selection for none.
  struct CursorState {
    int32_t position = -1;
    int32_t selection_begin = -1;
    int32_t selection_end = -1;
    int32_t anchor = 0;
  };

  struct UndoEntry {
    CursorState cursor;
    std::string text;
  };

  // Bits of the modifier mask, read from the live key state.
  static constexpr int kShift = 1;
  static constexpr int kAlt = 2;
  static constexpr int kControl = 4;

  // Modes of MoveCaret; other values leave the selection.
  static constexpr int kClearSelection = 0;
  static constexpr int kExtendSelection = 1;

  // Reads its style from the section "_text" below the active sections.
  TextNode(UIManager& manager, const std::string& default_text);
  ~TextNode() override;

  math3::Vec2<double> GetPriority() override;
  // Takes the measured size of its text; draws selection, text and caret.
  void Draw(DrawParams& params) override;
  // Places the caret with the left button; changes the number with the wheel or a right-button drag.
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;
  void OnGotFocus(int how) override;
  void OnLostFocus() override;
  bool TakesFocus() override;
  bool IsTraversable() override;
  void OnChar(char c) override;
  void OnKey(int key, int action) override;

  virtual void OnTextChanged(DataRefCached<std::string>& changed);
  // The editing operations; those that change the text do nothing on a field that is not editable.
  virtual bool DeleteSelection();
  virtual std::string GetSelectedText();
  // Replaces the selection by s at the caret.
  virtual bool InsertText(const std::string& s);
  virtual void DeleteBackward();
  virtual void DeleteForward();
  virtual void Copy();
  virtual void Paste();

  void Remeasure();
  // The position entry nearest to the x of position; the entry count past the last one.
  int32_t NearestCharIndex(math3::Vec2<double> position);
  void ShowCaret();
  int32_t GetCaret();
  // kClearSelection clears the selection, kExtendSelection extends it from the anchor.
  void MoveCaret(int index, int mode);
  // Records the text with the cursor unless the current entry holds that text already.
  bool LogChange();
  void Undo();
  void Redo();
  void StoreCursor();

  math3::Vec2<double> min_size{0, 0};
  math3::Vec2<double> max_size{1e20, 1e20};
  math3::Vec2<double> priority{0, 0};
  math3::Vec2<double> drawn_size{0, 0};
  DataRef<math3::Color<float>> text_color;
  bool default_select_color = false;
  DataRef<math3::Color<float>> select_color;
  std::string font_name;
  int32_t font_size = 14;
  DataRefCached<std::string> text;
  // 1 while the node has the keyboard focus.
  DataRef<int> focus_state;
  bool editable = false;
  bool traversable = true;
  bool caret = true;
  bool has_select = true;
  bool numeric = false;
  bool numeric_spin = true;
  double numeric_scroll_delta_abs = 0.01;
  double numeric_scroll_delta_rel = 0.01;
  // Capacity of the undo log; 0 or less turns logging off.
  int32_t undo_length = 50;
  bool mouse_grabbed = false;
  int32_t saved_mouse_position[2] = {0, 0};
  math3::Vec2<double> spin_centre{0, 0};
  StrongPtr<GUIEventSender, true> on_enter;
  CursorState cursor_state;
  std::deque<UndoEntry> undo_log;
  int32_t undo_pos = -1;
  // The pen before the first character, then after each one, padded to one entry per byte.
  std::vector<math3::Vec2<float>> char_positions;
  // Whether char_positions came from drawing, where a line feed breaks the line and takes no entry.
  bool positions_break_lines = false;
  std::string shown_text;
  EventReceiverFunc<TextNode, DataRefCached<std::string>&, &TextNode::OnTextChanged> mOnTextChanged;

 protected:
  // The held modifiers as kShift, kAlt and kControl bits.
  static int Modifiers();

 private:
  // The numeric mode's change of the number for a mouse event; 0 for none.
  double NumericDelta(const MouseState& state, const MouseState& previous);
  void ChangeNumber(double delta, int modifiers);
  // Backspace or Delete: the selection, else the one character before or after the caret.
  void DeleteCharacter(bool backward);
  // Clamps the selection to the text and widens it to whole characters; true when it selects something.
  bool ClampSelection(const std::string& t);
  // The position entry of the caret.
  size_t CaretEntry();
};

}  // namespace gu
