#pragma once
// Climbing geometry: the blocks a runner lays under itself on a vertical wall (Steps), and the
// escalators that carry the runners up to an upper track and drop them back to the ground
// (Escalator, two side by side in EscalatorDouble), with their moving belt of steps (EscalatorPro
// and its Stair steps). The runner does the climbing; these give the geometry, the sounds and the
// lane limits, and move the runners while they ride.
//
// An escalator's operations are bound to trigger relays placed along it: the foot (UpEscalator),
// the top (FinishEscalator), the end of the upper track (FallToGroundLevel), beside it
// (DeactivateEscalator, the runner took the other lane) and past it (ExitDeactivateEscalator).
// What a ride does to a runner it keeps on the runner (EscalatorRide): a runner dying on the way up
// falls to where it got on, and one on the upper track keeps its height.
#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/physics.h"

namespace game {

class Steps : public engine::ComponentT<Steps> {
public:
    engine::Ptr<engine::GameObject> popParticles;
    engine::Ptr<engine::MeshRenderer> mr;

    static constexpr glm::vec3 kScale{0.5f, 0.4f, 0.35f};

    void Awake() override;
    // The block vanishes with a pop and is removed 2 s later.
    void PopStep();
};

class EscalatorPro;

class Stair : public engine::ComponentT<Stair> {
public:
    engine::Ptr<Stair> connectedStair;
    int32_t nextDestination = 0;  // an EscalatorPro::Destination
    engine::Ptr<EscalatorPro> escalator;
    engine::Ptr<engine::MeshRenderer> mesh;
    engine::Ptr<engine::Collider> col;
    glm::vec3 targetPos{0.f};

    void Start() override;
    void FixedUpdate() override;

    void AimAt(int32_t destination);
};

class EscalatorPro : public engine::ComponentT<EscalatorPro> {
public:
    // The way points of the belt, in the order a normal belt's steps visit them.
    enum Destination : int32_t {
        ToSlopeStartPoint = 0,
        ToSlopeEndPoint = 1,
        ToEndPoint = 2,
        ToEndPointDown = 3,
        ToSlopeEndPointReturn = 4,
        ToSlopeStartPointReturn = 5,
        ToStartPointDown = 6,
        ToSartPoint = 7,
    };
    static constexpr int32_t kDestinations = 8;

    // Laying out the belt (read only when the template is built).
    engine::Ptr<engine::GameObject> stairTemplate;
    float stairOffsetX = -0.1f;
    float stairOffsetY = -0.1f;
    int32_t step = 3;
    int32_t stepBefore = 1;
    int32_t stepAfter = 1;
    // Running it.
    float speed = 0.15f;  // the steps move speed × 3 units a second
    bool stopped = false;
    bool reversed = false;
    bool disableCollider = false;
    bool disableMesh = false;
    std::array<glm::vec3, kDestinations> destPoints{};  // local way points
    float stairSpacing = 0;
    std::vector<engine::Ptr<Stair>> allStair;

    void Start() override;

    void SetReversed(bool r);
    glm::vec3 GetTargetPointFromDestination(int32_t dest) const;

    // Destinations one back and one on, wrapping at the ends.
    static int32_t Previous(int32_t d) { return d == 0 ? kDestinations - 1 : d - 1; }
    static int32_t Next(int32_t d) { return d == kDestinations - 1 ? 0 : d + 1; }

private:
    void Link();
};

class Escalator : public engine::ComponentT<Escalator> {
public:
    bool m_reversed = false;
    bool m_deactivated = false;
    float m_speed = 3.f;
    float m_speedReversed = 1.6f;
    float m_edgeMin = -2.1f, m_edgeMax = 2.1f;
    float m_edgeMinTopTrack = -2.1f, m_edgeMaxTopTrack = 2.1f;
    float m_edgeMinPass = -2.1f, m_edgeMaxPass = 2.1f;
    engine::Ptr<engine::GameObject> m_deactivateSensor;
    engine::Ptr<engine::AudioSource> audioSource;
    engine::AudioClipPtr soundEscalator;

    // The height of the upper track and the run of the slope that reaches it.
    static constexpr float kRise = 4.f;
    static constexpr float kRun = 3.9f;

    void Start() override;

    void UpEscalator();
    void FinishEscalator();
    void FallToGroundLevel();
    void DeactivateEscalator();
    void ExitDeactivateEscalator();

    // The speed the runners ride this escalator at.
    float RideSpeed() const { return m_reversed ? m_speedReversed : m_speed; }

private:
    void SlideAway();
};

// A runner's ride: going up an escalator, on the upper track after one, and where it falls to if
// it dies on the way up.
class EscalatorRide : public engine::ComponentT<EscalatorRide> {
public:
    bool moveUpEscalator = false;
    bool heightChanged = false;
    glm::vec3 escalatorDiePos{0.f};
};

class EscalatorDouble : public engine::ComponentT<EscalatorDouble> {
public:
    engine::Ptr<engine::GameObject> stairsLeft;
    engine::Ptr<engine::GameObject> stairsRight;

    // Before the escalators read their direction: exactly one of the two runs reversed.
    void Awake() override;
};

class Character;
struct Behaviours;
// A reversed escalator's climbing dust and step sounds on the front runner, and their end.
void StartEscalatorRev(Character& runner);
void EndEscalatorRev(Character& runner);
// The ride's hooks into the runner and what the bot sees of an escalator (the lane of one that
// carries; past one that runs against the runner).
void RegisterEscalatorBehaviours(Behaviours& b);

}  // namespace game
