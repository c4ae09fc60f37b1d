#pragma once
// The fading screen base. Every full screen of the game is a scene singleton that fades in and out
// as a whole through one canvas group: while a fade runs, and while the screen is hidden, it takes
// no taps; input comes back only when a fade-in completes.
//
// States: hidden → fading in → shown → fading out → hidden. Show and Hide start a full-length fade
// from any state (alpha may jump: a fade-in always starts at 0, a fade-out at 1); the instant
// variants jump to the end state. Fades run on scaled game time, so they pause with the game.
//
// PhaseView adds the phase machine's side (FSMManager finds phase screens by their slot).
#include <cmath>

#include "engine/scene.h"
#include "engine/singleton.h"
#include "engine/ui.h"
#include "game/core/flow_ports.h"

namespace game {

template <class T>
class View : public engine::SingletonMB<T> {
public:
    // Listeners take no arguments and return nothing.
    using StateEvent = engine::Event<>;

    StateEvent OnHide;                // raised by Hide and HideInstant
    StateEvent OnShow;                // raised by Show and ShowInstant
    StateEvent OnTransitionFinished;  // raised when a fade ends
    float m_FadeInDuration = 0.3f;
    float m_FadeOutDuration = 0.3f;
    engine::Ptr<engine::CanvasGroup> m_Group;
    bool m_Visible = false;
    float m_StartTime = 0;
    float m_Duration = 0;
    bool m_InTransition = false;

    // Subclasses that override the creation hook call this first.
    void Awake() override { engine::SingletonMB<T>::Awake(); }
    // A screen with a start step of its own replaces this one (and then keeps the editor's group).
    void Start() override { Init(); }

    // Hidden from the first frame, whatever the group was left at. Raises nothing.
    virtual void Init() {
        m_Visible = false;
        SetGroup(0.f, false);
    }

    virtual void Show() {
        Transition(true);
        OnShow.Invoke();
    }

    virtual void ShowInstant() {
        m_Visible = true;
        m_InTransition = false;
        SetGroup(1.f, true);
        OnShow.Invoke();
    }

    // Raises OnHide also when the screen was hidden already (and then starts no fade).
    virtual void Hide() {
        if (m_Visible) Transition(false);
        OnHide.Invoke();
    }

    virtual void HideInstant() {
        if (m_Visible) {
            m_Visible = false;
            m_InTransition = false;
            SetGroup(0.f, false);
        }
        OnHide.Invoke();
    }

    // Subclasses that override the frame hook call this first.
    void Update() override {
        if (!m_InTransition) return;
        float t = (engine::Time::time() - m_StartTime) / m_Duration;
        // A zero duration gives NaN or infinity here; both end the fade at once.
        if (t < 1.f) {
            if (m_Group) m_Group->alpha = m_Visible ? t : 1.f - t;
            return;
        }
        m_InTransition = false;
        SetGroup(m_Visible ? 1.f : 0.f, m_Visible);
        OnTransitionFinished.Invoke();
    }

    bool visible() const { return m_Visible; }
    // Shown, fully faded in and taking taps (what a player can press right now).
    bool IsInteractive() const { return m_Visible && !m_InTransition && m_Group && m_Group->interactable; }

protected:
    void Transition(bool _Visible) {
        m_Visible = _Visible;
        m_StartTime = engine::Time::time();
        m_InTransition = true;
        m_Duration = _Visible ? m_FadeInDuration : m_FadeOutDuration;
        if (m_Group) {
            m_Group->interactable = false;
            m_Group->blocksRaycasts = false;
        }
    }

    void SetGroup(float alpha, bool input) {
        if (!m_Group) return;
        m_Group->alpha = alpha;
        m_Group->interactable = input;
        m_Group->blocksRaycasts = input;
    }
};

// A view that is one of the six phase screens.
template <class T, PhaseScreenSlot Slot>
class PhaseView : public View<T>, public PhaseScreen {
public:
    PhaseScreenSlot ScreenSlot() const override { return Slot; }
    void Show() override { View<T>::Show(); }
    void Hide() override { View<T>::Hide(); }
};

}  // namespace game
