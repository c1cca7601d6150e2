// The scores page of the menu: one grid per time window whose value labels follow the score cells.
#include "glhelper/config/translation.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_composites.h"
#include "world/scorekeeper.h"

namespace {

std::string PageTr(const std::string& text) {
  return TranslateText(text.c_str());
}

}  // namespace

// Builds one pager page per window. Begin calls are closed by their End calls in reverse order. A
// grid row has three places, for name, current and best; the heading row fills the first with a
// spacer.
void ScoreKeeper::BuildScoresPage(gu::UIManager& mgr) {
  gu::BeginSection(mgr, "scores_box");
  gu::BeginPager(mgr, "", "scores_pager");
  for (Window& w : windows) {
    const int window = static_cast<int>(&w - windows.data());
    gu::BeginFlex(mgr, false, "", "");
    gu::AddTextLabel(mgr, PageTr(ScoreWindowCaption(window)), "", "header");
    gu::FlexBreak(mgr);
    gu::BeginGrid(mgr, 0, "", "");
    gu::AddSpacer(mgr, "", "spacer_1");
    gu::AddTextLabel(mgr, "    " + PageTr("cur"), "", "");
    gu::AddTextLabel(mgr, PageTr("max"), "", "");
    gu::GridNextRow(mgr);
    for (int k = 0; k < kStatCount; ++k) {
      gu::BeginSection(mgr, ScoreStatSignedName(k)[0] == '-' ? "negative_row" : "positive_row");
      gu::AddTextLabel(mgr, PageTr(ScoreStatName(k)) + ":", "", "row_label");
      gu::BeginSection(mgr, "cell");
      // Fills the cells before the labels are tied to them, so the page starts with the present
      // counts.
      WriteCells(w, k);
      // The two value labels are added without text of their own; it comes from these entries, set
      // under the labels' names while the cell section is open.
      mgr.style.InsertValue("cur_text/text", w.current_cell[k].GetData());
      mgr.style.InsertValue("max_text/text", w.best_cell[k].GetData());
      gu::AddTextLabel(mgr, "", "", "cur_text");
      gu::AddTextLabel(mgr, "", "", "max_text");
      gu::EndSection(mgr);
      gu::EndSection(mgr);
      gu::GridNextRow(mgr);
    }
    gu::EndGrid(mgr);
    gu::EndFlex(mgr);
  }
  gu::EndPager(mgr);
  gu::EndSection(mgr);
}
