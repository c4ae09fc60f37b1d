#pragma once
// The device around the game for one run of the program: whether the internet can be reached,
// whether links go to the desktop's browser, and the link the game was opened with.
//
// data/settings/device.json: {"network": "interfaces" | "online" | "offline"}. "interfaces" asks
// the desktop (a network interface other than loopback up) while a window is open; a headless
// run is a simulated device and counts as online, so its results never depend on the machine.
// --offline and the QA script's "online" step override either.
#include "app/options.h"

namespace app {

void SetUpDevice(const Options& options, bool window);

}  // namespace app
