#pragma once
// The gates some cohorts climb instead of waiting at (ObstaclesConfig.UseVertical: a wall the runner
// scales on blocks it lays under itself; UseFixedStairs: a flight of stairs), from the runner's
// side: the rays that find the wall or the stairs ahead, the rise, the coins and months each
// climbed step brings, the step sounds, and the drop back to the road. The gear the runner climbs
// with (the dust, the stairs ray's origin, the rising pitch of its steps) is a part of every
// runner template; the escalator's reversed ride uses it too.
#include <vector>

#include "engine/object.h"
#include "engine/particles.h"

namespace game {

class Character;
struct Behaviours;

class ClimbGear : public engine::ComponentT<ClimbGear> {
public:
    engine::Ptr<engine::ParticleEffect> stepsParticles;   // while laying steps
    engine::Ptr<engine::ParticleEffect> stairsParticles;  // while climbing stairs or a reversed escalator
    engine::Ptr<engine::Transform> raycastPos;            // the stairs ray's origin
    float pitchIncrement = 0.5f;                          // the next step sound's pitch
    // Copies of the cohort's flags, made when the runner starts.
    bool verticalBarriers = false;
    bool fixedStairs = false;
    bool goingUp = false;      // a climb is under way
    bool clearedWall = false;  // the wall's top edge has been passed
    std::vector<engine::Ptr<engine::GameObject>> stepsList;  // laid during this wall climb
    float stairsYOffset = 0;   // rise per physics step on stairs (the STAIRS upgrade)
    bool moveUpStairs = false;
    bool moveDownStairs = false;

    // Lays a step block under the runner (every 0.1 s on a wall), with a step sound.
    static void SpawnStep(Character& runner);
    // A step sound whose pitch rises by `pitchStep` each time, and the light haptic with it.
    static void PlayStepSound(Character& runner, float pitchStep);
    // Step sounds every 0.1 s from now (StepSound on the runner), and their end.
    static void StartStepSounds(Character& runner);
    static void StopStepSounds(Character& runner);
};

// What a step of a climb brings: the run earns `amount` and every runner ages `amount` months
// (twice that with the development switch).
void PayClimbStep(int amount);
// "StairSpeed" of every runner's animator: how fast the climbing animation plays.
void StairSpeedAll(float speed);

void RegisterGateClimbBehaviours(Behaviours& b);

}  // namespace game
