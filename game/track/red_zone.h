#pragma once
// The red zone: the road splits into two lanes behind a divider. The slow lane crawls and ages the
// runner fast; the fast lane rushes it through without ageing, for an advert. Each lane is a
// trigger volume tagged "RedZoneSlow" or "RedZoneFast"; the runner whose volume enters or leaves
// one takes or leaves that lane's speed and ageing (RedZoneLane, on the runner). The divider is a
// "LaneBarrier" volume that keeps each runner on its side. The fast lane shows an advert icon
// while an advert could be played, until a runner takes the lane.
#include "engine/object.h"
#include "engine/physics.h"

namespace game {

class Character;
struct Behaviours;

class RedZoneFastPathCollider : public engine::ComponentT<RedZoneFastPathCollider> {
public:
    engine::Ptr<engine::GameObject> adIcon;
    bool m_pathTaken = false;

    static constexpr const char* kTag = "RedZoneFast";

    void Update() override;
    // A runner took the lane: the icon goes.
    void TakeLane();

    // Whether the fast lane would play an advert now (the icon's rule).
    static bool AdvertAvailable();
};

class RedZoneSlowPathCollider : public engine::ComponentT<RedZoneSlowPathCollider> {
public:
    static constexpr const char* kTag = "RedZoneSlow";
};

// A runner's lane: its factor on the path speed and its extra ageing, months a second, with the
// fraction carried from frame to frame. Both apply only while the remote red-zone switch is on.
class RedZoneLane : public engine::ComponentT<RedZoneLane> {
public:
    bool m_isInRedZone = false;
    float m_redZoneSpeedMultiplier = 1;
    float m_redZoneAgeingSpeed = 0;
    float m_redZoneAgeBoost = 0;

    static void EnterSlowLane(Character& runner);
    // Plays the lane's advert first (the game pauses for it); a video not watched to the end puts
    // the runner in the slow lane instead.
    static void EnterFastLane(Character& runner);
    static void Quit(Character& runner);
};

// Steering limits that keep a runner off a lane barrier: r is the runner body's sideways offset,
// b the barrier's and w its sideways scale. Only the limit on the runner's side moves.
struct LaneLimits {
    float min, max;
};
LaneLimits NarrowForLaneBarrier(LaneLimits current, float r, float b, float w);

// The lanes' and the divider's contact rows, the lane's hooks into the runner and what the bot
// sees of a red zone (the fast lane while its advert icon shows, else the slow one).
void RegisterRedZoneBehaviours(Behaviours& b);

}  // namespace game
