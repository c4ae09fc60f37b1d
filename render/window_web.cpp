// The browser surface: the page's #canvas with a WebGL 2 context. Every finger on the screen
// becomes an engine touch (GLFW's web port would give only the first one, as a mouse); on a
// desktop browser the left mouse button is finger 0. Touches are taken on the whole page (#stage),
// measured from the canvas, so the bars beside a portrait column on a landscape screen steer too.
// The canvas is drawn at its CSS size times devicePixelRatio, capped by the quality level in force
// (render::QualityProfile::maxPixelRatio) and read again every frame, so rotating a phone,
// zooming or a change of quality just resizes it; the browser stretches it over its CSS size.
#ifdef __EMSCRIPTEN__
#include <algorithm>
#include <array>
#include <cmath>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "render/app_window.h"
#include "render/renderer.h"
#include "render/window_surface.h"

namespace render {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kStage = "#stage";  // the page's full-screen box around the canvas
constexpr int kFingers = 10;

// clang-format off
EM_JS(void, CanvasOrigin, (double* left, double* top), {
    var c = document.getElementById('canvas');
    var r = c ? c.getBoundingClientRect() : { left: 0, top: 0 };
    HEAPF64[left >> 3] = r.left;
    HEAPF64[top >> 3] = r.top;
});
// clang-format on

class WebSurface final : public Surface {
public:
    ~WebSurface() override {
        emscripten_html5_remove_all_event_listeners();
        if (m_context > 0) emscripten_webgl_destroy_context(m_context);
    }

    bool Open(const WindowOptions&) override {
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.majorVersion = 2;
        attrs.minorVersion = 0;
        attrs.alpha = EM_FALSE;
        attrs.depth = EM_TRUE;
        attrs.stencil = EM_FALSE;
        attrs.antialias = EM_FALSE;  // the renderer multisamples its own scene target by quality level
        attrs.premultipliedAlpha = EM_FALSE;
        attrs.preserveDrawingBuffer = EM_FALSE;
        m_context = emscripten_webgl_create_context(kCanvas, &attrs);
        if (m_context <= 0) {
            engine::Log::Error("No window: this browser gives no WebGL 2 context");
            return false;
        }
        emscripten_webgl_make_context_current(m_context);
        Resize();

        emscripten_set_touchstart_callback(kStage, this, EM_TRUE, OnTouch);
        emscripten_set_touchmove_callback(kStage, this, EM_TRUE, OnTouch);
        emscripten_set_touchend_callback(kStage, this, EM_TRUE, OnTouch);
        emscripten_set_touchcancel_callback(kStage, this, EM_TRUE, OnTouch);
        emscripten_set_mousedown_callback(kStage, this, EM_TRUE, OnMouse);
        emscripten_set_mousemove_callback(kStage, this, EM_TRUE, OnMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
        emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnFocus);
        emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnFocus);
        EmscriptenVisibilityChangeEvent v;
        if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) SetHidden(v.hidden);
        return true;
    }

    void PollEvents() override {}  // the browser calls the callbacks between frames
    bool ShouldClose() override { return false; }
    bool Hidden() override { return m_hidden; }
    bool TakeShown() override {
        bool shown = m_shown;
        m_shown = false;
        return shown;
    }
    void FramebufferSize(int* width, int* height) override {
        Resize();
        *width = m_width;
        *height = m_height;
    }
    void SetSwapInterval(int) override {}  // the browser shows each frame when the callback returns
    bool PacesFrames() const override { return true; }
    void Present() override {}

