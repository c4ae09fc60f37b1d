/*
 * Animates and enables scene objects through sine waves recomputed each frame, tweens, a routine
 * that waits between steps, and one scale set at start. The waves overwrite scale or position on
 * each update, so other code cannot set those values lastingly. The finger's swing and the
 * enabling routine outlive the call that starts them, and StopSlide and OnDisable cut them short.
 */
#include "game/ui/ui_animators.h"

#include <algorithm>
#include <cmath>

#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "engine/maths.h"

namespace game {

void UIScale::ProcessScale(float scale, int loop) {
    engine::DoScale(transform(), scale, 0.32f).SetLoops(loop, engine::LoopType::Yoyo);
}

void UIScaleWave::Awake() { m_text = GetComponent<engine::Text>(); }

void UIScaleWave::Update() {
    // With the default amount of 0.3 the scale swings between 0.7 and 1.3, replacing whatever
    // scale the scene gave.
    float k = 1.f + m_amount * engine::maths::Sin(engine::Time::time() * m_speed);
    transform()->SetLocalScale(glm::vec3(k));
}

void UIMoveWave::Awake() {
    m_text = GetComponent<engine::Text>();
    m_initialPosition = transform()->localPosition();
}

void UIMoveWave::Update() {
    // Measured from the position saved in Awake, so the swing cannot drift.
    transform()->SetLocalPosition(m_initialPosition + m_offset * engine::maths::Sin(engine::Time::time() * m_speed));
}

void UISlideToMove::StartSlide() {
    // Without this, a repeated call would stack a second endless swing on the finger.
    StopSlide();
    engine::RectTransform* rect = slideFinger ? slideFinger->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    rect->anchoredPosition = {60.f, -0.5f};
    // The lambdas hold a raw pointer, hence the link to the rect's alive flag; the target is what
    // StopSlide kills by.
    engine::DoTo([rect] { return rect->anchoredPosition.x; }, [rect](float x) { rect->anchoredPosition.x = x; }, -60.f, 1.f)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetEase(engine::Ease::InOutCubic)
        .SetTarget(rect)
        .SetLink(rect->AliveFlag());
}

void UISlideToMove::StopSlide() {
    if (engine::RectTransform* rect = slideFinger ? slideFinger->GetComponent<engine::RectTransform>() : nullptr)
        engine::TweenManager::Get().KillByTarget(rect);
}

void MultiEnabler::DeactivateAll() {
    for (EnableableGO& e : gameObjectsToEnableList)
        if (e.gameObject) e.gameObject->SetActive(false);
}

void MultiEnabler::Start() {
    if (deactivateObjsAtStart) DeactivateAll();
}

void MultiEnabler::OnEnable() {
    if (m_enableObjectsRoutine) StopCoroutine(m_enableObjectsRoutine);
    m_enableObjectsRoutine = StartCoroutine(EnableObjectsRoutine());
}

void MultiEnabler::OnDisable() {
    if (m_enableObjectsRoutine) StopCoroutine(m_enableObjectsRoutine);
    m_enableObjectsRoutine = {};
    if (deactivateObjsWhenDeactivated) DeactivateAll();
}

engine::Routine MultiEnabler::EnableObjectsRoutine() {
    // Index, not iterator: the list may be edited while the routine waits.
    for (size_t i = 0; i < gameObjectsToEnableList.size(); ++i) {
        // Delays add up: entries of 0.5 and 0.2 switch on at 0.5 s and 0.7 s.
        co_await engine::WaitForSeconds(gameObjectsToEnableList[i].delay);
        if (!isActiveAndEnabled()) co_return;
        if (i < gameObjectsToEnableList.size() && gameObjectsToEnableList[i].gameObject)
            gameObjectsToEnableList[i].gameObject->SetActive(true);
    }
    m_enableObjectsRoutine = {};
}

void AspectRatioScaler::Start() {
    if (minRatio == maxRatio) return;
    int h = engine::Screen::height();
    if (h <= 0) return;
    float ratio = float(engine::Screen::width()) / float(h);
    // With the default ratios, a 1080x1920 screen gives 0.5625, so t is 0.25 and the scale 0.9375.
    float t = std::clamp((ratio - minRatio) / (maxRatio - minRatio), 0.f, 1.f);
    transform()->SetLocalScale(minScale + (maxScale - minScale) * t);
}

}  // namespace game
