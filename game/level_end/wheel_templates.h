#pragma once
// The wheel of fortune's template, made by code from data/settings/wheel.json: the designers' slot
// layout, the spin clips (one per entry of `spins`, each stopping the wheel on its slot after a few
// whole turns), the two pick lists, the result messages, the sounds, the wheel screen's respin
// time, and the art (a wheel of coloured wedges on a stand, a pointer that flicks at every peg,
// two fountains and the result bursts).
//
// The wheel stands with its foot at its place on the platform and faces the runner (-z); slot 0
// starts under the pointer and the slots follow clockwise as the runner sees them. The "Wheel"
// volume lies `stopDistance` before it across the whole track, so the runner stops where the
// camera's wheel shot frames it.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/clip_player.h"
#include "engine/color.h"
#include "game/level_end/wheel_of_fortune.h"

namespace engine {
class GameObject;
class JsonReader;
}  // namespace engine

namespace game {

template <class T>
class FieldTable;

// One pre-made spin: its clip's name, the slot it stops on and its playback speed.
struct WheelSpinData {
    std::string name;
    int slot = 0;
    float speed = 1.f;
};

struct WheelPickData {
    std::string spin;  // a name from `spins`
    int pickChance = 0;
};

struct WheelSettings {
    static constexpr int kOutcomes = 4;

    std::vector<int> slots{0, 1, 0, 2, 0, 1, 0, 3};  // the outcome of each slot, clockwise from the pointer
    // What each outcome's slots say: the amount, and what it is counted in ("coins": the coin icon
    // beside it; "months": the translated unit under it).
    std::array<std::string, kOutcomes> outcomeLabels{{"20", "-30", "+60", "-150"}};
    std::array<std::string, kOutcomes> outcomeUnits{{"coins", "months", "months", "months"}};
    std::array<engine::Color32, kOutcomes> outcomeColors{
        {{130, 210, 80, 255}, {90, 200, 250, 255}, {255, 141, 117, 255}, {255, 204, 0, 255}}};
    int turns = 4;            // whole turns before the wheel settles
    float spinLength = 2.9f;  // seconds of a spin clip at speed 1 (the result shows 3 s after the press)
    std::vector<WheelSpinData> spins;
    std::vector<WheelPickData> pickRates, respinPickRates;
    std::vector<std::string> cashMessages{"Wheel.Cash1"}, smallHealMessages{"Wheel.SmallHeal1"},
        bigHealMessages{"Wheel.BigHeal1"}, ageMessages{"Wheel.Age1"};
    std::string spinSound = "sound_wheelspin";
    std::string endSound = "sound_wheelend";
    float radius = 0.7f;
    float hubHeight = 1.5f;
    float stopDistance = 3.0f;
    float respinButtonTime = 4.f;  // how long the wheel screen's respin offer stays open
    float fadeIn = 0.25f;
    float fadeOut = 0.2f;

    WheelSettings();
    int SlotCount() const { return int(slots.size()); }
    // The wheel's angle (degrees about its facing axis) with `slot` centred under the pointer.
    float SlotAngle(int slot) const;
    // A pick list as the wheel draws from it: each entry with its spin's clip, speed and outcome.
    WheelOfFortunePickRateData PickRates(const std::vector<WheelPickData>& list) const;

    static const FieldTable<WheelSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static WheelSettings FromJson(const engine::JsonReader& root);
    // The data file, or the built-in values with an error line when it is missing or bad. Cached.
    static const WheelSettings& Get();
    static void Reload();
};

// The clip of one spin: a short wind-up, then whole turns slowing onto the slot (a little off its
// centre, as a real wheel stops), with a "Peg" event each time a slot edge passes the pointer.
engine::AnimationClip SpinClip(const WheelSettings& settings, const WheelSpinData& spin);

// Builds the wheel of fortune template on `root`.
void BuildWheelOfFortune(engine::GameObject& root, const WheelSettings& settings);

// A copy of the wheel under `platform` in a hidden "WOF" object with its foot at `place`, and the
// runner's "Wheel" volume before it across a track `trackWidth` wide centred on the platform's
// axis. Returns the "WOF" object.
engine::GameObject* PlaceWheelOfFortune(engine::GameObject& platform, glm::vec3 place, float trackWidth);

// Registers the "WheelOfFortune" template.
void RegisterWheelOfFortune();

}  // namespace game
