#pragma once
// The stand-in end of the starter layouts: a platform, a "Finish" trigger volume and a wheel
// object, answering the end-platform calls of the game flow so a level can be completed before
// the multiplier staircase and the grave run-out exist.
#include "engine/object.h"
#include "game/core/flow_ports.h"

namespace game {

class PlaceholderEnd : public engine::ComponentT<PlaceholderEnd>, public MultiplierPlatformPort, public GravePlatformPort {
public:
    engine::Ptr<engine::GameObject> m_WOF;
    int m_CurrentStairStepIndex = -1;
    int refreshCount = 0;  // label refreshes asked for, for tests and QA
    bool heavenGatesOpen = false;

    void ActivateWheelOfFortune(bool active) override {
        if (m_WOF) m_WOF->SetActive(active);
    }
    int CurrentStairStepIndex() const override { return m_CurrentStairStepIndex; }
    void SetStairStepIndex(int stepIndex) override { m_CurrentStairStepIndex = stepIndex; }
    void OpenHeavenGates() override { heavenGatesOpen = true; }
    void RefreshStepsLabels() override { ++refreshCount; }
    void RefreshMultiplierSections() override { ++refreshCount; }
};

}  // namespace game
