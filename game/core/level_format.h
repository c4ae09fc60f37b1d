#pragma once
// Level layouts as data: one JSON file per layout, found by the resource name "LevelsRedZone/" +
// a name from the game manager's level list (data/levels/LevelsRedZone/<name>.json).
//
//   {
//     "definition": {                      the LevelDefiner's fields
//       "startAge": 0, "constantAgeing": false,
//       "colorScheme": {"skyColor": "#8ED6FF", "groundColor": [90, 96, 110, 255],
//                       "waterColor": "#2F8FD8", "colorWater": true},
//       "colorSchemeAlt": {...},            optional; used by cohorts with new levels
//       "moveSpeed": 0, "moveSpeedEnd": 0, "totalDistance": 0,      kept, not read by the game
//       "endPlatformTemplate": "EndPlatform", "endPlatformAltTemplate": "EndPlatformAlt",
//       "endPlaformPos": [0, 0, 120], "endPlaformRot": [0, 0, 0]
//                                           both optional: default is the main path's end point,
//                                           turned along the path's heading there
//     },
//     "environment": {"template": "CityEnvironment", "useBuilding": true},
//     "paths": [{"name": "Main", "points": [[0,0,0], [0,0,60], [10,0,120]],
//                "closed": false, "mode": "smooth" | "polyline" | "bezier"}],
//     "elements": [{"template": "TrackPiece", "path": 0, "distance": 0, "offset": 0,
//                   "role": "sideTrackFS" (optional), "fields": {"length": 120}}]
//   }
//
// Every element names a registered template (game/core/element_registry.h) and may set only the
// fields that template lists, with their types. Anything else is refused with the file, the line
// and column, the element and the field named: "LevelsRedZone/Level2.json:41:52: elements[3]
// (GateRow).fields.amount: expected an integer". A refused layout is never half-built. The same
// field tables read a layout and describe it as a JSON Schema (Schema(); levelcheck --schema
// writes data/levels/layout.schema.json), so an editor checks and completes a layout as it is typed.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/object.h"
#include "engine/resources.h"
#include "game/core/level_definer.h"
#include "game/services/field_table.h"

namespace game {

class LayoutError : public engine::DataError {
public:
    using engine::DataError::DataError;
};

struct LayoutPath {
    std::string name;
    std::vector<glm::vec3> points;
    bool closed = false;
    std::string mode = "smooth";
};

struct LayoutElement {
    std::string templateName;
    int path = 0;
    float distance = 0;
    float offset = 0;
    std::string role;
    nlohmann::json fields = nlohmann::json::object();
};

struct Layout {
    std::string file;
    int startAge = 0;
    bool constantAgeing = false;
    ColorScheme colorScheme;
    std::optional<ColorScheme> colorSchemeAlt;
    float moveSpeed = 0, moveSpeedEnd = 0, totalDistance = 0;
    std::string endPlatformTemplate, endPlatformAltTemplate;
    std::optional<glm::vec3> endPlaformPos, endPlaformRot;
    std::string environmentTemplate;
    bool useBuilding = false;
    std::vector<LayoutPath> paths;
    std::vector<LayoutElement> elements;
};

class LevelFormat {
public:
    static constexpr const char* kFolder = "LevelsRedZone";

    // Every problem of a layout document, each with its file, element and field, and its line and
    // column when the document was read from text, in the order they stand in the file; empty
    // when the layout is good.
    static std::vector<engine::DataProblem> Check(const engine::JsonReader& doc);
    // A layout file's document, its problems found at their line and column; throws LayoutError
    // when the file cannot be read or is not JSON.
    static engine::JsonReader OpenFile(const std::filesystem::path& path, const std::string& shown);
    // The problems of a layout file: unreadable, not JSON (where the parse broke), or Check's, and
    // then those of `rules` when the format is good. `shown` is the file's name in them.
    using Rules = std::function<std::vector<engine::DataProblem>(const engine::JsonReader& doc)>;
    static std::vector<engine::DataProblem> CheckFile(const std::filesystem::path& path, const std::string& shown,
                                                      const Rules& rules = {});
    // The checked layout; throws LayoutError with the first problem.
    static Layout Parse(const engine::JsonReader& doc);
    // The JSON Schema of the layout format, from the tables that read it.
    static nlohmann::json Schema();
    // Element `index` of a layout document that passed Check, named as its problems name it:
    // "elements[3] (GateRow)".
    static engine::JsonReader Element(const engine::JsonReader& doc, size_t index);
    // Builds the layout's template hierarchy (root with its LevelDefiner, paths, track, elements).
    static engine::GameObject* BuildTemplate(const Layout& layout, const std::string& name);

    // Loads, checks and builds "LevelsRedZone/<name>" once; later calls return the same template
    // until another layout is loaded, which lets the earlier ones go.
    // Null with `error` set when the file is missing, unreadable or refused (every problem, one a line).
    static engine::GameObject* LoadLayout(const std::string& name, std::string* error);
    // A plain straight track with the usual end platforms, for when no layout can be loaded.
    static engine::GameObject* EmptyTrack();
    // Forgets built layouts (tests, a new data folder).
    static void ClearCache();

    // Resource name of a layout ("LevelsRedZone/Level1") and its file name for messages.
    static std::string ResourceName(const std::string& name) { return std::string(kFolder) + "/" + name; }

private:
    // The layout as far as the document allows, with every problem found.
    static Layout Read(const engine::JsonReader& doc, std::vector<engine::DataProblem>& problems);
};

// Colour values in data: "#RRGGBB", "#RRGGBBAA" or [r, g, b, a] with 0..255 channels.
std::optional<engine::Color32> ParseColor32(const nlohmann::json& value);

// A colour scheme's fields, in a layout's definition and in the game settings' list of schemes.
const FieldTable<ColorScheme>& ColorSchemeFields();

}  // namespace game
