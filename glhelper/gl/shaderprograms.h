// Shader programs built from files once and kept until shut-down deletes the program-wide objects: the
// cache by file names and the renderer's fixed programs.
#pragma once

#include <string>

#include "glhelper/gl/shaders.h"

// The program of the three files, built on the first request and kept under the three names; an empty
// geometry file means none. A program that failed to build is handed out again, never rebuilt.
ProgramObject* GetShaderProgram(const std::string& vertex_file, const std::string& fragment_file,
                                const std::string& geometry_file);

// Each builds its one program on the first call.
ProgramObject* GetTestAutocolorShader();
ProgramObject* GetFragpowerShader();
ProgramObject* GetBulletShader();
ProgramObject* GetInterpolatedPointShader();
ProgramObject* GetBasicLineShader();
ProgramObject* GetGuiDrawShader();
ProgramObject* GetFragpower2Shader();
ProgramObject* GetPlankpointShader();
ProgramObject* GetTestShader();
ProgramObject* GetAccelRingShader();
ProgramObject* GetBlur1Shader();
ProgramObject* GetBackgroundShader();
