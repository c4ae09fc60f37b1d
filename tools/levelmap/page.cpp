// A level's page and the play list's contact sheet: text, legend, outline and the runs' strips
// around the bands of road that band.cpp draws.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "tools/levelmap/draw.h"

namespace levelmap {

namespace {

const Rgba kRule = Hex(0xD5D9DE);
const Rgba kStrip = Hex(0xF4F6F8);

// Names and scales in this margin are right-aligned 10 px before the plot's left edge, so they
// grow leftwards and a long one has 86 px before it leaves the page.
constexpr float kLeft = 96.f;  // row labels and strip names
constexpr float kRight = 24.f;
// A row's metres are stretched to fill this width, so pixels per metre along the road differ from
// level to level; the 10 m bar on the page gives the actual scale.
constexpr float kPlotWidth = float(kPageWidth) - kLeft - kRight;
constexpr float kRowMetres = 180.f;  // at most, so that a metre is about five pixels along
constexpr float kStripHeight = 62.f, kStripGap = 8.f;
constexpr float kTextPx = 22.f, kSmallPx = 17.f;

// snprintf bounds the write to the buffer and ends it with a zero, so a number longer than 31
// characters is cut short rather than written past the end.
std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// 1, 2 or 5 times a power of ten, at least v.
double NiceCeil(double v) {
    // Zero, negative values and NaN all leave here, since none compares greater than zero. The
    // logarithm below needs a positive number, and Strip divides by the result, so it must not be
    // 0.
    if (!(v > 0)) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(v)));
    // Takes the first step that reaches v: 37 has p = 10, so 10 and 20 fail and 50 is returned.
    // The small tolerance stops a value that rounding pushed just above a step, such as 50, from
    // jumping to 100.
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (v <= m * p + 1e-9) return m * p;
    return 10 * p;
}

// A skill missing from the list gets the index one past its end. That is never used to read the
// list, only for colours and placement, and SkillColor wraps it: with two skills, an unknown one
// takes the third colour.
size_t SkillIndex(const std::vector<std::string>& skills, const std::string& skill) {
    const auto it = std::find(skills.begin(), skills.end(), skill);
    return it == skills.end() ? skills.size() : size_t(it - skills.begin());
}

// Where a run ended along the main path, or nothing without a trace.
std::optional<double> EndDistance(const balance::RunResult& r) {
    // back() on an empty vector is undefined, so an empty trace has to leave first. Callers then
    // drop the mark or the distance instead of showing 0 m.
    if (r.trace.empty()) return std::nullopt;
    return r.trace.back().distance;
}

// A cross where a run died, in its skill's colour, with the cause under it.
void DeathMark(Canvas& c, float x, float y, Rgba color, const std::string& cause, bool label) {
    // Both wide strokes in the paper colour go down before the coloured ones, which leaves a light
    // rim round the cross on a dark band. Drawn stroke by stroke, the second rim would cut through
    // the first coloured line.
    c.Line({x - 7, y - 7}, {x + 7, y + 7}, 6.f, kPaper);
    c.Line({x - 7, y + 7}, {x + 7, y - 7}, 6.f, kPaper);
    c.Line({x - 6, y - 6}, {x + 6, y + 6}, 3.5f, color);
    c.Line({x - 6, y + 6}, {x + 6, y - 6}, 3.5f, color);
    if (!label || cause.empty()) return;
    const float w = Canvas::TextWidth(cause, 15, true);
    c.FillRect(x - w / 2 - 3, y + 9, x + w / 2 + 3, y + 27, WithAlpha(kPaper, 225));
    c.Text(x, y + 9, cause, 15, color, Align::Center, true);
}

