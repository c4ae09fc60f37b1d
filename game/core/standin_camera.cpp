/*
 * Keeps one start pose in two uses: on level creation it is a world pose read from the game
 * manager, and once the level is finished it becomes a local offset under the given parent.
 */
#include "game/core/standin_camera.h"

#include "engine/color.h"
#include "game/core/game_manager.h"

namespace game {

void StandInCamera::Awake() {
    if (!m_Camera) m_Camera = GetComponent<engine::Camera>();
}

void StandInCamera::OnLevelCreation() {
    // Without a manager the two vectors keep their earlier values.
    if (GameManager* gm = GameManager::Instance()) {
        camStartPos = gm->camStartPos;
        camStartRot = gm->camStartRot;
    }
    transform()->SetParent(nullptr, true);
    transform()->SetPosition(camStartPos);
    transform()->SetEulerAngles(camStartRot);
}

void StandInCamera::OnLevelCreationFinished(engine::Transform* parent) {
    transform()->SetParent(parent, true);
    transform()->SetLocalPosition(camStartPos);
    transform()->SetLocalEulerAngles(camStartRot);
    if (m_Camera) m_Camera->fieldOfView = 60.f;
}

void StandInCamera::ChangeBackgroundColor(const engine::Color& color) {
    if (m_Camera) m_Camera->backgroundColor = {color.r, color.g, color.b, color.a};
}

}  // namespace game