private:
    // Backing store = CSS size × devicePixelRatio, at most the quality level's pixels per CSS pixel.
    void Resize() {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        double dpr = emscripten_get_device_pixel_ratio();
        if (!(dpr > 0)) dpr = 1;
        const float cap = QualityForLevel(engine::QualitySettings::level()).maxPixelRatio;
        if (cap > 0) dpr = std::min(dpr, double(cap));
        int w = std::max(1, static_cast<int>(std::lround(cssW * dpr)));
        int h = std::max(1, static_cast<int>(std::lround(cssH * dpr)));
        m_cssW = cssW > 0 ? cssW : w;
        m_cssH = cssH > 0 ? cssH : h;
        CanvasOrigin(&m_left, &m_top);
        if (w != m_width || h != m_height) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            m_width = w;
            m_height = h;
        }
    }

    // CSS pixels of the viewport to the engine's device pixels from the canvas's bottom-left
    // (outside the canvas too: a finger beside it still steers).
    glm::vec2 ToScreen(long clientX, long clientY) const {
        float sx = static_cast<float>(m_width / m_cssW), sy = static_cast<float>(m_height / m_cssH);
        float x = static_cast<float>(clientX - m_left), y = static_cast<float>(clientY - m_top);
        return {x * sx, static_cast<float>(m_height) - y * sy};
    }

    // Browser touch identifiers are arbitrary numbers; the game expects small finger ids that
    // are reused once a finger lifts, the first finger down being 0.
    int FingerFor(long identifier, bool allocate) {
        for (int i = 0; i < kFingers; ++i)
            if (m_fingers[i] == identifier) return i;
        if (!allocate) return -1;
        for (int i = 0; i < kFingers; ++i)
            if (m_fingers[i] == kFree) {
                m_fingers[i] = identifier;
                return i;
            }
        return -1;
    }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
        WebSurface& s = *static_cast<WebSurface*>(user);
        const bool down = type == EMSCRIPTEN_EVENT_TOUCHSTART || type == EMSCRIPTEN_EVENT_TOUCHMOVE;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            int finger = s.FingerFor(t.identifier, type == EMSCRIPTEN_EVENT_TOUCHSTART);
            if (finger < 0) continue;
            engine::Input::FeedPointer(finger, down, s.ToScreen(t.clientX, t.clientY));
            if (!down) s.m_fingers[finger] = kFree;
        }
        // Handled: no scrolling, no zoom, and no mouse events emulated from the touch.
        return EM_TRUE;
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
        WebSurface& s = *static_cast<WebSurface*>(user);
        if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) s.m_mouseDown = true;
        else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && !s.m_mouseDown) return EM_FALSE;
        else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
            if (!s.m_mouseDown) return EM_FALSE;
            s.m_mouseDown = false;
            // Released outside the canvas: lift where the finger was last seen.
            engine::Input::FeedPointer(0, false, s.m_lastMouse);
            return EM_TRUE;
        }
        s.m_lastMouse = s.ToScreen(e->clientX, e->clientY);
        engine::Input::FeedPointer(0, true, s.m_lastMouse);
        return EM_TRUE;
    }

    void SetHidden(bool hidden) {
        if (hidden == m_hidden) return;
        m_hidden = hidden;
        if (!hidden) m_shown = true;
        engine::Application::SetPaused(hidden);
        engine::Audio::Output().SetPaused(hidden || engine::AudioListener::pause());
    }

    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
        static_cast<WebSurface*>(user)->SetHidden(e->hidden);
        return EM_FALSE;
    }

    static EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
        engine::Application::SetFocused(type == EMSCRIPTEN_EVENT_FOCUS);
        return EM_FALSE;
    }

    static constexpr long kFree = -1;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE m_context = 0;
    int m_width = 0, m_height = 0;
    double m_cssW = 1, m_cssH = 1;
    double m_left = 0, m_top = 0;  // the canvas's place in the viewport, CSS pixels
    bool m_hidden = false;
    bool m_shown = false;
    bool m_mouseDown = false;
    glm::vec2 m_lastMouse{0.f};
    std::array<long, kFingers> m_fingers{kFree, kFree, kFree, kFree, kFree, kFree, kFree, kFree, kFree, kFree};
};

}  // namespace

std::unique_ptr<Surface> MakeSurface() { return std::make_unique<WebSurface>(); }

bool CanOpenWindow() { return true; }

}  // namespace render
#endif