// Puts a cross on the band for each lost run that ended within this row. Runs with an error,
// another result or no trace are skipped.
void DeathMarks(Canvas& c, const BandView& v, const std::vector<balance::RunResult>& runs,
                const std::vector<std::string>& skills) {
    // The clip reaches 30 px below the band so that a cause written under a low cross still shows;
    // rowHeight in DrawLevelPage keeps that space free above the strips.
    c.SetClip(v.left, v.top, v.left + v.width, v.top + v.height + 30);
    for (size_t k = 0; k < runs.size(); ++k) {
        const balance::RunResult& r = runs[k];
        const auto end = EndDistance(r);
        // One metre of slack keeps a death right at a row's edge from being lost to rounding. It
        // may then show at the end of one row and the start of the next.
        if (!r.error.empty() || r.result != "lost" || !end || *end < v.d0 - 1 || *end > v.d1 + 1) continue;
        const size_t s = SkillIndex(skills, r.plan.skill);
        // Spreads crosses that would cover each other. Skills with an even index sit at 30% of the
        // height, odd ones at 70%, and pairs of runs step down by 0, 4 and 8 px in turn. In a 200
        // px band, skill 1 in run 3 lands at 140 + 4 = 144 px.
        const float y = v.top + v.height * (0.3f + 0.4f * float(s % 2)) + float(k / 2 % 3) * 4.f;
        DeathMark(c, v.X(float(*end)), y, SkillColor(s), r.deathCause, v.labels);
    }
    c.ClearClip();
}

// Distance marks over a band: a tick every 10 m, a number every 50 m.
void Ticks(Canvas& c, const BandView& v) {
    // Starts at the first multiple of 10 within the row: from 133.3 m that is 140 m. The 0.01 m
    // allows for float error, so a tick exactly at the row's end is kept.
    for (float d = std::ceil(v.d0 / 10.f) * 10.f; d <= v.d1 + 0.01f; d += 10.f) {
        const float x = v.X(d);
        // d is a float, so it is rounded to a whole number before the remainder is taken.
        const bool major = std::lround(d) % 50 == 0;
        c.FillRect(x - 0.75f, v.top - (major ? 9.f : 5.f), x + 0.75f, v.top, major ? kInk : kGrey);
        if (major) c.Text(x, v.top - 27, std::to_string(std::lround(d)) + " m", kSmallPx, kInk, Align::Center);
    }
}

// Describes one strip. value is a plain function pointer, so the lambdas in the table below cannot
// capture anything.
struct Quantity {
    const char* name;
    const char* unit;
    double (*value)(const balance::TracePoint&);
    bool bars;  // what changed since the last sample, else the value itself
};
// The order here is the order of the strips from top to bottom. DrawLevelPage reserves height for
// them with a literal 3, so a change in the number of entries must be made there too.
const Quantity kQuantities[] = {
    {"age", "mo", [](const balance::TracePoint& p) { return double(p.ageMonths); }, false},
    {"coins", "", [](const balance::TracePoint& p) { return p.coins; }, false},
    {"stood", "s", [](const balance::TracePoint& p) { return p.standingSeconds; }, true},
};

// Finds the top of a strip's scale over whole runs rather than one row's part, so the same height
// means the same value in every row of the page.
double Scale(const Quantity& q, const std::vector<balance::RunResult>& runs) {
    double top = 0;
    for (const balance::RunResult& r : runs)
        for (size_t i = 0; i < r.trace.size(); ++i) {
            // For bars the first sample has no predecessor and counts as 0. Samples of 0, 1.5, 1.5
            // and 4 s give steps of 1.5, 0 and 2.5, and NiceCeil turns the largest into 5.
            const double v = q.bars ? (i ? q.value(r.trace[i]) - q.value(r.trace[i - 1]) : 0) : q.value(r.trace[i]);
            top = std::max(top, v);
        }
    return NiceCeil(top);
}

