#pragma once
// Where the program meets the platform it runs on: the desktop, node (the headless WebAssembly
// build) or a browser page. Off the browser these are small answers; in the browser the page's
// animation frames drive the game, the starting quality suits the device, and the page can ask
// the game for its state (app/web/ holds the page itself).
#include <functional>
#include <string>

#include "engine/platform.h"

namespace app {

// A window can be opened: a desktop with DISPLAY or WAYLAND_DISPLAY, or a browser page.
bool HasDisplay();

// Phones' browsers start at quality level 1: the top level's full device pixel ratio, per-pixel
// light and shadow map cost them several times the frame time of the lower levels. Later changes
// belong to the quality tuner, which starts from whatever level is set here (a new install's first
// seconds of play may step it down further). Elsewhere the engine's default stands.
void ChooseStartQuality(bool headless);

// True in the browser: main returns and the page calls `frame` once per animation frame until it
// answers false, then `shutdown` once.
bool BrowserDrivesFrames();
void RunInBrowser(std::function<bool()> frame, std::function<int()> shutdown);

// Tells the page the first frame is on screen (its start-up figure; hides the loading bar).
void FirstFrameDrawn();

// Tells the player, on the page, that the game cannot run here (no WebGL 2 context, ...).
void PageFailed(const std::string& why);

// The device's own answer to "is the internet there": the desktop's network interfaces, or the
// browser's online flag (navigator.onLine, kept by its online and offline events).
engine::NetworkReachability DeviceNetworkReachability();

// False in a browser that keeps nothing for this page (no IndexedDB, or its storage refused):
// progress can live only in memory, and `why` says what the browser did.
bool SavesCanBeKept(std::string* why);

// The browser's console takes the game's log at its levels (debug, info, warn, error) instead
// of one stream of warnings.
void RouteLogToPage();

}  // namespace app
