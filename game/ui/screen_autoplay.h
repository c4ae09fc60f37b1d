#pragma once
// The autoplay bot's hands on the screens. With autoplay on, each screen takes its own small step
// once it is fully shown and the bot has looked at it for a moment: the menu taps play, the success
// screen takes a free bonus (or an advert the bot would watch to the end), the failure screen
// revives under the same rule, and otherwise the bot taps no thanks or retry, or waits for the
// offer to close by itself.
//
// The switch is the bot's own (Autoplay::enabled): the program's --autoplay, a QA script's
// "autoplay" step or a test turns the runner's bot and the screens' steps on together.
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

    // An advert asked for now would be shown and watched to the end (QA's "ads" setting is
    // "earned"), so taking an offer pays off.
    static bool AdvertsEarned() {
        LocalBrinekit* local = LocalBrinekit::Current();
        return local && local->adBehaviour() == AdBehaviour::Watch && Brinekit::IsRewardedVideoAvailable();
    }

    // Presses a button (or flips a toggle) as a finger would; false when it cannot take a tap now.
    static bool Tap(engine::GameObject* buttonObject) {
        if (!buttonObject || !buttonObject->activeInHierarchy()) return false;
        engine::Selectable* b = buttonObject->GetComponent<engine::Selectable>();
        if (!b || !b->IsInteractable()) return false;
        b->OnPointerClick();
        return true;
    }
};

// The bot's look at a screen before it acts: Ready is true once `thinkTime` seconds of unscaled
// time have passed since the screen could first be acted on, and starts over whenever it cannot.
class AutoplayPause {
public:
    bool Ready(bool canAct, float thinkTime) {
        if (!canAct) {
            m_ReadyAt = -1;
            return false;
        }
        const float now = engine::Time::unscaledTime();
        if (m_ReadyAt < 0) m_ReadyAt = now + thinkTime;
        if (now < m_ReadyAt) return false;
        m_ReadyAt = -1;
        return true;
    }

private:
    float m_ReadyAt = -1;
};

}  // namespace game
