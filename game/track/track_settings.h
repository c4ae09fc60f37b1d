#pragma once
// Tuning of the track elements' templates, as a designer sets it: data/settings/track.json. A bad
// file names itself and the field in the log, and the templates fall back to the built-in values.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/color.h"

namespace engine {
class JsonReader;
}

namespace game {

template <class T>
class FieldTable;

struct GateSettings {
    float tickTime = 0.06f;             // seconds per month of ageing while a runner waits
    float defaultClockTickTime = 0.1f;  // seconds per count until the upgrades give the TIME table
    float stairsDepth = 4.f;
    int minStepCount = 6;
    int maxStepCount = 35;
    float stepsConvertMultiplier = 0.07f;
    float stairStepHeight = 0.15f;
    std::array<engine::Color32, 7> levelColors{{{76, 217, 100, 255},
                                                {166, 217, 60, 255},
                                                {255, 214, 10, 255},
                                                {255, 159, 10, 255},
                                                {255, 105, 40, 255},
                                                {235, 64, 52, 255},
                                                {175, 82, 222, 255}}};
    engine::Color32 clockFaceHighlight{255, 250, 205, 255}, clockFaceNormal{255, 255, 255, 255};
    engine::Color32 clockBodyHighlight{255, 200, 0, 255}, clockBodyNormal{235, 238, 245, 255};
    engine::Color32 clockHandsHighlight{210, 30, 30, 255}, clockHandsNormal{40, 40, 50, 255};
    std::string soundTicking = "gate_tick", soundDestroy = "gate_burst",
                soundVerticalDestroy = "sound_gateopen";
    // Row geometry: lanes across a track of `trackWidth`.
    float trackWidth = 5.f;
    float wallThickness = 0.35f;
    float labelSize = 0.62f;
};

struct PortalItemSettings {
    std::string model;  // which built-in model: "apple", "burger", ...
    std::string text;   // caption key
    bool noRotation = false;
    bool doBobbing = false;
};

struct PortalSettings {
    int ageAmount = 60;
    engine::Color32 rightColor{60, 220, 90, 255}, wrongColor{235, 60, 60, 255}, guessColor{80, 170, 255, 255};
    std::vector<PortalItemSettings> items;
    std::vector<glm::ivec2> pairs;
    std::string soundDestroy = "portal_out", soundCorrect = "sound_portal", soundWrong = "sound_gateclose";
};

struct PickupSettings {
    int pillAmount = 60;
    int pillAmountConstantAgeing = 120;
    int heartAmountConstantAgeing = 2000;
    float scrollSpeed = 0.5f;
};

struct TrackSettings {
    GateSettings gate;
    PortalSettings portal;
    PickupSettings pickups;

    static TrackSettings Defaults();
    static const FieldTable<TrackSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static TrackSettings FromJson(const engine::JsonReader& root);
    // The data file, or the defaults with an error line when it is missing or bad. Cached.
    static const TrackSettings& Get();
    static void Reload();
};

}  // namespace game
