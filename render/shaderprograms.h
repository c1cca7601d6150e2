// Shader programs built from files once and shared by everything that draws with them.
#pragma once

#include <string>

#include "glhelper/gl/shaders.h"

// The program of the three files, built on the first request and kept under
// vertex + "**" + fragment + "**" + geometry; an empty geometry file means none.
ProgramObject* GetShaderProgram(const std::string& vertex_file, const std::string& fragment_file,
                                const std::string& geometry_file);

ProgramObject* GetTestShader();
ProgramObject* GetBulletShader();
ProgramObject* GetBasicLineShader();
ProgramObject* GetAccelRingShader();
ProgramObject* GetTestAutocolorShader();
