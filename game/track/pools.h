#pragma once
// Pools across the road: a heal pool makes every runner younger while it is in it, a death pool
// older; a walking pool slows the runners to a wade, a running pool is run through at speed and
// changes the front runner faster than its followers. Entering splashes and ripples follow every
// half second. The first pool the runner wades into counts until it leaves that pool.
//
// Templates "HealPool", "DeathPool", "HealPoolRun" and "DeathPoolRun" (fields `length` and
// `width`), tagged as their names, and the effects "PoolSplash" and "PoolRipple".
#include "engine/object.h"

namespace game {

class Character;
struct Behaviours;

// A runner's pool: which kind it is in, and the effects it splashes (from the runner template).
class PoolWade : public engine::ComponentT<PoolWade> {
public:
    bool inHealPool = false;
    bool inDeathPool = false;
    bool inRunPool = false;
    engine::Ptr<engine::GameObject> splashTemplate;
    engine::Ptr<engine::GameObject> rippleTemplate;

    // The runner (the front runner, from its contact) wades in; ignored while it is in a pool.
    static void EnterPool(Character& runner, bool isDeath, bool keepRunning);
    static void ExitPool(Character& runner);
};

void RegisterPoolTemplates();
void RegisterPoolBehaviours(Behaviours& b);

}  // namespace game
