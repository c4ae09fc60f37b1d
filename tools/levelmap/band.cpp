// The road seen from above in a band of the picture: roads first, then the stretches that lie on
// them (pools, zones, gaps), then what stands on them, each kind in its legend colour.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/level_end/level_end_templates.h"
#include "game/track/hazard_settings.h"
#include "tools/levelmap/draw.h"

namespace levelmap {

namespace {

// Paints one stretch of a level plan onto a canvas, and single legend glyphs with the same shape
// code. DrawBand fills the ground, then goes over the plan's items once per layer, drops those
// outside the view, and hands roads to Road and the rest to Item, which picks the shape by kind.
// Items are in metres, distance along the road and place across it; the BandView turns these into
// picture x and y. Hazard and end platform measures come from the game's settings. DrawGlyph makes
// up one item on a tiny view and takes the same path.
const Rgba kGround = Hex(0xE9EFE2);
const Rgba kKerb = Hex(0x5E636C);
const Rgba kPit = Hex(0x2B3A4A);
const Rgba kWhite = kPaper;

// Scales the colour channels and keeps alpha, so a see-through colour stays as see-through: 200 at
// 0.5 gives 100. `f` has to stay within 0 to 1, since a product above 255 does not fit uint8_t.
Rgba Darker(Rgba c, float f = 0.6f) { return {uint8_t(float(c.r) * f), uint8_t(float(c.g) * f), uint8_t(float(c.b) * f), c.a}; }
Rgba ColorOf(Kind k) { return StyleOf(k).color; }
// The alpha comes from the caller, not from the settings' colour: opaque unless given, as RedZone
// does to let the road show through.
Rgba FromSettings(const engine::Color32& k, uint8_t a = 255) { return {k.r, k.g, k.b, a}; }

// A box around a place, at least `minPx` pixels each way so small things stay visible.
struct Box {
    // Pixels: x0 and x1 come from distances along the road, y0 and y1 from places across it.
    float x0, y0, x1, y1;
    float cx() const { return (x0 + x1) / 2; }
    float cy() const { return (y0 + y1) / 2; }
};
// Either pair may come in any order, which RedZone relies on when its fast half is on the lower
// side. A box that is too thin grows evenly about its middle, so it keeps its place: a gate 0.7 m
// deep at 2 pixels a metre is 1.4 pixels, and with minPx 4 becomes its middle plus and minus 2.
Box BoxAt(const BandView& v, float d0, float d1, float x0, float x1, float minPx = 3.f) {
    Box b{v.X(std::min(d0, d1)), v.Y(std::min(x0, x1)), v.X(std::max(d0, d1)), v.Y(std::max(x0, x1))};
    if (b.x1 - b.x0 < minPx) {
        const float c = b.cx();
        b.x0 = c - minPx / 2;
        b.x1 = c + minPx / 2;
    }
    if (b.y1 - b.y0 < minPx) {
        const float c = b.cy();
        b.y0 = c - minPx / 2;
        b.y1 = c + minPx / 2;
    }
    return b;
}

void Fill(Canvas& c, const Box& b, Rgba color) { c.FillRect(b.x0, b.y0, b.x1, b.y1, color); }

// Line points hold the distance in x and the place across the road in y, so each goes through its
// own scale.
std::vector<glm::vec2> Pixels(const BandView& v, const std::vector<glm::vec2>& line) {
    std::vector<glm::vec2> out;
    for (const glm::vec2& p : line) out.push_back({v.X(p.x), v.Y(p.y)});
    return out;
}

// A label centred on a point (kept inside the band), on a light plate so it reads over anything.
void Tag(Canvas& c, const BandView& v, float x, float y, const std::string& text, float px, Rgba ink, bool bold = true) {
    // Only y is held inside; a tag near the left or right end can still be cut by the clip. The
    // extra 1 is the plate's margin: with top 100, height 200 and px 15, y stays within 108.5 to
    // 291.5. The band must be at least px + 2 high, as std::clamp needs its low bound not above
    // its high one.
    y = std::clamp(y, v.top + px / 2 + 1, v.top + v.height - px / 2 - 1);
    const float w = Canvas::TextWidth(text, px, bold);
    c.FillRect(x - w / 2 - 3, y - px / 2 - 1, x + w / 2 + 3, y + px / 2 + 1, WithAlpha(kWhite, 215));
    c.Text(x, y - px / 2, text, px, ink, Align::Center, bold);
}

// The two discs reach 0.05 r past the middle, so no gap shows between them, and the triangle below
// closes the shape to a tip at r under the centre.
void Heart(Canvas& c, float cx, float cy, float r, Rgba color) {
    c.FillCircle(cx - r * 0.5f, cy - r * 0.25f, r * 0.55f, color);
    c.FillCircle(cx + r * 0.5f, cy - r * 0.25f, r * 0.55f, color);
    c.FillPolygon({{cx - r * 1.02f, cy - r * 0.1f}, {cx + r * 1.02f, cy - r * 0.1f}, {cx, cy + r}}, color);
}

// The cross's ends lie about 0.7 r from the centre, inside the disc. Its strokes never go below
// 1.5 pixels: at r 5 the share would be 1.4.
void Skull(Canvas& c, float cx, float cy, float r) {
    c.FillCircle(cx, cy, r, ColorOf(Kind::Skull));
    const float k = r * 0.5f;
    c.Line({cx - k, cy - k}, {cx + k, cy + k}, std::max(1.5f, r * 0.28f), kWhite);
    c.Line({cx - k, cy + k}, {cx + k, cy - k}, std::max(1.5f, r * 0.28f), kWhite);
}

// An arrow head at `tip` pointing along `dir` (pixels).
void ArrowHead(Canvas& c, glm::vec2 tip, glm::vec2 dir, float size, Rgba color) {
    // Made unit length so that `size` is in pixels whatever the caller passes; a zero `dir` has no
    // direction and would give NaN corners. The base lies `size` behind the tip and is 1.2 times
    // `size` wide.
    dir = glm::normalize(dir);
    const glm::vec2 side{-dir.y, dir.x};
    c.FillPolygon({tip, tip - dir * size + side * size * 0.6f, tip - dir * size - side * size * 0.6f}, color);
}

// A road with a line is a path stroked at lineWidth, without lane lines; one without is a straight
// rectangle starting at d.
void Road(Canvas& c, const BandView& v, const MapItem& r) {
    const Rgba road = ColorOf(Kind::Road);
    if (!r.line.empty()) {
        const std::vector<glm::vec2> px = Pixels(v, r.line);
        // The kerb goes first and 3 pixels wider than the road over it, which leaves 1.5 pixels
        // showing on each side.
        c.Polyline(px, r.lineWidth * v.Across() + 2.f, kKerb);
        c.Polyline(px, r.lineWidth * v.Across() - 1.f, road);
        return;
    }
    const float half = r.width / 2;
    const Box b = BoxAt(v, r.d, r.d + r.length, r.x - half, r.x + half);
    Fill(c, b, road);
    c.FillRect(b.x0, b.y0 - 1, b.x1, b.y0 + 1.5f, kKerb);
    c.FillRect(b.x0, b.y1 - 1.5f, b.x1, b.y1 + 1, kKerb);
    // Lane lines at the gate row's lanes, dashed every two metres as the road's paint is.
    const int lanes = 4;
    // Only the inner borders are drawn: on a 5 m road they lie 1.25 m left of the middle, on it,
    // and 1.25 m right of it. The middle one is thicker and more solid.
    for (int l = 1; l < lanes; ++l) {
        const float y = v.Y(r.x - half + r.width * float(l) / float(lanes));
        const bool middle = l * 2 == lanes;
        // Dashes start at multiples of 4 m of the level's distance, not of this piece, so the
        // rhythm carries on from one road piece to the next. A road from 10 to 33 gets dashes at
        // 12, 16 and so on to 32, the last cut off at 33.
        for (float d = std::ceil(r.d / 4.f) * 4.f; d < r.d + r.length; d += 4.f)
            c.FillRect(v.X(d), y - (middle ? 1.f : 0.6f), v.X(std::min(d + 2.f, r.d + r.length)), y + (middle ? 1.f : 0.6f),
                       WithAlpha(kWhite, middle ? 230 : 150));
    }
}

// One gate per entry of `numbers`, sharing the width evenly; `closed` is read with the same index,
// so it needs at least as many entries.
void Gates(Canvas& c, const BandView& v, const MapItem& g) {
    const size_t lanes = g.numbers.size();
    // Without lanes there is nothing to draw, and the lane width below would divide by zero.
    if (lanes == 0) return;
    const float lane = g.width / float(lanes);
    // Text grows with the lane but stays readable: a 1.25 m lane at 20 pixels a metre gives 15.5.
    const float px = std::clamp(lane * v.Across() * 0.62f, 11.f, 24.f);
    for (size_t i = 0; i < lanes; ++i) {
        const float x0 = g.x - g.width / 2 + lane * float(i), x1 = x0 + lane;
        const Box b = BoxAt(v, g.d - 0.35f, g.d + 0.35f, x0 + 0.08f, x1 - 0.08f, 4.f);
        // An open lane gets an outline only, without fill or number, so the way through stands
        // out.
        if (!g.closed[i]) {
            c.StrokeRect(b.x0, b.y0, b.x1, b.y1, 1.f, Darker(ColorOf(Kind::Gate)));
            continue;
        }
        Fill(c, b, ColorOf(Kind::Gate));
        c.StrokeRect(b.x0, b.y0, b.x1, b.y1, 1.f, Darker(ColorOf(Kind::Gate)));
        if (v.labels) {
            const std::string n = std::to_string(g.numbers[i]);
            const float cy = (v.Y(x0) + v.Y(x1)) / 2;
            // The number sits just past the gate along the road, on its own plate, centred on its
            // lane.
            c.FillRect(b.x1 + 1, cy - px / 2, b.x1 + 3 + Canvas::TextWidth(n, px, true), cy + px / 2, WithAlpha(kWhite, 200));
            c.Text(b.x1 + 2, cy - px / 2, n, px, Darker(ColorOf(Kind::Gate), 0.45f), Align::Left, true);
        }
    }
}

void Portals(Canvas& c, const BandView& v, const MapItem& p) {
    // Each portal is 2.1 m wide with its middle this far from the row's: on a 5 m road that is 1.3
    // m, so they span 0.25 to 2.35 m on either side and leave half a metre between them.
    const float x = p.width * 0.25f + 0.05f;
    for (float side : {-1.f, 1.f}) {
        const Box b = BoxAt(v, p.d - 0.3f, p.d + 0.3f, p.x + side * x - 1.05f, p.x + side * x + 1.05f, 5.f);
        Fill(c, b, ColorOf(Kind::Portal));
        // The inset takes 3 pixels off the depth, which is why the box above asks for at least 5.
        c.FillRect(b.x0 + 1.5f, b.y0 + 3, b.x1 - 1.5f, b.y1 - 3, Hex(0x78C8FF));
    }
    if (v.labels && !p.numbers.empty()) {
        const float px = std::clamp(v.Across() * 0.9f, 13.f, 22.f);
        Tag(c, v, v.X(p.d) + px * 1.7f, v.Y(p.x), "+/-" + std::to_string(p.numbers.front()), px,
            Darker(ColorOf(Kind::Portal), 0.7f));
    }
}

// Here d is the start of the pool, not its middle. The fill is slightly see-through, and chevrons
// come every 10 pixels with their size held to 30% of the pool's height, so they fit in a narrow
// one. A box 40 pixels long gets three, with tips at 11, 21 and 31.
void Pool(Canvas& c, const BandView& v, const MapItem& p) {
    const Box b = BoxAt(v, p.d, p.d + p.length, p.x - p.width / 2, p.x + p.width / 2);
    const Rgba color = ColorOf(p.kind);
    Fill(c, b, WithAlpha(color, 220));
    c.StrokeRect(b.x0, b.y0, b.x1, b.y1, 1.5f, Darker(color));
    // Run-through pools carry chevrons the way the runner goes.
    if (p.flag)
        for (float x = b.x0 + 6; x + 6 < b.x1; x += 10)
            ArrowHead(c, {x + 5, b.cy()}, {1, 0}, std::min(6.f, (b.y1 - b.y0) * 0.3f), WithAlpha(kWhite, 200));
}

// Unlike the pools, d is the middle of the crossing, which reaches half its length either way.
void Cars(Canvas& c, const BandView& v, const MapItem& k) {
    const game::CarSettings& s = game::HazardSettings::Get().cars;
    const float half = k.length / 2;
    // The crossing road runs across the whole band; the cars drive one per lane on it.
    const Box road = BoxAt(v, k.d - half, k.d + half, v.lateralMin, v.lateralMax);
    Fill(c, road, ColorOf(Kind::Cars));
    // The light bars across the crossing cover only the item's own width, while the road under
    // them fills the band.
    const Box track = BoxAt(v, k.d - half, k.d + half, k.x - k.width / 2, k.x + k.width / 2);
    for (float y = track.y0 + 2; y + 3 < track.y1; y += 8)
        c.FillRect(track.x0 + 2, y, track.x1 - 2, y + 4, WithAlpha(kWhite, 210));
    // One car per lane of the crossing (0.9 m either side of its middle), the first driving down
    // the picture and the second up, as small cars with the way they go.
    const float lane = 0.9f, carLen = std::clamp(2.f * v.Across(), 14.f, 30.f), carWide = std::clamp(1.2f * v.Along(), 6.f, 12.f);
    const Rgba colors[2] = {FromSettings(s.car1Color), FromSettings(s.car2Color)};
    for (int i = 0; i < 2; ++i) {
        // The cars stand in opposite quarters: at width 5 the first is 0.9 m before the middle and
        // 1.25 m towards the top, the second mirrors it. They are drawn long across the road
        // because they drive across it.
        const float x = v.X(k.d + (i == 0 ? -lane : lane));
        const float y = v.Y(k.x + (i == 0 ? -0.25f : 0.25f) * k.width);
        const float dir = i == 0 ? 1.f : -1.f;
        c.FillRect(x - carWide / 2, y - carLen / 2, x + carWide / 2, y + carLen / 2, colors[i]);
        // The tip is 7 pixels past the bumper and the head 6 long, which leaves a 1 pixel gap.
        ArrowHead(c, {x, y + dir * (carLen / 2 + 7)}, {0, dir}, 6, colors[i]);
    }
}

void Jump(Canvas& c, const BandView& v, const MapItem& j) {
    // The pit is 0.3 m wider than the road on each side, so it covers the road's edges too; this
    // works because roads are drawn in an earlier layer.
    const Box pit = BoxAt(v, j.d, j.d + j.length, j.x - j.width / 2 - 0.3f, j.x + j.width / 2 + 0.3f);
    Fill(c, pit, kPit);
    const Rgba pad = ColorOf(Kind::Jump);
    const float depth = game::HazardSettings::Get().jump.padDepth;
    // For a jump the line is no path but a list of pad middles. Their places across the road are
    // used as they are, whereas the slide range below is added to j.x.
    for (const glm::vec2& p : j.line) {
        const Box b = BoxAt(v, p.x - depth / 2, p.x + depth / 2, p.y - j.lineWidth / 2, p.y + j.lineWidth / 2, 4.f);
        Fill(c, b, pad);
        c.StrokeRect(b.x0, b.y0, b.x1, b.y1, 1.f, Darker(pad));
        if (j.flag) {
            // Moving pads slide across this span.
            const float x = b.cx();
            c.Line({x, v.Y(j.x + j.range.x)}, {x, v.Y(j.x + j.range.y)}, 1.5f, WithAlpha(pad, 200));
            ArrowHead(c, {x, v.Y(j.x + j.range.x) - 2}, {0, -1}, 5, pad);
            ArrowHead(c, {x, v.Y(j.x + j.range.y) + 2}, {0, 1}, 5, pad);
        }
    }
}

void Bridge(Canvas& c, const BandView& v, const MapItem& b) {
    const game::BridgeSettings& s = game::HazardSettings::Get().bridge;
    const Box pit = BoxAt(v, b.d, b.d + b.length, b.x - b.width / 2 - 0.3f, b.x + b.width / 2 + 0.3f);
    Fill(c, pit, kPit);
    // With fewer than two points there is no path to lay planks on, so only the pit shows.
    if (b.line.size() < 2) return;
    const Rgba plank = ColorOf(Kind::Bridge);
    // The loop steps by this, so depth and gap together must be above zero or it would not end.
    // The first plank's middle is half a pitch in.
    const float pitch = s.plankDepth + s.plankGap;
    for (float d = b.d + pitch / 2; d < b.d + b.length; d += pitch) {
        // The plank's middle between the layout's points.
        float x = b.line.back().y;
        // Takes the first segment that ends at or after the plank, so the points must be in order
        // of distance; past the last point the plank keeps that point's place. From (1, -1) to (5,
        // 1), a plank at 3 has t 0.5 and lies at 0.
        for (size_t k = 0; k + 1 < b.line.size(); ++k)
            if (d <= b.line[k + 1].x) {
                // The floor keeps two points at the same distance from dividing by zero.
                const float t = (d - b.line[k].x) / std::max(1e-3f, b.line[k + 1].x - b.line[k].x);
                x = b.line[k].y + (b.line[k + 1].y - b.line[k].y) * t;
                break;
            }
        const Box p = BoxAt(v, d - s.plankDepth / 2, d + s.plankDepth / 2, x - b.lineWidth / 2, x + b.lineWidth / 2, 2.f);
        Fill(c, p, plank);
    }
    if (v.labels && b.numbers.size() > 1)
        Tag(c, v, pit.cx(), pit.y0 - 9, std::to_string(b.numbers.size()) + " plank layouts", 15, Darker(plank));
}

void RedZone(Canvas& c, const BandView& v, const MapItem& z) {
    const game::RedZoneSettings& s = game::HazardSettings::Get().redZone;
    // The flag puts the fast half on the side of larger x, otherwise on the smaller one; the slow
    // half takes the rest.
    const float side = z.flag ? 1.f : -1.f, half = z.width / 2;
    const Rgba slow = FromSettings(s.slowColor, 200), fast = FromSettings(s.fastColor, 220);
    Fill(c, BoxAt(v, z.d, z.d + z.length, z.x - side * half, z.x), slow);
    Fill(c, BoxAt(v, z.d, z.d + z.length, z.x, z.x + side * half), fast);
    const Box all = BoxAt(v, z.d, z.d + z.length, z.x - half, z.x + half);
    c.StrokeRect(all.x0, all.y0, all.x1, all.y1, 1.5f, Darker(ColorOf(Kind::RedZone)));
    if (v.labels) {
        const float y = v.Y(z.x + side * half * 0.5f);
        for (float x = all.x0 + 8; x + 8 < all.x1; x += 14) ArrowHead(c, {x + 6, y}, {1, 0}, 5, Darker(fast, 0.5f));
    }
}

void Machine(Canvas& c, const BandView& v, const MapItem& m, const char* letter) {
    // Drawn as a square of its own size rather than the item's, and never below 16 pixels, so the
    // letter stays legible on a small scale.
    const float size = std::max(16.f, 1.3f * v.Across());
    const float x = v.X(m.d), y = v.Y(m.x);
    c.FillRect(x - size / 2, y - size / 2, x + size / 2, y + size / 2, ColorOf(m.kind));
    c.StrokeRect(x - size / 2, y - size / 2, x + size / 2, y + size / 2, 1.5f, Darker(ColorOf(m.kind)));
    c.Text(x, y - size * 0.42f, letter, size * 0.85f, kWhite, Align::Center, true);
}

void Escalator(Canvas& c, const BandView& v, const MapItem& e) {
    const Box b = BoxAt(v, e.d, e.d + e.length, e.x - e.width / 2, e.x + e.width / 2);
    Fill(c, b, ColorOf(Kind::Escalator));
    c.StrokeRect(b.x0, b.y0, b.x1, b.y1, 1.5f, Darker(ColorOf(Kind::Escalator)));
    // Chevrons the way its belt runs: against the runner on a reversed one.
    const float dir = e.flag ? -1.f : 1.f, h = std::min(6.f, (b.y1 - b.y0) * 0.35f);
    // Each chevron covers 3 pixels either side of x whichever way it points, so turning the belt
    // does not shift the row.
    for (float x = b.x0 + 7; x + 5 < b.x1; x += 9) ArrowHead(c, {x + dir * 3, b.cy()}, {dir, 0}, h, kWhite);
}

// Spans the whole band from edge to edge, whatever the item's width.
void Line(Canvas& c, const BandView& v, const MapItem& item, float width) {
    const float x = v.X(item.d);
    c.Line({x, v.Y(v.lateralMin)}, {x, v.Y(v.lateralMax)}, width, ColorOf(item.kind));
}

void EndPlatform(Canvas& c, const BandView& v, const MapItem& p) {
    const game::EndPlatformSettings& s = game::EndPlatformSettings::Get();
    const float half = p.width / 2;
    Fill(c, BoxAt(v, p.d, p.d + s.approachLength, p.x - half, p.x + half), Hex(0xF5F0E4));
    for (int i = 0; i < game::EndPlatformSettings::kStepCount; ++i) {
        const float from = p.d + s.StepFront(i);
        // Each step ends where the next begins and the last at the platform's total length, so the
        // steps leave no gaps.
        const float to = i + 1 < game::EndPlatformSettings::kStepCount ? p.d + s.StepFront(i + 1) : p.d + s.TotalLength();
        const Box b = BoxAt(v, from, to, p.x - half, p.x + half);
        Fill(c, b, FromSettings(s.stepColors[size_t(i)]));
        c.FillRect(b.x0, b.y0, b.x0 + 1.5f, b.y1, WithAlpha(kWhite, 180));
        const std::string step = "x" + std::to_string(i + 1);
        // The last step gets no "x" label, as "finish" is written on the top below, and a step too
        // narrow for its text goes without.
        if (v.labels && i + 1 < game::EndPlatformSettings::kStepCount && b.x1 - b.x0 > Canvas::TextWidth(step, 16, true) + 2)
            c.Text(b.cx(), b.cy() - 8, step, 16, kWhite, Align::Center, true);
    }
    const Box all = BoxAt(v, p.d, p.d + s.TotalLength(), p.x - half, p.x + half);
    c.StrokeRect(all.x0, all.y0, all.x1, all.y1, 1.5f, Darker(ColorOf(Kind::EndPlatform)));
    if (v.labels) c.Text(v.X(p.d + s.TopFront() + s.topLength / 2), all.cy() - 9, "finish", 18, kWhite, Align::Center, true);
}

void Item(Canvas& c, const BandView& v, const MapItem& i) {
    // Small things scale with this, and each case sets its own least radius: at 4 pixels a metre a
    // pill would have 1.4 and gets 3.
    const float unit = std::clamp(std::min(v.Along(), v.Across()), 2.f, 40.f);  // pixels a metre, the smaller way
    const float x = v.X(i.d), y = v.Y(i.x);
    switch (i.kind) {
        // Both callers draw roads through Road themselves.
        case Kind::Road: break;
        case Kind::Gate: Gates(c, v, i); break;
        case Kind::Portal: Portals(c, v, i); break;
        case Kind::HealPool:
        case Kind::AgeingPool: Pool(c, v, i); break;
        case Kind::Pill: {
            const float r = std::max(3.f, unit * 0.35f);
            c.FillRect(x - r * 1.4f, y - r * 0.8f, x + r * 1.4f, y + r * 0.8f, ColorOf(Kind::Pill));
            c.FillCircle(x - r * 1.4f, y, r * 0.8f, ColorOf(Kind::Pill));
            c.FillCircle(x + r * 1.4f, y, r * 0.8f, Darker(ColorOf(Kind::Pill), 0.75f));
            break;
        }
        case Kind::Heart: Heart(c, x, y, std::max(5.f, unit * 0.55f), ColorOf(Kind::Heart)); break;
        case Kind::Cash: {
            const float r = std::max(2.5f, unit * 0.3f);
            c.FillCircle(x, y, r, ColorOf(Kind::Cash));
            c.StrokeCircle(x, y, r, 1.f, Darker(ColorOf(Kind::Cash)));
            break;
        }
        case Kind::Skull: {
            const float r = std::max(5.f, unit * 0.5f);
            Skull(c, x, y, r);
            // Arrows both ways across the road. Each head's base is at r + 8 and its shaft ends at
            // r + 9, so the two join.
            if (i.flag) {
                c.Line({x, y - r - 2}, {x, y - r - 9}, 1.5f, kInk);
                ArrowHead(c, {x, y - r - 12}, {0, -1}, 4, kInk);
                c.Line({x, y + r + 2}, {x, y + r + 9}, 1.5f, kInk);
                ArrowHead(c, {x, y + r + 12}, {0, 1}, 4, kInk);
            }
            break;
        }
        case Kind::Cars: Cars(c, v, i); break;
        case Kind::Jump: Jump(c, v, i); break;
        case Kind::Bridge: Bridge(c, v, i); break;
        case Kind::RedZone: RedZone(c, v, i); break;
        case Kind::Atm: Machine(c, v, i, "$"); break;
        case Kind::Dispenser: Machine(c, v, i, "V"); break;
        case Kind::Fork:
        case Kind::Join: {
            Line(c, v, i, 3.f);
            if (v.labels) {
                const std::string text = i.kind == Kind::Fork ? (i.text.empty() ? "fork" : "fork: " + i.text) : "join";
                Tag(c, v, x, v.top + 10, text, 15, Darker(ColorOf(i.kind), 0.8f));
            }
            break;
        }
        case Kind::SideTrack: {
            const std::vector<glm::vec2> px = Pixels(v, i.line);
            c.Polyline(px, i.lineWidth * v.Across() + 2.f, Darker(ColorOf(Kind::SideTrack)));
            c.Polyline(px, i.lineWidth * v.Across() - 1.f, Hex(0xF7C6DA));
            break;
        }
        case Kind::Escalator: Escalator(c, v, i); break;
        case Kind::Checkpoint: {
            const float half = i.width / 2, w = std::max(6.f, v.Along() * 0.8f);
            for (int k = 0; k < 8; ++k) {
                // Eight checks across the width in two columns with swapped colours, which makes
                // the chequered pattern.
                const float ya = v.Y(i.x - half + i.width * float(k) / 8.f), yb = v.Y(i.x - half + i.width * float(k + 1) / 8.f);
                c.FillRect(x - w / 2, ya, x, yb, k % 2 ? kWhite : ColorOf(Kind::Checkpoint));
                c.FillRect(x, ya, x + w / 2, yb, k % 2 ? ColorOf(Kind::Checkpoint) : kWhite);
            }
            if (v.labels) Tag(c, v, x, v.Y(i.x - half) - 9, "CP", 15, ColorOf(Kind::Checkpoint));
            break;
        }
        case Kind::Baby: {
            const float r = std::max(4.f, unit * 0.45f);
            c.FillCircle(x, y, r, ColorOf(Kind::Baby));
            c.StrokeCircle(x, y, r, 1.5f, Darker(ColorOf(Kind::Baby), 0.7f));
            c.FillCircle(x, y - r * 0.15f, r * 0.45f, Hex(0xFFE0C8));
            break;
        }
        case Kind::Partner: {
            const float r = std::max(6.f, unit * 0.6f);
            Heart(c, x, y, r, Darker(ColorOf(Kind::Partner), 0.8f));
            Heart(c, x, y, r * 0.6f, kWhite);
            break;
        }
        case Kind::EndPlatform: EndPlatform(c, v, i); break;
        case Kind::Other: {
            const float r = std::max(5.f, unit * 0.5f);
            c.FillPolygon({{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}}, ColorOf(Kind::Other));
            if (v.labels && !i.text.empty()) Tag(c, v, x, y - r - 9, i.text, 14, kInk, false);
            break;
        }
    }
}

// What lies flat comes first so what stands on it stays visible.
int Layer(Kind k) {
    switch (k) {
        case Kind::SideTrack: return 0;  // under the road, which hides where it runs on it
        case Kind::Road: return 1;
        case Kind::Cars:
        case Kind::Jump:
        case Kind::Bridge:
        case Kind::RedZone:
        case Kind::HealPool:
        case Kind::AgeingPool:
        case Kind::Escalator:
        case Kind::EndPlatform: return 2;
        // A kind not listed here lands on top. DrawBand's loop ends at 3, so a higher layer needs
        // that bound raised as well.
        default: return 3;
    }
}

}  // namespace

void DrawBand(Canvas& c, const LevelPlan& plan, const BandView& v) {
    // The helpers draw an item whole even when it runs past the view, so the clip is what keeps it
    // out of the neighbouring parts of the picture.
    c.SetClip(v.left, v.top, v.left + v.width, v.top + v.height);
    c.FillRect(v.left, v.top, v.left + v.width, v.top + v.height, kGround);
    for (int layer = 0; layer <= 3; ++layer)
        for (const MapItem& i : plan.items) {
            if (Layer(i.kind) != layer) continue;
            // Only what reaches into the view, with room for the widest glyphs and labels.
            const float reach = std::max(i.length, 0.f);
            float from = i.d, to = i.d + reach;
            // An item with a line can reach beyond d and its length, so the points widen the span.
            for (const glm::vec2& p : i.line) {
                from = std::min(from, p.x);
                to = std::max(to, p.x);
            }
            // 60 pixels turned into metres, 3 m at 20 pixels a metre. It also has to cover what is
            // drawn before d, such as the near half of a crossing.
            const float slack = 60.f / v.Along();
            if (to < v.d0 - slack || from > v.d1 + slack) continue;
            if (i.kind == Kind::Road) Road(c, v, i);
            else Item(c, v, i);
        }
    c.ClearClip();
}

void DrawGlyph(Canvas& c, Kind kind, float x, float y, float w, float h) {
    // A small stretch of road with the element on it, drawn as on the map.
    BandView v{x, y, w, h, 0.f, 6.f, -3.2f, 3.2f, false};
    c.SetClip(x, y, x + w, y + h);
    c.FillRect(x, y, x + w, y + h, kGround);
    MapItem road;
    road.kind = Kind::Road;
    // The road runs from -1 to 7 in a view of 0 to 6, so its ends stay out of sight.
    road.d = -1;
    road.length = 8;
    road.width = 5;
    if (kind != Kind::SideTrack && kind != Kind::Cars) Road(c, v, road);
    MapItem i;
    i.kind = kind;
    i.d = 3;
    i.width = 5;
    switch (kind) {
        case Kind::Road: break;
        case Kind::Gate:
            // With labels off the values do not show; only their count matters. One lane is open
            // so the glyph has both looks.
            i.numbers = {1, 1, 1, 1};
            i.closed = {true, false, true, true};
            break;
        case Kind::Portal: i.numbers = {0}; break;
        case Kind::HealPool:
        case Kind::AgeingPool:
        case Kind::Escalator:
        case Kind::RedZone:
            // From 1 to 5, centred in the 6 m view.
            i.d = 1;
            i.length = 4;
            i.width = kind == Kind::Escalator ? 2.5f : kind == Kind::RedZone ? 5.f : 3.f;
            i.flag = kind == Kind::RedZone;
            break;
        case Kind::Cars: i.length = 2.5f; break;
        case Kind::Jump:
            i.d = 1;
            i.length = 4;
            i.line = {{2.f, 0.f}, {4.5f, 0.f}};
            i.lineWidth = 1.7f;
            break;
        case Kind::Bridge:
            i.d = 1;
            i.length = 4;
            i.line = {{1.f, -1.f}, {5.f, 1.f}};
            i.lineWidth = 2.f;
            break;
        case Kind::SideTrack:
            // Comes in from one side, runs along the middle and leaves again, with both ends
            // outside the view.
            i.line = {{-1.f, 2.5f}, {1.5f, 0.f}, {4.5f, 0.f}, {7.f, 2.5f}};
            i.lineWidth = 2.5f;
            break;
        case Kind::EndPlatform: {
            // Starting 8 m before the view, it shows only what lies 8 to 14 m into the platform.
            i.d = -8.f;  // its last steps
            i.width = 5;
            break;
        }
        default: break;
    }
    Item(c, v, i);
    // The frame lies right on the clip's edge, so the clip is lifted first to keep its stroke
    // whole.
    c.ClearClip();
    c.StrokeRect(x, y, x + w, y + h, 1.f, Hex(0xB8BEC6));
}

}  // namespace levelmap
