#pragma once
// A road across the track with two cars on it, one per lane, driving by in endless passes half a
// pass apart. A car shows, and can hit the runner, only while it is between the two markers (over
// the track and a little either side); past them it drives on unseen and comes round again. A car
// that hits the runner stops where it is; once the runner is past the road both cars are gone.
//
// The cars and markers are children of the crossing's road, whose local z runs along the road.
#include <vector>

#include <glm/glm.hpp>

#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/tween.h"

namespace game {

class CarsObstacle : public engine::ComponentT<CarsObstacle> {
public:
    engine::Ptr<engine::GameObject> car1, car2;
    std::vector<engine::Ptr<engine::MeshRenderer>> car1mr, car2mr;
    engine::Ptr<engine::BoxCollider> car1bc, car2bc;
    engine::Ptr<engine::GameObject> car1Smoke, car2Smoke;
    float moveZ = -36.f;    // road units one pass covers (designer-set)
    float moveTime = 5.f;   // seconds per pass, drawn at start
    engine::Ptr<engine::Transform> startZ, endZ;
    bool stopped1 = false, stopped2 = false;
    bool stopEverything = false;

    static constexpr float kLaneX = 0.9f;  // each car's lane, this far either side of the road's middle
    static constexpr const char* kCarTag = "Car";
    static constexpr const char* kRoadEndTag = "RoadEnd";

    void Start() override;
    void Update() override;

    void StopCar(engine::GameObject* car);
    void StopAll();

    // Where car 0 or 1 will be `seconds` from now (its centre, in world space), and whether it
    // will show there; a stopped car stays put. False once the road is done with.
    bool Forecast(int car, float seconds, glm::vec3* world) const;
    // The road's direction in world space (the way the cars drive) and a car's size (x across its
    // lane, z along the road).
    glm::vec3 DriveDirection() const;
    glm::vec3 CarSize() const;

private:
    engine::GameObject* Car(int i) const { return i == 0 ? car1.Get() : car2.Get(); }
    bool Hidden(float depth) const;
    void Show(int i, bool shown);

    float m_startDepth[2] = {0.f, 0.f};  // where each pass begins
    engine::Tween m_drive[2];
    int m_shown[2] = {-1, -1};  // the state last applied (-1: none yet)
};

struct Behaviours;
// The runner's "Car" and "RoadEnd" contacts, and what the bot sees of a crossing: where each car
// will be while the runner crosses that car's lane.
void RegisterCarBehaviours(Behaviours& b);

}  // namespace game
