#include "game/track/cars_obstacle.h"

#include <cmath>

#include "engine/random.h"
#include "game/runner/character.h"
#include "game/runner/contact_table.h"
#include "game/services/vibration_manager.h"
#include "game/track/hazard_settings.h"
#include "game/track/track_fx.h"

namespace game {

void CarsObstacle::Start() {
    const CarSettings& s = HazardSettings::Get().cars;
    if (car1 && car1mr.empty())
        for (engine::MeshRenderer* r : car1->GetComponentsInChildren<engine::MeshRenderer>(true)) car1mr.push_back(r);
    if (car2 && car2mr.empty())
        for (engine::MeshRenderer* r : car2->GetComponentsInChildren<engine::MeshRenderer>(true)) car2mr.push_back(r);
    if (car1 && !car1bc) car1bc = car1->GetComponent<engine::BoxCollider>();
    if (car2 && !car2bc) car2bc = car2->GetComponent<engine::BoxCollider>();
    moveTime = engine::Random::Range(s.moveTimeMin, s.moveTimeMax);

    // Which lane each car takes.
    const bool swap = engine::Random::Range(0, 2) == 1;
    for (int i = 0; i < 2; ++i) {
        engine::GameObject* car = Car(i);
        if (!car) continue;
        engine::Transform* t = car->transform();
        const float side = (i == 0) != swap ? kLaneX : -kLaneX;
        t->SetLocalPositionX(side);
        m_startDepth[i] = t->localPosition().z;
        m_drive[i] = engine::DoTo([t] { return t->localPosition().z; }, [t](float z) { t->SetLocalPositionZ(z); },
                                  m_startDepth[i] + moveZ, moveTime)
                         .SetEase(engine::Ease::Linear)
                         .SetLoops(-1, engine::LoopType::Restart)
                         .SetTarget(t)
                         .SetLink(car->AliveFlag())
                         // Endless and exact: a road far from the camera costs nothing, and its
                         // cars stand where they would have been when it comes near.
                         .SetDecorative(t->parent() ? t->parent() : t);
    }
    Update();
}

bool CarsObstacle::Hidden(float depth) const {
    return (startZ && depth >= startZ->localPosition().z) || (endZ && depth <= endZ->localPosition().z);
}

void CarsObstacle::Show(int i, bool shown) {
    const bool stopped = i == 0 ? stopped1 : stopped2;
    const int state = shown ? (stopped ? 2 : 1) : 0;
    if (m_shown[i] == state) return;
    m_shown[i] = state;
    for (engine::MeshRenderer* r : i == 0 ? car1mr : car2mr)
        if (r) r->SetEnabled(shown);
    if (engine::BoxCollider* box = i == 0 ? car1bc.Get() : car2bc.Get()) box->SetEnabled(shown);
    track_fx::Show(i == 0 ? car1Smoke.Get() : car2Smoke.Get(), state == 1);
}

void CarsObstacle::Update() {
    if (stopEverything) return;
    for (int i = 0; i < 2; ++i)
        if (engine::GameObject* car = Car(i)) Show(i, !Hidden(car->transform()->localPosition().z));
}

void CarsObstacle::StopCar(engine::GameObject* car) {
    if (!car) return;
    const int i = car == car1.Get() ? 0 : car == car2.Get() ? 1 : -1;
    if (i < 0) return;
    m_drive[i].Kill();
    track_fx::Show(i == 0 ? car1Smoke.Get() : car2Smoke.Get(), false);
    (i == 0 ? stopped1 : stopped2) = true;
    m_shown[i] = -1;  // the marker rule applies again, without the smoke
}

void CarsObstacle::StopAll() {
    stopEverything = true;
    for (int i = 0; i < 2; ++i) {
        m_drive[i].Kill();
        track_fx::Show(i == 0 ? car1Smoke.Get() : car2Smoke.Get(), false);
        track_fx::Show(Car(i), false);
    }
}

bool CarsObstacle::Forecast(int i, float seconds, glm::vec3* world) const {
    engine::GameObject* car = Car(i);
    if (!car || stopEverything || !car->activeInHierarchy()) return false;
    engine::Transform* t = car->transform();
    glm::vec3 local = t->localPosition();
    const bool stopped = i == 0 ? stopped1 : stopped2;
    if (!stopped && moveZ != 0.f && moveTime > 0.f) {
        const float done = (local.z - m_startDepth[i]) / moveZ + seconds / moveTime;
        local.z = m_startDepth[i] + moveZ * (done - std::floor(done));
    }
    if (world) *world = t->parent() ? t->parent()->TransformPoint(local) : local;
    return !Hidden(local.z);
}

glm::vec3 CarsObstacle::DriveDirection() const {
    const engine::Transform* road = car1 ? car1->transform()->parent() : nullptr;
    const glm::vec3 forward = road ? road->forward() : transform()->forward();
    return moveZ < 0 ? -forward : forward;
}

glm::vec3 CarsObstacle::CarSize() const {
    if (!car1bc) return glm::vec3(1.f);
    return car1bc->size.Get() * car1->transform()->lossyScale();
}

// ---- the runner's contacts ----

void RegisterCarContacts(ContactTable& table) {
    table.Register(CarsObstacle::kCarTag, {.enter = [](const Contact& c) {
        if (auto* cars = c.InParents<CarsObstacle>()) cars->StopCar(c.other->gameObject());
        VibrationManager::Vibrate(HapticTypes::HeavyImpact);
        c.front->Die(true);
    }});
    table.Register(CarsObstacle::kRoadEndTag, {.enter = [](const Contact& c) {
        if (auto* cars = c.other->GetComponent<CarsObstacle>()) cars->StopAll();
    }});
}

}  // namespace game
