// The level map's drawing: its picture stays inside its bounds and clip, and its plan puts what
// a layout places where the game puts it, branches and side tracks included.
#include <cmath>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/assembly/game_elements.h"
#include "game/core/element_registry.h"
#include "game/core/level_format.h"
#include "game/level_end/level_end_templates.h"
#include "tools/levelmap/canvas.h"
#include "tools/levelmap/draw.h"
#include "tools/levelmap/plan.h"

namespace {

using levelmap::Canvas;
using levelmap::Kind;

const levelmap::Rgba kPaper = levelmap::Hex(0xFFFFFF);
const levelmap::Rgba kInk = levelmap::Hex(0x102030);

TEST(LevelMapCanvas, ShapesReachingPastThePictureOrTheClipDrawOnlyInside) {
    struct Case {
        const char* shape;
        std::function<void(Canvas&)> draw;
    };
    // Each shape is far larger than the 40 by 40 picture and crosses the clip, so a missing bounds
    // check shows up as a stray pixel or a bad write.
    const Case cases[] = {
        {"rect", [](Canvas& c) { c.FillRect(-50, -50, 500, 500, kInk); }},
        {"circle", [](Canvas& c) { c.FillCircle(20, 20, 400, kInk); }},
        {"ring", [](Canvas& c) { c.StrokeCircle(20, 20, 30, 200, kInk); }},
        {"line",
         [](Canvas& c) {
             c.Line({-100, 20}, {300, 20}, 300, kInk);
         }},
        {"polyline",
         [](Canvas& c) {
             c.Polyline({{-100, -100}, {20, 20}, {300, 300}}, 400, kInk);
         }},
        {"polygon",
         [](Canvas& c) {
             c.FillPolygon({{-100, -100}, {300, -100}, {300, 300}, {-100, 300}}, kInk);
         }},
        {"text", [](Canvas& c) { c.Text(-30, -10, "WWWWWWWWWWWW", 90, kInk); }},
    };
    for (const Case& k : cases) {
        Canvas c(40, 40, kPaper);
        c.SetClip(10, 10, 30, 30);
        k.draw(c);
        int drawn = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // The clip is half open: pixels 10 to 29 belong to it on both axes, 30 no longer
                // does.
                const bool inside = x >= 10 && x < 30 && y >= 10 && y < 30;
                if (!inside) ASSERT_EQ(c.At(x, y), kPaper) << k.shape << " drew at " << x << "," << y << " outside its clip";
                else drawn += c.At(x, y) == kInk ? 1 : 0;
            }
        // Without a font the text may draw nothing, so then only the check outside the clip counts
        // for it.
        if (std::string(k.shape) != "text" || levelmap::FontAvailable()) {
            EXPECT_GT(drawn, 20) << k.shape << " left its clip undrawn";
        }
    }
}

TEST(LevelMapCanvas, SeeThroughLinesAreBlendedOnceWhereTheirSegmentsMeet) {
    Canvas c(60, 20, kPaper);
    // Both segments cover the pixels around x = 30. Blending them one after the other would lay
    // the half-transparent ink there twice and make the join darker than x = 15, which only one
    // segment covers.
    c.Polyline({{5, 10}, {30, 10}, {55, 10}}, 6, levelmap::WithAlpha(kInk, 128));
    EXPECT_EQ(c.At(30, 10), c.At(15, 10)) << "the join is as dark as the rest of the line";
    // An opaque line would pass the comparison above too; this shows that the alpha was applied.
    EXPECT_NE(c.At(15, 10), kInk);
}

TEST(LevelMapBand, ARedZoneFillsBothLanesWhicheverSideItsFastLaneIsOn) {
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    for (bool fastRight : {true, false}) {
        levelmap::LevelPlan plan;
        levelmap::MapItem zone;
        zone.kind = Kind::RedZone;
        zone.d = 2;
        zone.length = 6;
        zone.width = 5;
        zone.flag = fastRight;
        plan.items.push_back(zone);
        Canvas c(100, 60, kPaper);
        // 100 pixels show 10 m of distance and 60 pixels show 6 m across, so both are 10 pixels a
        // metre. Column 50 is 5 m along, and rows 12 and 48 are 1.8 m left and right of the
        // centre, inside the zone's 2.5 m half width.
        levelmap::DrawBand(c, plan, {0, 0, 100, 60, 0, 10, -3, 3, false});
        // Left is up the picture: the fast lane is yellow, the slow one red.
        const levelmap::Rgba left = c.At(50, 12), right = c.At(50, 48);
        const levelmap::Rgba fast = fastRight ? right : left, slow = fastRight ? left : right;
        // Yellow and red both have a strong red channel, so green tells the lanes apart. White
        // paper would fail the slow lane's check, so an unpainted lane is noticed there.
        EXPECT_GT(fast.g, 150) << "fast lane on the " << (fastRight ? "right" : "left");
        EXPECT_LT(slow.g, 100) << "slow lane with the fast lane on the " << (fastRight ? "right" : "left");
        EXPECT_GT(slow.r, 150);
    }
}

