/*
 * Turns a level's layout and its built scene into a LevelPlan, a flat list of items in road
 * coordinates: metres along the main path and metres to its right. PlanLevel walks the layout's
 * elements in order, projects those on other paths onto the main one through Straightener, and
 * takes sizes from an element's fields or, where they give none, from the game's settings. Kinds,
 * Count and LateralSpan read the finished list, so they depend on PlanLevel having filled it.
 * KindOf and StyleOf are fixed tables that lead from a template's name to a kind, and from there
 * to its legend and colour.
 */
#include "tools/levelmap/plan.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/object.h"
#include "game/core/level_definer.h"
#include "game/core/level_format.h"
#include "game/core/level_path.h"
#include "game/level_end/level_end_templates.h"
#include "game/track/escalator.h"
#include "game/track/hazard_settings.h"
#include "game/track/route_settings.h"
#include "game/track/track_settings.h"

namespace levelmap {

namespace {

using nlohmann::json;

// The sizes the pool and track piece templates have when a layout gives none.
constexpr float kPoolLength = 6.f, kPoolWidth = 5.f;
constexpr float kTrackPieceLength = 20.f, kTrackPieceWidth = 5.f;

// A missing key and a value of the wrong type both give the fallback, with no error. The same
// holds if fields is not an object, because find then returns end().
float Number(const json& fields, const char* key, float fallback) {
    auto it = fields.find(key);
    return it != fields.end() && it->is_number() ? it->get<float>() : fallback;
}
// Accepts only true and false; a 0 or 1 in the layout counts as the wrong type and gives the
// fallback.
bool Flag(const json& fields, const char* key, bool fallback) {
    auto it = fields.find(key);
    return it != fields.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
// A missing key, a value that is not an array and an empty array look the same to the caller. An
// element that cannot become an int, such as a string, makes the library throw.
std::vector<int> Ints(const json& fields, const char* key) {
    auto it = fields.find(key);
    if (it == fields.end() || !it->is_array()) return {};
    return it->get<std::vector<int>>();
}

// Road coordinates of a point of the level: the main path's closest point and the signed
// distance to its right.
class Straightener {
public:
    // Keeps a reference to the path, not a copy, so the path must outlive this object.
    explicit Straightener(const game::LevelPath& main) : m_main(main) {}
    glm::vec2 operator()(glm::vec3 world) const {
        const float d = m_main.ClosestDistance(world);
        // The path's own x axis at that distance. The dot product with it is positive on the right
        // and negative on the left: a point 3 m left of the road at 40 m becomes {40, -3}.
        const glm::vec3 right = m_main.RotationAtDistance(d) * glm::vec3(1.f, 0.f, 0.f);
        return {d, glm::dot(world - m_main.PointAtDistance(d), right)};
    }
    // A stretch of another path, a point a metre.
    std::vector<glm::vec2> Along(const game::LevelPath& path, float from, float to) const {
        std::vector<glm::vec2> out;
        // Stops at the path's end, so a piece whose length runs past it is cut there.
        to = std::min(to, path.length());
        for (float s = from; s < to; s += 1.f) out.push_back((*this)(path.PointAtDistance(s)));
        // Adds the exact end, which the one metre steps can miss: 10 to 12.5 gives 10, 11, 12 and
        // 12.5. It also means the result has at least one point, even if from is not below to.
        out.push_back((*this)(path.PointAtDistance(to)));
        return out;
    }

private:
    const game::LevelPath& m_main;
};

// The paths the side tracks' templates lay beside the road, in the layout's order.
std::vector<const game::LevelPath*> SidePaths(const engine::GameObject& root) {
    std::vector<const game::LevelPath*> out;
    // PlanLevel pairs the n-th path found here with the n-th side track in the layout, so the
    // order of this list matters.
    for (const game::LevelPath* p : root.GetComponentsInChildren<game::LevelPath>(true))
        if (p->gameObject()->name == "SidePath") out.push_back(p);
    return out;
}

}  // namespace

// The table is indexed by the kind's number, so its entries must stand in the order of the enum. A
// new kind needs its entry at the same position, or those after it take the wrong legend and
// colour.
const Style& StyleOf(Kind kind) {
    static const Style styles[kKindCount] = {
        {"road", Hex(0x8E939C)},
        {"gate row: its numbers", Hex(0xFF9F0A)},
        {"portals: months", Hex(0xAF52DE)},
        {"heal pool", Hex(0x30B0E8)},
        {"ageing pool", Hex(0x4B2270)},
        {"pill", Hex(0x34C759)},
        {"heart", Hex(0xFF2D55)},
        {"cash", Hex(0xFFCC00)},
        {"death skull", Hex(0x1C1C1E)},
        {"cars crossing", Hex(0x3A3A40)},
        {"jump pads", Hex(0x00C7BE)},
        {"bridge", Hex(0xA2703A)},
        {"red zone", Hex(0xE0302A)},
        {"cash machine", Hex(0x3C965A)},
        {"vending machine", Hex(0xDC3C6E)},
        {"fork", Hex(0x5856D6)},
        {"branches join", Hex(0x5856D6)},
        {"side track", Hex(0xFF6FA8)},
        {"escalator", Hex(0x6E7D91)},
        {"checkpoint", Hex(0x0A84FF)},
        {"baby", Hex(0xFFB8D0)},
        {"partner", Hex(0xFF6FA8)},
        {"end staircase", Hex(0xF5A623)},
        {"other", Hex(0x9A9AA0)},
    };
    return styles[int(kind)];
}

// Names must match exactly. The end staircase has no entry because PlanLevel creates that item
// itself and sets its kind directly.
Kind KindOf(const std::string& name) {
    // clang-format off
    static const std::map<std::string, Kind> kinds = {
        {"TrackPiece", Kind::Road},         {"GateRow", Kind::Gate},
        {"GateRow3", Kind::Gate},           {"GateRow2", Kind::Gate},
        {"PortalRow", Kind::Portal},        {"HealPool", Kind::HealPool},
        {"HealPoolRun", Kind::HealPool},    {"DeathPool", Kind::AgeingPool},
        {"DeathPoolRun", Kind::AgeingPool}, {"Pill", Kind::Pill},
        {"Heart", Kind::Heart},             {"Cash", Kind::Cash},
        {"DeathSkull", Kind::Skull},        {"CarsObstacle", Kind::Cars},
        {"JumpObstacle", Kind::Jump},       {"Bridge", Kind::Bridge},
        {"RedZone", Kind::RedZone},         {"ATM", Kind::Atm},
        {"ItemDispenser", Kind::Dispenser}, {"Fork", Kind::Fork},
        {"ForkJoin", Kind::Join},           {"SideTrackLoveOfLife", Kind::SideTrack},
        {"Escalator", Kind::Escalator},     {"EscalatorDouble", Kind::Escalator},
        {"Checkpoint", Kind::Checkpoint},   {"BabySpawner", Kind::Baby},
        {"LOLPickup", Kind::Partner},
    };
    // clang-format on
    auto it = kinds.find(name);
    // An unknown template is kept as Other instead of being dropped; PlanLevel then gives the item
    // the template's name as its text.
    return it == kinds.end() ? Kind::Other : it->second;
}

// Marks the kinds first and collects them afterwards, so each appears once and in enum order,
// wherever its items lie along the road.
std::vector<Kind> LevelPlan::Kinds() const {
    bool seen[kKindCount] = {};
    for (const MapItem& i : items) seen[int(i.kind)] = true;
    std::vector<Kind> out;
    for (int k = 0; k < kKindCount; ++k)
        if (seen[k]) out.push_back(Kind(k));
    return out;
}

// Counts items, not layout elements: a double escalator counts as two, and a side track also adds
// a partner.
int LevelPlan::Count(Kind kind) const {
    return int(std::count_if(items.begin(), items.end(), [kind](const MapItem& i) { return i.kind == kind; }));
}

// The layout supplies what was placed and with which fields; the root object supplies the built
// paths and the end platform's position. Both must describe the same level, since elements find
// their path by its index.
LevelPlan PlanLevel(const game::Layout& layout, const engine::GameObject& root, const std::string& name) {
    const game::TrackSettings& track = game::TrackSettings::Get();
    const game::HazardSettings& hazards = game::HazardSettings::Get();
    const game::RouteSettings& routes = game::RouteSettings::Get();
    const game::EndPlatformSettings& end = game::EndPlatformSettings::Get();
    const game::LevelDefiner* def = root.GetComponent<game::LevelDefiner>();

    LevelPlan plan;
    plan.name = name;
    plan.file = layout.file;
    plan.startAge = layout.startAge;
    plan.constantAgeing = layout.constantAgeing;
    plan.pathCount = int(layout.paths.size());
    plan.roadWidth = track.gate.trackWidth;
    // Without a main path there are no road coordinates. The plan then has its name, ages, path
    // count and road width, but no items and no outline, which Outline on the page accepts.
    if (!def || def->path.empty() || !def->path.front()) return plan;
    const game::LevelPath& main = *def->path.front();
    const Straightener straighten(main);

    for (const game::LevelPath* p : def->path) {
        std::vector<glm::vec2> outline;
        // Samples x and z, the ground plane, every 2 m. The end is added after the loop, so even a
        // path of zero length gives one point, and the page can take front() and back() of it.
        for (float s = 0.f; s < p->length(); s += 2.f) outline.push_back({p->PointAtDistance(s).x, p->PointAtDistance(s).z});
        outline.push_back({p->PointAtDistance(p->length()).x, p->PointAtDistance(p->length()).z});
        plan.outline.push_back(std::move(outline));
    }

    // Roads are gathered apart from the rest so that they can be put at the head of the plan's
    // list, wherever the layout has them.
    std::vector<MapItem> roads, items;
    const std::vector<const game::LevelPath*> sidePaths = SidePaths(root);
    size_t sideTrack = 0;
    for (size_t i = 0; i < layout.elements.size(); ++i) {
        const game::LayoutElement& e = layout.elements[i];
        const json& f = e.fields;
        // A negative index becomes a very large number in the conversion and fails the same test
        // as one that is too high. Such an element is skipped.
        const game::LevelPath* path = size_t(e.path) < def->path.size() ? def->path[size_t(e.path)].Get() : nullptr;
        if (!path) continue;
        const bool onMain = e.path == 0;
        MapItem item;
        item.kind = KindOf(e.templateName);
        item.templateName = e.templateName;
        item.element = int(i);
        const glm::vec3 world =
            path->PointAtDistance(e.distance) + path->RotationAtDistance(e.distance) * glm::vec3(e.offset, 0.f, 0.f);
        // On the main path the layout's distance and offset already are road coordinates, so they
        // are taken as they stand. Elsewhere the world position has to be projected.
        const glm::vec2 at = onMain ? glm::vec2(e.distance, e.offset) : straighten(world);
        item.d = at.x;
        item.x = at.y;
        auto across = [&](float w) { item.width = w; };
        switch (item.kind) {
            case Kind::Road: {
                item.length = Number(f, "length", kTrackPieceLength);
                item.width = Number(f, "width", kTrackPieceWidth);
                // A piece on another path may bend away from the main one, so a start and a length
                // cannot describe it. It also gets a line of projected points, with its width as
                // the line's width.
                if (!onMain) {
                    item.line = straighten.Along(*path, e.distance, e.distance + item.length);
                    item.lineWidth = item.width;
                }
                // Leaves the loop body here, as item has been moved from and must not reach the
                // push at the end.
                roads.push_back(std::move(item));
                continue;
            }
            case Kind::Gate: {
                // Template names other than these two give four lanes, which is the plain GateRow.
                const int lanes = e.templateName == "GateRow2" ? 2 : e.templateName == "GateRow3" ? 3 : 4;
                const std::vector<int> numbers = Ints(f, "timeAmounts"), active = Ints(f, "activeObstacles");
                for (int l = 0; l < lanes; ++l) {
                    // Lanes the layout gives no number for get 40, 70, 100 and 130 by position.
                    // Three lanes with the numbers 10 and 20 come out as 10, 20 and 100.
                    item.numbers.push_back(size_t(l) < numbers.size() ? numbers[size_t(l)] : 40 + 30 * l);
                    // A lane with no entry counts as closed; only an explicit 0 opens it.
                    item.closed.push_back(size_t(l) < active.size() ? active[size_t(l)] != 0 : true);
                }
                across(track.gate.trackWidth);
                break;
            }
            case Kind::Portal:
                item.numbers = {int(Number(f, "m_AgeAmount", float(track.portal.ageAmount)))};
                across(track.gate.trackWidth);
                break;
            case Kind::HealPool:
            case Kind::AgeingPool:
                item.length = Number(f, "length", kPoolLength);
                across(Number(f, "width", kPoolWidth));
                // The flag tells the two pools whose template name ends in Run from the plain
                // ones, as both share a kind.
                item.flag = e.templateName.ends_with("Run");
                break;
            case Kind::Skull: item.flag = Flag(f, "movingSkull", false); break;
            case Kind::Cars:
                // The cars' road crosses this one, so its width is measured along the level and
                // becomes the item's length.
                item.length = hazards.cars.roadWidth;
                across(track.gate.trackWidth);
                break;
            case Kind::Jump: {
                const game::JumpSettings& j = hazards.jump;
                const int pads = int(Number(f, "padCount", float(j.padCount)));
                // Each pad accounts for one spacing: three pads 4 m apart give a gap of 12 m.
                item.length = float(pads) * j.padSpacing;  // the gap in the road
                item.numbers = {pads};
                item.flag = Flag(f, "m_MovingPads", false);
                for (int p = 0; p < pads; ++p)
                    item.line.push_back({e.distance + float(p) * j.padSpacing + j.padDepth * 0.5f, item.x});
                item.lineWidth = j.padWidth;
                across(track.gate.trackWidth);
                item.range = {Number(f, "m_MinX", j.minX), Number(f, "m_MaxX", j.maxX)};
                break;
            }
            case Kind::Bridge: {
                const game::BridgeSettings& b = hazards.bridge;
                item.length = Number(f, "length", b.length);
                item.numbers = Ints(f, "layouts");
                // With no list in the layout, every bridge layout from the settings counts as
                // possible, by its index.
                if (item.numbers.empty())
                    for (size_t l = 0; l < b.layouts.size(); ++l) item.numbers.push_back(int(l));
                across(track.gate.trackWidth);
                // The first layout's plank middles, evenly along the span.
                if (!item.numbers.empty() && size_t(item.numbers.front()) < b.layouts.size()) {
                    const game::BridgeLayoutSettings& l = b.layouts[size_t(item.numbers.front())];
                    item.lineWidth = l.plankWidth;
                    const size_t n = l.path.size();
                    for (size_t k = 0; k < n; ++k) {
                        // Spreads the entries from the start of the span to its end: three of them
                        // on a 12 m bridge at 100 m fall at 100, 106 and 112. A single entry is
                        // handled apart, since n - 1 would be a division by zero.
                        const float t = n == 1 ? 0.5f : float(k) / float(n - 1);
                        item.line.push_back({item.d + t * item.length, item.x + l.path[k]});
                    }
                    // One point makes no line, so a single plank offset is replaced by two points
                    // that run the whole span.
                    if (n == 1) item.line = {{item.d, item.x + l.path[0]}, {item.d + item.length, item.x + l.path[0]}};
                }
                break;
            }
            case Kind::RedZone:
                item.length = Number(f, "length", hazards.redZone.length);
                item.flag = Flag(f, "fastLaneRight", true);
                across(track.gate.trackWidth);
                break;
            case Kind::Fork: {
                // Keeps what follows the last dot, so "Signs.Left" becomes "Left", and a text
                // without a dot stays whole. A missing or non-string field gives an empty text.
                auto sign = [&](const char* key) {
                    auto it = f.find(key);
                    std::string s = it != f.end() && it->is_string() ? it->get<std::string>() : "";
                    if (const size_t dot = s.rfind('.'); dot != std::string::npos) s = s.substr(dot + 1);
                    return s;
                };
                item.text = sign("m_SignTextL") + " | " + sign("m_SignTextR");
                // With both signs empty only the separator is left, which would otherwise count as
                // a text.
                if (item.text == " | ") item.text.clear();
                break;
            }
            case Kind::SideTrack: {
                const game::SideTrackSettings& t = routes.sideTrack;
                // True means the track lies on the left. Without a side field the value is 1, the
                // right.
                item.flag = int(Number(f, "side", 1.f)) < 0;
                item.lineWidth = track.gate.trackWidth * 0.72f;
                const game::LevelPath* sidePath = sideTrack < sidePaths.size() ? sidePaths[sideTrack] : nullptr;
                // Moves on even when no path was found for this element, so that the count stays
                // in step with the side tracks handled.
                ++sideTrack;
                if (sidePath && sidePath->length() > 0) item.line = straighten.Along(*sidePath, 0.f, sidePath->length());
                item.length = t.bendLength * 2.f + t.straightLength;
                // The partner waits halfway along the run beside the road.
                MapItem partner;
                partner.kind = Kind::Partner;
                partner.templateName = "LOLPickup";
                partner.element = int(i);
                // With a bend of 10 m and a straight of 30 m, the track is 50 m long and this
                // point lies at 10 + 15 = 25 m.
                const float mid = t.bendLength + t.straightLength * 0.5f;
                // Without a built path the partner is placed by the settings alone: the same
                // distance along the road and the track's offset to its side, negative for the
                // left.
                const glm::vec2 p = sidePath ? straighten(sidePath->PointAtDistance(mid))
                                             : glm::vec2(item.d + mid, (item.flag ? -1.f : 1.f) * t.offset);
                partner.d = p.x;
                partner.x = p.y;
                items.push_back(std::move(item));
                items.push_back(std::move(partner));
                // Both items are already in the list, so the common push at the end is skipped.
                continue;
            }
            case Kind::Escalator: {
                const game::EscalatorSettings& s = routes.escalator;
                item.length = game::Escalator::kRun + s.deckLength;
                item.flag = Flag(f, "reversed", false);
                if (e.templateName == "EscalatorDouble") {
                    // Half a width plus 0.1 m to each side leaves 0.2 m between the two. At 3 m
                    // wide their centres lie 1.6 m from the element's own position.
                    const float half = s.width * 0.5f + 0.1f;
                    // The copy is taken before item.x changes, so both halves are shifted from the
                    // same centre.
                    MapItem right = item;
                    item.x -= half;
                    right.x += half;
                    item.width = right.width = s.width;
                    items.push_back(std::move(item));
                    items.push_back(std::move(right));
                    continue;
                }
                across(s.width);
                break;
            }
            case Kind::Checkpoint: across(track.gate.trackWidth); break;
            case Kind::Other: item.text = e.templateName; break;
            // The remaining kinds need no more than their position and keep the item's default
            // size.
            default: break;
        }
        items.push_back(std::move(item));
    }

    // The end platform stands where the definition puts it, its staircase running on along the road.
    const glm::vec3 endWorld = root.transform()->TransformPoint(def->endPlaformPos);
    MapItem platform;
    platform.kind = Kind::EndPlatform;
    platform.templateName = layout.endPlatformTemplate;
    const glm::vec2 endAt = straighten(endWorld);
    platform.d = endAt.x;
    platform.x = endAt.y;
    platform.length = end.TotalLength();
    platform.width = end.width;
    plan.finish = platform.d;
    // The plan runs on to the far end of the staircase, while finish is where the platform begins.
    // At least 1 m keeps the page's row length and scale from becoming zero.
    plan.length = std::max(platform.d + platform.length, 1.f);
    items.push_back(std::move(platform));

    // Roads first, then the other items in layout order, and the end platform last.
    plan.items = std::move(roads);
    for (MapItem& i : items) plan.items.push_back(std::move(i));

    return plan;
}

// Finds how far left and right the drawing must reach between two distances. It starts from the
// road itself, so a stretch without items still has a width, and the page can divide by it.
glm::vec2 LevelPlan::LateralSpan(float d0, float d1) const {
    float lo = -roadWidth * 0.5f, hi = roadWidth * 0.5f;
    for (const MapItem& i : items) {
        // Overlap is enough: an item from 175 to 185 m widens both the row that ends at 180 m and
        // the one that starts there.
        if (i.d <= d1 && i.d + i.length >= d0) {
            lo = std::min(lo, i.x - i.width * 0.5f);
            hi = std::max(hi, i.x + i.width * 0.5f);
        }
        // Lines are tested point by point, apart from the item's own extent, because a side track
        // or another path can lie far from where its item starts.
        for (const glm::vec2& p : i.line)
            if (p.x >= d0 && p.x <= d1) {
                lo = std::min(lo, p.y - i.lineWidth * 0.5f);
                hi = std::max(hi, p.y + i.lineWidth * 0.5f);
            }
    }
    // Half a metre of margin on both sides. With a 5 m road and a side track line at 8 m that is
    // 3.6 m wide, the right edge is 8 + 1.8 = 9.8, and the result is {-3, 10.3}.
    return {lo - 0.5f, hi + 0.5f};
}

}  // namespace levelmap
