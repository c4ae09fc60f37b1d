#include "game/track/cars_obstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/random.h"
#include "game/runner/behaviours.h"
#include "game/core/character.h"
#include "game/runner/runner_settings.h"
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

// Measured from the first car alone, in world units. Until its box is known, the answer is a unit
// cube.
glm::vec3 CarsObstacle::CarSize() const {
    if (!car1bc) return glm::vec3(1.f);
    return car1bc->size.Get() * car1->transform()->lossyScale();
}

// ---- the runner's contacts and the bot's view ----

namespace {

constexpr float kRunnerHalf = 0.4f;  // the runner's volume, half its width and depth
constexpr float kClearance = 0.06f;  // what the bot keeps from a car, on top
constexpr float kTimePad = 0.02f;    // seconds of slack either side of a car's crossing
constexpr int kCarSamples = 8;       // moments of a car's crossing weighed
// Cars the runner meets later than this are left for later: there is time to move then, and
// weighing them now with the next ones could leave no place free at all.
constexpr float kReactTime = 0.6f;
constexpr float kWallTime = 0.05f;

// Where each car of a crossing will be while the runner crosses that car's lane.
void CarSpans(const BotView& v, const CarsObstacle& cars, std::vector<BotSpan>* out) {
    const float speed = v.runner.PathSpeed();
    if (cars.stopEverything || speed < 0.5f) return;
    const glm::vec3 along = glm::vec3(v.toRunner * glm::vec4(cars.DriveDirection(), 0.f));
    const glm::vec3 size = cars.CarSize();
    const float hx = std::fabs(along.x) * size.z * 0.5f + std::fabs(along.z) * size.x * 0.5f;
    const float hz = std::fabs(along.z) * size.z * 0.5f + std::fabs(along.x) * size.x * 0.5f;
    for (int car = 0; car < 2; ++car) {
        // The cars seen now moved last frame; the runner has moved this frame already.
        const float lag = engine::Time::deltaTime();
        glm::vec3 now;
        cars.Forecast(car, lag, &now);
        const float z = v.Relative(now).z;
        const float from = std::max(0.f, (z - hz - kRunnerHalf) / speed - kTimePad);
        const float to = (z + hz + kRunnerHalf) / speed + kTimePad;
        if (to < 0.f || from > kReactTime) continue;
        for (int k = 0; k <= kCarSamples; ++k) {
            glm::vec3 at;
            if (!cars.Forecast(car, lag + from + (to - from) * float(k) / float(kCarSamples), &at)) continue;
            const float x = v.Relative(at).x;
            out->push_back({x - hx - kRunnerHalf - kClearance, x + hx + kRunnerHalf + kClearance, from <= kWallTime});
        }
    }
}

}  // namespace

void RegisterCarBehaviours(Behaviours& b) {
    b.contacts.Register(CarsObstacle::kCarTag, {.enter = [](const Contact& c) {
        if (auto* cars = c.InParents<CarsObstacle>()) cars->StopCar(c.other->gameObject());
        VibrationManager::Vibrate(HapticTypes::HeavyImpact);
        c.front->DieGliding("Die2", "car");
    }});
    b.contacts.Register(CarsObstacle::kRoadEndTag, {.enter = [](const Contact& c) {
        if (auto* cars = c.other->GetComponent<CarsObstacle>()) cars->StopAll();
    }});

    TrackSight sight = TrackSight::Of<CarsObstacle>("Cars");
    // A crossing counts until the runner is past its far lane.
    sight.bin = [](engine::Scene& scene, TrackBins& bins) {
        for (CarsObstacle* cars : scene.FindObjectsOfType<CarsObstacle>(true)) bins.Stretch(*cars, *cars->transform(), -2.f, 4.f);
    };
    sight.block = [](const BotView& v, engine::Component& c, std::vector<BotSpan>* spans) {
        CarSpans(v, static_cast<const CarsObstacle&>(c), spans);
    };
    b.sights.Register(std::move(sight));
}

}  // namespace game
