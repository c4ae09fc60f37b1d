#pragma once
// An age gate: a wall across one lane carrying a number. In the clock presentation the runner
// waits in front of it while a clock counts the number down (one coin unit per count) and a second
// timer ages every runner; at zero the wall bursts. The cohort can swap the clock wall for a wall
// to climb (the number sets its height) or a fixed stair (the number sets its steps): climbing is
// gate_climb.h.
//
// The runner's side: GateRunner, on each runner, knows the gate it waits at (or climbs) and the
// gate whose clock it highlights ahead; a fevered runner (a runner template value) breaks the
// next gate in a short routine instead of waiting.
#include <cstdint>
#include <string>

#include "engine/audio.h"
#include "engine/color.h"
#include "engine/graphics.h"
#include "engine/particles.h"
#include "engine/physics.h"

namespace game {

class Character;
class LinearStair;
class Obstacle;
struct Behaviours;

// Seconds between two counts of a gate's clock at a TIME upgrade level; the upgrades manager
// provides it. Without one the gate counts at the tuning file's default speed.
class ClockSpeedPort {
public:
    virtual ~ClockSpeedPort() = default;
    virtual float TimeLevelTickTime(int level) const = 0;
};

enum class GateVariant { ClockWall, VerticalWall, FixedStairs };

class Obstacle : public engine::ComponentT<Obstacle> {
public:
    int32_t timeAmount = 0;
    float tickTime = 0.5f;
    float stairsDepth = 6.f;
    engine::Ptr<engine::GameObject> clockObject;
    engine::Ptr<engine::GameObject> clockBody;  // materials: 0 body, 1 face, 2 hands
    engine::Ptr<engine::GameObject> clockHandBig;
    engine::Ptr<engine::GameObject> clockHandSmall;
    engine::Ptr<engine::MeshRenderer> clockFace;
    engine::Ptr<engine::TextLabel> textLabel;
    engine::Ptr<engine::GameObject> barrier;
    engine::Ptr<engine::GameObject> stairs;
    engine::Ptr<engine::GameObject> explodeParticles;
    engine::Ptr<engine::GameObject> explodeVerticalParticles;
    engine::Ptr<engine::GameObject> clockExplodeParticles;
    engine::Ptr<engine::ParticleEffect> crumbleParticles;
    engine::Ptr<engine::GameObject> arrow;
    engine::Ptr<engine::GameObject> hitParticles;
    engine::Color32 level1Color{}, level2Color{}, level3Color{}, level4Color{}, level5Color{}, level6Color{},
        level7Color{};
    bool isActive = false;
    bool isDestroyed = false;
    engine::Ptr<Character> character;
    engine::Color32 clockFaceHighlight{}, clockFaceNormal{}, clockBodyHighlight{}, clockBodyNormal{},
        clockHandsHighlight{}, clockHandsNormal{};
    bool isLowest = false;
    bool dontShowMessage = false;
    int32_t startTime = 0;
    engine::Ptr<engine::AudioSource> audioSource;
    engine::AudioClipPtr soundTicking, soundDestroy, soundVerticalDestroy;
    bool isDynamic = false;
    engine::Ptr<LinearStair> linearStairScript;
    int32_t minStepCount = 6;
    int32_t maxStepCount = 35;
    float stepsConvertMultiplier = 0.07f;

    static constexpr int kMovingNumberTweenId = 1150;
    static constexpr const char* kTag = "Obstacle";
    static constexpr int kGateLayer = 8;
    static constexpr int kClimbLayer = 11;
    // How far below the road the climbing wall's solid box reaches (the runner's wall ray starts
    // 0.25 under its body).
    static constexpr float kClimbFootingDepth = 0.5f;

    void Update() override;

    // Unless fixedHeight, the number drifts by up to kTimeJitter either way, so no two plays match.
    static constexpr int kTimeJitter = 10;
    void Setup(bool fixedHeight);
    void StartClock();
    void StopClock();
    void HighlightClock();
    void UnHighlightClock();
    void DestroyBarrier(bool isFever);
    void DestroyBarrierVertical(bool isFever);
    void DestroyBarrierStairs(bool isFever);
    void BecomeInactive();
    void TweenTimeAmount(int timeTo, float duration);

    // The cohort's presentation, read from the game configuration in force.
    static GateVariant CurrentVariant();
    // Band 1..7 of a number: up to 50, then steps of 50, above 300 the last.
    static int ColorBand(int amount);
    engine::Color32 BandColor(int amount) const;
    // Fixed-stairs bounds of the number (`minStepCount` / `stepsConvertMultiplier` rounded, ...).
    int LowestStairsNumber() const;
    int HighestStairsNumber() const;
    // Steps of the stair for a number: rounded and clamped to the step-count limits.
    int StepCountFor(int amount) const;
    // Vertical wall: local z scale for a number, 0 … 1.25; the height in runner units is 6×.
    static float VerticalScaleFor(int amount);
    // The clock's seconds per count at the current TIME upgrade level.
    float ClockTickTime() const;
    // The gate's own trigger volume (tag "Obstacle", layer 8).
    engine::BoxCollider* trigger() const;
    // Compliment colour: opaque green for "ZH-CN", "ZH-TW", "JA", "KO", else opaque white.
    static engine::Color32 MessageColor(const std::string& languageCode);

private:
    void TickTime();
    void TickAge();
    void ApplyColorBand();
    void SetClockColors(engine::Color32 body, engine::Color32 face, engine::Color32 hands);
    void ApplyStairsSteps();
    void HideArrow();
    void ShowMessage();
    void SetBarrierScaleZ(float z);
    void FitClimbFooting(float scaleZ);

    GateVariant m_variant = GateVariant::ClockWall;
};

// A runner at the gates.
class GateRunner : public engine::ComponentT<GateRunner> {
public:
    engine::Ptr<Obstacle> currentObstacle;  // waited at, or being climbed
    engine::Ptr<Obstacle> barrierCollider;  // whose clock is highlighted
    bool isFevered = false;
    bool feverOn = false;

    // The runner (the front runner, from its contact) stops at the gate and its clock starts;
    // refused while the runner serves another station.
    static void EnterObstacle(Character& runner, Obstacle* gate);
    // Lets the runner go (unless it is locked) and stops the clocks.
    static void ExitObstacle(Character& runner, Obstacle* gate);

private:
    friend void HighlightGateAhead(Character& runner);
    engine::Ref<Obstacle> m_barrierColliderRef;  // notices a highlighted gate that is gone
};

// The front runner's gate highlight, every frame: the clock of the gate straight ahead lights up.
void HighlightGateAhead(Character& runner);

// The gates' contact rows, the runner's part of them, and what the bot sees of a gate row.
void RegisterGateBehaviours(Behaviours& b);

// 8-bit colour to the 0..1 channels materials take.
glm::vec4 ToVec4(engine::Color32 c);

}  // namespace game
