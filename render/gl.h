#pragma once
// The one place the GL ES 3 header comes in, plus small helpers shared by the render passes.
// Only core OpenGL ES 3.0 is used (no extensions, no buffer mapping), so the same code runs on
// WebGL 2.
#include <GLES3/gl3.h>

#include <string>

namespace render {

// Compiles and links a program; logs the GL info log naming `what` and returns 0 on failure.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, const char* what);
// Logs any pending GL error once per call site name; returns true when there was one.
bool CheckGlError(const char* where);

}  // namespace render
