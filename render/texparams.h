// Filter and wrap of the 2D texture bound on the active unit.
#pragma once

#include <GL/glew.h>

void SetTextureFilter(GLint filter);
void SetTextureWrap(GLint wrap);
