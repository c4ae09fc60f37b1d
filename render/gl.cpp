/*
 * Turns shader source into linked GL programs and reports GL errors. BuildProgram sends both
 * stages through Compile, then links them; its failure paths delete the GL objects made up to that
 * point, so a caller gets either a linked program or 0 and has nothing to clean up. CheckGlError
 * stands apart and works on the context's pending error flags.
 */
#include "render/gl.h"

#include <cstdio>
#include <set>
#include <vector>

#include "engine/log.h"

namespace render {

namespace {
GLuint Compile(GLenum type, const char* src, const char* what) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // A driver may report a length of 0; one zeroed char still gives the message a terminated
        // string.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        engine::Log::Error(std::string("Shader ") + what + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                           " failed to compile: " + log.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint BuildProgram(const char* vs, const char* fs, const char* what) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, what);
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, what);
    // Checked only after both compiles, so one run logs the errors of both stages.
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader still attached is only marked for deletion and goes away with the program, so from
    // here on the program is the only object to track.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        engine::Log::Error(std::string("Shader program ") + what + " failed to link: " + log.data());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool CheckGlError(const char* where) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return false;
    static std::set<std::string> reported;
    if (reported.insert(where).second)
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%04X", e);
        engine::Log::Error(std::string("GL error ") + buf + " at " + where);
    }
    // GL can hold more than one error flag; the rest are drained so that the next check does not
    // blame its own call site.
    while (glGetError() != GL_NO_ERROR) {}
    return true;
}

}  // namespace render
