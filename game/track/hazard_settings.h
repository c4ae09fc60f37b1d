#pragma once
// Tuning of the dangerous and the dealing stretches of the road, as a designer sets it:
// data/settings/hazards.json. Road crossings with their cars, jump sections with their pads,
// bridges with their plank layouts, red zones, the cash machine and the vending machine. A bad
// file names itself and the field in the log, and the templates fall back to the built-in values.
//
// Lengths are metres along the road from where the element is placed; "x" is sideways, right
// positive, on a road whose runner stays within ±2.1 of the middle.
#include <string>
#include <vector>

#include "engine/color.h"

namespace engine {
class JsonReader;
}

namespace game {

template <class T>
class FieldTable;

struct CarSettings {
    // The road runs across the track; cars drive along it from `startDepth` by `moveZ` each pass.
    float moveZ = -36.f;
    float moveTimeMin = 4.5f, moveTimeMax = 6.f;  // seconds per pass, drawn once per crossing
    float startZ = 6.f, endZ = -6.f;              // the cars show (and kill) only between these
    float car1Depth = 28.f, car2Depth = 10.f;     // where each car starts: half a pass apart
    float roadWidth = 3.8f;
    engine::Color32 car1Color{230, 50, 50, 255}, car2Color{40, 120, 230, 255};
};

struct JumpSettings {
    int padCount = 4;
    float padSpacing = 7.8f;  // one jump of the runner at the run speed: each hop lands on the next pad
    float padWidth = 1.7f, padDepth = 2.4f;
    float runway = 3.f;       // safe ground before the gap
    float landing = 4.f;      // safe ground after the last pad, up to the section's exit
    float minX = -1.4f, maxX = 1.4f;
    float moveTimeMin = 1.6f, moveTimeMax = 2.4f;
    float pitch = 1.f;        // of the first pad's sound; each further pad sounds 0.1 higher
};

// One way the planks of a bridge may lie: planks `plankWidth` wide whose middles follow `path`
// (sideways offsets at evenly spaced points from the bridge's start to its end).
struct BridgeLayoutSettings {
    std::string name;
    float plankWidth = 4.f;
    std::vector<float> path{0.f};
};

struct BridgeSettings {
    float length = 14.f;          // the gap the bridge spans
    float plankDepth = 0.8f;
    float plankGap = 0.12f;
    float buttonDistance = 6.f;   // how far before the gap the button lies
    std::vector<BridgeLayoutSettings> layouts;
};

struct RedZoneSettings {
    float length = 10.f;
    float barrierScale = 0.3f;    // the divider's width, which sets how far each lane keeps from it
    engine::Color32 slowColor{205, 40, 45, 255}, fastColor{255, 196, 40, 255};
};

struct AtmSettings {
    float rvTime = 1.5f;                 // seconds the bar takes to fill
    float progressbarFilledScale = 1.f;  // the bar's x scale when full
    engine::Color32 bulbColorEnd{255, 90, 40, 255};
    engine::Color32 bodyColor{60, 150, 90, 255};
};

struct DispenserOffer {
    int price = 0;
    int years = 1;
    bool isAd = false;
};

struct DispenserSettings {
    std::vector<DispenserOffer> offers;  // three: Item1, Item2, Item3
    engine::Color32 bodyColor{220, 60, 110, 255};
};

struct HazardSettings {
    CarSettings cars;
    JumpSettings jump;
    BridgeSettings bridge;
    RedZoneSettings redZone;
    AtmSettings atm;
    DispenserSettings dispenser;

    static HazardSettings Defaults();
    static const FieldTable<HazardSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static HazardSettings FromJson(const engine::JsonReader& root);
    // The data file, or the defaults with an error line when it is missing or bad. Cached.
    static const HazardSettings& Get();
    static void Reload();
};

}  // namespace game
