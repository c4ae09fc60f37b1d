/*
 * Opens an invisible GLFW window so that drawing code has a current OpenGL ES 3.0 context, and
 * closes it with the object. Create has to succeed first; until then the sizes read 0 and Swap
 * does nothing. A browser build compiles stubs instead, whose Create always fails.
 */
#include "render/gl_context.h"

#include <cstdlib>

#include "engine/log.h"

#ifdef __EMSCRIPTEN__
// A page has one canvas, and the game owns it: no hidden second context in the browser.
namespace render {
HiddenGlContext::~HiddenGlContext() = default;
bool HiddenGlContext::Create(int, int) {
    engine::Log::Warning("No hidden GL context in a browser");
    return false;
}
int HiddenGlContext::width() const { return 0; }
int HiddenGlContext::height() const { return 0; }
void HiddenGlContext::Swap() {}
}  // namespace render
#else
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace render {

void HintGles3Window(bool visible) {
    // Hints persist from one window to the next, so start from the defaults to keep earlier
    // settings out.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
}

HiddenGlContext::~HiddenGlContext() {
    // glfwTerminate ends GLFW for the whole process, other windows included, so only an object
    // that holds a window calls it.
    if (!m_window) return;
    glfwDestroyWindow(static_cast<GLFWwindow*>(m_window));
    glfwTerminate();
}

bool HiddenGlContext::Create(int width, int height) {
    // A second call keeps the existing window and ignores the new size.
    if (m_window) return true;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        engine::Log::Warning("No display: set DISPLAY or run under Xvfb");
        return false;
    }
    if (!glfwInit()) {
        engine::Log::Warning("GLFW could not start on this display");
        return false;
    }
    HintGles3Window(false);
    GLFWwindow* w = glfwCreateWindow(width, height, "offscreen", nullptr, nullptr);
    if (!w) {
        engine::Log::Warning("No OpenGL ES 3.0 context on this display");
        // m_window is still null here, so the destructor would not undo glfwInit.
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(w);
    // Acts on the current context, so it must follow glfwMakeContextCurrent; 0 keeps Swap from
    // waiting for the screen refresh.
    glfwSwapInterval(0);
    m_window = w;
    return true;
}

int HiddenGlContext::width() const {
    int w = 0, h = 0;
    if (m_window) glfwGetFramebufferSize(static_cast<GLFWwindow*>(m_window), &w, &h);
    return w;
}

int HiddenGlContext::height() const {
    int w = 0, h = 0;
    if (m_window) glfwGetFramebufferSize(static_cast<GLFWwindow*>(m_window), &w, &h);
    return h;
}

void HiddenGlContext::Swap() {
    if (m_window) glfwSwapBuffers(static_cast<GLFWwindow*>(m_window));
}

}  // namespace render
#endif
