#pragma once
// Small animators designers put on screen elements: a scale pulse bound to button events, a
// breathing scale, a floating wave, the swipe hint's finger, staged enabling of a list of objects,
// and a scale for squat screens (tablets) so wide layouts still fit.
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace game {

class UIScale : public engine::ComponentT<UIScale> {
public:
    // Scale to `scale` on all axes over 0.32 s and back, `loop` times (−1: forever).
    void ProcessScale(float scale, int loop);
};

class UIScaleWave : public engine::ComponentT<UIScaleWave> {
public:
    float m_speed = 1.f;
    float m_amount = 0.3f;
    engine::Ptr<engine::Text> m_text;  // taken at creation; kept as the designer set it, not used

    void Awake() override;
    void Update() override;
};

class UIMoveWave : public engine::ComponentT<UIMoveWave> {
public:
    float m_speed = 1.f;
    glm::vec3 m_offset{1.f, 0.f, 0.f};
    engine::Ptr<engine::Text> m_text;
    glm::vec3 m_initialPosition{0.f};

    void Awake() override;
    void Update() override;
};

class UISlideToMove : public engine::ComponentT<UISlideToMove> {
public:
    engine::Ptr<engine::GameObject> slideFinger;

    // The finger swings from x 60 to −60 and back for as long as the hint shows.
    void StartSlide();
    // The finger stays where it is.
    void StopSlide();
};

class MultiEnabler : public engine::ComponentT<MultiEnabler> {
public:
    struct EnableableGO {
        engine::Ptr<engine::GameObject> gameObject;
        float delay = 0;  // scaled seconds after the previous entry
    };

    bool deactivateObjsAtStart = true;
    bool deactivateObjsWhenDeactivated = true;
    std::vector<EnableableGO> gameObjectsToEnableList;
    engine::RoutineHandle m_enableObjectsRoutine;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine EnableObjectsRoutine();
    void DeactivateAll();
};

class AspectRatioScaler : public engine::ComponentT<AspectRatioScaler> {
public:
    float maxRatio = 0.75f;
    float minRatio = 0.5f;
    glm::vec3 maxScale{0.75f};
    glm::vec3 minScale{1.f};

    void Start() override;
};

}  // namespace game
