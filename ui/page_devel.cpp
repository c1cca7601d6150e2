// Minimal stand-in: an empty page holding the place of the Devel page in the notebook.
#include "glhelper/gu/gu_builder.h"
#include "shell/gutest.h"
#include "ui/pages.h"

void BuildDevelPage(GUTest& gui) {
  gu::BeginFlex(gui.mUIManager, false, "", "");
  gu::EndFlex(gui.mUIManager);
}
