#pragma once
// The wheel of fortune on the end platforms from the third level on. The runner stops in front of
// it, the wheel screen offers a spin, and the wheel draws its result by weight, plays the spin clip
// that stops on the drawn slot (with its sounds, fountains, result particles and message), may
// offer one respin for a video, and reports the final outcome; the game manager grants it.
//
// Outcomes: 0 cash, 1 small heal, 2 ageing, 3 big heal (what each grants is the game manager's).
// States: waiting → spinning → finished (a big heal, or the respin) or respin offered → declined
// (finished with the first result) or spinning again → finished. At most two spins per level, and
// the finished event is raised once.
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/clip_player.h"
#include "engine/color.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/core/flow_ports.h"
#include "game/services/sound_manager.h"

namespace game {

struct Behaviours;

// What the wheel and the HUD ask of the wheel's screen (WheelOfFortuneView): to show and hide, to
// offer the respin, and the taps on spin and no-thanks.
class WheelOfFortuneScreen {
public:
    virtual ~WheelOfFortuneScreen() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void ShowRespinButton() = 0;
    virtual engine::Event<>& SpinClicked() = 0;
    virtual engine::Event<>& NoThanksClicked() = 0;
};

struct WheelOfFortuneAnimationData {
    std::string m_animationName;  // a spin clip that stops the wheel on one slot
    float m_animationSpeed = 1.f;
    int32_t index = 0;  // the outcome of that slot
};

struct WheelOfFortunePickChance {
    WheelOfFortuneAnimationData animationData;
    int32_t pickChance = 0;  // weight
};

struct WheelOfFortunePickRateData {
    std::vector<WheelOfFortunePickChance> m_wheelOfFortunePickRates;

    int TotalWeight() const;
    // One entry drawn by weight from the game's random sequence (an entry of weight 0 never is).
    // The list must hold a positive total weight.
    const WheelOfFortuneAnimationData& GetAnimationDataByPickRate() const;
    // The entry whose cumulative weight range holds `r` (0 ≤ r < TotalWeight()).
    const WheelOfFortuneAnimationData& EntryAt(int r) const;
};

class WheelOfFortune : public engine::ComponentT<WheelOfFortune> {
public:
    enum class State { Waiting, Spinning, RespinOffered, Finished };

    static constexpr int kCash = 0, kSmallHeal = 1, kAgeing = 2, kBigHeal = 3;
    // From the press to the result: the clip starts, the spin noise follows, the result shows.
    static constexpr float kSpinNoiseDelay = 0.25f;
    static constexpr float kResultDelay = 2.75f;
    static constexpr float kMessageTime = 1.f;
    static constexpr float kMessageFontSize = 40.f;
    static constexpr engine::Color32 kCashColor{130, 255, 90, 255};
    static constexpr engine::Color32 kAgeColor{255, 141, 117, 255};
    static constexpr engine::Color32 kHealColor{255, 255, 255, 255};

    // Raised once per wheel with the final outcome; the game manager subscribes before a spin.
    static inline engine::Event<int>& eventOnWheelOfFortuneFinished = WheelOfFortuneEvents::onFinished;

    engine::AudioClipPtr m_wheelSpin;
    engine::AudioClipPtr m_wheelEnd;
    engine::Ptr<engine::GameObject> m_wofCashParticles;
    engine::Ptr<engine::GameObject> m_wofHealthParticles;
    engine::Ptr<engine::GameObject> m_fountain1;
    engine::Ptr<engine::GameObject> m_fountain2;
    WheelOfFortunePickRateData m_pickRateData;
    WheelOfFortunePickRateData m_respinPickRateData;
    std::vector<std::string> wheelCashMsgs, wheelSmallHealMsgs, wheelBigHealMsgs, wheelAgeMsgs;
    engine::Ptr<engine::ClipPlayer> m_animation;
    engine::Ref<SoundManager> m_soundManager;
    PortRef<HudPort> m_inGameView;
    PortRef<WheelOfFortuneScreen> m_wheelOfFortuneView;
    bool m_hasAlreadySpun = false;
    WheelOfFortuneAnimationData m_currentAnimationData;
    // The pointer at the top; it flicks as each peg passes it.
    engine::Ptr<engine::Transform> m_pointer;

    void Awake() override;
    void OnDestroy() override;

    // A spin: the first one, or the respin after the offer; ignored at any other time.
    void StartSpin();
    // The respin is declined: the first result is reported.
    void OnNoThanksClicked();

    State state() const { return m_state; }
    int spins() const { return m_spins; }

    // The runner's "Wheel" row: every runner stops and the camera turns to the wheel.
    static void RegisterBehaviours(Behaviours& b);

private:
    engine::Routine SpinRoutine(WheelOfFortuneAnimationData data);
    void CompleteSpin(int index);
    void Finish(int index);
    void ShowResult(const std::vector<std::string>& messages, engine::Color32 color);
    void PlayOneShot(const engine::AudioClipPtr& clip);
    void OnClipEvent(const std::string& name);

    State m_state = State::Waiting;
    int m_spins = 0;
    int m_spinListener = 0;
    int m_noThanksListener = 0;
};

}  // namespace game
