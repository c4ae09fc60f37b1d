#pragma once
// The runner, as far as the game flow needs it so far: its age, the path it follows and its speeds,
// the stack bookkeeping, running and stopping, and the finish line and old age that end a run.
// Steering, life-stage models, stations, climbing and followers grow into this class with the
// runner's own work; the names here are the ones the rest of the game already uses.
#include <string>

#include "engine/object.h"
#include "engine/path.h"

namespace game {

class LevelPath;

enum class AnimState : int32_t { Idle = 0, Run = 1, Wait = 2, Stairs = 3, Walk = 4, Jump = 5, Fall = 6, Fly = 7, RunJump = 8 };

// Life-stage index by age (the sperm stage only in the cohort that has it), and its label key.
int LifeStageIndex(int ageMonths, int maxAge, bool spermStage);
const char* LifeStageName(int stageIndex);  // "Baby", "Kid", ...; "Dead" past the death age (-1)

class Character : public engine::ComponentT<Character> {
public:
    bool Female = false;
    int ageMonths = 0;
    bool constantAgeing = false;
    int characterStackIndex = 0;
    AnimState currentAnimation = AnimState::Idle;
    LevelPath* myPath = nullptr;
    float distanceTravelled = 0;
    engine::EndOfPath end = engine::EndOfPath::Stop;
    float speedForward = 0;
    float speedOG = 0;
    float speedEnd = 0;
    bool locked = true;
    engine::Transform* rotateY = nullptr;
    bool isDead = false;
    bool inEnd = false;
    bool frontRunner = false;
    int runnerStackIndex = 0;
    bool startedRunning = false;
    bool m_StopFollowing = false;
    int m_MaxAge = 900;

    uint32_t Hooks() const override { return kUpdate | kFixedUpdate | kTriggers; }
    void RemapReferences(const engine::CloneMap& map) override { map.Fix(rotateY); }
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;

    void StartRunning();
    void StopRunning(bool sit);
    void SetPathPosition(float distance, LevelPath* path);
    void SetAnimState(AnimState state);
    void AgeingTick();
    void Die(bool cardeath);
    // Linear integer tween of the age, untagged so speed-tween kills leave it alone.
    void WOFTweenAge(int ageTo, float time);

    int StageIndex() const;

private:
    void PlaceOnPath();
};

}  // namespace game
