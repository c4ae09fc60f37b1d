#pragma once
// The multiplier staircase every level ends on. Each step shows its coin multiplier; when the
// runner reaches a step its two flaps flip up with a bounce and its confetti bursts, and the top
// step opens a pair of heaven gates. The highest step reached sets the level's multiplier (the
// runner's trigger dispatch writes it; the platform only shows it). A few cash pickups lie on the
// approach, and from the third level on the wheel of fortune stands there too.
//
// EndSection is the labelled floor tile the grave ending lays its row of multipliers with.
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "game/core/flow_ports.h"

namespace game {

// The multiplier `tenths` tenths over `base`, rounded to a whole tenth: the end steps and sections
// pay in tenths, so base 1.3 three steps up is exactly the float nearest 1.6 (what the labels show
// and the score table knows), never the 1.5999999 that adding the floats gives.
float EndMultiplier(float base, int tenths);

class EndPlatform : public engine::ComponentT<EndPlatform>, public MultiplierPlatformPort {
public:
    struct StepMiscellaneous {
        engine::Ptr<engine::GameObject> leftObject;  // the step's two flaps
        engine::Ptr<engine::GameObject> rightObject;
        engine::Ptr<engine::GameObject> leftConfetti;
        engine::Ptr<engine::GameObject> rightConfetti;
        std::vector<engine::Ptr<engine::TextLabel>> labels;  // every label that shows the step's multiplier
    };

    std::vector<StepMiscellaneous> m_stepsMiscellaneous;  // bottom step first
    StepMiscellaneous m_heavenGates;                      // the doors and their confetti; no labels
    std::vector<engine::Ptr<engine::GameObject>> cash;
    engine::Ptr<engine::GameObject> wof;  // where the wheel of fortune stands
    int32_t m_currentStairStepIndex = -1;

    // One cash pickup in this many is shown.
    static constexpr int kCashOdds = 4;
    static constexpr float kFlapTurn = -90.f;
    static constexpr float kFlapTime = 0.5f;
    static constexpr float kDoorAngle = 85.f;
    static constexpr float kDoorTime = 1.f;

    void Awake() override;

    void ActivateWheelOfFortune(bool active) override;
    int CurrentStairStepIndex() const override { return m_currentStairStepIndex; }
    // An index equal to the current one does nothing, so each step flips once.
    void SetStairStepIndex(int stepIndex) override;
    void OpenHeavenGates() override;
    // Rewrites every step label from the current MULTIPLIER upgrade's base.
    void RefreshStepsLabels() override;

    // The text of step `index` of `stepCount` for a multiplier base: "x 1.2" on the tagged steps,
    // "x2.0" (no space, base + 0.5 over the step below) on the top one.
    static std::string StepLabel(int index, int stepCount, float multiplierBase);
    // The multiplier base of the current MULTIPLIER upgrade level (the runner's template value while
    // no upgrade table exists).
    static float CurrentMultiplierBase();
    // EndMultiplier over the current base.
    static float CurrentMultiplier(int tenths) { return EndMultiplier(CurrentMultiplierBase(), tenths); }

private:
    void StepReached();
};

class EndSection : public engine::ComponentT<EndSection> {
public:
    engine::Ptr<engine::TextLabel> m_label;
    engine::Ptr<engine::MeshRenderer> m_meshRenderer;
    float m_multiplierValue = 0;
    engine::Ptr<engine::BoxCollider> m_boxCollider;
    engine::Ptr<engine::GameObject> m_confetti1;
    engine::Ptr<engine::GameObject> m_confetti2;
    bool isFirst = false;

    static constexpr const char* kTag = "EndSection";
    static constexpr float kConfettiVolume = 1.f;

    // "x" and the value with one decimal: 1.4 → "x1.4".
    void SetMultiplier(float multiplier);
    float GetMultiplier() const { return m_multiplierValue; }
    void SetMaterial(const engine::MaterialPtr& mat);
    // Confetti and its sound, once: the section's volume is switched off so it cannot fire again.
    void ActivateConfetti();
};

class Character;

// A runner at the level's end: on the end platform's clock (in the end from the first step, the
// grave's first section or the wheel), and climbing the staircase (the first runner, on a stairs
// platform). Old age there ends the level rather than the run.
class EndRun : public engine::ComponentT<EndRun> {
public:
    bool inEnd = false;
    bool endStairs = false;

    // The end's own ageing: 4 months every tick (faster on the grave ending), from now.
    static void StartInEndTick(Character& runner);
    static void StopInEndTick(Character& runner);
};

}  // namespace game