// Draws one quantity for one row. It shares the band's view, so a point in the strip lies straight
// below the same distance on the road.
void Strip(Canvas& c, const Quantity& q, double top, float y, const BandView& v, const std::vector<balance::RunResult>& runs,
           const std::vector<std::string>& skills) {
    const float h = kStripHeight;
    c.FillRect(v.left, y, v.left + v.width, y + h, kStrip);
    c.Text(kLeft - 10, y + 2, q.name, 19, kInk, Align::Right, true);
    const std::string scale = Fixed(top, top < 10 ? 1 : 0) + (q.unit[0] ? std::string(" ") + q.unit : "");
    c.Text(kLeft - 10, y + 24, scale, 15, kGrey, Align::Right);
    c.FillRect(v.left, y, v.left + v.width, y + 1, kRule);
    // Maps 0 to 2 px above the strip's bottom and top to 4 px below its upper edge, so lines at
    // either extreme stay visible. Values outside the scale are clamped to those limits.
    auto py = [&](double value) { return y + h - 2 - float(std::clamp(value / top, 0.0, 1.0)) * (h - 6); };
    c.SetClip(v.left, y, v.left + v.width, y + h);
    for (const balance::RunResult& r : runs) {
        const size_t s = SkillIndex(skills, r.plan.skill);
        const Rgba color = SkillColor(s);
        if (q.bars) {
            // The bars get narrower with the scale along the road but never thinner than 2 px, so
            // they don't vanish on a long row.
            const float w = std::max(2.f, v.Along() * 1.2f);
            for (size_t i = 1; i < r.trace.size(); ++i) {
                const double stood = q.value(r.trace[i]) - q.value(r.trace[i - 1]);
                // Without this, samples where nothing was added would leave a line of tiny bars
                // along the floor of the strip.
                if (stood < 0.05) continue;
                // The bar stands at the later sample of the pair. Each skill is shifted 2 px
                // further right, so bars of different skills at one distance don't hide each other
                // completely.
                const float x = v.X(float(r.trace[i].distance)) + float(s) * 2.f;
                c.FillRect(x - w / 2, py(stood), x + w / 2, y + h - 1, WithAlpha(color, 200));
            }
            continue;
        }
        std::vector<glm::vec2> line;
        // Samples up to 2 m outside the row are kept so that the line runs on across the edge,
        // where the clip cuts it.
        for (const balance::TracePoint& p : r.trace)
            if (p.distance >= v.d0 - 2 && p.distance <= v.d1 + 2) line.push_back({v.X(float(p.distance)), py(q.value(p))});
        // Later skills draw thinner, so a line under another still shows at its edges.
        c.Polyline(line, std::max(1.8f, 4.f - 1.2f * float(s)), WithAlpha(color, 230));
    }
    // Where lost runs ended, through every strip.
    for (const balance::RunResult& r : runs) {
        const auto end = EndDistance(r);
        if (r.result != "lost" || !end) continue;
        // A run that ended in another row gives an x outside the strip, which the clip removes, so
        // no test of the distance is made here.
        const float x = v.X(float(*end));
        for (float yy = y; yy < y + h; yy += 8)
            c.FillRect(x - 0.8f, yy, x + 0.8f, yy + 4, SkillColor(SkillIndex(skills, r.plan.skill)));
    }
    c.ClearClip();
}

// The paths seen from above, fitted into a box, with the start and the finish marked.
void Outline(Canvas& c, const LevelPlan& plan, float x0, float y0, float w, float h) {
    c.FillRect(x0, y0, x0 + w, y0 + h, kStrip);
    c.StrokeRect(x0, y0, x0 + w, y0 + h, 1.f, kRule);
    c.Text(x0 + 8, y0 + 6, "from above", 15, kGrey);
    // Starts inside out, so the first point sets both corners. If there are no points, hi stays
    // below lo, which the check after the loop uses to leave with an empty box.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& line : plan.outline)
        for (const glm::vec2& p : line) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    if (plan.outline.empty() || hi.x < lo.x) return;
    const float pad = 16.f, top = 26.f;
    // One scale serves both axes to keep the shape true. The minimum of 1 m prevents a division by
    // zero on a dead straight path. In a 230 by 250 box, a straight 416 m path gets min(198 / 1,
    // 208 / 416) = 0.5 px a metre.
    const float scale = std::min((w - 2 * pad) / std::max(1.f, hi.x - lo.x), (h - top - pad) / std::max(1.f, hi.y - lo.y));
    // Forward (z) up the box, as the runner sees it on screen; x to the right.
    const glm::vec2 mid = (lo + hi) * 0.5f;
    auto at = [&](glm::vec2 p) {
        return glm::vec2(x0 + w / 2 + (p.x - mid.x) * scale, y0 + top + (h - top) / 2 - (p.y - mid.y) * scale);
    };
    // Counts down so that the main path, index 0, is drawn last and lies over the others where
    // they meet.
    for (size_t i = plan.outline.size(); i-- > 0;) {
        std::vector<glm::vec2> px;
        for (const glm::vec2& p : plan.outline[i]) px.push_back(at(p));
        c.Polyline(px, i == 0 ? 4.f : 2.5f, i == 0 ? StyleOf(Kind::Road).color : StyleOf(Kind::Fork).color);
    }
    const glm::vec2 start = at(plan.outline[0].front());
    c.FillCircle(start.x, start.y, 5, Hex(0x34C759));
    const glm::vec2 end = at(plan.outline[0].back());
    c.FillCircle(end.x, end.y, 4, kGrey);
}

