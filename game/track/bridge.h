#pragma once
// A bridge over a gap in the road that builds itself when the runner runs over its button: one of
// its plank layouts, picked at random, drops into place plank by plank, a little faster than the
// runner runs, with cash on some planks. Between "BridgeEnter" and "BridgeExit" the runner looks
// down every frame and falls where there is no plank under it, so a runner that missed the button,
// or strays off a narrow layout, falls.
//
// The root sits where the gap starts; the button lies before it and the road resumes `length`
// further on. Planks lie evenly along the gap, `m_plankPitch` apart, in each layout's order.
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/routine.h"

namespace game {

class Bridge : public engine::ComponentT<Bridge> {
public:
    std::vector<engine::Ptr<engine::GameObject>> m_bridgeSections;  // plank layouts, hidden until picked
    engine::Ptr<engine::GameObject> m_button;
    engine::Ptr<engine::GameObject> m_cashTemplate;  // the cash pickup's template (outside the bridge)
    float m_length = 14.f;
    float m_plankPitch = 1.f;

    static constexpr const char* kButtonTag = "BridgeButton";
    static constexpr const char* kEnterTag = "BridgeEnter";
    static constexpr const char* kExitTag = "BridgeExit";
    static constexpr int kPlankLayer = 15;

    void Start() override;

    void ActivateBridge();
    bool activated() const { return m_activations > 0; }

    // The sideways middle (in world space) of a shown plank covering the point `world`, nearest
    // to it; false when no shown plank lies there.
    bool PlankUnder(glm::vec3 world, glm::vec3* plankMiddle) const;

private:
    engine::Routine Build(engine::GameObject* layout);
    int m_activations = 0;
};

// A runner on a bridge (between its "BridgeEnter" and "BridgeExit" volumes).
class BridgeWalk : public engine::ComponentT<BridgeWalk> {
public:
    bool isOnBridge = false;
};

struct Behaviours;
// The runner's "BridgeButton", "BridgeEnter" and "BridgeExit" contacts, its look down on a bridge,
// and what the bot sees of one: the button while the bridge is down, then the plank ahead.
void RegisterBridgeBehaviours(Behaviours& b);

}  // namespace game
