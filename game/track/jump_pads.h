#pragma once
// A jump section: a gap in the road crossed on a row of jump pads. Between its "JumpEnter" and
// "JumpExit" volumes the runner looks down every frame: over a pad it jumps to the next one, over
// the safe ground before and after the gap it runs on, over the gap it falls. Pads are fixed at
// random places across the road, or (moving pads) sweep from side to side, neighbours in opposite
// directions. A pad is live until the runner jumps off it once.
//
// The root sits where the gap starts; pad i's near edge lies i pad spacings further on, and the
// gap ends one spacing past the last pad, where the road must resume (GapLength).
#include <vector>

#include "engine/object.h"
#include "engine/physics.h"

namespace game {

class Character;

class JumpObstacle : public engine::ComponentT<JumpObstacle> {
public:
    bool m_movingPads = false;
    std::vector<engine::Ptr<engine::GameObject>> m_jumpPads;
    float m_minX = -1.4f, m_maxX = 1.4f;
    float m_moveTimeMin = 1.6f, m_moveTimeMax = 2.4f;
    float m_pitch = 1.f;  // of the next pad's sound

    static constexpr const char* kEnterTag = "JumpEnter";
    static constexpr const char* kExitTag = "JumpExit";
    static constexpr int kSafeGroundLayer = 10;
    static constexpr int kPadLayer = 16;

    void Start() override;

    // Length of the gap `pads` pads at `spacing` leave in the road.
    static float GapLength(int pads, float spacing) { return float(pads) * spacing; }
};

class JumpPad : public engine::ComponentT<JumpPad> {
public:
    engine::Ptr<engine::GameObject> m_splashParticles;
    engine::Ptr<engine::BoxCollider> m_boxCollider;
    engine::Ptr<JumpObstacle> m_jumpObstacle;

    void Start() override;
    // The runner jumped off it: the pad stops, bounces, splashes and sounds, a little higher for
    // every pad of its section before it.
    void Activate();
    bool live() const { return m_boxCollider && m_boxCollider->enabled(); }
};

// A runner in a jump section: whether it is in one, and whether its look down is armed (not
// while in the air).
class JumpRun : public engine::ComponentT<JumpRun> {
public:
    bool jumpingMode = false;
    bool jumpingModeCheckGround = false;

    static void SetJumpingMode(Character& runner, bool status);
    // One jump off `jumpPad`: up and down again on physics steps, the pad's own reaction, and
    // the followers jumping too.
    static void DoJump(Character& runner, engine::GameObject* jumpPad);
};

struct Behaviours;
// The runner's "JumpEnter" and "JumpExit" contacts, its look down in a section, and what the bot
// sees of one: the next live pad, where it has to land.
void RegisterJumpBehaviours(Behaviours& b);

}  // namespace game
