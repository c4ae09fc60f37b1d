#pragma once
// The runner: its age and life stage (one body model per stage, blended from one to the next), the
// label above its head, its movement along the level's paths with finger steering, its animation
// states, the stations it stops at, its deaths and how the lead passes down the runner stack.
//
// The work is split along its seams: character.cpp (lifecycle, frame and physics-step order,
// ageing, stages, label), character_move.cpp (running, steering, animation states, following),
// character_stations.cpp (gates, fever, portals, machines, pools, red zone), character_death.cpp
// (deaths, taking the lead, height helpers), character_climb.cpp (walls, stairs, escalators, jumps).
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/color.h"
#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/path.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "game/core/flow_ports.h"
#include "game/track/obstacle.h"

namespace game {

class LevelPath;
class ObstaclePortal;

enum class AnimState : int32_t { Idle = 0, Run = 1, Wait = 2, Stairs = 3, Walk = 4, Jump = 5, Fall = 6, Fly = 7, RunJump = 8 };

// Stage indices into `characterStack`; kNoStage for an age below every range (no change of age
// goes below 0, but the field is open to anyone), kPastDeathAge above 750 and the death age.
inline constexpr int kStageBaby = 0, kStageKid = 1, kStageTeen = 2, kStageYoungAdult = 3, kStageAdult = 4,
                     kStageSenior = 5, kStageSperm = 6, kPastDeathAge = -1, kNoStage = -2;
inline constexpr int kStageCount = 7;

// Life-stage index by age (the sperm stage only in the cohort that has it).
int LifeStageIndex(int ageMonths, int maxAge, bool spermStage);
// "Baby", "Kid", ...; "Dead" past the death age, "None" below every range.
const char* LifeStageName(int stageIndex);
// The stage's label key ("Generic.Kid"), its label height and bar colour slot (1..6).
const char* LifeStageKey(int stageIndex);
float LifeStageLabelY(int stageIndex);
int LifeStageColorSlot(int stageIndex);
// The years label's number before rounding, and after (halves to even); `months` tells which key.
float YearsLabelRaw(float ageMonths, bool spermStage);
int YearsLabelNumber(int ageMonths, bool spermStage);
int RoundLabelValue(float raw);
// clamp(8 / screen width, 0.0065, 1): world units per pixel of finger travel.
float SlideFactorForWidth(int screenWidthPixels);

// What the runner asks of the upgrades table owner; absent, the runner keeps its template values.
class RunnerUpgradesPort {
public:
    virtual ~RunnerUpgradesPort() = default;
    virtual int DeathAgeMaxAge(int level) const = 0;
    virtual float StairsYOffset(int level) const = 0;
    virtual float MultiplierBase(int level) const = 0;
};

// The main camera's extra shots the runner asks for (beyond the game flow's CameraPort).
class RunnerCameraPort {
public:
    virtual ~RunnerCameraPort() = default;
    virtual void Shake(float duration, float amount) = 0;
    virtual void SwitchToGraveCam() = 0;
    virtual void SwitchToFlyCam() = 0;
    virtual void SwitchToTombstoneCam() = 0;
};

// A stage model's blend into the next: the old body shrinks away while the new one grows in, with a
// little noise wobble when the material blend is on. Driven by the runner's frame; completes once.
struct ModelBlend {
    engine::Ref<engine::GameObject> from, to;
    float duration = 2.f;
    float elapsed = 0.f;
    float noiseScale = 0.f;
    float noiseFreq = 5.f;
    std::string texture, normalMap;  // what the material part blends through (for the renderer)
    bool running = false;
};

class Character : public engine::ComponentT<Character>, public ObstacleOccupant {
public:
    bool female = false;
    int32_t ageMonths = 0;
    bool constantAgeing = false;
    std::vector<engine::Ptr<engine::GameObject>> characterStack = std::vector<engine::Ptr<engine::GameObject>>(kStageCount);
    std::vector<engine::Ptr<engine::GameObject>> phones = std::vector<engine::Ptr<engine::GameObject>>(kStageCount);
    int32_t characterStackIndex = 0;
    int32_t stackToIndex = 0;
    AnimState currentAnimation = AnimState::Idle;
    engine::Ptr<engine::GameObject> activeCharacter;
    engine::Ptr<engine::Animator> activeAnim;
    float currentAnimationTime = 0;
    engine::Ptr<LevelPath> myPath;
    float distanceTravelled = 0;
    engine::EndOfPath end = engine::EndOfPath::Stop;
    engine::Ptr<engine::ParticleEffect> speedStreaks;
    bool inHealPool = false;
    bool inDeathPool = false;
    bool inRunPool = false;
    engine::Ptr<engine::GameObject> splashTemplate;
    engine::Ptr<engine::GameObject> rippleTemplate;
    float speedForward = 0;
    float speedOg = 0;
    float speedEnd = 0;
    bool locked = true;
    float slideFactor = 0;
    float startTouchX = 0;
    float edgeValueMin = -2.1f;
    float edgeValueMax = 2.1f;
    float edgeValueMinOg = 0;
    float edgeValueMaxOg = 0;
    float yRot = 0;
    float xPos = 0;
    engine::Ptr<engine::Transform> rotateY;
    engine::Ptr<Obstacle> currentObstacle;
    engine::Ptr<ObstaclePortal> currentObstaclePortal;
    engine::Ptr<Obstacle> barrierCollider;
    engine::Color32 age1{}, age2{}, age3{}, age4{}, age5{}, age6{};
    engine::Ptr<engine::GameObject> labelObject;
    engine::Ptr<engine::TextLabel> labelText;
    engine::Ptr<engine::MeshRenderer> labelFill;
    // The label's dark plate behind the life bar.
    engine::Ptr<engine::MeshRenderer> labelBack;
    float labelYPos = 1.75f;
    bool isDead = false;
    bool inEnd = false;
    bool isFevered = false;
    bool feverOn = false;
    engine::AudioClipPtr deathsound;
    engine::AudioClipPtr fallsound;
    bool frontRunner = false;
    int32_t runnerStackIndex = 0;
    bool startedRunning = false;
    bool verticalBarriers = false;
    bool fixedStairs = false;
    bool goingUp = false;
    bool clearedWall = false;
    std::vector<engine::Ptr<engine::GameObject>> stepsList;
    engine::Ptr<engine::ParticleEffect> stepsParticles;
    engine::Ptr<engine::ParticleEffect> stairsParticles;
    bool endStairs = false;
    float pitchIncrement = 0.5f;
    engine::Ptr<engine::AudioSource> audioSource;
    engine::Ptr<engine::Transform> raycastPos;
    int32_t yearFrom = 0;
    int32_t yearTo = 0;
    int32_t yearsLabelValue = 0;
    std::string m_substituteTexture;
    std::string m_substituteNormalMap;
    float m_blendTime = 2.f;
    float m_blendNoiseFreq = 5.f;
    float m_noiseScaleMax = 0.04f;
    bool m_inProgress = false;
    bool useMatHandler = true;
    bool timeTicking = false;
    PortRef<CameraPort> m_camera;
    float stairsYOffset = 0;
    engine::Ptr<engine::GameObject> m_auraParticles;
    bool m_stopFollowing = false;
    int32_t m_maxAge = 900;
    bool moveUpStairs = false;
    bool moveDownStairs = false;
    bool moveUpEscalator = false;
    bool heightChanged = false;
    glm::vec3 escalatorDiePos{0.f};
    bool isOnBridge = false;
    bool jumpingMode = false;
    bool jumpingModeCheckGround = false;
    bool m_isInRedZone = false;
    float m_redZoneSpeedMultiplier = 1;
    float m_redZoneAgeingSpeed = 0;
    float m_redZoneAgeBoost = 0;
    // Standing at the wheel of fortune, from the wheel's volume until the prize is granted. The
    // wheel is the level's reward: constant ageing pauses there, or a constant-ageing level would
    // age its runners to death at the wheel and end without the staircase.
    bool heldAtWheel = false;

