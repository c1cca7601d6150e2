// What an evaluator does for each point it makes, from the maps OpenGL has enabled.
//
// Each enabled map of a point's dimension costs its number of control points (its order, or both orders
// multiplied); with automatic normals a surface's vertex map also takes its derivatives, which grow with
// the cube of its order; and each point costs a fixed part besides. Measured on llvmpipe (bench/
// callwork_bench), no term takes more than 20 ns.
#pragma once

#include <cstdint>

// OpenGL's largest map order (GL_MAX_EVAL_ORDER).
constexpr int64_t kGlMaxEvalOrder = 30;
// Terms of the fixed part of a point, whatever the maps.
constexpr int64_t kEvalPointTerms = 16;

// Terms of one point of a curve (1) or a surface (2) with the maps OpenGL has enabled now; only where
// OpenGL answers queries (outside any Begin).
int64_t GlEvaluatorTerms(int dimensions);
// The most a point can take: every map of its dimension enabled at the largest order, with automatic
// normals. Where the maps are not known (inside a Begin, at a display list's replay).
int64_t GlWorstEvaluatorTerms(int dimensions);
