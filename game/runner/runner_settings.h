#pragma once
// The runner templates' designer settings, as a designer sets them: data/settings/runner.json. A bad
// file names itself and the field in the log, and the built-in values below are used instead.
#include <array>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/path.h"

namespace engine {
class JsonReader;
}

namespace game {

template <class T>
class FieldTable;
// What tells the characters apart at a glance: a hair shape, something on the head and something
// worn on the body, on top of the colours.
enum class HairStyle { Default, Short, Ponytail, Long, Mohawk, Afro, Spiky, Bun };
// TeenCap is the plain look: no headwear except the teen's cap in the shirt colour.
enum class Headwear { TeenCap, None, Cap, Crown, Headphones, Headband, Beanie, TopHat };
enum class BodyExtra { None, Backpack, Cape, BowTie, Sunglasses };

// One selectable character: its template name (what the game manager's character list names) and
// the colours and pieces its figure is built of. `accent` colours the headwear and the extra.
struct RunnerLook {
    std::string name;
    bool female = false;
    engine::Color32 shirt{70, 120, 230, 255};
    engine::Color32 trousers{50, 60, 90, 255};
    engine::Color32 hair{90, 60, 40, 255};
    engine::Color32 skin{245, 205, 175, 255};
    engine::Color32 shoes{40, 40, 45, 255};
    engine::Color32 accent{255, 204, 0, 255};
    HairStyle hairStyle = HairStyle::Default;  // Default: a ponytail for girls, short hair for boys
    Headwear headwear = Headwear::TeenCap;
    BodyExtra extra = BodyExtra::None;

    HairStyle EffectiveHair() const {
        if (hairStyle != HairStyle::Default) return hairStyle;
        return female ? HairStyle::Ponytail : HairStyle::Short;
    }
};

struct AutoplaySettings {
    float lookAhead = 24.f;        // how far ahead (world units along the path) the bot plans
    float dragPixelsPerUnit = 0;   // 0: from the runner's slide factor
    float maxStepPixels = 60.f;    // finger travel per frame
    float deadZone = 0.08f;        // sideways error (units) the bot leaves alone
    float hazardMargin = 0.9f;     // sideways clearance kept from a skull
};

struct RunnerSettings {
    int maxAge = 900;  // template death age, months
    float edgeValueMin = -2.1f;
    float edgeValueMax = 2.1f;
    engine::EndOfPath end = engine::EndOfPath::Stop;
    float blendTime = 2.f;
    float blendNoiseFreq = 5.f;
    float noiseScaleMax = 0.04f;
    bool useMatHandler = true;
    std::string substitudeTexture = "noise";
    std::string substitudeNormalMap = "noise";
    // Label bar colours: sperm and baby, kid, teen, young adult, adult, senior.
    std::array<engine::Color32, 6> ageColors{{{110, 200, 255, 255},
                                              {80, 220, 120, 255},
                                              {255, 210, 40, 255},
                                              {255, 150, 40, 255},
                                              {240, 90, 60, 255},
                                              {170, 120, 210, 255}}};
    bool isFevered = false;
    std::string deathsound = "runner_death";
    std::string fallsound = "runner_fall";
    float labelFontSize = 0.5f;        // world units per line
    float labelMaxFontSizeYears = 0.325f;  // the years label's cap (3.25 points at 0.1 units per point)
    float stairsYOffset = 0.03f;       // rise per physics step on stairs without an upgrades table
    float multiplierBase = 1.f;        // end-step multiplier base without an upgrades table
    std::vector<RunnerLook> characters;
    AutoplaySettings autoplay;

    static RunnerSettings Defaults();
    static const FieldTable<RunnerSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static RunnerSettings FromJson(const engine::JsonReader& root);
    // The data file, or the defaults with an error line when it is missing or bad. Cached.
    static const RunnerSettings& Get();
    static void Reload();
    // The look of the character whose template has this name, or null.
    const RunnerLook* FindLook(const std::string& name) const;
};

}  // namespace game
