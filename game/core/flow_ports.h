#pragma once
// What the game flow (and the things along the track) ask of the screens, the camera, the end
// platforms, the upgrades, the fortune cookie and the survey. Those live in later folders (ui/,
// camera/, level_end/, meta/) and include the flow, not the other way round, so the flow talks to
// them through these small interfaces: a component that implements one is found in the active
// scene on first use (FindPort) and forgotten when it goes. A port nobody implements yet is simply
// absent and the flow skips the call, so a scene without a HUD or camera (tests, headless QA of one
// subsystem) still runs the whole game flow.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/scene.h"

namespace engine {
struct Color;
}

namespace game {

// A phase screen (MainMenuView, SuccessView, ...): fades in and out as a whole, and is shown and
// hidden by the phase machine as its row of the phase-screen table says (game/core/phase_screens.h).
class PhaseScreen {
public:
    enum class State { Hidden, FadingIn, Shown, FadingOut };

    virtual ~PhaseScreen() = default;
    // The name of its row in the phase-screen table.
    virtual std::string_view ScreenName() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual State ScreenState() const = 0;
};

// The main menu's extra duty after a revive rebuild.
class MainMenuPort {
public:
    virtual ~MainMenuPort() = default;
    virtual void HideButtonsOnRevive() = 0;
};

// The main camera's modes and poses (MainCamera).
class CameraPort {
public:
    virtual ~CameraPort() = default;
    virtual void OnLevelCreation() = 0;
    virtual void OnLevelCreationFinished(engine::Transform* parent) = 0;
    virtual void ChangeParent(engine::Transform* parent) = 0;
    virtual void SetModeRun() = 0;
    virtual void SetModeSit() = 0;
    virtual void SetModeWheelOfFortune(std::function<void()> onComplete) = 0;
    virtual void OnWheelOfFortune() = 0;
    virtual void SetModeShop() = 0;
    virtual void ChangeBackgroundColor(const engine::Color& color) = 0;

