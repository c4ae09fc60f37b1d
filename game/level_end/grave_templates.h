#pragma once
// The grave ending's templates, made by code from data/settings/grave_platform.json:
// "EndPlatformAlt" for layouts and the plain template "Grave".
//
// The run-out, along +z from the platform's origin (on the main path, which must run on straight
// past the gate): the wheel's place and its "Wheel" volume on the first metres, the guiding arrows,
// the row of multiplier sections with one line of cash over it, the flying gate with its relay,
// then the relays that hide the environment and the row, and a floor of clouds to the end.
//
// The grave's origin lies 0.48 under the floor (where the runner's grave death puts it): its
// coffin stands on the floor, the tombstone waits below it until the burial raises it.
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

struct GravePlatformSettings {
    float width = 6.f;
    int multipliersCount = 10;
    float multipliersPosStart = 13.f;
    float multipliersPosIncrement = 2.f;
    std::vector<engine::Color32> sectionColors{{235, 64, 52, 255}, {255, 128, 0, 255}, {255, 196, 0, 255},
                                               {90, 200, 70, 255}, {0, 180, 200, 255}, {60, 110, 230, 255},
                                               {170, 80, 220, 255}};
    std::vector<float> cashLines{-1.5f, 0.f, 1.5f};  // sideways place of each line
    float cashFrom = 14.f;
    float cashSpacing = 2.f;
    int cashCount = 8;
    float arrowsDepth = 10.9f;  // where the arrows rest; they bob forward to 11.5
    float gateDistance = 35.f;
    float portalDistance = 36.f;
    float multipliersOffDistance = 38.f;
    float cloudLength = 14.f;  // the cloud floor past the gate
    glm::vec3 wheelPlace{-1.5f, 0.f, 6.f};
    engine::Color32 floorColor{236, 232, 244, 255};
    engine::Color32 trimColor{150, 130, 200, 255};
    engine::Color32 arrowColor{255, 255, 255, 255};
    engine::Color32 gateColor{255, 205, 70, 255};
    engine::Color32 portalColor{140, 230, 255, 255};
    engine::Color32 cloudColor{255, 255, 255, 255};
    engine::Color32 woodColor{120, 72, 40, 255};
    engine::Color32 grassColor{92, 170, 70, 255};
    engine::Color32 dirtColor{70, 50, 36, 255};
    engine::Color32 dustColor{196, 170, 130, 160};
    engine::Color32 stoneColor{168, 168, 176, 255};
    engine::Color32 yearColor{30, 30, 36, 255};

    float SectionsEnd() const { return multipliersPosStart + multipliersPosIncrement * float(multipliersCount - 1) + 1.f; }

    static const FieldTable<GravePlatformSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static GravePlatformSettings FromJson(const engine::JsonReader& root);
    // The data file, or the built-in values with an error line when it is missing or bad. Cached.
    static const GravePlatformSettings& Get();
    static void Reload();
};

void BuildEndPlatformAlt(engine::GameObject& root, const GravePlatformSettings& settings);
void BuildGrave(engine::GameObject& root, const GravePlatformSettings& settings);

// Registers "EndPlatformAlt" for layouts and the "Grave" template.
void RegisterGraveEnd();

}  // namespace game
