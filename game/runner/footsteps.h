#pragma once
// Footsteps under the leading runner while it runs or walks: a soft step each stride, quicker as
// it runs faster. They play on their own source (the music does not dip for them) and not at all
// while the sound switch is off.
#include "engine/audio.h"
#include "engine/object.h"

namespace game {

class Footsteps : public engine::ComponentT<Footsteps> {
public:
    static constexpr const char* kClip = "sound_footstep";
    static constexpr float kStride = 2.4f;  // metres between two steps
    static constexpr float kShortest = 0.22f, kLongest = 0.5f;  // seconds between steps

    float m_volume = 0.25f;
    engine::AudioClipPtr m_clip;
    engine::Ptr<engine::AudioSource> m_source;

    void Awake() override;
    void Update() override;

    int steps() const { return m_steps; }

private:
    float m_untilNext = 0.f;
    int m_steps = 0;
    bool m_leftFoot = false;
};

}  // namespace game
