#pragma once
// Tuning of the templates that branch, carry and climb: forks, the partner side track, escalators
// and the climbing blocks, as a designer sets it in data/settings/routes.json. A bad file names
// itself and the field in the log, and the templates fall back to the built-in values.
#include <string>

#include "engine/color.h"

namespace engine {
class JsonReader;
}

namespace game {

template <class T>
class FieldTable;

struct ForkSettings {
    float splitLength = 14.f;    // how far along the road the split's flare runs
    float signHeight = 3.2f;     // the fork sign's board above the road
    float switcherGap = 0.5f;    // a runner straddling the middle of this gap touches both switchers
};

struct SideTrackSettings {
    float offset = 8.f;          // how far beside the road the side track runs
    float bendLength = 14.f;     // length of its way out and of its way back
    float straightLength = 22.f;  // length of its run beside the road
    float laneOffset = 1.3f;     // where the button sits across the road
    engine::Color32 bulbColorEnd{255, 70, 140, 255};
    engine::Color32 bulbColor{255, 230, 120, 255};
    engine::Color32 buttonColor{240, 60, 90, 255};
};

struct EscalatorSettings {
    float m_speed = 3.f;            // riding a belt that runs with the runner
    float m_speedReversed = 1.6f;   // walking up one that runs against it
    float width = 2.3f;
    float deckLength = 10.f;        // the upper track after the slope
    float stairSpacing = 0.4f;
    float edgeMargin = 0.55f;       // kept from the escalator's sides while riding
    std::string soundEscalator = "escalator";
    engine::Color32 frameColor{200, 205, 215, 255};
    engine::Color32 stepColor{120, 125, 135, 255};
    engine::Color32 railColor{40, 40, 48, 255};
};

struct StepsSettings {
    engine::Color32 color{255, 190, 40, 255};
    engine::Color32 popColor{255, 230, 140, 255};
};

struct RouteSettings {
    ForkSettings fork;
    SideTrackSettings sideTrack;
    EscalatorSettings escalator;
    StepsSettings steps;

    static const FieldTable<RouteSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static RouteSettings FromJson(const engine::JsonReader& root);
    // The data file, or the defaults with an error line when it is missing or bad. Cached.
    static const RouteSettings& Get();
    static void Reload();
};

}  // namespace game
