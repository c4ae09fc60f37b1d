/*
 * Glides its transform's position, not its rotation, toward currentView; Start, ZoomIn and ZoomOut
 * merely pick that target.
 */
#include "game/camera/camera_controller.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/scene.h"

namespace game {

void CameraController::Start() { currentView = view.empty() ? nullptr : view[0]; }

void CameraController::LateUpdate() {
    if (!currentView) return;
    // The clamp stops a long frame overshooting: 0.6 s at speed 2 gives 1.2, held to 1.
    float t = std::clamp(engine::Time::deltaTime() * transitionSpeed, 0.f, 1.f);
    transform()->SetPosition(glm::mix(transform()->position(), currentView->position(), t));
}

void CameraController::ZoomIn() {
    if (view.size() > 1) currentView = view[1];
}

void CameraController::ZoomOut() {
    if (!view.empty()) currentView = view[0];
}

}  // namespace game
