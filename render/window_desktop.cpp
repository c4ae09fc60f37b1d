#include <chrono>
#include <cstdlib>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "render/app_window.h"
#include "render/audio_openal.h"
#include "render/gl.h"
#include "render/renderer.h"
#include "render/screenshot.h"
#include "render/synth.h"

namespace render {

namespace {

struct WindowState {
    GLFWwindow* window = nullptr;
    bool fullscreen = false;
    int windowedX = 100, windowedY = 100, windowedW = 540, windowedH = 960;
    bool minimised = false;
    OpenAlOutput* audio = nullptr;
};

WindowState* StateOf(GLFWwindow* w) { return static_cast<WindowState*>(glfwGetWindowUserPointer(w)); }

void SetFullscreen(WindowState& s, bool on) {
    if (on == s.fullscreen) return;
    if (on) {
        GLFWmonitor* monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
        if (!mode) return;
        glfwGetWindowPos(s.window, &s.windowedX, &s.windowedY);
        glfwGetWindowSize(s.window, &s.windowedW, &s.windowedH);
        glfwSetWindowMonitor(s.window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    } else {
        glfwSetWindowMonitor(s.window, nullptr, s.windowedX, s.windowedY, s.windowedW, s.windowedH, 0);
    }
    s.fullscreen = on;
}

// The mouse is finger 0, in framebuffer pixels with y up (the engine's screen convention).
void FeedMouse(GLFWwindow* w, int button, bool down) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    double x = 0, y = 0;
    glfwGetCursorPos(w, &x, &y);
    int ww = 1, wh = 1, fw = 1, fh = 1;
    glfwGetWindowSize(w, &ww, &wh);
    glfwGetFramebufferSize(w, &fw, &fh);
    float sx = ww > 0 ? static_cast<float>(fw) / ww : 1.f, sy = wh > 0 ? static_cast<float>(fh) / wh : 1.f;
    engine::Input::FeedPointer(0, down, glm::vec2(static_cast<float>(x) * sx, fh - static_cast<float>(y) * sy));
}

void OnKey(GLFWwindow* w, int key, int, int action, int) {
    if (action != GLFW_PRESS) return;
    WindowState& s = *StateOf(w);
    if (key == GLFW_KEY_F11) SetFullscreen(s, !s.fullscreen);
    else if (key == GLFW_KEY_ESCAPE && s.fullscreen) SetFullscreen(s, false);
}

void OnMouseButton(GLFWwindow* w, int button, int action, int) { FeedMouse(w, button, action == GLFW_PRESS); }

void OnIconify(GLFWwindow* w, int iconified) {
    WindowState& s = *StateOf(w);
    s.minimised = iconified != 0;
    engine::Application::SetPaused(s.minimised);
    engine::Audio::Output().SetPaused(s.minimised || engine::AudioListener::pause());
}

void OnFocus(GLFWwindow*, int focused) { engine::Application::SetFocused(focused != 0); }

void OnGlfwError(int code, const char* text) {
    engine::Log::Warning("Window: " + std::string(text ? text : "unknown error") + " (" + std::to_string(code) + ")");
}

bool StartGlfw() {
    static bool hooked = false;
    if (!hooked) {
        glfwSetErrorCallback(OnGlfwError);
        hooked = true;
    }
    return glfwInit() == GLFW_TRUE;
}

}  // namespace

bool CanOpenWindow() {
#ifndef __EMSCRIPTEN__
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
#endif
    if (!StartGlfw()) return false;
    glfwTerminate();
    return true;
}

int RunWindow(engine::Scene& scene, const WindowOptions& opt) {
    if (!StartGlfw()) {
        engine::Log::Error("No window: GLFW could not start (is there a display?)");
        return 1;
    }
    bool capture = !opt.screenshotFile.empty();
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, (opt.hidden || capture) ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    WindowState state;
    state.window = glfwCreateWindow(opt.width, opt.height, opt.title.c_str(), nullptr, nullptr);
    if (!state.window) {
        engine::Log::Error("No window: an OpenGL ES 3.0 context could not be created");
        glfwTerminate();
        return 1;
    }
    glfwSetWindowUserPointer(state.window, &state);
    glfwMakeContextCurrent(state.window);
    glfwSetKeyCallback(state.window, OnKey);
    glfwSetMouseButtonCallback(state.window, OnMouseButton);
    glfwSetWindowIconifyCallback(state.window, OnIconify);
    glfwSetWindowFocusCallback(state.window, OnFocus);
    if (opt.fullscreen) SetFullscreen(state, true);

    int result = 0;
    {
        Renderer renderer;
        if (!renderer.Init()) {
            glfwDestroyWindow(state.window);
            glfwTerminate();
            return 1;
        }
        // Sounds are synthesised only when they can be heard; a silent run keeps the clips as
        // registered (names and lengths), exactly like a headless one.
        OpenAlOutput audio;
        if (opt.audio && audio.Open()) {
            engine::AudioClips::SetSynthesiser(SynthesiseClip);
            engine::Audio::SetOutput(&audio);
            state.audio = &audio;
        }
        if (!engine::Scene::Active()) engine::Scene::SetActive(&scene);

        int vsync = -1;
        auto last = std::chrono::steady_clock::now();
        auto nextFrame = last;
        int frame = 0;
        while (!glfwWindowShouldClose(state.window)) {
            glfwPollEvents();
            if (state.minimised && !capture) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                last = std::chrono::steady_clock::now();
                continue;
            }
            int wantVsync = engine::QualitySettings::vSyncCount() > 0 ? 1 : 0;
            if (wantVsync != vsync) {
                glfwSwapInterval(wantVsync);
                vsync = wantVsync;
            }
            // A held button keeps reporting where the finger is.
            if (glfwGetMouseButton(state.window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS)
                FeedMouse(state.window, GLFW_MOUSE_BUTTON_LEFT, true);

            int fw = 0, fh = 0;
            glfwGetFramebufferSize(state.window, &fw, &fh);
            if (fw > 0 && fh > 0) engine::Screen::SetSize(fw, fh);

            auto now = std::chrono::steady_clock::now();
            float dt = opt.fixedFrameTime > 0 ? opt.fixedFrameTime : std::chrono::duration<float>(now - last).count();
            last = now;
            ++frame;
            if (opt.beforeTick) opt.beforeTick(frame);
            scene.Tick(dt);
            renderer.Render(scene, fw, fh);

            if (capture && frame >= opt.screenshotFrame) {
                bool ok = WritePng(opt.screenshotFile, fw, fh, renderer.ReadPixels(fw, fh));
                if (ok) engine::Log::Info("Screenshot of frame " + std::to_string(frame) + " written to " + opt.screenshotFile);
                else engine::Log::Error("Screenshot could not be written to " + opt.screenshotFile);
                result = ok ? 0 : 2;
                break;
            }
            glfwSwapBuffers(state.window);
            if (engine::Application::quitRequested()) break;
            if (opt.maxFrames > 0 && frame >= opt.maxFrames) break;

            int target = engine::Application::targetFrameRate();
            if (!wantVsync && target > 0 && opt.fixedFrameTime <= 0) {
                nextFrame += std::chrono::microseconds(1000000 / target);
                auto t = std::chrono::steady_clock::now();
                if (nextFrame > t) std::this_thread::sleep_until(nextFrame);
                else if (t - nextFrame > std::chrono::milliseconds(100)) nextFrame = t;  // fell far behind: no catch-up burst
            }
        }
        if (state.audio) engine::Audio::SetOutput(nullptr);
    }
    glfwDestroyWindow(state.window);
    glfwTerminate();
    return result;
}

}  // namespace render