    // Speed tween ids: the runner's own recoveries, outside requests, and station braking.
    static constexpr int kSpeedTweenId = 1000;
    static constexpr int kOutsideSpeedTweenId = 2013;
    static constexpr int kBrakeTweenId = 2000;
    static constexpr int kGateLayer = 8;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // Ageing and life stages. Constant ageing adds kConstantAgeingMonths every kConstantAgeingTick.
    static constexpr int kConstantAgeingMonths = 2;
    static constexpr float kConstantAgeingTick = 0.02f;
    void AgeingTick();
    void StartInEndTick();
    void StopInEndTick();
    void TickInEndAge();
    // Linear integer tween of the age, untagged so speed-tween kills leave it alone.
    void WOFTweenAge(int ageTo, float time);
    void Convert(engine::GameObject* from, engine::GameObject* to, const std::string& texture,
                 const std::string& normalMap, bool ageing);
    void OnFinished();
    void SetActive(engine::GameObject* model, bool isActive);
    void SetLabelText(const std::string& text);
    void UpdateLabel();
    void ShowLabel(bool show);
    int StageIndex() const;
    // Whether a blend toward `target` from the current model counts as growing older.
    bool BlendIsAgeing(int target) const;

    // Locomotion and animation.
    void StartRunning();
    void StopRunning(bool sit);
    void LockAndCenter();
    void SetPathPosition(float distance, LevelPath* path);
    void TweenSpeed(float newSpeed, float time);
    void SetSpeedStreaksROT(float rate);
    void SetAnimState(AnimState state);
    void SetAnimStateRun();
    static void StopAllAnimations(engine::Animator* controller);

