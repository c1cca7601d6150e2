// Minimal stand-in: two empty pages holding the places of the Editor and Editing Tips pages.
#include "glhelper/gu/gu_builder.h"
#include "shell/gutest.h"
#include "ui/pages.h"

void BuildEditorPages(GUTest& gui) {
  for (int page = 0; page < 2; ++page) {
    gu::BeginFlex(gui.mUIManager, false, "", "");
    gu::EndFlex(gui.mUIManager);
  }
}
