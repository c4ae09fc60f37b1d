#pragma once
// The runner: its age and life stage (one body model per stage, blended from one to the next), the
// label above its head, its movement along the level's paths with finger steering, its animation
// states, its deaths and how the lead passes down the runner stack. Declared here, with the game
// manager, because everything the runner meets and the game flow both drive it; its work is the
// runner subsystem's (game/runner/).
//
// What the runner meets on the track acts on it through the small interface below (lock and
// release, brake and recover, speeds, the body's height, animation states, deaths) and through the
// hooks it registers (game/runner/runner_hooks.h): the runner knows none of it and keeps none of
// its state, which lives in the element's own component on the runner's object (State).
//
// The work is split along its seams: game/runner/character.cpp (lifecycle, frame and physics-step
// order, ageing, stages, label), character_move.cpp (running, steering, animation states,
// following), character_death.cpp (deaths, taking the lead, the moves stops ask for).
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
#include "engine/physics.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "game/core/flow_ports.h"

namespace game {

class LevelPath;

// How a runner dies: struck down (by what it ran into, or old age), by falling, or laid to rest.
enum class DeathKind { Struck, Fall, LaidToRest };

enum class AnimState : int32_t { Idle = 0, Run = 1, Wait = 2, Climb = 3, Walk = 4, Jump = 5, Fall = 6, Fly = 7, RunJump = 8 };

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

class Character : public engine::ComponentT<Character> {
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
    engine::Color32 age1{}, age2{}, age3{}, age4{}, age5{}, age6{};
    engine::Ptr<engine::GameObject> labelObject;
    engine::Ptr<engine::TextLabel> labelText;
    engine::Ptr<engine::MeshRenderer> labelFill;
    // The label's dark plate behind the life bar.
    engine::Ptr<engine::MeshRenderer> labelBack;
    float labelYPos = 1.75f;
    bool isDead = false;
    engine::AudioClipPtr deathsound;
    engine::AudioClipPtr fallsound;
    bool frontRunner = false;
    int32_t runnerStackIndex = 0;
    bool startedRunning = false;
    engine::Ptr<engine::AudioSource> audioSource;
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
    engine::Ptr<engine::GameObject> m_auraParticles;
    bool m_stopFollowing = false;
    int32_t m_maxAge = 900;
    // Constant ageing pauses while something holds the runner for the level's reward (set and
    // cleared by what holds it).
    bool ageingPaused = false;

    // Speed tween ids: the runner's own recoveries, outside requests, and station braking.
    static constexpr int kSpeedTweenId = 1000;
    static constexpr int kOutsideSpeedTweenId = 2013;
    static constexpr int kBrakeTweenId = 2000;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // Ageing and life stages. Constant ageing adds kConstantAgeingMonths every kConstantAgeingTick.
    static constexpr int kConstantAgeingMonths = 2;
    static constexpr float kConstantAgeingTick = 0.02f;
    void AgeingTick();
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

    // What a stop asks of the runner: brake to a stand (the station brake, id kBrakeTweenId),
    // and run on at the run speed again over `time` (id kSpeedTweenId).
    void BrakeAtStation();
    void RecoverSpeed(float time);
    // This runner, then every other runner of the stack.
    void AnimStateAll(AnimState state);
    // Moves the body carrier to local height `y` over `time`.
    void MoveBodyY(float y, float time, engine::Ease ease);
    // Drops back to the road after a ride or a climb: slow, down, falling for a moment.
    void FallToGround();
    void StopFallingAnim();
    // The speed the runner advances along its path at: its speed times every hook's factor.
    float PathSpeed() const;

    // Deaths and the stack. Die: struck down where it stands. DieGliding: struck down playing
    // `animation`; the next runner glides into this one's place before it leads, and the last
    // runner's death ends the run with `cause`. DieFall: drops through the road, out of sight in
    // 6 s when `fast`, else 8 s.
    void Die();
    void DieGliding(const char* animation, const char* cause);
    void DieFall(bool fast);
    // Past its death age but not yet senior: blends to the senior body, dying once it has finished.
    void BlendToSeniorFirst();
    // What every death does first: the runner stops, drops its volume, its scheduled calls and
    // speed tweens, tells the hooks, and hides its label. Returns the front runner's age at death.
    int BeginDeath(DeathKind kind);
    // Takes this runner out of the stack. When it led, the next runner takes the lead (gliding
    // into its place first when `glide`); the last runner's death ends the run with `cause`.
    void PassLeadOrFail(float delay, int ageAtDeath, const char* cause, bool glide);
    void BecomeRagdoll();
    void BecomeFrontRunner();
    void MatchFrontRunnerPos(glm::vec3 mainPos, glm::vec3 rotateYPos);
    void ResetY();
    // A one-shot sound through the sound manager; nothing for a missing clip.
    static void PlayOneShot(const engine::AudioClipPtr& clip, float volume);

    // What something else keeps on this runner: its own component on the runner's object, made
    // the first time it is asked for (State) or null before (FindState). Hooks ask every frame, so
    // the answer is kept per type (a copy of the runner asks its own object afresh).
    template <class T>
    T& State() {
        if (T* s = FindState<T>()) return *s;
        T* made = gameObject()->AddComponent<T>();
        m_states.Keep(StateSlot<T>(), made);
        return *made;
    }
    template <class T>
    T* FindState() const {
        const size_t slot = StateSlot<T>();
        if (const StateCache::Entry* e = m_states.Find(slot)) return static_cast<T*>(e->state);
        T* found = GetComponent<T>();
        m_states.Keep(slot, found);
        return found;
    }

    // The runner's own trigger volume (disabled while following and after death).
    engine::BoxCollider* boxVolume() const { return GetComponentInChildren<engine::BoxCollider>(true); }
    bool blendRunning() const { return m_blend.running; }
    // The bar colour of a colour slot 1..6 (`age1` .. `age6`).
    engine::Color32 AgeColor(int slot) const;

private:
    // Frame steps, in the order Update runs them.
    void StageCheck();
    void OldAgeDecision();
    void LifeBarAndLabelHeight();
    void Steering();
    void PhoneProp();
    void AdvanceBlend(float dt);
    void InitialStage();
    // Physics-step steps.
    void MoveAlongPath();
    void Follow();
    // The death sound, and the body back onto the path unless a hook holds it up.
    void AfterStruckDown();

    // The state components found so far, by type; emptied when the runner is copied.
    struct StateCache {
        struct Entry {
            bool known = false;
            engine::Component* state = nullptr;
        };
        StateCache() = default;
        StateCache(const StateCache&) {}
        StateCache& operator=(const StateCache&) {
            entries.clear();
            return *this;
        }
        const Entry* Find(size_t slot) const { return slot < entries.size() && entries[slot].known ? &entries[slot] : nullptr; }
        void Keep(size_t slot, engine::Component* state) {
            if (slot >= entries.size()) entries.resize(slot + 1);
            entries[slot] = {true, state};
        }
        std::vector<Entry> entries;
    };
    static size_t NextStateSlot();
    template <class T>
    static size_t StateSlot() {
        static const size_t slot = NextStateSlot();
        return slot;
    }

    ModelBlend m_blend;
    mutable StateCache m_states;
    bool m_gliding = false;                       // gliding into a dead leader's place
    float m_glideDistance = 0;                    // that leader's path distance
};

}  // namespace game
