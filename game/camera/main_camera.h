#pragma once
// The main camera: it rides on the front runner at a fixed offset behind and above it, rising
// with the runner's climbs with a lag, and leaves that pose for framed shots — the runners seated
// at the finish, the wheel of fortune, the flight to the grave, the grave and the tombstone. It
// also owns the sky colour, what is rendered (everything, or only the shop's layers), per-layer
// culling distances, and the ad-capture pose used to film promotional footage.
//
// Poses are local to the parent the camera rides on (the runner), angles are Euler degrees.
#include <array>
#include <functional>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/tween.h"
#include "game/core/flow_ports.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"

namespace game {

class CameraShake;

// A framed shot: where the camera goes (local to its parent), how it turns, the field of view
// (0 keeps the current one), over how long, and whether it eases linearly or by the tween default.
struct CameraShot {
    glm::vec3 localPosition{0.f};
    glm::vec3 localAngles{0.f};
    float fieldOfView = 0;
    float duration = 0;
    bool linear = false;
};

class MainCamera : public engine::ComponentT<MainCamera>, public CameraPort, public RunnerCameraPort {
public:
    glm::vec3 m_camPos{0.f, 6.5f, -9.f};
    glm::vec3 m_camRot{22.f, 0.f, 0.f};
    bool m_adCamera = false;
    glm::vec3 m_adCamPos{0.f, 3.2f, -5.5f};
    glm::vec3 m_adCamRot{12.f, 0.f, 0.f};
    glm::vec3 m_adCamPosOg{0.f};
    glm::vec3 m_adCamRotOg{0.f};
    engine::Ptr<engine::GameObject> m_light;
    uint32_t everythingMask = 0xFFFFFFFFu;
    uint32_t shopMask = 0;
    engine::Ref<GameManager> m_gameManager;
    glm::vec3 camStartPos{0.f};
    glm::vec3 camStartRot{0.f};
    engine::Ptr<engine::Camera> m_camera;
    glm::vec3 lightRotOg{0.f};
    // The per-frame action of the current mode: none, or the run follow.
    void (MainCamera::*doAction)() = nullptr;

    // Layers with their own culling distance; every other layer draws to the far plane.
    static constexpr float kNearLayerDistance = 70.f;  // gates, safe ground, walls and stairs
    static constexpr float kJumpPadDistance = 40.f;
    // How fast the run follow closes the gap to the runner's height, per second.
    static constexpr float kFollowRate = 4.f;
    static constexpr float kRunFieldOfView = 60.f;
    // The shots' fixed poses (the sit shot's height is taken from the camera when it starts).
    static const CameraShot kSitShot, kWheelShot, kFlyShot, kGraveShot, kTombstoneShot;
    static constexpr float kSitDrop = 3.25f;
    static constexpr float kBackFromWheelTime = 0.5f;

    static std::array<float, 32> LayerCullDistances();

    void Awake() override;
    void Start() override;
    void Update() override;

    // Base pose and parenting.
    void OnLevelCreation() override;
    void OnLevelCreationFinished(engine::Transform* parent) override;
    void ChangeParent(engine::Transform* parent) override;

    // Modes and shots.
    void SetModeRun() override;
    void SetModeSit() override;
    void SetModeWheelOfFortune(std::function<void()> onComplete) override;
    void OnWheelOfFortune() override;
    void SwitchToFlyCam() override;
    void SwitchToGraveCam() override;
    void SwitchToTombstoneCam() override;
    void SetModeShop() override;
    bool IsFollowing() const { return doAction == &MainCamera::FollowRunner; }

    // Sky colour, at once or tweened linearly over `time` seconds.
    void ChangeBackgroundColor(const engine::Color& color) override;
    void ChangeBackgroundColor(const engine::Color& color, float time);

    // Ad-capture pose.
    AdCamPose AdCam() const override { return {m_adCamera, m_adCamPos, m_adCamRot}; }
    void ApplyCam() override;
    void ToggleAdCam(bool toggle) override { m_adCamera = toggle; }
    void SetAdCamAxis(bool rotation, int axis, float value) override;
    void ResetAdCamPose() override;

    // Shake through the camera's CameraShake.
    void shakeTheCamera(float duration, float amount);
    void Shake(float duration, float amount) override { shakeTheCamera(duration, amount); }

private:
    void FollowRunner();
    // Kills the camera's tweens and tweens it into the shot; returns the rotation tween so a
    // caller can wait for the arrival. `keepMode` leaves the per-frame action as it was.
    engine::Tween StartShot(const CameraShot& shot, bool keepMode = false);
    void KillCameraTweens();
    CameraShake* Shaker() const;
    GameManager* Manager();
};

}  // namespace game
