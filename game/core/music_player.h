#pragma once
// The music under the game: a looping bed for the menu and one for each environment, made by the
// synthesiser from data/settings/sounds.json like every other sound. It dips under each event
// sound, so the events stay clear over it, and it is silent while the sound switch is off (it
// comes back with the switch).
#include <string>

#include "engine/audio.h"
#include "engine/singleton.h"
#include "game/core/game_phase.h"

namespace game {

class MusicPlayer : public engine::SingletonMB<MusicPlayer> {
public:
    static constexpr float kDuckedShare = 0.45f;  // of the bed's volume while an event sounds
    static constexpr float kDuckHold = 0.35f;     // seconds the dip lasts after an event starts
    static constexpr float kDuckDown = 12.f;      // how fast the bed dips, in shares a second
    static constexpr float kDuckUp = 1.5f;        // and how slowly it comes back
    static constexpr float kLoopLength = 8.f;     // seconds of every bed: four bars at 120 beats a minute

    float m_volume = 0.3f;
    engine::Ptr<engine::AudioSource> m_source;

    void Awake() override;
    void Update() override;

    // An event sound has just started: the bed dips under it.
    void Duck();

    // The clip of the bed for this phase and level environment ("CityEnvironment", ...).
    static std::string BedFor(GamePhase phase, const std::string& environmentTemplate);
    const std::string& playing() const { return m_playing; }
    float duck() const { return m_duck; }

private:
    std::string m_playing;
    float m_duck = 1.f;
    float m_duckUntil = -1.f;
};

}  // namespace game
