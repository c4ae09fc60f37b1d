#pragma once
// The fading screen base. Every full screen of the game is a scene singleton that fades in and out
// as a whole through one canvas group: while a fade runs, and while the screen is hidden, it takes
// no taps; input comes back only when a fade-in completes.
//
// States: hidden → fading in → shown → fading out → hidden. Show and Hide start a full-length fade
// from any state (alpha may jump: a fade-in always starts at 0, a fade-out at 1); the instant
// variants jump to the end state. Fades run on scaled game time, so they pause with the game.
//
// PhaseView adds the phase machine's side (FSMManager finds phase screens by their name).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string_view>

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

    StateEvent onHide;                // raised by Hide and HideInstant
    StateEvent onShow;                // raised by Show and ShowInstant
    StateEvent onTransitionFinished;  // raised when a fade ends
    float m_fadeInDuration = 0.3f;
    float m_fadeOutDuration = 0.3f;
    engine::Ptr<engine::CanvasGroup> m_group;
    bool m_visible = false;
    float m_startTime = 0;
    float m_duration = 0;
    bool m_inTransition = false;

    // Subclasses that override the creation hook call this first.
    void Awake() override { engine::SingletonMB<T>::Awake(); }
    // A screen with a start step of its own replaces this one (and then keeps the group its template made).
    void Start() override { Init(); }

    // Hidden from the first frame, whatever the group was left at. Raises nothing.
    virtual void Init() {
        m_visible = false;
        SetGroup(0.f, false);
    }

    virtual void Show() {
        Transition(true);
        onShow.Invoke();
    }

    virtual void ShowInstant() {
        m_visible = true;
        m_inTransition = false;
        SetGroup(1.f, true);
        onShow.Invoke();
    }

    // Raises onHide also when the screen was hidden already (and then starts no fade).
    virtual void Hide() {
        if (m_visible) Transition(false);
        onHide.Invoke();
    }

    virtual void HideInstant() {
        if (m_visible) {
            m_visible = false;
            m_inTransition = false;
            SetGroup(0.f, false);
        }
        onHide.Invoke();
    }

    // Subclasses that override the frame hook call this first.
    void Update() override {
        if (!m_inTransition) return;
        float t = (engine::Time::time() - m_startTime) / m_duration;
        // A zero duration gives NaN or infinity here; both end the fade at once.
        if (t < 1.f) {
            if (m_group) m_group->alpha = m_visible ? t : 1.f - t;
            return;
        }
        m_inTransition = false;
        SetGroup(m_visible ? 1.f : 0.f, m_visible);
        onTransitionFinished.Invoke();
    }

    bool visible() const { return m_visible; }
    // Shown, fully faded in and taking taps (what a player can press right now).
    bool IsInteractive() const { return m_visible && !m_inTransition && m_group && m_group->interactable; }

protected:
    void Transition(bool visible) {
        m_visible = visible;
        m_startTime = engine::Time::time();
        m_inTransition = true;
        m_duration = visible ? m_fadeInDuration : m_fadeOutDuration;
        if (m_group) {
            m_group->interactable = false;
            m_group->blocksRaycasts = false;
        }
    }

    void SetGroup(float alpha, bool input) {
        if (!m_group) return;
        m_group->alpha = alpha;
        m_group->interactable = input;
        m_group->blocksRaycasts = input;
    }
};

// A screen's name as a template argument: PhaseView<ShopView, "ShopView">.
template <size_t N>
struct ScreenNameText {
    constexpr ScreenNameText(const char (&text)[N]) { std::copy_n(text, N, chars); }
    constexpr std::string_view text() const { return {chars, N - 1}; }
    char chars[N];
};

// A view the phase machine shows and hides: `Name` is its row in the phase-screen table
// (game/core/phase_screens.h).
template <class T, ScreenNameText Name>
class PhaseView : public View<T>, public PhaseScreen {
public:
    static constexpr std::string_view kScreenName = Name.text();

    std::string_view ScreenName() const override { return kScreenName; }
    void Show() override { View<T>::Show(); }
    void Hide() override { View<T>::Hide(); }
    State ScreenState() const override {
        if (this->m_inTransition) return this->m_visible ? State::FadingIn : State::FadingOut;
        return this->m_visible ? State::Shown : State::Hidden;
    }
};

}  // namespace game
