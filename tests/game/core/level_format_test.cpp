// Level layouts: what the checker refuses and how it names the problem, what a good layout builds,
// and the colours a scheme derives.
#include <gtest/gtest.h>

#include "engine/graphics.h"
#include "engine/scene.h"
#include "game/assembly/game_elements.h"
#include "game/core/element_registry.h"
#include "game/core/level_definer.h"
#include "game/core/level_format.h"
#include "game/core/level_path.h"

namespace {

using nlohmann::json;

// Feeds layout JSON through LevelFormat in three stages: Check lists the problems, Parse turns a
// good layout into a Layout or throws, and BuildTemplate makes the object tree from it. The layout
// built here is the common start, with two straight paths, 50 m and 20 m long, and one track piece
// on each. Tests that need a fault copy it, change or erase a part, and hold the reported
// positions against the dumped text. The colour test at the end needs no layout and calls
// DeriveLevelColors on a scheme filled in by hand.
json GoodLayout() {
    return json::parse(R"({
      "definition": {
        "startAge": 215, "constantAgeing": true,
        "colorScheme": {"skyColor": "#8ED6FF", "groundColor": [110, 116, 130, 255], "waterColor": "#2F8FD8"},
        "endPlatformTemplate": "EndPlatform", "endPlatformAltTemplate": "EndPlatformAlt"
      },
      "environment": {"template": "CityEnvironment", "useBuilding": true},
      "paths": [{"name": "Main", "points": [[0, 0, 0], [0, 0, 50]], "mode": "polyline"},
                {"name": "Side", "points": [[4, 0, 10], [4, 0, 30]], "mode": "polyline"}],
      "elements": [{"template": "TrackPiece", "path": 0, "distance": 0, "fields": {"length": 50, "width": 6}},
                   {"template": "TrackPiece", "path": 1, "distance": 0, "offset": 1.5, "role": "sideTrackFS"}]
    })");
}

// Registers the game's elements once, before the first test of the suite, because the layouts name
// templates such as TrackPiece and Fork that the checker must know. The colour test uses none of
// them and does without this fixture.
class LevelFormatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { game::RegisterGameElements(); }
};

// The layout as a designer's file, one field to a line, read back from its text so that every
// problem carries its line and column.
engine::JsonReader AsFile(const json& doc) { return engine::JsonReader::FromText(doc.dump(2), "L.json"); }

// The text that starts at a problem's line and column.
std::string TextAt(const std::string& text, const engine::DataProblem& p) {
    size_t at = 0;
    for (int line = 1; line < p.line && at != std::string::npos; ++line) at = text.find('\n', at) + 1;
    if (at == std::string::npos || p.line < 1 || p.column < 1) return "(no position)";
    return text.substr(at + size_t(p.column - 1), 40);
}

// The problem as it reads without its position: "L.json: elements[0] (TrackPiece).fields.length: ...".
std::string Unplaced(engine::DataProblem p) {
    // p is a copy, so the caller's problem keeps its position; with both at 0, Text() leaves the
    // position out.
    p.line = p.column = 0;
    return p.Text();
}

TEST_F(LevelFormatTest, AGoodLayoutHasNoProblems) { EXPECT_TRUE(game::LevelFormat::Check(AsFile(GoodLayout())).empty()); }

