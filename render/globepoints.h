// The unit globe point cloud that objects without a shape of their own are drawn with.
#pragma once

// Draws the globe with the current GL colour, matrix and program. Minimal stand-in: a fixed spiral of
// points from client memory; the renderer's own globe and its vertex buffer replace it.
void DrawGlobePoints();
