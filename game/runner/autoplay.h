#pragma once
// The autoplay bot: while `Autoplay::enabled` is on (the --autoplay flag, {"autoplay": true} in a
// QA script) it plays the front runner with the same finger a player uses, fed to the engine's
// touch input: it presses the play button in the main menu, then drags sideways toward the
// nearest place ahead that an element offers, keeps where the road leaves no choice, keeps off
// hazards and finds a way round what blocks the road (autoplay_hazards.h). What each element
// offers or blocks is that element's row of the sight table (track_ahead.h). Every runner carries
// one bot; only the front runner's acts. With a skill selected (autoplay_skill.h) it plays as that
// player would: late, off its line and now and then wrong.
#include <glm/glm.hpp>

#include "engine/object.h"
#include "game/runner/runner_settings.h"

namespace game {

class AutoplaySkill;
class Character;

// What the bot aims at next: the sideways offset from the path it wants and how far ahead the
// element deciding it lies (infinite when nothing is in sight and it heads for the centre).
struct AutoplayAim {
    float x = 0;
    float ahead = 1e30f;
};

// Plans the aim from the elements of the active scene in front of `runner`, with the misjudged
// decisions of `skill` when one is given.
AutoplayAim PlanAutoplayAim(const Character& runner, const AutoplaySettings& s, AutoplaySkill* skill = nullptr);

class AutoplayBot : public engine::ComponentT<AutoplayBot> {
public:
    engine::Ptr<Character> runner;

    void OnDisable() override;
    void Update() override;

    // The finger the bots feed (one for every bot: a new leader's bot takes it over).
    static constexpr int kFinger = 0;
    bool holding() const { return m_holding; }

private:
    bool Acting() const;
    void PressPlay();
    void Steer();
    void Press(glm::vec2 at);
    void Release();

    bool m_holding = false;
    glm::vec2 m_finger{0.f};
    float m_nextPlayTap = 0;
    bool m_tapPending = false;
};

}  // namespace game