    // Stations.
    void EnterObstacle(Obstacle* gate);
    void ExitObstacle(Obstacle* gate) override;
    void EnterPortal(ObstaclePortal* portal);
    void EnterATM();
    void ExitATM();
    void EnterItemDispenser();
    void ExitItemDispenser();
    void EnterPool(bool isDeath, bool keepRunning);
    void ExitPool();
    void Splash();
    void RedZoneEnterSlowLane();
    void RedZoneEnterFastLane();
    void RedZoneQuit();

    // Deaths and the stack.
    void Die(bool cardeath);
    void DieFall(bool jumpfall);
    void StartDieGrave();
    void BecomeRagdoll();
    void BecomeFrontRunner();
    void MatchFrontRunnerPos(glm::vec3 mainPos, glm::vec3 rotateYPos);
    void ResetY();
    void StopFallingAnim();
    void SpawnStep();
    void StepSound();
    void FallToGround();
    void StartEscalatorRev();
    void EndEscalatorRev();
    void DoJump(engine::GameObject* jumpPad);
    void SetEscalatorDiePos();
    void SetBridge(bool state) { isOnBridge = state; }
    void SetJumpingMode(bool status);

    // The runner's own trigger volume (disabled while following and after death).
    engine::BoxCollider* boxVolume() const { return GetComponentInChildren<engine::BoxCollider>(true); }
    bool blendRunning() const { return m_blend.running; }
    // The bar colour of a colour slot 1..6 (`age1` .. `age6`).
    engine::Color32 AgeColor(int slot) const;

private:
    // Frame steps, in the order Update runs them.
    void RedZoneAgeing();
    void StageCheck();
    void OldAgeDecision();
    void LifeBarAndLabelHeight();
    void Steering();
    void GateHighlight();
    void PhoneProp();
    void EndStairSpeed();
    void DeadBackOff();
    void AdvanceBlend(float dt);
    void InitialStage();
    // Physics-step steps.
    void MoveAlongPath();
    void Follow();
    void PoolAgeing();
    void EndStairsClimb();
    void ClimbStep();
    // Climbing and ground checks.
    void ClimbWall();
    void ClimbStairs();
    void GroundChecks();
    void PlayStepSound(float pitchStep);
    void AnimStateStack(AnimState state);
    void MoveBodyY(float y, float time, engine::Ease ease);
    void PopSteps();
    // Stations' shared moves.
    void BrakeAtStation();
    void RecoverSpeed(float time);
    void AnimStateAll(AnimState state);
    engine::Routine FeverRoutine();
    engine::Routine PortalRoutine(ObstaclePortal* portal);
    engine::Routine DieGraveRoutine();
    void PlayRedZoneAdvert();
    // What every death does first (the grave too): the runner stops, drops its volume, invokes,
    // dust and speed tweens, and hides its label. Returns the front runner's age at death.
    int DeathStart(bool stopObstacleClock);
    void PassLeadOrFail(float delay, int ageAtDeath, const char* cause, bool glide);
    void PlayOneShot(const engine::AudioClipPtr& clip, float volume);

    ModelBlend m_blend;
    engine::Ref<Obstacle> m_barrierColliderRef;  // notices a highlighted gate that is gone
    bool m_gliding = false;                       // gliding into a dead leader's place
    float m_glideDistance = 0;                    // that leader's path distance
};

}  // namespace game
