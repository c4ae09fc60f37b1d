#pragma once
// The level-end templates, made by code: "EndPlatform" (the multiplier staircase a layout ends
// on) and the plain template "EndSection" (one labelled multiplier tile for the grave ending).
// Their look and geometry come from data/settings/end_platform.json.
//
// The staircase, along +z from the platform's origin (which sits on the main path, so the path must
// run on straight for `TotalLength()` past it):
//   "FinishLine" at the start of a flat approach where the cash lies and the wheel stands;
//   "x1" at the foot of the stairs, "x2".."x6" at the front of the next five steps;
//   "CashGrab" at the front of the top step, the heaven gates a little further, "Finish" on the top.
// Every volume is a tall slab across the whole platform, so it meets the runner at any height.
// The steps are sized for the runner's climb (it rises 1.75 units a second while walking 1.55, up
// to 11.3), so the runner stays on the treads and arrives on the top step as the climb levels off.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/color.h"

namespace engine {
class GameObject;
class JsonReader;
}  // namespace engine

namespace game {

template <class T>
class FieldTable;

struct EndPlatformSettings {
    // Six tagged steps ("x1".."x6") and the top; the runner's trigger table expects exactly these.
    static constexpr int kStepCount = 7;

    float width = 6.f;
    float approachLength = 8.f;
    float stepRise = 1.7385f;       // height of each step over the one below
    float stepDepth = 1.5398f;
    float firstStepHeight = 0.87f;  // the bottom tread's height (half a rise: the climb starts at its front)
    float topLength = 16.f;
    float gatesDistance = 4.f;      // from the front of the top step
    float finishDistance = 12.f;
    float labelSize = 0.95f;
    float flapLabelSize = 0.42f;
    std::array<engine::Color32, kStepCount> stepColors{{{235, 64, 52, 255},
                                                        {255, 128, 0, 255},
                                                        {255, 196, 0, 255},
                                                        {90, 200, 70, 255},
                                                        {0, 180, 200, 255},
                                                        {60, 110, 230, 255},
                                                        {170, 80, 220, 255}}};
    engine::Color32 labelColor{255, 255, 255, 255};
    engine::Color32 topLabelColor{255, 226, 80, 255};
    engine::Color32 approachColor{245, 240, 228, 255};
    engine::Color32 gateColor{255, 205, 70, 255};
    engine::Color32 pillarColor{255, 255, 255, 255};
    engine::Color32 cloudColor{255, 255, 255, 255};
    std::vector<glm::vec2> cash{{-1.5f, 2.f}, {0.f, 2.5f}, {1.5f, 2.f}, {-1.5f, 4.5f},
                                {0.f, 5.f},   {1.5f, 4.5f}, {-0.8f, 6.6f}, {0.8f, 6.6f}};  // x, z on the approach
    glm::vec3 wheelPlace{-1.5f, 0.f, 6.f};

    // z of the front of step `index` (0 = the foot of the stairs).
    float StepFront(int index) const { return approachLength + stepDepth * float(index); }
    // Height of the tread of step `index`.
    float StepTop(int index) const { return firstStepHeight + stepRise * float(index); }
    float TopFront() const { return StepFront(kStepCount - 1); }
    float TotalLength() const { return TopFront() + topLength; }

    static const FieldTable<EndPlatformSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static EndPlatformSettings FromJson(const engine::JsonReader& root);
    // The data file, or the defaults with an error line when it is missing or bad. Cached.
    static const EndPlatformSettings& Get();
    static void Reload();
};

void BuildEndPlatform(engine::GameObject& root, const EndPlatformSettings& settings);
void BuildEndSection(engine::GameObject& root, const EndPlatformSettings& settings);

// Registers "EndPlatform" and "EndPlatformAlt" for layouts, and the "EndSection", "Grave" and
// "WheelOfFortune" templates; safe to call again.
void RegisterLevelEndElements();

struct Behaviours;
// The runner's contact rows of the level end (the tagged steps "x1".."x6", "CashGrab", "Finish",
// "FinishLine", the end sections and the wheel) and what the end does to runners: its clock, the
// staircase's climb, and old age there ending the level.
void RegisterLevelEndBehaviours(Behaviours& b);

}  // namespace game
