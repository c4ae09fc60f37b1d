#pragma once
// The red zone: the road splits into two lanes behind a divider. The slow lane crawls and ages the
// runner fast; the fast lane rushes it through without ageing, for an advert. Each lane is a
// trigger volume that tells a runner whose volume enters or leaves it (the runner applies the
// lane's speed and ageing itself). The fast lane shows an advert icon while an advert could be
// played, until a runner takes the lane.
#include "engine/object.h"
#include "engine/physics.h"

namespace game {

class Character;

class RedZoneFastPathCollider : public engine::ComponentT<RedZoneFastPathCollider> {
public:
    engine::Ptr<engine::GameObject> adIcon;
    bool m_pathTaken = false;

    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    // Whether the fast lane would play an advert now (the icon's rule).
    static bool AdvertAvailable();
};

class RedZoneSlowPathCollider : public engine::ComponentT<RedZoneSlowPathCollider> {
public:
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};

// The running runner a lane volume reacts to: the owner of a volume that has a parent and a
// runner among its ancestors; null for any other volume.
Character* RunnerOfVolume(const engine::Collider* other);

}  // namespace game
