#pragma once
// A camera that rides on the front runner at the game manager's start pose and takes the sky
// colour, answering the game flow's camera calls until the main camera's own shots exist.
#include <functional>

#include <glm/glm.hpp>

#include "engine/graphics.h"
#include "game/core/flow_ports.h"

namespace game {

class StandInCamera : public engine::ComponentT<StandInCamera>, public CameraPort {
public:
    engine::Camera* m_Camera = nullptr;
    glm::vec3 camStartPos{0.f, 6.f, -8.f};
    glm::vec3 camStartRot{20.f, 0.f, 0.f};

    uint32_t Hooks() const override { return 0; }
    void RemapReferences(const engine::CloneMap& map) override { map.Fix(m_Camera); }
    void Awake() override;

    void OnLevelCreation() override;
    void OnLevelCreationFinished(engine::Transform* parent) override;
    void ChangeParent(engine::Transform* parent) override { transform()->SetParent(parent, true); }
    void SetModeRun() override {}
    void SetModeSit() override {}
    void SetModeWheelOfFortune(std::function<void()> onComplete) override {
        if (onComplete) onComplete();
    }
    void OnWheelOfFortune() override {}
    void SetModeShop() override {}
    void ChangeBackgroundColor(const engine::Color& color) override;
};

}  // namespace game
