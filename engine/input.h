#pragma once
// Touch input. The platform (window, autoplay, tests, replays) feeds raw pointer state; once per
// frame BeginFrame turns it into touches with phases, so every reader in a frame sees the same
// picture. Positions are screen pixels with the origin at the bottom-left corner and y up, the
// convention the game's steering and the UI hit tests are written against. On desktop the mouse
// is finger 0.
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.f};
    glm::vec2 deltaPosition{0.f};  // since the previous frame
    float deltaTime = 0;           // unscaled seconds since the touch last changed
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;              // quick taps at the same spot count up
};

class Input {
public:
    static int touchCount();
    static const Touch& GetTouch(int index);  // throws std::out_of_range like the engine the game expects
    static const std::vector<Touch>& touches();
    static bool TouchForFinger(int fingerId, Touch* out);

    // The mouse mirrors finger 0: held, pressed this frame, released this frame; only button 0.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 mousePosition();

    // Raw state from the platform, any number of times per frame. A press and release fed within
    // one frame still yields Began and, a frame later, Ended, so quick taps are never lost.
    static void FeedPointer(int finger, bool down, glm::vec2 pixelPos);
    // Derives phases: a new press is Began; held and moved is Moved, held still is Stationary; a
    // release is Ended for one frame and then the touch is gone. Runs from the scene's frame
    // (before the frame hooks); a second call in the same scene frame with nothing fed in between
    // does nothing, so an explicit call and the frame hook can coexist.
    static void BeginFrame();
    // Focus loss: every live touch reports Canceled for one frame, then is gone.
    static void CancelAll();
    static void ResetForTests();
};

}  // namespace engine
