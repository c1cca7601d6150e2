#include "shell/shellservices.h"

#include "glhelper/window/baseglutils.h"

void RequestQuit() {
  if (ContextWrapper* context = GetContextWrapper()) context->quit = true;
}
