/*
 * Turns raw pointer samples into per-frame touches. FeedPointer queues samples per finger;
 * BeginFrame drains the queues, gives each touched finger one phase and rebuilds the list that
 * GetTouch, touches and TouchForFinger read, while the mouse queries look at finger 0's record
 * directly. All of it lives in one static State, and since feeding leaves the derived touches
 * alone, readers see no change until the next BeginFrame.
 */
#include "engine/input.h"

#include <algorithm>
#include <deque>
#include <map>
#include <stdexcept>

#include "engine/scene.h"

namespace engine {
namespace {

// A second tap counts as a double tap when it starts this soon and this close to the last one.
constexpr double kMultiTapSeconds = 0.5;
constexpr float kMultiTapPixels = 60.f;
constexpr size_t kMaxQueuedSamples = 256;

struct Sample {
    bool down;
    glm::vec2 pos;
};

// `touch` is current only while hasTouch is set; the last* fields outlive it so that Begin can
// test the next press as a repeat tap.
struct Finger {
    std::deque<Sample> samples;
    bool hasTouch = false;
    bool cancelPending = false;
    Touch touch;
    float sinceChange = 0;
    uint64_t beganOrder = 0;
    double lastEndTime = -1e9;
    glm::vec2 lastEndPos{0.f};
    int lastTapCount = 0;
    glm::vec2 hoverPos{0.f};
};

struct State {
    std::map<int, Finger> fingers;
    std::vector<Touch> touches;
    uint64_t beganCounter = 0;
    const Scene* lastScene = nullptr;
    uint64_t lastFrame = ~uint64_t(0);
    bool fedSinceBegin = false;
    double clock = 0;  // unscaled seconds, from the active scene when there is one
};

State& S() {
    static State s;
    return s;
}

bool IsOver(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }

const Touch* Finger0() {
    auto& s = S();
    auto it = s.fingers.find(0);
    return (it != s.fingers.end() && it->second.hasTouch) ? &it->second.touch : nullptr;
}

void Begin(Finger& f, int id, glm::vec2 pos, double now) {
    auto& s = S();
    f.hasTouch = true;
    f.beganOrder = ++s.beganCounter;
    f.sinceChange = 0;
    // Both limits are inclusive. After a single tap retired at 10.0 s at (100, 100), a press at
    // 10.3 s at (130, 100) is 30 pixels away and gets tapCount 2; at 10.6 s it would start again
    // at 1.
    bool again = now - f.lastEndTime <= kMultiTapSeconds && glm::distance(pos, f.lastEndPos) <= kMultiTapPixels;
    f.touch = Touch{id, pos, glm::vec2(0.f), 0.f, TouchPhase::Began, again ? f.lastTapCount + 1 : 1};
}

}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }

// The reference points into the list BeginFrame rebuilds, so copy the touch to keep it past the
// frame.
const Touch& Input::GetTouch(int index) {
    auto& t = S().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) throw std::out_of_range("Input::GetTouch: index out of bounds");
    return t[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::touches() { return S().touches; }

bool Input::TouchForFinger(int fingerId, Touch* out) {
    for (const Touch& t : S().touches)
        if (t.fingerId == fingerId) {
            if (out) *out = t;
            return true;
        }
    return false;
}

bool Input::GetMouseButton(int button) {
    const Touch* t = Finger0();
    return button == 0 && t && !IsOver(t->phase);
}
bool Input::GetMouseButtonDown(int button) {
    const Touch* t = Finger0();
    return button == 0 && t && t->phase == TouchPhase::Began;
}
// A canceled touch counts as a release too.
bool Input::GetMouseButtonUp(int button) {
    const Touch* t = Finger0();
    return button == 0 && t && IsOver(t->phase);
}
glm::vec2 Input::mousePosition() {
    if (const Touch* t = Finger0()) return t->position;
    auto it = S().fingers.find(0);
    return it == S().fingers.end() ? glm::vec2(0.f) : it->second.hoverPos;
}

void Input::FeedPointer(int finger, bool down, glm::vec2 pixelPos) {
    if (finger < 0) return;
    auto& s = S();
    Finger& f = s.fingers[finger];
    // Bounds the queue while no BeginFrame drains it; the oldest sample goes, so the latest state
    // is kept.
    if (f.samples.size() >= kMaxQueuedSamples) f.samples.pop_front();
    f.samples.push_back({down, pixelPos});
    s.fedSinceBegin = true;
}

void Input::BeginFrame() {
    auto& s = S();
    const Scene* scene = Scene::Active();
    if (scene) {
        uint64_t frame = scene->time().frameCount;
        if (scene == s.lastScene && frame == s.lastFrame && !s.fedSinceBegin) return;
        s.lastScene = scene;
        s.lastFrame = frame;
    }
    s.fedSinceBegin = false;
    float frameDt = scene ? scene->time().unscaledDeltaTime : 0.f;
    double now = scene ? scene->time().unscaledTime : s.clock;
    s.clock = now;

    for (auto& [id, f] : s.fingers) {
        // Retiring first lets a finished touch show for one frame and a press queued behind it
        // begin in this same call.
        if (f.hasTouch && IsOver(f.touch.phase)) {
            f.hasTouch = false;
            f.lastEndTime = now;
            f.lastEndPos = f.touch.position;
            f.lastTapCount = f.touch.tapCount;
        }
        // Comes after the retire step, so a touch already reported as Ended is not reported again
        // as Canceled. Samples fed after CancelAll but before this call are dropped too.
        if (f.cancelPending) {
            f.cancelPending = false;
            f.samples.clear();
            if (f.hasTouch) {
                f.touch.phase = TouchPhase::Canceled;
                f.touch.deltaPosition = glm::vec2(0.f);
                continue;
            }
        }
        if (!f.hasTouch) {
            while (!f.samples.empty() && !f.samples.front().down) {
                f.hoverPos = f.samples.front().pos;
                f.samples.pop_front();
            }
            if (f.samples.empty()) continue;
            glm::vec2 pos = f.samples.front().pos;
            // Folds a run of down samples into one Began at the last position but leaves the
            // release queued: down (10, 10), down (12, 10), up gives Began at (12, 10) now and
            // Ended on the next pass.
            while (!f.samples.empty() && f.samples.front().down) {
                pos = f.samples.front().pos;
                f.samples.pop_front();
            }
            Begin(f, id, pos, now);
            f.hoverPos = pos;
            continue;
        }
        glm::vec2 prev = f.touch.position;
        glm::vec2 pos = prev;
        bool ended = false;
        while (!f.samples.empty()) {
            Sample smp = f.samples.front();
            f.samples.pop_front();
            pos = smp.pos;
            // Later samples stay queued; reading on would merge the next press into this touch.
            if (!smp.down) {
                ended = true;
                break;
            }
        }
        f.sinceChange += frameDt;
        f.touch.deltaPosition = pos - prev;
        f.touch.position = pos;
        f.hoverPos = pos;
        bool moved = pos != prev;
        f.touch.phase = ended ? TouchPhase::Ended : moved ? TouchPhase::Moved : TouchPhase::Stationary;
        // Still for two frames of 0.02 s and moved in the third, a touch reports a deltaTime of
        // 0.06.
        if (moved || ended) {
            f.touch.deltaTime = f.sinceChange;
            f.sinceChange = 0;
        }
    }

    std::vector<const Finger*> live;
    for (auto& [id, f] : s.fingers)
        if (f.hasTouch) live.push_back(&f);
    // beganOrder is unique, so the list runs from the oldest press to the newest, whatever the
    // finger ids.
    std::sort(live.begin(), live.end(), [](const Finger* a, const Finger* b) { return a->beganOrder < b->beganOrder; });
    s.touches.clear();
    for (const Finger* f : live) s.touches.push_back(f->touch);
}

void Input::CancelAll() {
    auto& s = S();
    for (auto& [id, f] : s.fingers) f.cancelPending = true;
    // Keeps BeginFrame from skipping a second call in the same scene frame, which would delay the
    // cancel.
    s.fedSinceBegin = true;
}

void Input::ResetForTests() { S() = State{}; }

// Every ticking scene derives touches before its frame hooks.
[[maybe_unused]] static const bool kInputHookInstalled = [] {
    Scene::AddStageHook(Scene::FrameStage::BeforeUpdate, [](Scene&) { Input::BeginFrame(); });
    return true;
}();

}  // namespace engine