TEST_F(LevelFormatTest, EveryProblemNamesTheFileItsLineAndColumnTheElementAndTheField) {
    struct Case {
        // A JSON pointer. If its last part does not exist yet, the assignment adds it: startAgee
        // becomes a new key, and elements/2 a third element after the two of the good layout.
        const char* pointer;  // where to change the good layout
        json value;
        const char* message;
        // Compared as a beginning only, like the message. What follows a value comes from dump(2)
        // and its sorted keys: path 2 is followed by a comma because role and template come after
        // it, while rightPath is last in its object and ends the line.
        const char* at;  // the text the problem's line and column point at
    };
    // An unknown field is reported at its key, a bad value at the value itself. The numbers follow
    // from the good layout: with two paths, 2, 3 and -1 name none, and path 1 runs from z = 10 to
    // z = 30, so it is 20 m long and 25 lies beyond its end. TrackPiece is a known element and is
    // still refused as an environment.
    const Case cases[] = {
        {"/definition/startAge", 2.5, "L.json: definition.startAge: expected an integer", "2.5"},
        {"/definition/startAgee", 1, "L.json: definition.startAgee: unknown field", "\"startAgee\""},
        {"/definition/colorScheme/skyColor", "blue", "L.json: definition.colorScheme.skyColor: expected a colour", "\"blue\""},
        {"/definition/endPlatformTemplate", "Stairs9", "L.json: definition.endPlatformTemplate: unknown template \"Stairs9\"",
         "\"Stairs9\""},
        {"/environment/template", "TrackPiece", "L.json: environment.template: unknown template \"TrackPiece\"", "\"TrackPiece\""},
        {"/paths/1/points/1", json::array({4, 0}), "L.json: paths[1].points[1]: expected an array of 3 numbers", "[\n"},
        {"/paths/0/mode", "zigzag", "L.json: paths[0].mode: expected \"smooth\", \"polyline\" or \"bezier\"", "\"zigzag\""},
        {"/elements/0/template", "NoSuchGate", "L.json: elements[0].template: unknown template \"NoSuchGate\"", "\"NoSuchGate\""},
        {"/elements/0/fields/length", "long", "L.json: elements[0] (TrackPiece).fields.length: expected a number", "\"long\""},
        {"/elements/0/fields/colour", 3, "L.json: elements[0] (TrackPiece).fields.colour: unknown field", "\"colour\""},
        {"/elements/1/path", 2, "L.json: elements[1] (TrackPiece).path: no path 2 in this layout", "2,"},
        {"/elements/1/distance", 25, "L.json: elements[1] (TrackPiece).distance: beyond the end of path 1", "25,"},
        {"/elements/1/role", "boss", "L.json: elements[1] (TrackPiece).role: expected \"sideTrackFS\"", "\"boss\""},
        {"/paths", json::array(), "L.json: paths: expected a non-empty array of paths", "[]"},
        {"/elements/2", json{{"template", "Fork"}, {"distance", 5}, {"fields", {{"leftPath", 1}, {"rightPath", 3}}}},
         "L.json: elements[2] (Fork).fields.rightPath: no path 3 in this layout", "3\n"},
        {"/elements/2", json{{"template", "PathSwitcher"}, {"distance", 5}, {"fields", {{"m_PathIndex", -1}}}},
         "L.json: elements[2] (PathSwitcher).fields.m_PathIndex: no path -1 in this layout", "-1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        json doc = GoodLayout();
        doc[json::json_pointer(c.pointer)] = c.value;
        // AsFile dumps the document with the same indent, so the positions it reports fit this
        // string.
        const std::string text = doc.dump(2);
        const auto problems = game::LevelFormat::Check(AsFile(doc));
        ASSERT_FALSE(problems.empty());
        // rfind with start 0 can match only at the very beginning, which makes it a prefix test.
        EXPECT_EQ(Unplaced(problems.front()).rfind(c.message, 0), 0u) << problems.front().Text();
        EXPECT_EQ(TextAt(text, problems.front()).rfind(c.at, 0), 0u) << problems.front().Text() << "\n" << text;
        // A missing line or column is 0 and makes the product 0, so one comparison covers both,
        // for the later problems as well.
        for (const engine::DataProblem& p : problems) EXPECT_GT(p.line * p.column, 0) << p.Text();
        EXPECT_THROW(game::LevelFormat::Parse(AsFile(doc)), game::LayoutError);
    }
}

// Checks the same broken layout twice, first as a bare JSON value and then as text, because only
// the second has positions to report.
TEST_F(LevelFormatTest, MissingRequiredPartsAreNamed) {
    json doc = GoodLayout();
    doc.erase("environment");
    doc["elements"][0].erase("distance");
    auto problems = game::LevelFormat::Check(engine::JsonReader(doc, "L.json"));
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].Text(), "L.json: environment: missing; expected an object");
    EXPECT_EQ(problems[1].Text(), "L.json: elements[0] (TrackPiece).distance: missing; expected a number");
    EXPECT_EQ(problems[1].element, "elements[0] (TrackPiece)");
    EXPECT_EQ(problems[1].field, "distance");
    // In the file, a missing field is reported where the object that lacks it begins.
    const std::string text = doc.dump(2);
    problems = game::LevelFormat::Check(AsFile(doc));
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].line, 1);
    EXPECT_EQ(problems[0].column, 1);
    // The element that lost its distance still starts with its own brace, and that is the place
    // reported.
    EXPECT_EQ(TextAt(text, problems[1]).rfind("{\n", 0), 0u) << problems[1].Text();
    EXPECT_GT(problems[1].line, problems[0].line);
}

