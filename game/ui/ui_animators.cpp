/*
 * Drives designer-placed UI motion in two ways: the waves recompute a transform each frame from
 * the clock, while the pulse and the finger hint hand a looping tween to the engine. Staged
 * enabling runs as a coroutine tied to the component's enable and disable, and the aspect scaler
 * sets its scale once at start.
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

void UIScale::ProcessScale(float _Scale, int _Loop) {
    engine::DOScale(transform(), _Scale, 0.32f).SetLoops(_Loop, engine::LoopType::Yoyo);
}

void UIScaleWave::Awake() { _text = GetComponent<engine::Text>(); }

void UIScaleWave::Update() {
    // With the default amount of 0.3 the scale swings between 0.7 and 1.3.
    float k = 1.f + _amount * engine::maths::Sin(engine::Time::time() * _speed);
    transform()->SetLocalScale(glm::vec3(k));
}

void UIMoveWave::Awake() {
    _text = GetComponent<engine::Text>();
    // The wave is added to this resting position, so each frame overwrites whatever else moved the
    // object.
    _initialPosition = transform()->localPosition();
}

void UIMoveWave::Update() {
    transform()->SetLocalPosition(_initialPosition + _offset * engine::maths::Sin(engine::Time::time() * _speed));
}

void UISlideToMove::StartSlide() {
    // A repeated start would otherwise leave two endless tweens writing the same x.
    StopSlide();
    engine::RectTransform* rect = slideFinger ? slideFinger->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    rect->anchoredPosition = {60.f, -0.5f};
    engine::DOTo([rect] { return rect->anchoredPosition.x; }, [rect](float x) { rect->anchoredPosition.x = x; }, -60.f, 1.f)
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
    if (_EnableGOsRoutineInstance) StopCoroutine(_EnableGOsRoutineInstance);
    _EnableGOsRoutineInstance = StartCoroutine(EnableGOsRoutine());
}

void MultiEnabler::OnDisable() {
    if (_EnableGOsRoutineInstance) StopCoroutine(_EnableGOsRoutineInstance);
    _EnableGOsRoutineInstance = {};
    if (deactivateObjsWhenDeactivated) DeactivateAll();
}

engine::Routine MultiEnabler::EnableGOsRoutine() {
    // Index, not iterator: the list may be edited while the routine waits.
    for (size_t i = 0; i < gameObjectsToEnableList.size(); ++i) {
        // Delays add up: entries of 0.5 and 0.5 appear at 0.5 s and 1 s.
        co_await engine::WaitForSeconds(gameObjectsToEnableList[i].delay);
        if (!isActiveAndEnabled()) co_return;
        // The list may have shrunk during the wait, so the index is checked again.
        if (i < gameObjectsToEnableList.size() && gameObjectsToEnableList[i].gameObject)
            gameObjectsToEnableList[i].gameObject->SetActive(true);
    }
    _EnableGOsRoutineInstance = {};
}

void AspectRatioScaler::Start() {
    // Equal ratios would divide by zero below.
    if (minRatio == maxRatio) return;
    int h = engine::Screen::height();
    if (h <= 0) return;
    float ratio = float(engine::Screen::width()) / float(h);
    // With the defaults, a 9:16 screen (0.5625) gives t = 0.25 and a scale of 0.9375; 0.75 and
    // wider stay at 0.75.
    float t = std::clamp((ratio - minRatio) / (maxRatio - minRatio), 0.f, 1.f);
    transform()->SetLocalScale(minScale + (maxScale - minScale) * t);
}

}  // namespace game
