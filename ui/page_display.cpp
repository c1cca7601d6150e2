// Minimal stand-in: an empty page holding the place of the Display page in the notebook.
#include "glhelper/gu/gu_builder.h"
#include "shell/gutest.h"
#include "ui/pages.h"

void BuildDisplayPage(GUTest& gui) {
  gu::BeginFlex(gui.mUIManager, false, "", "");
  gu::EndFlex(gui.mUIManager);
}
