#pragma once
// The autoplay bot's hands on the screens. With autoplay on, each screen takes its own small step
// once it is fully shown and the bot has looked at it for a moment: the menu taps play, the success
// screen takes a free bonus (or an advert the bot would watch to the end), the failure screen
// revives under the same rule, and otherwise the bot taps no thanks or retry, or waits for the
// offer to close by itself.
//
// The switch is the bot's own (Autoplay::enabled): the program's --autoplay, a QA script's
// "autoplay" step or a test turns the runner's bot and the screens' steps on together.
//
// The bot taps with a finger like a player (Press): the touch goes through the engine's input, so
// a recording of the run holds it and a replay repeats it. The click lands when the UI sees the
// finger lift, two frames on; a screen waits its think time before it tries again.
#include "engine/input.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/core/autoplay.h"
#include "game/services/brinekit.h"
#include "game/services/local_brinekit.h"

namespace game {

class ScreenAutoplay {
public:
    static bool Enabled() { return Autoplay::enabled; }
    static void SetEnabled(bool on) { Autoplay::enabled = on; }
    static bool Buys() { return Autoplay::enabled && Autoplay::buys; }

    // An advert asked for now would be shown and watched to the end (QA's "ads" setting is
    // "earned"), so taking an offer pays off.
    static bool AdvertsEarned() {
        LocalBrinekit* local = LocalBrinekit::Current();
        return local && local->adBehaviour() == AdBehaviour::Watch && Brinekit::IsRewardedVideoAvailable();
    }

    // The finger the screens tap with; the runner's bot steers with finger 0.
    static constexpr int kFinger = 1;

    // Taps a button (or a toggle) with a finger (down and up at its centre, through the touch
    // input); false when it cannot take a tap right now.
    static bool Press(engine::GameObject* buttonObject) {
        engine::Selectable* b = Tappable(buttonObject);
        engine::RectTransform* rect = b ? b->GetComponent<engine::RectTransform>() : nullptr;
        if (!rect) return false;
        const glm::vec2 centre = rect->ScreenRect().center();
        engine::Input::FeedPointer(kFinger, true, centre);
        engine::Input::FeedPointer(kFinger, false, centre);
        return true;
    }

    // Clicks a button (or flips a toggle) at once, as tests of a screen do; false when it cannot
    // take a tap now.
    static bool Tap(engine::GameObject* buttonObject) {
        engine::Selectable* b = Tappable(buttonObject);
        if (!b) return false;
        b->OnPointerClick();
        return true;
    }

private:
    static engine::Selectable* Tappable(engine::GameObject* buttonObject) {
        if (!buttonObject || !buttonObject->activeInHierarchy()) return nullptr;
        engine::Selectable* b = buttonObject->GetComponent<engine::Selectable>();
        return b && b->IsInteractable() ? b : nullptr;
    }
};

// The bot's look at a screen before it acts: Ready is true once `thinkTime` seconds of unscaled
// time have passed since the screen could first be acted on, and starts over whenever it cannot.
class AutoplayPause {
public:
    bool Ready(bool canAct, float thinkTime) {
        if (!canAct) {
            m_readyAt = -1;
            return false;
        }
        const float now = engine::Time::unscaledTime();
        if (m_readyAt < 0) m_readyAt = now + thinkTime;
        if (now < m_readyAt) return false;
        m_readyAt = -1;
        return true;
    }

private:
    float m_readyAt = -1;
};

}  // namespace game
