#pragma once
// A hidden window with a current OpenGL ES 3.0 context, for tests and benchmarks that draw without
// showing anything (under Xvfb on machines with no screen).
namespace render {

// Window hints for an OpenGL ES 3.0 context through EGL with a 24-bit depth buffer (GLFW started).
void HintGles3Window(bool visible);

class HiddenGlContext {
public:
    HiddenGlContext() = default;
    ~HiddenGlContext();
    HiddenGlContext(const HiddenGlContext&) = delete;
    HiddenGlContext& operator=(const HiddenGlContext&) = delete;

    // False when there is no display or no GL ES 3 context; the reason goes to the log.
    bool Create(int width, int height);
    bool ok() const { return m_window != nullptr; }
    int width() const;   // framebuffer size
    int height() const;
    void Swap();

private:
    void* m_window = nullptr;
};

}  // namespace render
