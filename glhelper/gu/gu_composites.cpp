/*
 * Builds widgets out of nodes, shared values and controllers, which find each other through names
 * in the style tree. A builder enters its style sections, stores values under the names its parts
 * look up, adds the controllers and then declares the nodes that use them. The Begin functions
 * leave nodes open on the manager for the caller's content, so each needs its End function,
 * innermost first. Their own sections close on return, so what EndScrollBox needs again waits on
 * the manager's stacks.
 */
#include "glhelper/gu/gu_composites.h"

#include "glhelper/gu/gu_binding.h"
#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_controllers.h"
#include "glhelper/gu/gu_lookvalue.h"
#include "glhelper/gu/gu_slider.h"
#include "glhelper/gu/gu_text.h"
#include "utils/check.h"
#include "utils/color.h"

namespace gu {

namespace {

using Color = math3::Color<float>;

// A value the composite makes for its widgets: only the interface shows it.
template <class T>
StrongPtr<DataAbstract> NewValue(const T& v) {
  StrongPtr<DataAbstract> value(new DataUncached<T>(v));
  value->in_scene = false;
  return value;
}

// The button state of the box, from the cascade or new, published for the box node.
StrongPtr<DataAbstract> ButtonState(StyleManager& style) {
  DataRef<int> state(style.GetData("button_state"));
  if (!state.data) {
    style.InsertRef("button_state", state);
    // Only a value made here is marked; one found in the style keeps its own flag.
    state.data->in_scene = false;
  }
  return state.data;
}

// A selector from the button state onto the text colours; null without "textcolor0".
StrongPtr<DataAbstract> TextColor(UIManager& mgr, const StrongPtr<DataAbstract>& state) {
  StyleManager& style = mgr.style;
  if (!style.GetData("textcolor0")) return nullptr;
  StrongPtr<DataAbstract> out = NewValue(Color());
  StrongPtr<SelectorBridge<Color>> sel(new SelectorBridge<Color>(state, out));
  for (const char* name : {"textcolor0", "textcolor1", "textcolor2"}) {
    // A missing colour is skipped and the later ones move down. With only "textcolor0" and
    // "textcolor2" there are two choices: state 1 picks "textcolor2", and state 2, now out of
    // range, picks the last, which is the same colour.
    if (StrongPtr<DataAbstract> c = style.GetData(name)) sel->choices.push_back(c);
  }
  mgr.AddController(sel);
  // Comes after the choices are filled and the selector is connected: a change event that finds no
  // choices leaves the target colour as it is.
  DataRef<int>(state).Set(0);
  return out;
}

template <class Field>
void AddBindingCtrl(UIManager& mgr, const std::string& id, const std::string& name, const std::string& kind) {
  WidgetSections sections(mgr.style, name, kind);
  StyleManager& style = mgr.style;
  StrongPtr<DataAbstract> focus = NewValue(0), box_state = NewValue(0);
  // The field owns the focus and the box only displays it. A click on the box may write its state,
  // but the bridge puts the focus value back, so the box cannot look pressed while the field is
  // not waiting. Both values start at 0 because the bridge copies nothing when it is made.
  mgr.AddController(StrongPtr<Controller>(new OneWayBridge<int>(focus, box_state)));
  style.InsertValue("state", box_state);
  BeginBox(mgr, id, "");
  if (StrongPtr<DataAbstract> value = style.GetData("value")) style.InsertValue("text", value);
  style.InsertValue("focus_state", focus);
  BeginAlign(mgr, id, "inner_align");
  mgr.AddNode(StrongPtr<UINode>(new Field(mgr)));
  EndAlign(mgr);
  EndBox(mgr);
}

// The scrolled view and both bars get the same position object under these names, so moving one
// moves the others. The paths are relative to the current section and must match the align names
// in BeginScrollBox and AddScrollBar.
const char* const kPosPaths[] = {"scroll_box_inner_align/scrollbar_pos", "v_slider_inner_align/proportions",
                                 "h_slider_inner_align/proportions"};
const char* const kSizePaths[] = {"scroll_box_inner_align/scrollbar_size_out",
                                  "v_slider_inner_align/scrollbar_size_in",
                                  "h_slider_inner_align/scrollbar_size_in"};

// The array reference fixes the length at three: a path list of another length does not compile
// until this is changed too.
void InsertAt(StyleManager& style, const char* const (&paths)[3], const StrongPtr<DataAbstract>& value) {
  for (const char* path : paths) style.InsertValue(path, value);
}

// One scroll bar: a thumb box placed and sized by the bar's inner align.
void AddScrollBar(UIManager& mgr, const std::string& prefix) {
  BeginBox(mgr, "", prefix + "_slider_outer_box");
  BeginAlign(mgr, "", prefix + "_slider_inner_align");
  BeginBox(mgr, "", prefix + "_slider_inner_box");
  AddSpacer(mgr, "", prefix + "_slider_inner_spacer");
  EndBox(mgr);
  EndAlign(mgr);
  EndBox(mgr);
}

// The slider in its box; with the bridge its track maps the style's "low" to "high" range of "value".
void AddSliderWith(UIManager& mgr, const std::string& id, const std::string& name, bool bridge) {
  WidgetSections sections(mgr.style, name, "slider");
  // Must precede the slider node: the bridge replaces "value" in this section with its own 0 to 1
  // position, and the node then binds to that instead of the application's value.
  if (bridge) mgr.AddController(StrongPtr<Controller>(new SliderValueBridge(mgr)));
  BeginBox(mgr, id, "outer_box");
  BeginAlign(mgr, id, "");
  mgr.AddNode(StrongPtr<UINode>(new SliderNode(mgr)));
  EndAlign(mgr);
  EndBox(mgr);
}

}  // namespace

void BeginBox(UIManager& mgr, const std::string& id, const std::string& name) {
  mgr.debug_s.push_back("box");
  StrongPtr<DataAbstract> text_color;
  {
    WidgetSections sections(mgr.style, name, "box");
    text_color = TextColor(mgr, ButtonState(mgr.style));
    BeginAlign(mgr, id, "outer_align");
    BeginOverlay(mgr, id, "");
    mgr.AddNode(StrongPtr<UINode>(new BoxNode(mgr)));
  }
  // Inserted after the block has closed the box's own sections, so it lands in the caller's
  // section, where labels declared next can find it.
  if (text_color) mgr.style.InsertValue("text_color", text_color);
}

void EndBox(UIManager& mgr) {
  EndOverlay(mgr);
  EndAlign(mgr);
  mgr.EndNamed("box");
}

void AddTextLabel(UIManager& mgr, const std::string& text, const std::string& id, const std::string& name) {
  WidgetSections sections(mgr.style, name, "text_label");
  BeginAlign(mgr, id, "");
  mgr.AddNode(StrongPtr<UINode>(new TextNode(mgr, text)));
  EndAlign(mgr);
}

void AddTextLabelButton(UIManager& mgr, const std::string& text, const std::string& id,
                        const std::string& name) {
  WidgetSections sections(mgr.style, name, "text_label_button");
  BeginBox(mgr, id, "");
  AddTextLabel(mgr, text, id, "");
  EndBox(mgr);
}

void AddTextCtrl(UIManager& mgr, const std::string& id, const std::string& name) {
  WidgetSections sections(mgr.style, name, "text_ctrl");
  // The same value object under a second name, not a copy, so an edit of the text reaches "value".
  if (StrongPtr<DataAbstract> value = mgr.style.GetData("value")) mgr.style.InsertValue("text", value);
  AddTextLabelButton(mgr, "", id, "text_ctrl_text");
}

void AddFlowingText(UIManager& mgr, const std::string& text, const std::string& id, const std::string& name) {
  std::string line;
  // "a\nb" gives label a, a break and label b. An empty line in the middle still gets an empty
  // label and a break, while a newline at the very end adds only its break.
  for (char c : text) {
    if (c != '\n') {
      line += c;
      continue;
    }
    AddTextLabel(mgr, line, id, name);
    line.clear();
    FlexBreak(mgr);
  }
  if (!line.empty()) AddTextLabel(mgr, line, id, name);
}

void AddSlider(UIManager& mgr, const std::string& id, const std::string& name) {
  AddSliderWith(mgr, id, name, true);
}

void AddPlainSlider(UIManager& mgr, const std::string& id, const std::string& name) {
  AddSliderWith(mgr, id, name, false);
}

void AddSpinCtrl(UIManager& mgr, const std::string& id, const std::string& name) {
  WidgetSections sections(mgr.style, name, "spin_ctrl");
  auto* spin = new SpinButtonController(mgr);
  // The manager holds the controller from here on, which keeps the raw pointer valid for
  // ConnectWheel. Both steps come before the text and buttons are built, as the controller wires
  // them by name.
  mgr.AddController(StrongPtr<Controller>(spin));
  spin->ConnectWheel(mgr);
  BeginAlign(mgr, id, "spin_ctrl_outer_align");
  BeginGrid(mgr, 0, id, "");
  AddTextLabelButton(mgr, "", id, "spin_ctrl_text");
  AddSpacer(mgr, id, "spacer_h");
  BeginGrid(mgr, 1, id, "");
  BeginBox(mgr, id, "increment_button");
  EndBox(mgr);
  AddSpacer(mgr, id, "spacer_v");
  BeginBox(mgr, id, "decrement_button");
  EndBox(mgr);
  EndGrid(mgr);
  EndGrid(mgr);
  EndAlign(mgr);
}

void BeginScrollBox(UIManager& mgr, const std::string& name) {
  mgr.debug_s.push_back("scroll_box");
  mgr.scroll_box_names.push_back(name);
  WidgetSections sections(mgr.style, name, "scroll_box");
  StyleManager& style = mgr.style;
  DataRef<math3::Vec2<double>> pos;
  BindLookValue(style, "pos", pos);
  // The position goes on the stack first and the size fraction second; EndScrollBox takes them off
  // in the opposite order. Being stacks, they let scroll boxes nest.
  mgr.scroll_box_data.push_back(pos.data);
  InsertAt(style, kPosPaths, pos.data);
  StrongPtr<DataAbstract> fraction = NewValue(math3::Vec2<double>(1, 1));
  mgr.scroll_box_data.push_back(fraction);
  InsertAt(style, kSizePaths, fraction);
  BeginGrid(mgr, 0, "", "scroll_box_grid");
  BeginAlign(mgr, "", "scroll_box_inner_align");
}

void EndScrollBox(UIManager& mgr) {
  StyleManager& style = mgr.style;
  // Enters the sections that BeginScrollBox had, by hand, so that the relative paths and the bars'
  // style names resolve as they did there. Two LeaveSection calls below undo this.
  style.EnterSection(mgr.scroll_box_names.back());
  style.EnterSection("scroll_box");
  // Inserted again: the values of BeginScrollBox went with its sections, and nested boxes replaced them.
  InsertAt(style, kSizePaths, mgr.scroll_box_data.back());
  // Size first, then position. Both are Vec2<double>, so swapping them would still compile and
  // would put the position under the size names.
  mgr.scroll_box_data.pop_back();
  InsertAt(style, kPosPaths, mgr.scroll_box_data.back());
  mgr.scroll_box_data.pop_back();
  // Closes the view but not the grid, so the vertical bar becomes the next cell beside it and the
  // horizontal bar starts the row below.
  EndAlign(mgr);
  AddScrollBar(mgr, "v");
  GridNextRow(mgr);
  AddScrollBar(mgr, "h");
  EndGrid(mgr);
  style.LeaveSection();
  mgr.scroll_box_names.pop_back();
  mgr.EndNamed("scroll_box");
  style.LeaveSection();
}

void BeginPopupSubdialog(UIManager& mgr, const std::string& text, const std::string& name) {
  mgr.debug_s.push_back("popup_subdialog");
  WidgetSections sections(mgr.style, name, "popup_subdialog");
  StyleManager& style = mgr.style;
  StrongPtr<DataAbstract> state = NewValue(1), offset = NewValue(math3::Vec2<double>(0, 0));
  // One integer serves as the button's state and the popup's "hidden" flag, which is why the
  // pressed value is 0. Pressed writes 0, so the popup is not hidden; released writes OffValue(0),
  // which is 1, and hides it. It starts at 1, closed.
  style.InsertValue("open_button/button_mode", NewValue(2));
  style.InsertValue("open_button/state_pressed_value", NewValue(0));
  style.InsertValue("open_button/state", state);
  style.InsertValue("popup_align/hidden", state);
  style.InsertValue("popup_align/do_align", NewValue(0));
  style.InsertValue("popup_align/hide_on_click_outside", NewValue(1));
  style.InsertValue("popup_align/offset", offset);
  // The button's align and the popup share this value: the position stored for the button is the
  // popup's offset.
  style.InsertValue("open_button/outer_align/draw_position", offset);
  AddTextLabelButton(mgr, text, "", "open_button");
  // Without a marked node the popup stays in the container that holds its button.
  StrongPtr<UINode> host = mgr.current ? mgr.current : (mgr.stack.empty() ? nullptr : mgr.stack.back());
  VCHECK(host, "popup needs a node to attach to");
  // The host goes on the stack a second time, so the popup's align becomes its child even when the
  // host is not the innermost open node.
  mgr.stack.push_back(host);
  BeginAlign(mgr, "", "popup_align");
}

void EndPopupSubdialog(UIManager& mgr) {
  EndAlign(mgr);
  // Balances the extra host entry pushed by BeginPopupSubdialog; without it the nodes declared
  // next would still go into the host.
  mgr.EndNode();
  mgr.EndNamed("popup_subdialog");
}

void AddKeyBindingCtrl(UIManager& mgr, const std::string& id, const std::string& name) {
  AddBindingCtrl<KeyBindingNode>(mgr, id, name, "key_binding_ctrl");
}

void AddGameControllerBindingCtrl(UIManager& mgr, const std::string& id, const std::string& name) {
  AddBindingCtrl<CtrlBindingNode>(mgr, id, name, "game_controller_binding_ctrl");
}

void BeginLabelledBox(UIManager& mgr, const std::string& title, const std::string& id,
                      const std::string& name) {
  mgr.debug_s.push_back("labelled_box");
  WidgetSections sections(mgr.style, name, "labelled_box");
  // The box, grid and inner align stay open on return, so the caller's content goes into the
  // align, in the grid cell after the title.
  BeginBox(mgr, id, "");
  BeginGrid(mgr, 1, id, "");
  AddTextLabel(mgr, title, id, "labelled_box_title");
  BeginAlign(mgr, id, "inner_align");
}

void EndLabelledBox(UIManager& mgr) {
  EndAlign(mgr);
  EndGrid(mgr);
  // EndBox ends the name "box", which was pushed after "labelled_box", so it has to come before
  // the EndNamed below.
  EndBox(mgr);
  mgr.EndNamed("labelled_box");
}

}  // namespace gu
