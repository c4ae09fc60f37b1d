#pragma once
// The desktop (and web) main loop: opens a GL ES 3 window through GLFW, feeds the mouse to the
// engine's touch input as finger 0, ticks the scene on real frame time, draws it, plays its sound
// through OpenAL, and can stop after a given frame with a PNG of it.
//
// Keys: F11 toggles fullscreen, Escape leaves fullscreen. While the window is minimised the game
// is paused (Application::SetPaused), sound is paused and nothing is drawn.
// Pacing: vertical sync follows QualitySettings::vSyncCount(); with it off and
// Application::targetFrameRate() > 0 the loop sleeps to that rate.
#include <functional>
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

// Exit codes: 0 done (window closed, Quit asked, max frames, or screenshot written); 1 no window or
// no GL ES 3 context (the caller may fall back to a headless run); 2 the screenshot could not be
// written.
int RunWindow(engine::Scene& scene, const WindowOptions& options);

// Whether a window can be opened at all (a display is present and GLFW starts).
bool CanOpenWindow();

}  // namespace render
