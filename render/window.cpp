#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "render/app_window.h"
#include "render/audio_openal.h"
#include "render/gl.h"
#include "render/renderer.h"
#include "render/screenshot.h"
#include "render/synth.h"
#include "render/window_surface.h"

namespace render {

AppWindow::AppWindow() = default;
AppWindow::~AppWindow() { Close(); }

int AppWindow::Open(engine::Scene& scene, const WindowOptions& opt) {
    m_scene = &scene;
    m_options = opt;
    m_surface = MakeSurface();
    if (!m_surface->Open(opt)) {
        m_surface.reset();
        return 1;
    }
    m_renderer = std::make_unique<Renderer>();
    if (!m_renderer->Init()) {
        m_renderer.reset();
        m_surface.reset();
        return 1;
    }
    // Sounds are synthesised only when they can be heard; a silent run keeps the clips as
    // registered (names and lengths), exactly like a headless one.
    m_audio = std::make_unique<OpenAlOutput>();
    if (opt.audio && m_audio->Open()) {
        engine::AudioClips::SetSynthesiser(SynthesiseClip);
        engine::Audio::SetOutput(m_audio.get());
        m_audioOn = true;
    }
    if (!engine::Scene::Active()) engine::Scene::SetActive(&scene);
    m_vsync = -1;
    m_frame = 0;
    m_result = 0;
    m_swapped = false;
    m_lastFrameMs = 0;
    m_lastCostMs = -1;
    m_last = m_nextFrame = std::chrono::steady_clock::now();
#ifdef __linux__
    // The frame's wait for its moment sleeps; the kernel's default 50 us of timer slack would
    // show as uneven frames.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    return 0;
}

void AppWindow::WaitForSlot(int targetFps) {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFps));
    const auto now = Clock::now();
    if (now >= m_nextFrame) {
        // Late (or the first frame): shown at once, and the cadence starts again from here, so a
        // slow frame is not followed by a burst of short ones catching up.
        m_nextFrame = now + period;
        return;
    }
    // Sleep most of the way, then wait out the last moment on the clock: a sleep alone overshoots
    // by tens of microseconds, unevenly, and yielding the core on a busy machine can lose it for
    // a whole time slice.
    const auto early = m_nextFrame - std::chrono::microseconds(700);
    if (early > now) std::this_thread::sleep_until(early);
    while (Clock::now() < m_nextFrame) {}
    m_nextFrame += period;
}

bool AppWindow::Frame() {
    if (!m_surface) return false;
    const auto started = std::chrono::steady_clock::now();
    const bool capture = !m_options.screenshotFile.empty();
    m_surface->PollEvents();
    if (m_surface->ShouldClose()) return false;
    if (m_surface->TakeShown()) m_last = std::chrono::steady_clock::now();
    if ((m_surface->Hidden() || m_interrupted) && !capture) {
        // Out of sight or interrupted: nothing is ticked or drawn, and the pause is no frame time.
        m_last = std::chrono::steady_clock::now();
        m_swapped = false;
        return true;
    }
    int wantVsync = engine::QualitySettings::vSyncCount() > 0 ? 1 : 0;
    if (wantVsync != m_vsync) {
        m_surface->SetSwapInterval(wantVsync);
        m_vsync = wantVsync;
    }
    int fw = 0, fh = 0;
    m_surface->FramebufferSize(&fw, &fh);
    if (fw > 0 && fh > 0) engine::Screen::SetSize(fw, fh);

    auto now = std::chrono::steady_clock::now();
    float dt = m_options.fixedFrameTime > 0 ? m_options.fixedFrameTime : std::chrono::duration<float>(now - m_last).count();
    m_last = now;
    ++m_frame;
    if (m_options.beforeTick) m_options.beforeTick(m_frame);
    m_scene->Tick(dt);
    m_renderer->Render(*m_scene, fw, fh);

    if (capture && m_frame >= m_options.screenshotFrame) {
        bool ok = WritePng(m_options.screenshotFile, fw, fh, m_renderer->ReadPixels(fw, fh));
        if (ok) engine::Log::Info("Screenshot of frame " + std::to_string(m_frame) + " written to " + m_options.screenshotFile);
        else engine::Log::Error("Screenshot could not be written to " + m_options.screenshotFile);
        m_result = ok ? 0 : 2;
        return false;
    }
    const int target = engine::Application::targetFrameRate();
    const bool paced = m_vsync == 0 && target > 0 && m_options.fixedFrameTime <= 0 && !m_surface->PacesFrames();
    // The frame is finished before it waits for its moment, so the wait hides none of its cost and
    // what it cost is known.
    if (paced) glFinish();
    m_lastCostMs = paced ? std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() : -1.0;
    if (paced) WaitForSlot(target);
    // A frame's time runs from one buffer swap to the next: the moments the display is handed a frame.
    const auto swap = std::chrono::steady_clock::now();
    m_lastFrameMs = m_swapped ? std::chrono::duration<double, std::milli>(swap - m_lastSwap).count() : 0.0;
    m_lastSwap = swap;
    m_swapped = true;
    m_surface->Present();
    if (engine::Application::quitRequested()) return false;
    if (m_options.maxFrames > 0 && m_frame >= m_options.maxFrames) return false;
    return true;
}

void AppWindow::Pace() {
    if (m_surface && (m_surface->Hidden() || m_interrupted) && m_options.screenshotFile.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_last = std::chrono::steady_clock::now();
    }
}

int AppWindow::Close() {
    // The engine holds a raw pointer to m_audio, so it is detached before the object goes. A
    // second Close, from the destructor, finds nothing left to release.
    if (m_audioOn) engine::Audio::SetOutput(nullptr);
    m_audioOn = false;
    m_audio.reset();
    m_renderer.reset();  // GL objects go while the context is still current
    m_surface.reset();
    return m_result;
}

int RunWindow(engine::Scene& scene, const WindowOptions& options) {
    AppWindow window;
    if (int rc = window.Open(scene, options)) return rc;
    while (window.Frame()) window.Pace();
    return window.Close();
}

}  // namespace render
