#include "game/camera/main_camera.h"

#include <algorithm>

#include "engine/scene.h"
#include "engine/tween_shortcuts.h"
#include "game/camera/camera_shake.h"
#include "game/core/game_manager.h"

namespace game {

// Sit: a little to the right of and behind the seated runners, looking back at them; its height is
// filled in from the camera's own when the shot starts.
const CameraShot MainCamera::kSitShot{{1.f, 0.f, -5.5f}, {10.f, -8.f, 0.f}, 0.f, 3.f, true};
const CameraShot MainCamera::kWheelShot{{-0.84f, 1.5f, -0.2f}, {0.f, -10.f, 0.f}, 70.f, 0.5f, true};
const CameraShot MainCamera::kFlyShot{{0.f, 3.5f, -6.5f}, {10.f, 0.f, 0.f}, 75.f, 1.5f, false};
const CameraShot MainCamera::kGraveShot{{0.f, 4.f, -3.f}, {50.f, 0.f, 0.f}, 65.f, 2.f, false};
const CameraShot MainCamera::kTombstoneShot{{0.f, 1.35f, -1.3f}, {10.f, 0.f, 0.f}, 45.f, 3.f, false};

std::array<float, 32> MainCamera::LayerCullDistances() {
    std::array<float, 32> d{};
    for (int layer : {8, 9, 10, 11}) d[size_t(layer)] = kNearLayerDistance;
    d[16] = kJumpPadDistance;
    return d;
}

void MainCamera::Awake() {
    m_gameManager = GameManager::Instance();
    m_camera = GetComponent<engine::Camera>();
}

void MainCamera::Start() {
    if (m_camera) m_camera->layerCullDistances = LayerCullDistances();
    doAction = nullptr;
    m_adCamPosOg = m_adCamPos;
    m_adCamRotOg = m_adCamRot;
    if (m_light) lightRotOg = m_light->transform()->localEulerAngles();
}

void MainCamera::Update() {
    if (doAction) (this->*doAction)();
}

GameManager* MainCamera::Manager() {
    // The manager is made after the camera in the game scene, so it may not exist when the camera
    // wakes; look again until it does (and after a scene load replaced it).
    if (!m_gameManager.Get()) m_gameManager = GameManager::Instance();
    return m_gameManager.Get();
}

// ---- base pose and parenting ----

void MainCamera::OnLevelCreation() {
    engine::Transform* t = transform();
    t->SetParent(nullptr, true);
    t->SetPosition(m_camPos);
    t->SetEulerAngles(m_camRot);
    if (m_adCamera) {
        // The light waits under the manager while the camera jumps, so it keeps the direction it
        // had and rides with the ad camera from there.
        GameManager* gm = Manager();
        if (m_light) {
            m_light->transform()->SetLocalEulerAngles(lightRotOg);
            m_light->transform()->SetParent(gm ? gm->transform() : nullptr, true);
        }
        t->SetPosition(m_adCamPos);
        t->SetEulerAngles(m_adCamRot);
        if (m_light) m_light->transform()->SetParent(t, true);
    }
    camStartPos = t->position();
    camStartRot = t->eulerAngles();
}

void MainCamera::OnLevelCreationFinished(engine::Transform* parent) {
    engine::Transform* t = transform();
    t->SetParent(parent, true);
    t->SetLocalPosition(camStartPos);
    t->SetLocalEulerAngles(camStartRot);
    if (CameraShake* shake = Shaker()) shake->originalPos = camStartPos;
    if (m_camera) {
        m_camera->cullingMask = everythingMask;
        m_camera->fieldOfView = kRunFieldOfView;
    }
}

void MainCamera::ChangeParent(engine::Transform* parent) { transform()->SetParent(parent, true); }

// ---- modes ----

void MainCamera::SetModeRun() { doAction = &MainCamera::FollowRunner; }

void MainCamera::FollowRunner() {
    GameManager* gm = Manager();
    if (!gm || gm->runnerStack.empty()) return;
    Character* front = gm->runnerStack.front();
    if (!front || !front->IsAlive() || !front->rotateY) return;
    // Only the height follows the runner's body; sideways the camera stays on the path, since it
    // rides on the runner itself and not on the body that slides.
    glm::vec3 target = camStartPos + glm::vec3(0.f, front->rotateY->localPosition().y, 0.f);
    float t = std::clamp(kFollowRate * engine::Time::deltaTime(), 0.f, 1.f);
    transform()->SetLocalPosition(glm::mix(transform()->localPosition(), target, t));
}

void MainCamera::KillCameraTweens() {
    engine::TweenManager& tweens = engine::TweenManager::Get();
    tweens.KillByTarget(transform());
    if (m_camera) tweens.KillByTarget(m_camera);
}

engine::Tween MainCamera::StartShot(const CameraShot& shot, bool keepMode) {
    if (!keepMode) doAction = nullptr;
    KillCameraTweens();
    engine::Tween move = engine::DoLocalMove(transform(), shot.localPosition, shot.duration);
    engine::Tween turn = engine::DoLocalRotate(transform(), shot.localAngles, shot.duration);
    if (shot.linear) {
        move.SetEase(engine::Ease::Linear);
        turn.SetEase(engine::Ease::Linear);
    }
    if (shot.fieldOfView > 0 && m_camera) {
        engine::Camera* cam = m_camera;
        engine::DoTo([cam] { return cam->fieldOfView; }, [cam](float v) { cam->fieldOfView = v; }, shot.fieldOfView,
                     shot.duration)
            .SetTarget(cam)
            .SetLink(cam->AliveFlag());
    }
    return turn;
}

void MainCamera::SetModeSit() {
    CameraShot shot = kSitShot;
    shot.localPosition.y = transform()->localPosition().y - kSitDrop;
    StartShot(shot);
}

void MainCamera::SetModeWheelOfFortune(std::function<void()> onComplete) {
    engine::Tween turn = StartShot(kWheelShot);
    if (onComplete) turn.OnComplete(std::move(onComplete));
}

void MainCamera::OnWheelOfFortune() {
    StartShot({camStartPos, camStartRot, kRunFieldOfView, kBackFromWheelTime, true}, true);
}

void MainCamera::SwitchToFlyCam() { StartShot(kFlyShot); }
void MainCamera::SwitchToGraveCam() { StartShot(kGraveShot); }
void MainCamera::SwitchToTombstoneCam() { StartShot(kTombstoneShot); }

void MainCamera::SetModeShop() {
    if (m_camera) m_camera->cullingMask = shopMask;
}

// ---- sky ----

void MainCamera::ChangeBackgroundColor(const engine::Color& color) {
    if (m_camera) m_camera->backgroundColor = {color.r, color.g, color.b, color.a};
}

void MainCamera::ChangeBackgroundColor(const engine::Color& color, float time) {
    if (!m_camera) return;
    engine::Camera* cam = m_camera;
    engine::DoTo([cam] { return cam->backgroundColor; }, [cam](glm::vec4 c) { cam->backgroundColor = c; },
                 glm::vec4(color.r, color.g, color.b, color.a), time)
        .SetEase(engine::Ease::Linear)
        .SetTarget(cam)
        .SetLink(cam->AliveFlag());
}

// ---- ad camera and shake ----

void MainCamera::ApplyCam() {
    camStartPos = m_adCamera ? m_adCamPos : m_camPos;
    camStartRot = m_adCamera ? m_adCamRot : m_camRot;
    transform()->SetLocalPosition(camStartPos);
    transform()->SetLocalEulerAngles(camStartRot);
}

void MainCamera::SetAdCamAxis(bool rotation, int axis, float value) {
    if (axis < 0 || axis > 2) return;
    (rotation ? m_adCamRot : m_adCamPos)[axis] = value;
}

void MainCamera::ResetAdCamPose() {
    m_adCamPos = m_adCamPosOg;
    m_adCamRot = m_adCamRotOg;
}

CameraShake* MainCamera::Shaker() const { return GetComponent<CameraShake>(); }

void MainCamera::shakeTheCamera(float duration, float amount) {
    if (CameraShake* shake = Shaker()) shake->shakeTheCamera(duration, amount);
}

}  // namespace game
