// Minimal stand-in: the chewer drawn as the plain object's globe of points, with no depth pass; its
// meshes and shaders replace this.
#include <GL/glew.h>

#include "bots/chewer.h"

void Chewer::Draw3D(Drawer3D* drawer) {
  GameObject::Draw3D(drawer);
}

void Chewer::DrawDepth3D(Drawer3D*) {}
