// Minimal stand-in: an empty page holding the place of the Controls page in the notebook.
#include "glhelper/gu/gu_builder.h"
#include "shell/gutest.h"
#include "ui/pages.h"

void BuildControlsPage(GUTest& gui) {
  gu::BeginFlex(gui.mUIManager, false, "", "");
  gu::EndFlex(gui.mUIManager);
}
