#pragma once
// How the runner's age label is shown, on top of what the runner decides it says (character.cpp):
// - the label stays whole inside the screen, clear of the HUD's top band, however far to the side
//   the runner steers;
// - it slides up or down off every number a player must read near the runner (gate numbers,
//   portal captions, the staircase's step labels: labels marked keepClear), and those of them that
//   face the camera draw over the figures near the runner, so no body hides a gate's number;
// - while the runner waits at a gate a line above it counts the months the wait has added;
// - a few seconds before old age would kill the runner the label pulses, its bar flashes and a
//   heartbeat plays.
// The label's panel moves on the label's face, which always looks along the camera: its local x and
// y are the screen's right and up.
#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace engine {
class Camera;
}

namespace game {

class Character;

// The dark plate behind the life bar, in the label's face units.
inline constexpr float kPlateWidth = 1.72f, kPlateHeight = 0.24f;

class AgeLabel : public engine::ComponentT<AgeLabel> {
public:
    // Margins of the label's room, as fractions of the screen: the sides, the bottom, and the top
    // band the HUD takes.
    static constexpr float kSideMargin = 0.03f, kBottomMargin = 0.03f, kTopBand = 0.15f;
    static constexpr float kNearDistance = 16.f;  // numbers farther from the runner are left alone
    static constexpr float kOnTopDistance = 10.f; // numbers this near draw over the figures
    static constexpr float kWarnSeconds = 3.f;    // warning when old age is this close at the current rate
    static constexpr float kBeat = 0.6f;          // seconds between heartbeats
    static constexpr const char* kHeartbeatClip = "sound_heartbeat";
    static constexpr const char* kGainedKey = "Label.MonthsGained";

    engine::Ptr<Character> runner;
    engine::Ptr<engine::Transform> panel;        // holds the plate, the bar and the texts
    engine::Ptr<engine::TextLabel> gained;       // "+12 months" at a gate
    engine::Ptr<engine::MeshRenderer> flash;     // lit over the bar on each warning beat
    engine::AudioClipPtr heartbeat;

    void Update() override;
    void LateUpdate() override;

    // The label's box on the screen now, in pixels (false when it is not shown).
    bool ScreenBox(engine::UiRect* out) const;
    // Where the label is allowed to be, in pixels.
    static engine::UiRect Room();
    bool warning() const { return m_warning; }
    int monthsGained() const { return m_gained; }
    glm::vec2 offset() const { return m_offset; }

private:
    void CountWait();
    void Warn();
    void Place(const engine::Camera& camera);
    // The box at no offset, and the pixels one unit of the label's face spans.
    bool BoxAtRest(const engine::Camera& camera, engine::UiRect* box, glm::vec2* unitPixels) const;

    glm::vec2 m_offset{0.f};
    float m_side = 0;          // the way it last moved off a number: 1 up, -1 down
    bool m_waiting = false;
    int m_waitStartAge = 0;
    int m_gained = 0;
    float m_gainedHold = 0;    // seconds the count stays after the wait
    int m_lastAge = 0;
    float m_rate = 0;          // months per second, smoothed
    bool m_warning = false;
    float m_beatClock = 0;
    bool m_placed = false;     // placed last frame: slide from there, else take the place at once
};

}  // namespace game