class LevelMapPlan : public ::testing::Test {
protected:
    // Runs once for the suite. The elements must be registered before PlanOf builds a template
    // from a layout that names them.
    static void SetUpTestSuite() {
        engine::Log::SetEcho(false);
        engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
        game::RegisterGameElements();
    }
    // Builds the level's object tree only to plan it. The tree is made in the shared template
    // scene, so it is destroyed again before returning; the plan the tests read must therefore not
    // depend on its objects.
    levelmap::LevelPlan PlanOf(const std::string& file) {
        const game::Layout layout = game::LevelFormat::Parse(game::LevelFormat::OpenFile(file, "MapFork.json"));
        engine::GameObject* root = game::LevelFormat::BuildTemplate(layout, "MapFork");
        levelmap::LevelPlan plan = levelmap::PlanLevel(layout, *root, "MapFork");
        engine::Scene::TemplateScene().DestroyImmediate(root);
        return plan;
    }
    // Returns the first item matching both the template name and the element number; a miss
    // throws, which fails the test. The reference points into the plan, so keep the plan in a
    // local variable while using it.
    static const levelmap::MapItem& Only(const levelmap::LevelPlan& plan, const std::string& name, int element) {
        for (const levelmap::MapItem& i : plan.items)
            if (i.templateName == name && i.element == element) return i;
        throw std::runtime_error("no " + name);
    }
};

TEST_F(LevelMapPlan, ElementsStandWhereTheLayoutPutsThemOnEveryPath) {
    const levelmap::LevelPlan plan = PlanOf(AGESPRINT_FIXTURES "/levelmap/MapFork.json");
    // On the main path: its distance and offset as written.
    const levelmap::MapItem& cash = Only(plan, "Cash", 4);
    EXPECT_FLOAT_EQ(cash.d, 5.f);
    EXPECT_FLOAT_EQ(cash.x, 1.2f);
    // On a branch: beside the main path, on the branch's side (the left path to the left).
    const levelmap::MapItem& pill = Only(plan, "Pill", 7);
    // The bend runs 12 m forward and 2.75 m aside, about 12.31 m of path. The other 17.69 m go
    // straight on from distance 52, which gives about 69.69.
    EXPECT_NEAR(pill.d, 52.f + (30.f - std::hypot(2.75f, 12.f)), 0.3f);  // 30 m along the branch: its bend out, then straight on
    EXPECT_NEAR(pill.x, -2.75f, 0.3f);
    EXPECT_NEAR(Only(plan, "Cash", 8).x, 2.75f, 0.3f);
    // A branch's road follows it out and back.
    const levelmap::MapItem& leftRoad = Only(plan, "TrackPiece", 1);
    ASSERT_FALSE(leftRoad.line.empty());
    // Line points hold the distance in x and the sideways offset in y, unlike an item, whose x is
    // the offset.
    EXPECT_NEAR(leftRoad.line.front().x, 40.f, 0.5f);
    EXPECT_NEAR(leftRoad.line.back().x, 110.f, 1.f);
    // The side track to the left, its partner halfway along beside the road.
    const levelmap::MapItem& side = Only(plan, "SideTrackLoveOfLife", 10);
    // Left is negative, so the smallest y is the farthest left. Starting from 0 makes an empty
    // line fail the check below.
    float widest = 0;
    for (const glm::vec2& p : side.line) widest = std::min(widest, p.y);
    EXPECT_LT(widest, -6.f);
    EXPECT_LT(Only(plan, "LOLPickup", 10).x, -6.f);
    EXPECT_NEAR(plan.finish, 170.f, 0.01f);
    // The plan's length goes on past the finish by the end platforms, whose size comes from the
    // settings and not from a number fixed here.
    EXPECT_NEAR(plan.length, 170.f + game::EndPlatformSettings::Get().TotalLength(), 0.01f);
}

TEST_F(LevelMapPlan, GateRowsShowTheNumbersTheGameGivesTheirLanes) {
    const levelmap::LevelPlan plan = PlanOf(AGESPRINT_FIXTURES "/levelmap/MapFork.json");
    const levelmap::MapItem& row = Only(plan, "GateRow", 5);
    // Lanes the layout leaves out keep the template's own numbers.
    EXPECT_EQ(row.numbers, (std::vector<int>{10, 20, 100, 130}));
    EXPECT_EQ(row.closed, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(levelmap::KindOf("GateRow3"), Kind::Gate);
    EXPECT_EQ(levelmap::KindOf("SomethingNew"), Kind::Other) << "an element the map does not know is still drawn";
}

TEST_F(LevelMapPlan, EachRowIsAsWideAsWhatItHolds) {
    const levelmap::LevelPlan plan = PlanOf(AGESPRINT_FIXTURES "/levelmap/MapFork.json");
    // A span holds its left edge in x and its right edge in y. The three stretches lie before the
    // fork at 40, between its bends, and after the branches rejoin at 110, so each sees just one
    // kind of road.
    const glm::vec2 start = plan.LateralSpan(0, 30), branches = plan.LateralSpan(60, 90), side = plan.LateralSpan(130, 160);
    EXPECT_NEAR(start.y - start.x, 6.f, 0.6f) << "the road and half a metre either side";
    EXPECT_GT(branches.y - branches.x, 10.f);
    EXPECT_LT(side.x, -8.f);
}

}  // namespace