TEST_F(LevelFormatTest, AGoodLayoutBuildsItsDefinitionPathsAndElements) {
    game::Layout layout = game::LevelFormat::Parse(AsFile(GoodLayout()));
    engine::GameObject* root = game::LevelFormat::BuildTemplate(layout, "FormatTestLevel");
    auto* def = root->GetComponent<game::LevelDefiner>();
    ASSERT_TRUE(def);
    EXPECT_EQ(def->startAge, 215);
    EXPECT_TRUE(def->constantAgeing);
    EXPECT_TRUE(def->useBuilding);
    EXPECT_EQ(def->colorScheme.groundColor, (engine::Color32{110, 116, 130, 255}));
    EXPECT_FALSE(def->colorSchemeAlt.has_value());
    ASSERT_EQ(def->path.size(), 2u);
    EXPECT_FLOAT_EQ(def->path[0]->length(), 50.f);
    // The end platform sits at the main path's end, facing along it, unless the layout says otherwise.
    EXPECT_NEAR(def->endPlaformPos.z, 50.f, 1e-4f);
    EXPECT_NEAR(def->endPlaformRot.y, 0.f, 1e-4f);
    ASSERT_TRUE(def->sideTrackFs);
    EXPECT_TRUE(def->sideTrackFs->GetComponent<engine::MeshRenderer>());
    ASSERT_TRUE(def->track);
    auto* track = def->track->GetComponent<engine::MeshRenderer>();
    ASSERT_EQ(track->materials.size(), 4u);
    // Track pieces draw with the track's shared materials, so colouring reaches all of them.
    for (engine::MeshRenderer* piece : def->track->GetComponentsInChildren<engine::MeshRenderer>(true))
        if (piece != track) {
            EXPECT_EQ(piece->materials, track->materials);
        }
    // The tree was built in the shared template scene and not in one owned by the test, so it has
    // to be removed by hand.
    engine::Scene::TemplateScene().DestroyImmediate(root);
}

TEST(LevelColors, TheSchemeDerivesEveryColourIntoExactEightBitValues) {
    game::ColorScheme s;
    s.groundColor = {100, 100, 100, 255};  // grey: hue and saturation 0, value 100/255
    s.skyColor = {255, 0, 0, 255};         // saturated red: the building's 1.5 × saturation overshoots
    s.waterColor = {1, 2, 3, 255};
    s.colorWater = false;
    game::LevelColors c = game::DeriveLevelColors(s);
    EXPECT_EQ(c.cameraBackground, s.skyColor);
    EXPECT_EQ(c.trackSlot[2], s.groundColor);
    EXPECT_EQ(c.trackSlot[3], (engine::Color32{67, 67, 67, 255}));  // v / 1.5 → 66.67
    EXPECT_EQ(c.trackSlot[0], (engine::Color32{80, 80, 80, 255}));  // 0.8 v
    EXPECT_EQ(c.trackSlot[1], (engine::Color32{50, 50, 50, 255}));  // 0.5 v
    // Half the value with a saturation of 1.5 gives green and blue of 0.5 × (1 − 1.5) = −0.25,
    // which has to end as 0 and not wrap to a large byte.
    EXPECT_EQ(c.building, (engine::Color32{128, 0, 0, 255}));       // 127.5 rounds to even; negatives clamp
    EXPECT_EQ(c.cloudFog, s.skyColor);
    EXPECT_EQ(c.buildingFog, s.skyColor);
    EXPECT_EQ(c.water, s.waterColor);
    EXPECT_EQ(c.waterJustTexture, 1.f);
    s.colorWater = true;
    EXPECT_EQ(game::DeriveLevelColors(s).waterJustTexture, 0.f);
}

}  // namespace
