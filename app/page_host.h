#pragma once
// The page around the browser game, as a host: a web-game portal hears that loading finished,
// when gameplay starts and stops (a run from the play tap to its end, never during an advert
// break) and each level's start and end with its result, and may run the advert breaks itself.
// The page's side is app/web/page.js (`Module.host`); the host page's interface is in the README.
// Everywhere but the browser these do nothing.
#include <functional>

namespace game {
class LocalBrinekit;
}

namespace app {

// Hands the services layer the page as its host. `interrupt(true)` stops the frames for a break
// the host runs, `interrupt(false)` lets them go on.
void ConnectPageHost(game::LocalBrinekit& services, std::function<void(bool)> interrupt);

// After each frame the browser draws: reports what changed since the last one.
void PageHostFrameDone();

// Whether the host is running an advert break now.
bool PageHostBreakRunning();

}  // namespace app