    // The fixed advertising pose the development controls edit (local position and Euler angles).
    struct AdCamPose {
        bool on = false;
        glm::vec3 position{0.f};
        glm::vec3 rotation{0.f};
    };
    virtual AdCamPose AdCam() const = 0;
    virtual void ToggleAdCam(bool toggle) = 0;
    // Puts the camera at the advertising pose when it is on, else at the normal one.
    virtual void ApplyCam() = 0;
    // One component (axis 0..2) of the advertising position, or of its angles.
    virtual void SetAdCamAxis(bool rotation, int axis, float value) = 0;
    // Back to the pose the camera started with.
    virtual void ResetAdCamPose() = 0;
};

// The main camera's extra shots asked for along the track and at the grave (beyond the game
// flow's CameraPort).
class RunnerCameraPort {
public:
    virtual ~RunnerCameraPort() = default;
    virtual void Shake(float duration, float amount) = 0;
    virtual void SwitchToGraveCam() = 0;
    virtual void SwitchToFlyCam() = 0;
    virtual void SwitchToTombstoneCam() = 0;
};

// What the runners and the end platform ask of the upgrades table owner; absent, they keep their
// template values.
class RunnerUpgradesPort {
public:
    virtual ~RunnerUpgradesPort() = default;
    virtual int DeathAgeMaxAge(int level) const = 0;
    virtual float StairsYOffset(int level) const = 0;
    virtual float MultiplierBase(int level) const = 0;
};

// The UI root (UIManager): level-end panel, fever bar, coin label and the delayed end steps.
class UiManagerPort {
public:
    virtual ~UiManagerPort() = default;
    virtual void SetCollectableText(const std::string& text) = 0;
    virtual void SetFeverBarVisibility(bool show) = 0;
    virtual void SetFeverBarFill(float fill) = 0;
    virtual void ShowLevelComplete(float delay, float currentMultiplier, int totalCoins, int currentCoins) = 0;
    virtual void ShowLevelFail(float delay) = 0;
    virtual void AbortCount() = 0;
    virtual void DeactivatePanel() = 0;
    virtual void SetDebugMenuVisibilty(bool show) = 0;
};

// The in-game HUD (InGameView).
class HudPort {
public:
    virtual ~HudPort() = default;
    virtual void UpdateProgressBarFill(float fill) = 0;
    virtual void UpdateProgressBarScore(int score) = 0;
    virtual void UpdateProgressBarLevel(int level) = 0;
    // `color` is 8-bit RGBA packed with red in the low byte.
    virtual void ShowMessage(const std::string& msgText, float time, uint32_t color, float fontSize) = 0;
    virtual void SetProgressBarActiveState(bool state) = 0;
    virtual void SetProgressBarVisibilty(bool show) = 0;
    virtual void ShowWheelOfFortune(bool show) = 0;
};

// The multiplier staircase at the end of a level (EndPlatform).
class MultiplierPlatformPort {
public:
    virtual ~MultiplierPlatformPort() = default;
    virtual void ActivateWheelOfFortune(bool active) = 0;
    virtual int CurrentStairStepIndex() const = 0;
    // Acts only when the index differs from the current step.
    virtual void SetStairStepIndex(int stepIndex) = 0;
    virtual void OpenHeavenGates() = 0;
    virtual void RefreshStepsLabels() = 0;
};

// The grave run-out used by one cohort instead of the staircase (EndPlatformAlt).
class GravePlatformPort {
public:
    virtual ~GravePlatformPort() = default;
    virtual void ActivateWheelOfFortune(bool active) = 0;
    virtual void RefreshMultiplierSections() = 0;
};

// The fortune cookie's answers (ChineseCookieManager); absent means every boost is neutral.
class CookiePort {
public:
    virtual ~CookiePort() = default;
    virtual bool StartWithBaby() const = 0;
    virtual float StartingAgeModifier() const = 0;
    virtual float BonusCoinModification() const = 0;
    virtual float MaxAgeModifier() const = 0;
};

// The game manager's development and ad-capture switches, as the development panel of the main
// menu reaches them (GameManager implements it; a test may stand in).
class DevelopmentControlsPort {
public:
    virtual ~DevelopmentControlsPort() = default;
    virtual void ToggleColorOverride(bool toggle, int scheme) = 0;
    virtual void SetColorScheme(int scheme) = 0;
    virtual void ApplyColors() = 0;
    virtual void CopyColors1() = 0;
    virtual void CopyColors2() = 0;
    virtual void CopyColors3() = 0;
    virtual void ResetAdCam() = 0;
    virtual void ToggleAdCam(bool toggle) = 0;
    virtual void ToggleOverrideAge(bool toggle) = 0;
    virtual void ToggleSassyFemale(bool toggle) = 0;
    virtual void ToggleHideUI(bool toggle) = 0;
    virtual void ToggleColorWater(bool toggle) = 0;
    virtual void ToggleLevelOverride(bool toggle) = 0;
    virtual void ToggleNoEnvironment(bool toggle) = 0;
    virtual void SetGameLevel(const std::string& level) = 0;
    virtual void FinishEditAge() = 0;
    virtual void SetCamPosX(const std::string& value) = 0;
    virtual void SetCamPosY(const std::string& value) = 0;
    virtual void SetCamPosZ(const std::string& value) = 0;
    virtual void SetCamRotX(const std::string& value) = 0;
    virtual void SetCamRotY(const std::string& value) = 0;
    virtual void SetCamRotZ(const std::string& value) = 0;
};

// The player survey's invitation (SurveyManager).
class SurveyPort {
public:
    virtual ~SurveyPort() = default;
    virtual void ShowSurveyPopUp() = 0;
    // One of its pop-ups is up over the menu.
    virtual bool IsPopUpOpen() const { return false; }
};

// Raised by the wheel of fortune with the result index when a spin ends.
struct WheelOfFortuneEvents {
    static inline engine::Event<int> onFinished;
};

// Raised by the main menu's gender button with its new 0/1 value on every press.
struct GenderButtonEvents {
    static inline engine::Event<int> onGenderChanged;
};

// The first component of the active scene that implements T (active or not, even one whose
// object goes at the end of this frame), or null.
template <class T>
T* FindPort() {
    engine::Scene* scene = engine::Scene::Active();
    return scene ? scene->FindAnyOfType<T>() : nullptr;
}

// Port of a component in the given hierarchy (e.g. the end platform inside a level).
template <class T>
T* FindPortIn(const engine::GameObject* root) {
    if (!root) return nullptr;
    for (const auto& c : root->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
    for (engine::Transform* child : root->transform()->children())
        if (T* t = FindPortIn<T>(child->gameObject())) return t;
    return nullptr;
}

// A looked-up port that notices when its component is destroyed and looks again on next use. A
// copy (a component copied with its template) starts empty and looks up on its own.
template <class T>
class PortRef {
public:
    PortRef() = default;
    PortRef(const PortRef&) {}
    PortRef& operator=(const PortRef&) { Forget(); return *this; }
    T* Get() {
        if (m_component.Get()) return m_port;
        // One scan per frame at most while nobody implements the port.
        uint64_t frame = engine::Scene::Active() ? engine::Time::frameCount() + 1 : 0;
        if (frame != 0 && frame == m_missFrame) return nullptr;
        m_port = FindPort<T>();
        m_component = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(m_port));
        if (!m_port) m_missFrame = frame;
        return m_port;
    }
    void Set(T* port) {
        m_port = port;
        m_component = engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(port));
        m_missFrame = 0;
    }
    void Forget() { Set(nullptr); }

private:
    T* m_port = nullptr;
    engine::Ref<engine::Component> m_component;
    uint64_t m_missFrame = 0;
};

// A weak reference that reads like a plain pointer: null once its object is destroyed, so a list
// of them (the runner stack) never hands out a freed object, and its users stay plain.
template <class T>
class LiveRef : public engine::Ref<T> {
public:
    using engine::Ref<T>::Ref;
    LiveRef() = default;
    operator T*() const { return this->Get(); }
    bool operator==(T* p) const { return this->Get() == p; }
    bool operator==(const LiveRef& o) const { return this->Get() == o.Get(); }
};

// A reference field to a component known by one of its interfaces: held through the component
// itself, so a copied template points at its own copy, and cast back to the interface on use.
template <class T>
class PortPtr {
public:
    PortPtr() = default;
    PortPtr(std::nullptr_t) {}
    PortPtr(T* port) : m_component(dynamic_cast<engine::Component*>(port)) {}
    T* Get() const { return dynamic_cast<T*>(m_component.Get()); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

private:
    engine::Ptr<engine::Component> m_component;
};

}  // namespace game
