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

    // The bot's look at a screen before it taps: true once `thinkTime` unscaled seconds have passed
    // since it began looking (`readyAt` < 0: not yet begun), and then it begins again. A screen
    // puts `readyAt` back to -1 whenever it is not ready to be tapped.
    static bool LookedLongEnough(float& readyAt, float thinkTime) {
        const float now = engine::Time::unscaledTime();
        if (readyAt < 0) readyAt = now + thinkTime;
        if (now < readyAt) return false;
        readyAt = -1;
        return true;
    }

    // Presses a button as a finger would; false when it cannot take a tap right now.
    static bool Tap(engine::GameObject* buttonObject) {
        if (!buttonObject || !buttonObject->activeInHierarchy()) return false;
        engine::Button* b = buttonObject->GetComponent<engine::Button>();
        if (!b || !b->IsInteractable()) return false;
        b->OnPointerClick();
        return true;
    }
};

}  // namespace game
