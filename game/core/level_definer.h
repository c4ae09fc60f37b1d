#pragma once
// What a level layout is made of once built: the level root's LevelDefiner (start age, colours,
// paths, track, environment and end-platform templates), the environment's EnvironmentScript and
// the colour schemes. The colouring table derives every track and building colour from the
// scheme's ground and sky colours in HSV, rounded into exact 8-bit colours.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/object.h"
#include "game/core/flow_ports.h"

namespace game {

class LevelPath;

struct ColorScheme {
    std::string name;
    engine::Color32 skyColor{0, 0, 0, 255};
    engine::Color32 groundColor{0, 0, 0, 255};
    engine::Color32 waterColor{0, 0, 0, 255};
    bool colorWater = true;  // true: water shows its colour; false: only its texture
    bool operator==(const ColorScheme&) const = default;
};

// Every colour a scheme puts on a level, in the order of the colouring table.
struct LevelColors {
    engine::Color32 cameraBackground;
    engine::Color32 trackSlot[4];
    engine::Color32 cloudFog;
    engine::Color32 water;
    engine::Color32 building;
    engine::Color32 buildingFog;
    engine::Color32 ground;      // the city's ground: the sky's hue, greyed, so the road stands out on it
    float waterJustTexture = 0;  // the water shader's "_JustTexture"
};
LevelColors DeriveLevelColors(const ColorScheme& scheme);

// One kind of roadside scenery (buildings, trees, rocks): copies of its looks set down along the
// main road, in rows at the given distances from its centre line, wherever they keep clear of
// every road. Each copy grows in five steps; the place decides its look and its step.
struct SceneryRow {
    std::vector<engine::Ptr<engine::GameObject>> looks;   // copied under their own parent
    std::vector<engine::Ptr<engine::GameObject>> spares;  // ready-made copies of the first look
    float spacing = 22.f;                                 // metres between places along the road
    float start = 0.f;                                    // shifts the places along the road
    std::vector<float> offsets{16.f, 19.f, 22.f};         // distances from the centre line, in turn
    float clearance = 13.f;                               // nearest any road's centre line may be
    float share = 1.f;                                    // of the places that get a copy
    glm::vec3 size{8.f};                                  // the scale of the smallest step
    glm::vec3 grow{0.f, 4.f, 0.f};                        // added per step
    float lift = 0.5f;                                    // raised by this share of its height scale
    float turn = 0.f;                                     // degrees more per place, for variety
};

class EnvironmentScript : public engine::ComponentT<EnvironmentScript> {
public:
    engine::Ptr<engine::GameObject> building;
    engine::Ptr<engine::GameObject> cloud;
    engine::Ptr<engine::GameObject> water;
    engine::Ptr<engine::GameObject> buildings;
    // The ground under the scenery (part of the `buildings` group, shown with it).
    engine::Ptr<engine::GameObject> ground;
    // The water's surface when `water` is a group with more in it (else `water` itself).
    engine::Ptr<engine::GameObject> waterSurface;
    std::vector<SceneryRow> rows;
    // Scenery with colours of its own (grass, sand, trees) keeps them under any scheme: the
    // scheme's sky only tints it, by `schemeTint`, and the ground starts from `groundColor`.
    bool ownColors = false;
    engine::Color32 groundColor{255, 255, 255, 255};
    float schemeTint = 0.15f;

    // Fits the environment to a level's roads (environment.cpp): the ground and the water reach
    // past every road to the horizon, the scenery lines both sides of the main road wherever it
    // keeps clear of every road, and the clouds float along the way.
    void FitTo(const std::vector<engine::Ptr<LevelPath>>& roads);
};

class LevelDefiner : public engine::ComponentT<LevelDefiner> {
public:
    int startAge = 0;
    bool constantAgeing = false;
    ColorScheme colorScheme;
    std::optional<ColorScheme> colorSchemeAlt;  // used in cohorts with new levels, when present
    float moveSpeed = 0;
    float moveSpeedEnd = 0;
    float totalDistance = 0;
    engine::Ptr<engine::GameObject> track;
    engine::Ptr<engine::GameObject> building;
    engine::Ptr<engine::GameObject> cloud;
    engine::Ptr<engine::GameObject> water;
    engine::Ptr<engine::GameObject> buildings;
    engine::Ptr<engine::GameObject> sideTrackFs;
    engine::Ptr<engine::GameObject> endPlatform;  // not read by the game
    engine::Ptr<engine::GameObject> endPlatform1;  // the multiplier staircase created at build time
    engine::Ptr<engine::GameObject> endPlatformAlt;  // the grave run-out created at build time
    std::vector<engine::Ptr<LevelPath>> path;  // entry 0 is the main path
    engine::Ptr<engine::GameObject> environmentObject;
    std::string environmentTemplate;
    bool useBuilding = false;
    std::string endPlatformTemplate;
    std::string endPlatformAltTemplate;
    glm::vec3 endPlaformPos{0.f};
    glm::vec3 endPlaformRot{0.f};

    MultiplierPlatformPort* MultiplierPlatform() const { return FindPortIn<MultiplierPlatformPort>(endPlatform1); }
    GravePlatformPort* GravePlatform() const { return FindPortIn<GravePlatformPort>(endPlatformAlt); }

    // Only when the index differs from the platform's current step.
    void SetEndPlatformStep(int stepIndex);
    void OpenHeavenGates();
    // On the grave platform in the grave cohort, else on the multiplier platform.
    void ActivateWheelOfFortune(bool active);
};

// Puts the scheme's colours on the level's shared materials and the camera's sky.
void ColorLevel(LevelDefiner& level, const ColorScheme& scheme, CameraPort* camera);

}  // namespace game
