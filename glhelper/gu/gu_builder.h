// The builder: nested Begin, End and Add calls that declare the widget tree, each entering style sections
// named after the widget and its kind while the node is made.
#pragma once

#include <cstdint>
#include <string>

#include "glhelper/gu/gu_manager.h"

namespace gu {

// Enters the sections of a widget's name and of its kind; leaves both when it goes, also when a node's
// constructor throws.
class WidgetSections {
 public:
  WidgetSections(StyleManager& sm, const std::string& name, const std::string& kind) : style(sm) {
    sm.EnterSection(name);
    sm.EnterSection(kind);
  }
  ~WidgetSections() {
    style.LeaveSection();
    style.LeaveSection();
  }
  WidgetSections(const WidgetSections&) = delete;
  WidgetSections& operator=(const WidgetSections&) = delete;

 private:
  StyleManager& style;
};

// columns: cells per row; 0: rows end only at GridNextRow.
void BeginGrid(UIManager& mgr, int32_t columns, const std::string& id, const std::string& name);
void EndGrid(UIManager& mgr);

// Lines of items: an outer grid stacks inner grids, rows when vertical is false, columns when true.
void BeginFlex(UIManager& mgr, bool vertical, const std::string& id, const std::string& name);
// Ends the line in the grid on top of the stack and starts the next one with the same column count.
void FlexBreak(UIManager& mgr);
void EndFlex(UIManager& mgr);

void BeginPager(UIManager& mgr, const std::string& id, const std::string& name);
void EndPager(UIManager& mgr);
void BeginAlign(UIManager& mgr, const std::string& id, const std::string& name);
void EndAlign(UIManager& mgr);
void BeginOverlay(UIManager& mgr, const std::string& id, const std::string& name);
void EndOverlay(UIManager& mgr);

void AddSpacer(UIManager& mgr, const std::string& id, const std::string& name);
// A row break of the enclosing grid; enters no section.
void GridNextRow(UIManager& mgr);

// A common style scope for what is declared until the matching End.
void BeginSection(UIManager& mgr, const std::string& name);
void EndSection(UIManager& mgr);

// Radio buttons declared inside share one state and count their pressed values up from the group's
// "state_pressed_value" (0 unless the style gives one).
void BeginRadioGroup(UIManager& mgr, const std::string& name);
void EndRadioGroup(UIManager& mgr);

}  // namespace gu
