/*
 * Builds the widget tree through the manager from nested calls. A container's Begin records its
 * kind, makes the node inside temporary style sections and opens it; its End closes the node and
 * then the recorded kind, so calls must pair in reverse order. Flex is composed of two nested
 * grids, while sections and radio groups only open style levels that stay until their End.
 */
#include "glhelper/gu/gu_builder.h"

#include "glhelper/gu/gu_align.h"
#include "glhelper/gu/gu_grid.h"
#include "glhelper/gu/gu_overlay.h"
#include "glhelper/gu/gu_pager.h"
#include "glhelper/gu/gu_spacer.h"
#include "utils/check.h"

namespace gu {
namespace {

// The sections are active only while the node is made, so the children declared next see the sections
// of their own calls, not those of their container.
template <class N, class... Args>
void BeginKind(UIManager& mgr, const std::string& kind, const std::string& id, const std::string& name,
               Args... args) {
  mgr.debug_s.push_back(kind);
  WidgetSections sections(mgr.style, name, kind);
  mgr.BeginNode(StrongPtr<UINode>(new N(mgr, args...)), id);
}

void EndKind(UIManager& mgr, const std::string& kind) {
  mgr.EndNode();
  mgr.EndNamed(kind);
}

}  // namespace

void BeginGrid(UIManager& mgr, int32_t columns, const std::string& id, const std::string& name) {
  BeginKind<GridNode>(mgr, "grid", id, name, columns);
}

void EndGrid(UIManager& mgr) {
  EndKind(mgr, "grid");
}

void BeginFlex(UIManager& mgr, bool vertical, const std::string& id, const std::string& name) {
  mgr.debug_s.push_back("flex");
  WidgetSections sections(mgr.style, name, "flex");
  // Zero columns means a row never fills up. With vertical false, the outer grid's single column
  // stacks the lines and the inner grid sets items side by side; vertical swaps the two.
  BeginGrid(mgr, vertical ? 0 : 1, id, "outer_grid");
  BeginGrid(mgr, vertical ? 1 : 0, id, "inner_grid");
}

void FlexBreak(UIManager& mgr) {
  VCHECK(!mgr.stack.empty(), "!mgr.stack.empty()");
  auto* grid = dynamic_cast<GridNode*>(mgr.stack.back().get());
  VCHECK(grid, "node.ok()");
  // Read before EndGrid, as grid is a raw pointer and should not be used once its node is closed.
  const int32_t columns = grid->max_columns;
  EndGrid(mgr);
  BeginGrid(mgr, columns, "", "inner_grid");
}

void EndFlex(UIManager& mgr) {
  // Two grids were opened, inner and outer, so both are closed before the flex name itself.
  EndGrid(mgr);
  EndGrid(mgr);
  mgr.EndNamed("flex");
}

void BeginPager(UIManager& mgr, const std::string& id, const std::string& name) {
  BeginKind<PagerNode>(mgr, "pager", id, name);
}

void EndPager(UIManager& mgr) {
  EndKind(mgr, "pager");
}

void BeginAlign(UIManager& mgr, const std::string& id, const std::string& name) {
  BeginKind<AlignNode>(mgr, "align", id, name);
}

void EndAlign(UIManager& mgr) {
  EndKind(mgr, "align");
}

void BeginOverlay(UIManager& mgr, const std::string& id, const std::string& name) {
  BeginKind<OverlayNode>(mgr, "overlay", id, name);
}

void EndOverlay(UIManager& mgr) {
  EndKind(mgr, "overlay");
}

void AddSpacer(UIManager& mgr, const std::string&, const std::string& name) {
  WidgetSections sections(mgr.style, name, "spacer");
  mgr.AddNode(StrongPtr<UINode>(new SpacerNode(mgr)));
}

void GridNextRow(UIManager& mgr) {
  mgr.AddNode(StrongPtr<UINode>(new GridNextRowNode(mgr)));
}

void BeginSection(UIManager& mgr, const std::string& name) {
  mgr.style.EnterSection(name);
}

void EndSection(UIManager& mgr) {
  mgr.style.LeaveSection();
}

void BeginRadioGroup(UIManager& mgr, const std::string& name) {
  StyleManager& style = mgr.style;
  style.EnterSection("radio");
  style.EnterSection(name);
  // Inserted into the level just opened, so they go when the group is left.
  if (!style.GetData("state_pressed_value"))
    style.InsertValue("state_pressed_value", StrongPtr<DataAbstract, true>(new DataUncached<int>(0)));
  // Mode 2 makes each button that reads it replace the pressed value with one higher, so three
  // buttons starting from 0 get 0, 1 and 2.
  style.InsertValue("button_mode", StrongPtr<DataAbstract, true>(new DataUncached<int>(2)));
}

void EndRadioGroup(UIManager& mgr) {
  mgr.style.LeaveSection();
  mgr.style.LeaveSection();
}

}  // namespace gu