// The legend: a glyph and a name for each kind the level has, three to a line; returns its height.
float Legend(Canvas& c, const std::vector<Kind>& kinds, float y, bool draw) {
    const float colW = (float(kPageWidth) - 48) / 3, rowH = 36;
    // With draw false the loop is skipped and only the height is computed. The pages call it that
    // way first, because the canvas size has to be known before there is a canvas to draw on.
    for (size_t i = 0; i < kinds.size() && draw; ++i) {
        const float x = 24 + colW * float(i % 3), yy = y + rowH * float(i / 3);
        DrawGlyph(c, kinds[i], x, yy, 54, 30);
        c.Text(x + 62, yy + 3, StyleOf(kinds[i]).legend, 20, kInk);
    }
    // Rounds up to whole lines: four kinds give (4 + 2) / 3 = 2 lines, 72 px, and no kinds give 0.
    return rowH * float((kinds.size() + 2) / 3);
}

// The skills' colours and the death cross, on one line.
void SkillKey(Canvas& c, const std::vector<std::string>& skills, float y) {
    float x = 24;
    for (size_t s = 0; s < skills.size(); ++s) {
        c.FillRect(x, y + 10, x + 30, y + 14, SkillColor(s));
        // The width that Text returns moves x on, so names of different lengths keep the same gap.
        x += 38 + c.Text(x + 38, y, skills[s], 20, kInk, Align::Left, true) + 26;
    }
    DeathMark(c, x + 8, y + 12, kGrey, "", false);
    c.Text(x + 24, y, "where a run died, and why", 20, kInk);
}

std::string RunLine(const balance::RunResult& r) {
    std::string line = r.plan.skill.empty() ? "bot" : r.plan.skill;
    line += ", seed " + std::to_string(r.plan.seed) + ": " + Outcome(r);
    // Failed and unfinished runs stop at their outcome; the time, coins and age are added for the
    // others.
    if (r.error.empty() && r.result != "unfinished") {
        // The time shown leaves out wheelSeconds, so it is shorter than the run's full length
        // whenever that is above zero.
        line += ", " + Fixed(r.seconds - r.wheelSeconds, 1) + " s, " + Fixed(r.coins, 0) + " coins";
        line += ", " + std::to_string(r.ageMonths) + " months old";
    }
    return line;
}

}  // namespace

Rgba SkillColor(size_t index) {
    static const Rgba colors[] = {Hex(0x1F6FD1), Hex(0xD6336C), Hex(0x2F9E44), Hex(0x7048E8), Hex(0xE8590C)};
    // Wraps round, so the sixth skill shares the first one's colour and an index past the list is
    // still valid.
    return colors[index % std::size(colors)];
}

std::string Outcome(const balance::RunResult& r) {
    // An error is tested before the result, so a failed run reads as failed whatever its result
    // field holds.
    if (!r.error.empty()) return "run failed";
    const auto end = EndDistance(r);
    const std::string at = end ? " at " + std::to_string(std::lround(*end)) + " m" : "";
    if (r.result == "won") return "won x" + Fixed(r.multiplier, 1);
    if (r.result == "lost") return "lost: " + (r.deathCause.empty() ? std::string("died") : r.deathCause) + at;
    return "unfinished" + at;
}

