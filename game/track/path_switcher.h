#pragma once
// Switchers move the runner and all its followers onto another path when the front runner
// crosses their volume (tagged "PathSwitcher"): at forks, where side tracks branch off and rejoin,
// and behind an advert at the partner side track. A splitter pairs the two switchers of a fork so
// that only the branch taken counts.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/event.h"
#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/physics.h"

namespace game {

class LevelPath;
class SideTrackRewardSwitcher;
struct Behaviours;

class PathSwitcher : public engine::ComponentT<PathSwitcher> {
public:
    int32_t m_pathIndex = 0;             // into the level's path list
    engine::Ptr<LevelPath> m_customPath;  // a path of its own, used instead of the list
    bool m_switchToMainPath = false;
    bool m_lockOnSwitch = false;
    bool m_changeSpeed = false;
    float m_newSpeed = 0;
    bool m_showFs = false;  // the switch waits for an advert
    engine::Ptr<SideTrackRewardSwitcher> m_trackSwitcher;
    std::string m_monetTag;  // advert placement; the side track writes it
    engine::Event<> m_callback;

    static constexpr const char* kTag = "PathSwitcher";
    static constexpr const char* kRunnerTag = "Player";

    // A volume touched the switcher's: a started runner's ("Player") switches, once.
    void RunnerEntered(engine::Collider* other);

    // Moves the runners onto the target path; `entered` is where the runner's volume was.
    void SwitchLogic(glm::vec3 entered);
    // After `delay` scaled seconds: the new speed, or every runner's normal speed.
    void ChangeSpeed(float delay);

    // Enables the volume: a side track's way back waits until its way in has been taken.
    void Arm();

    // The path a switch would take the runners to (null when the index names no path).
    LevelPath* TargetPath() const;
    engine::BoxCollider* volume() const { return GetComponent<engine::BoxCollider>(); }

private:
    void AdvertSwitch(glm::vec3 entered);
};

class PathSplitter : public engine::ComponentT<PathSplitter> {
public:
    engine::Ptr<engine::GameObject> m_pathSwitcherR;
    engine::Ptr<engine::GameObject> m_pathSwitcherL;
    engine::Ptr<engine::TextLabel> m_signTextL;
    engine::Ptr<engine::TextLabel> m_signTextR;

    // Disables both switchers' volumes, so that only the branch already taken counts.
    void DeactivateSwitchers();

    PathSwitcher* Left() const;
    PathSwitcher* Right() const;
};

// The switchers' contact row, and what the bot sees of a fork (the branch whose road ahead is
// worth more, scored once per level) and of a side track's way in while it is offered.
void RegisterSwitchBehaviours(Behaviours& b);

}  // namespace game
