// The desktop surface: a GLFW window with an OpenGL ES 3 context through EGL; the mouse is finger 0.
#ifndef __EMSCRIPTEN__
#include <cstdlib>
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "render/app_window.h"
#include "render/gl_context.h"
#include "render/window_surface.h"

namespace render {

namespace {

void OnGlfwError(int code, const char* text) {
    engine::Log::Warning("Window: " + std::string(text ? text : "unknown error") + " (" + std::to_string(code) + ")");
}

bool StartGlfw() {
    static bool hooked = false;
    if (!hooked) {
        // Set before glfwInit so that startup errors are logged too. GLFW keeps this callback
        // across glfwTerminate, so setting it once is enough.
        glfwSetErrorCallback(OnGlfwError);
        hooked = true;
    }
    return glfwInit() == GLFW_TRUE;
}

class DesktopSurface final : public Surface {
public:
    ~DesktopSurface() override {
        // Without a window there is nothing to undo: Open either never started GLFW or has already
        // terminated it.
        if (!m_window) return;
        glfwDestroyWindow(m_window);
        glfwTerminate();
    }

    bool Open(const WindowOptions& opt) override {
        if (!StartGlfw()) {
            engine::Log::Error("No window: GLFW could not start (is there a display?)");
            return false;
        }
        // True only for a run that is neither hidden nor taking a screenshot. Hints affect windows
        // created afterwards, so they all come before glfwCreateWindow.
        HintGles3Window(!opt.hidden && opt.screenshotFile.empty());
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        glfwWindowHint(GLFW_ALPHA_BITS, 8);
        m_window = glfwCreateWindow(opt.width, opt.height, opt.title.c_str(), nullptr, nullptr);
        if (!m_window) {
            engine::Log::Error("No window: an OpenGL ES 3.0 context could not be created");
            glfwTerminate();
            return false;
        }
        // Of() reads this pointer inside the callbacks, so it is set before they are registered
        // and before SetFullscreen can trigger any.
        glfwSetWindowUserPointer(m_window, this);
        glfwMakeContextCurrent(m_window);
        glfwSetKeyCallback(m_window, OnKey);
        glfwSetMouseButtonCallback(m_window, OnMouseButton);
        glfwSetWindowIconifyCallback(m_window, OnIconify);
        glfwSetWindowFocusCallback(m_window, OnFocus);
        if (opt.fullscreen) SetFullscreen(true);
        return true;
    }

    void PollEvents() override {
        glfwPollEvents();
        // A held button keeps reporting where the finger is.
        if (glfwGetMouseButton(m_window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS) FeedMouse(m_window, GLFW_MOUSE_BUTTON_LEFT, true);
    }
    bool ShouldClose() override { return glfwWindowShouldClose(m_window); }
    // Only minimising counts as hidden; a window that merely loses focus keeps running.
    bool Hidden() override { return m_minimised; }
    void FramebufferSize(int* width, int* height) override { glfwGetFramebufferSize(m_window, width, height); }
    void SetSwapInterval(int interval) override { glfwSwapInterval(interval); }
    void Present() override { glfwSwapBuffers(m_window); }

private:
    static DesktopSurface& Of(GLFWwindow* w) { return *static_cast<DesktopSurface*>(glfwGetWindowUserPointer(w)); }

    // Switches between the primary monitor's current video mode and the last windowed placement.
    // If no monitor or mode is found it returns early, and m_fullscreen still tells the truth.
    void SetFullscreen(bool on) {
        if (on == m_fullscreen) return;
        if (on) {
            GLFWmonitor* monitor = glfwGetPrimaryMonitor();
            const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
            if (!mode) return;
            // Saved before the switch, since afterwards GLFW would report the fullscreen placement
            // and leaving could not restore the old one.
            glfwGetWindowPos(m_window, &m_windowedX, &m_windowedY);
            glfwGetWindowSize(m_window, &m_windowedW, &m_windowedH);
            glfwSetWindowMonitor(m_window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
        } else {
            glfwSetWindowMonitor(m_window, nullptr, m_windowedX, m_windowedY, m_windowedW, m_windowedH, 0);
        }
        m_fullscreen = on;
    }

    // The mouse is finger 0, in framebuffer pixels with y up (the engine's screen convention).
    static void FeedMouse(GLFWwindow* w, int button, bool down) {
        if (button != GLFW_MOUSE_BUTTON_LEFT) return;
        double x = 0, y = 0;
        glfwGetCursorPos(w, &x, &y);
        int ww = 1, wh = 1, fw = 1, fh = 1;
        glfwGetWindowSize(w, &ww, &wh);
        glfwGetFramebufferSize(w, &fw, &fh);
        // Window units and framebuffer pixels differ on scaled displays, and GLFW's y grows
        // downwards. With a 540x960 window and a 1080x1920 framebuffer both scales are 2, so a
        // cursor at (100, 200) becomes (200, 1920 - 400) = (200, 1520). A window size of zero
        // falls back to scale 1 instead of dividing by it.
        float sx = ww > 0 ? static_cast<float>(fw) / ww : 1.f, sy = wh > 0 ? static_cast<float>(fh) / wh : 1.f;
        engine::Input::FeedPointer(0, down, glm::vec2(static_cast<float>(x) * sx, fh - static_cast<float>(y) * sy));
    }

    static void OnKey(GLFWwindow* w, int key, int, int action, int) {
        // Key repeats are dropped too, otherwise holding F11 would flip the mode again and again.
        if (action != GLFW_PRESS) return;
        DesktopSurface& s = Of(w);
        if (key == GLFW_KEY_F11) s.SetFullscreen(!s.m_fullscreen);
        else if (key == GLFW_KEY_ESCAPE && s.m_fullscreen) s.SetFullscreen(false);
    }

    // Any action but a press lifts the finger; FeedMouse ignores buttons other than the left one.
    static void OnMouseButton(GLFWwindow* w, int button, int action, int) { FeedMouse(w, button, action == GLFW_PRESS); }

    static void OnIconify(GLFWwindow* w, int iconified) {
        DesktopSurface& s = Of(w);
        s.m_minimised = iconified != 0;
        engine::Application::SetPaused(s.m_minimised);
        // Restoring the window does not unmute a game that paused its own sound: the output stays
        // paused while AudioListener::pause() is set.
        engine::Audio::Output().SetPaused(s.m_minimised || engine::AudioListener::pause());
    }

    static void OnFocus(GLFWwindow*, int focused) { engine::Application::SetFocused(focused != 0); }

    GLFWwindow* m_window = nullptr;
    bool m_fullscreen = false;
    bool m_minimised = false;
    // Placement to return to from fullscreen; entering fullscreen overwrites these starting
    // values.
    int m_windowedX = 100, m_windowedY = 100, m_windowedW = 540, m_windowedH = 960;
};

}  // namespace

std::unique_ptr<Surface> MakeSurface() { return std::make_unique<DesktopSurface>(); }

// Tests for a display by starting GLFW and stopping it again. Call it before a surface is opened:
// glfwTerminate is not counted against glfwInit and would destroy an open window.
bool CanOpenWindow() {
    // With neither variable set, the answer is no without starting GLFW, so no GLFW error is
    // logged.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    if (!StartGlfw()) return false;
    glfwTerminate();
    return true;
}

}  // namespace render
#endif
