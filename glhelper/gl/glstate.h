// Process-wide GL state shared by the drawing passes: the framebuffer that stands for the screen and
// the count of points drawn in the current frame.
#pragma once

#include <GL/glew.h>

// 0 is the window; rendering a frame for a saved image points it at an off-screen framebuffer so
// that every pass that ends on the screen ends there instead.
void SetCurrentFramebuffer(GLuint id);
GLuint GetCurrentFramebuffer();
void BindCurrentFramebuffer();

int& DrawnPointsCounter();