// Measures everything first, since the canvas is created at its final height, then draws from top
// to bottom: title and facts, runs, legend and key, and the rows.
Canvas DrawLevelPage(const LevelPlan& plan, int level, const std::vector<balance::RunResult>& runs,
                     const std::vector<std::string>& skills) {
    // Divides the level evenly instead of leaving a short last row: 400 m gives 3 rows of 133.3 m.
    // At least one row keeps the division below valid.
    const int rows = std::max(1, int(std::ceil(plan.length / kRowMetres)));
    const float metres = plan.length / float(rows);
    // Each row as wide across as what it holds, all at one scale.
    std::vector<glm::vec2> spans;
    float widest = 0;
    for (int r = 0; r < rows; ++r) {
        spans.push_back(plan.LateralSpan(metres * float(r), metres * float(r + 1)));
        widest = std::max(widest, spans.back().y - spans.back().x);
    }
    // Aims for 250 px for the widest row, within limits: 10 m wide gives 25 px a metre, 5 m would
    // give 50 and is held at 34, and 30 m would give 8.3 and is raised to 14, making that band 420
    // px high.
    const float across = std::clamp(250.f / widest, 14.f, 34.f);
    const bool hasRuns = !runs.empty();
    const float stripsH = hasRuns ? 3 * (kStripHeight + kStripGap) : 0.f;
    // From the top: 34 px for the distance marks, the band, 30 px for causes of death, the strips
    // and an 18 px gap. The drawing loop repeats the 34 and the 30, so they have to change
    // together.
    auto rowHeight = [&](int r) { return 34 + (spans[size_t(r)].y - spans[size_t(r)].x) * across + 30 + stripsH + 18; };
    float rowsHeight = 0;
    for (int r = 0; r < rows; ++r) rowsHeight += rowHeight(r);

    const std::vector<Kind> kinds = plan.Kinds();
    const float textTop = 150, runsH = 30.f * float(std::max<size_t>(1, runs.size()));
    // The legend starts below whichever ends lower, the run list or the outline box. Up to four
    // runs the box decides, at 288; five runs push it to 150 + 150 + 14 = 314.
    const float legendTop = std::max(textTop + runsH + 14, 24.f + 250.f + 14);
    Canvas scratch(1, 1, kPaper);
    const float legendH = Legend(scratch, kinds, 0, false);
    const float rowsTop = legendTop + legendH + 44 + 30;
    Canvas c(kPageWidth, int(rowsTop + rowsHeight + 10), kPaper);

    // Title, numbers, outline.
    const std::string title = (level > 0 ? "Level " + std::to_string(level) + "  " : "") + plan.name;
    c.Text(24, 20, title, 46, kInk, Align::Left, true);
    std::string facts = std::to_string(std::lround(plan.finish)) + " m to the finish, start age " +
                        std::to_string(plan.startAge) + " months" + (plan.constantAgeing ? ", constant ageing" : "");
    c.Text(24, 78, facts, kTextPx, kInk);
    auto count = [](int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    const std::string counts =
        count(plan.pathCount, "path", "paths") + ", " + count(plan.Count(Kind::Gate), "gate row", "gate rows") + ", " +
        count(plan.Count(Kind::Cash), "cash", "cash") + ", " + count(plan.Count(Kind::Checkpoint), "checkpoint", "checkpoints");
    c.Text(24, 108, counts, kTextPx, kGrey);
    Outline(c, plan, float(kPageWidth) - 24 - 230, 24, 230, 250);

    // How the bot's runs went.
    if (!hasRuns) c.Text(24, textTop, "no bot runs drawn", kTextPx, kGrey);
    for (size_t k = 0; k < runs.size(); ++k) {
        const size_t s = SkillIndex(skills, runs[k].plan.skill);
        const float y = textTop + 30.f * float(k);
        c.FillCircle(32, y + 12, 7, SkillColor(s));
        c.Text(46, y, RunLine(runs[k]), kTextPx, runs[k].error.empty() ? kInk : Hex(0xC92A2A));
    }

    Legend(c, kinds, legendTop, true);
    const float keyTop = legendTop + legendH + 6;
    if (hasRuns) SkillKey(c, skills, keyTop);
    // The scale: the rows' metres along, the band's across.
    const float along = kPlotWidth / metres;
    // The skill key takes the left of this line when there are runs, so the scale bar moves to the
    // right.
    const float barX = hasRuns ? float(kPageWidth) - 24 - 300 : 24;
    c.FillRect(barX, keyTop + 12, barX + 10 * along, keyTop + 15, kInk);
    c.FillRect(barX, keyTop + 6, barX + 1.5f, keyTop + 21, kInk);
    c.FillRect(barX + 10 * along - 1.5f, keyTop + 6, barX + 10 * along, keyTop + 21, kInk);
    c.Text(barX + 10 * along + 10, keyTop + 2, "10 m along, road " + Fixed(plan.roadWidth, 0) + " m wide", 18, kGrey);

    // The road in rows, each with its strips.
    double tops[std::size(kQuantities)];
    for (size_t q = 0; q < std::size(kQuantities); ++q) tops[q] = Scale(kQuantities[q], runs);
    float rowTop = rowsTop;
    for (int r = 0; r < rows; ++r) {
        const float top = rowTop + 34;
        rowTop += rowHeight(r);
        const glm::vec2 span = spans[size_t(r)];
        const float bandH = (span.y - span.x) * across;
        BandView v{kLeft, top, kPlotWidth, bandH, metres * float(r), metres * float(r + 1), span.x, span.y, true};
        Ticks(c, v);
        c.Text(kLeft - 10, top + bandH / 2 - 22, "left", 15, kGrey, Align::Right);
        c.Text(kLeft - 10, top + bandH / 2 + 4, "right", 15, kGrey, Align::Right);
        DrawBand(c, plan, v);
        DeathMarks(c, v, runs, skills);
        float y = top + bandH + 30;
        if (hasRuns)
            for (size_t q = 0; q < std::size(kQuantities); ++q, y += kStripHeight + kStripGap)
                Strip(c, kQuantities[q], tops[q], y, v, runs, skills);
    }
    return c;
}

// Gives each level one line: its name and outcomes, then its whole road as a single band without
// labels. As on the level page, sizes are settled before the canvas is created.
Canvas DrawContactSheet(const std::vector<SheetEntry>& levels, const std::vector<std::string>& skills, const std::string& title) {
    // Starting at 1 keeps the division by it below valid when the list is empty or the levels have
    // no length.
    float longest = 1;
    bool seen[kKindCount] = {};
    bool hasRuns = false;
    for (const SheetEntry& e : levels) {
        longest = std::max(longest, e.plan->length);
        for (Kind k : e.plan->Kinds()) seen[int(k)] = true;
        hasRuns = hasRuns || !e.runs.empty();
    }
    std::vector<Kind> kinds;
    for (int k = 0; k < kKindCount; ++k)
        if (seen[k]) kinds.push_back(Kind(k));
    Canvas scratch(1, 1, kPaper);
    const float legendTop = 110, legendH = Legend(scratch, kinds, 0, false);
    const float listTop = legendTop + legendH + (hasRuns ? 44 : 8) + 10;
    const float bandH = 58, lineH = 30 + bandH + 16;
    Canvas c(kPageWidth, int(listTop + lineH * float(levels.size()) + 10), kPaper);
    c.Text(24, 20, title, 42, kInk, Align::Left, true);
    c.Text(
        24, 72,
        "Every level at one scale, start on the left; the bands are " + std::to_string(std::lround(longest)) + " m wide at most",
        20, kGrey);
    Legend(c, kinds, legendTop, true);
    if (hasRuns) SkillKey(c, skills, legendTop + legendH + 6);

    const float width = float(kPageWidth) - 48;
    for (size_t i = 0; i < levels.size(); ++i) {
        const SheetEntry& e = levels[i];
        const float y = listTop + lineH * float(i);
        float x = 24 + c.Text(24, y, std::to_string(e.level) + "  " + e.plan->name, kTextPx, kInk, Align::Left, true) + 16;
        x += c.Text(x, y + 2, std::to_string(std::lround(e.plan->finish)) + " m", 19, kGrey) + 18;
        for (const balance::RunResult& r : e.runs) {
            const size_t s = SkillIndex(skills, r.plan.skill);
            c.FillCircle(x + 6, y + 12, 6, SkillColor(s));
            x += 16 + c.Text(x + 16, y + 2, Outcome(r), 19, r.error.empty() ? kInk : Hex(0xC92A2A)) + 18;
        }
        const glm::vec2 span = e.plan->LateralSpan(0, e.plan->length);
        // The band's width is the level's share of the longest: 200 m beside a longest of 400 m
        // fills half the line. The height is fixed whatever the lateral span, so only distances
        // along the road compare between levels.
        BandView v{24, y + 30, width * e.plan->length / longest, bandH, 0, e.plan->length, span.x, span.y, false};
        DrawBand(c, *e.plan, v);
        DeathMarks(c, v, e.runs, skills);
    }
    return c;
}

}  // namespace levelmap
