#pragma once
// What the main loop needs from the platform around the GL context: a GLFW window on the desktop,
// the page's canvas in the browser. Each feeds the engine's touch input itself and reports when
// the game is out of sight (minimised window, hidden page), when it must stop being drawn.
#include <memory>

namespace render {

struct WindowOptions;

class Surface {
public:
    virtual ~Surface() = default;
    // Creates the GL ES 3 context and makes it current; false (logged) when none can be had.
    virtual bool Open(const WindowOptions& options) = 0;
    // Delivers pending input to engine::Input (the browser delivers it between frames itself).
    virtual void PollEvents() = 0;
    virtual bool ShouldClose() = 0;
    virtual bool Hidden() = 0;
    // True once after the game comes back into sight, when the time away must not count as a
    // frame (the browser calls no frames at all while a page is hidden).
    virtual bool TakeShown() { return false; }
    // Drawing size in device pixels; it may change from one frame to the next.
    virtual void FramebufferSize(int* width, int* height) = 0;
    virtual void SetSwapInterval(int interval) = 0;
    // True where the platform decides when frames are drawn (the browser's animation frames).
    virtual bool PacesFrames() const { return false; }
    virtual void Present() = 0;
};

std::unique_ptr<Surface> MakeSurface();

}  // namespace render
