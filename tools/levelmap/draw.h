#pragma once
// The level map's pictures. A level's page: its name and numbers, the outline of its paths seen
// from above, the legend and the runs' outcomes, then the road seen from above and straightened
// (the runner goes left to right; its left is up), cut into rows of equal length, with strips
// under each row from the bot's runs at the same distances: age, coins and the time stood still,
// one colour per skill, and a cross where a run died with its cause. The contact sheet: every
// level of the play list as one band at one scale, with its runs' outcomes.
#include <string>
#include <vector>

#include "tools/balance/runs.h"
#include "tools/levelmap/canvas.h"
#include "tools/levelmap/plan.h"

namespace levelmap {

inline constexpr int kPageWidth = 1080;

// The pictures' own colours, beside the kinds' (StyleOf).
inline const Rgba kPaper = Hex(0xFFFFFF);
inline const Rgba kInk = Hex(0x1C1C1E);
inline const Rgba kGrey = Hex(0x6B7079);

// A stretch of road drawn into a rectangle of the picture: distances d0..d1 left to right,
// sideways lateralMin..lateralMax top to bottom.
struct BandView {
    float left = 0, top = 0, width = 0, height = 0;
    float d0 = 0, d1 = 0;
    float lateralMin = -3, lateralMax = 3;
    bool labels = true;  // numbers and names on the elements (off for the contact sheet's small bands)

    float X(float d) const { return left + (d - d0) / (d1 - d0) * width; }
    float Y(float x) const { return top + (x - lateralMin) / (lateralMax - lateralMin) * height; }
    float Along() const { return width / (d1 - d0); }                    // pixels a metre along
    float Across() const { return height / (lateralMax - lateralMin); }  // pixels a metre across
};

// The road and every element of the plan in the view (clipped to it).
void DrawBand(Canvas& canvas, const LevelPlan& plan, const BandView& view);
// The legend's glyph of a kind, in a box of the given size.
void DrawGlyph(Canvas& canvas, Kind kind, float x, float y, float w, float h);

// The colour of the i-th skill of a page.
Rgba SkillColor(size_t index);

// A level's page; `runs` are its runs (any skills of `skills`, any seeds).
Canvas DrawLevelPage(const LevelPlan& plan, int level, const std::vector<balance::RunResult>& runs,
                     const std::vector<std::string>& skills);

struct SheetEntry {
    int level = 0;
    const LevelPlan* plan = nullptr;
    std::vector<balance::RunResult> runs;
};
Canvas DrawContactSheet(const std::vector<SheetEntry>& levels, const std::vector<std::string>& skills, const std::string& title);

// "lost: car at 212 m", "won x2.4", "run failed", ... for a run's line.
std::string Outcome(const balance::RunResult& run);

}  // namespace levelmap
