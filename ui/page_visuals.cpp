// Minimal stand-in: an empty page holding the place of the Visuals page in the notebook.
#include "glhelper/gu/gu_builder.h"
#include "shell/gutest.h"
#include "ui/pages.h"

void BuildVisualsPage(GUTest& gui) {
  gu::BeginFlex(gui.mUIManager, false, "", "");
  gu::EndFlex(gui.mUIManager);
}
