#pragma once
// The window main loop, as open / frame / close so that either a plain loop (desktop) or the
// browser (one call per animation frame) can drive it. It opens a GL ES 3 window (GLFW on the
// desktop, the page's canvas in the browser), feeds pointer and touch input to the engine, ticks
// the scene on real frame time, draws it, plays its sound through OpenAL, and can stop after a
// given frame with a PNG of it.
//
// Desktop keys: F11 toggles fullscreen, Escape leaves fullscreen. While the window is minimised
// (or the page hidden) the game is paused (Application::SetPaused), sound is paused and nothing
// is drawn.
// Pacing: vertical sync follows QualitySettings::vSyncCount(); with it off and
// Application::targetFrameRate() > 0 the desktop shows each finished frame on that rate's cadence,
// as a display's refresh would: a frame that is ready early waits for its moment, so frames are
// shown evenly spaced; a late one is shown at once and the cadence starts again from it. The
// browser paces frames itself.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Scene;
}

namespace render {

struct WindowOptions {
    int width = 540;   // portrait by default
    int height = 960;
    std::string title = "Age Sprint";
    bool fullscreen = false;
    bool hidden = false;         // no visible window (benchmarks, tests); screenshots imply it
    bool audio = true;           // open an OpenAL device (silence with one log line when none)
    std::string screenshotFile;  // with this, draw up to screenshotFrame, write the PNG, return 0
    int screenshotFrame = 1;     // 1 = the first frame drawn
    int maxFrames = 0;           // > 0: return 0 after this many frames
    float fixedFrameTime = 0;    // > 0: tick by this instead of the real frame time (reproducible shots)
    // Called every frame before scene.Tick (QA automation, demo animation); gets the frame number.
    std::function<void(int frame)> beforeTick;
};

class Renderer;
class OpenAlOutput;
class Surface;

class AppWindow {
public:
    AppWindow();
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // 0 ready; 1 no window or no GL ES 3 context (the caller may fall back to a headless run).
    int Open(engine::Scene& scene, const WindowOptions& options);
    // One frame: input, tick, draw. False once the loop should end (closed, Quit asked, max frames,
    // screenshot taken); then Close gives the exit code.
    bool Frame();
    // Rests while the window is out of sight (frames are paced inside Frame).
    void Pace();
    // 0 done; 2 the screenshot could not be written. Releases the window, GL and sound.
    int Close();

    // Frames drawn so far.
    int frame() const { return m_frame; }
    // Milliseconds between the last frame's buffer swap and the one before it (0 before the second).
    double lastFrameMs() const { return m_lastFrameMs; }
    // Milliseconds the last frame kept the machine busy: input, tick and drawing until the GPU had
    // finished it, before it waited for its moment to be shown; < 0 where the GPU's part is not
    // waited for (the browser, vertical sync).
    double lastFrameCostMs() const { return m_lastCostMs; }

    // While interrupted (an advert break run by the page around the game) nothing is ticked or
    // drawn and the time away does not count as frame time, as while hidden.
    void SetInterrupted(bool on) { m_interrupted = on; }
    bool interrupted() const { return m_interrupted; }

private:
    // Waits for this frame's moment on the target rate's cadence and sets the next one.
    void WaitForSlot(int targetFps);

    engine::Scene* m_scene = nullptr;
    WindowOptions m_options;
    std::unique_ptr<Surface> m_surface;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<OpenAlOutput> m_audio;
    bool m_audioOn = false;
    bool m_interrupted = false;
    int m_vsync = -1;
    int m_frame = 0;
    int m_result = 0;
    double m_lastFrameMs = 0, m_lastCostMs = -1;
    bool m_swapped = false;  // a frame was shown since the window opened or came back into sight
    std::chrono::steady_clock::time_point m_last, m_nextFrame, m_lastSwap;
};

// Open, then Frame and Pace until done, then Close. Exit codes: 0 done (window closed, Quit asked,
// max frames, or screenshot written); 1 no window or no GL ES 3 context (the caller may fall back
// to a headless run); 2 the screenshot could not be written.
int RunWindow(engine::Scene& scene, const WindowOptions& options);

// Whether a window can be opened at all (a display is present and GLFW starts; always in a browser).
bool CanOpenWindow();

}  // namespace render
