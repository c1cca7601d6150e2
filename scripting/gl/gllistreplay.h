// The price of replaying display lists, worked out before OpenGL replays them.
//
// From the state OpenGL has at the call (its matrices, viewport, point size, line width, polygon modes and
// program, read once), the calls the lists recorded, and those of the lists they call, are walked in
// order as OpenGL runs them: matrix, viewport and size changes are applied (pushed and popped too) and
// each primitive is priced by where its vertices land, as immediate mode prices it (glprimitives.h).
// Where the replay's state is not known, primitives cover the whole viewport: a matrix or attribute popped
// from before the replay (the largest viewport and sizes OpenGL takes), a matrix floats may not hold
// (gltransform.h), a program bound, a vertex behind the eye, an evaluator. Where OpenGL could run the
// replay otherwise than the walk (a state change between Begin and End, a Begin inside a Begin or of a mode
// OpenGL may refuse, a Rect or an array draw inside a Begin), it is priced past any bound.
#pragma once

#include <GL/glew.h>

#include <cstddef>

// Pixels of replaying the lists named from base one after another: kPixelsPerUnit for each unit of their
// calls and vertices, and what their primitives, clears and images may cover. Infinite once past stop,
// and where OpenGL answers no query (inside a Begin).
double GlListReplayPixels(const GLuint* lists, size_t count, GLuint base, double stop);
