/*
 * Bins the scene's elements on a grid over the ground and finds those in a band ahead of the
 * runner. Kinds register rows in the sight table; For compares the scene, table version and
 * element counts with the last build and rebuilds on a difference, running each row's bin before
 * laying out cells, marking roads and scoring branches. Band then gathers entry numbers from the
 * crossed cells and fills one shared result, which holds only until the next Band call or rebuild.
 */
#include "game/runner/track_ahead.h"

#include <algorithm>
#include <cmath>

#include "engine/scene.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"

namespace game {

namespace {

// ValueAlong searches just one cell to each side of a point, so this must not drop below
// kBranchReach or elements within reach would be missed.
constexpr float kCell = 8.f;  // metres of ground per cell side
constexpr float kStretchStep = 4.f;  // metres between the binned points of a long element
constexpr float kBranchLook = 60.f;   // how far down a fork's branch its value is counted
constexpr float kBranchReach = 3.2f;  // sideways from the branch's path
constexpr float kRoadReach = 3.6f;    // an element this near a path (sideways) is on its road

}  // namespace

// ---- the sight table ----

TrackSights& TrackSights::Get() {
    static TrackSights sights;
    return sights;
}

// The lists hold row numbers, which stay valid because rows are only appended until Clear. The
// stable sort keeps equal priorities in registration order: priorities 5, 0, 5 give the order 1,
// 0, 2.
void TrackSights::Register(TrackSight sight) {
    const int k = int(m_rows.size());
    m_rows.push_back(std::move(sight));
    const TrackSight& row = m_rows.back();
    if (row.offer) {
        m_offerOrder.push_back(k);
        std::stable_sort(m_offerOrder.begin(), m_offerOrder.end(),
                         [this](int a, int b) { return m_rows[size_t(a)].priority < m_rows[size_t(b)].priority; });
    }
    if (row.force) m_forcing.push_back(k);
    if (row.hazard) m_hazards.push_back(k);
    if (row.block) m_blocking.push_back(k);
    ++m_version;
}

void TrackSights::Clear() {
    m_rows.clear();
    m_offerOrder.clear();
    m_forcing.clear();
    m_hazards.clear();
    m_blocking.clear();
    // Counted up rather than reset, so an index built before the clear cannot match a table filled
    // again with as many rows.
    ++m_version;
}

void TrackBins::Add(engine::Component& element, glm::vec3 at) {
    // The shared flag is kept beside the raw pointer so Band can learn that an element is gone
    // without touching it.
    m_index.m_entries.push_back({m_kind, &element, element.AliveFlag(), at});
}

void TrackBins::Stretch(engine::Component& element, const engine::Transform& along, float from, float length) {
    // The loop runs up to one step past the end and the min pulls the last point back onto it. A
    // length of 10 from 0 gives points at 0, 4, 8 and 10; a length of 0 gives one point.
    for (float d = from; d < from + length + kStretchStep; d += kStretchStep)
        Add(element, along.TransformPoint({0.f, 0.f, std::min(d, from + length)}));
}

void TrackBins::Margin(float metres) { m_index.m_margin = std::max(m_index.m_margin, metres); }

// ---- the index ----

TrackAhead& TrackAhead::For(engine::Scene& scene) {
    static TrackAhead index;
    if (index.Stale(scene)) index.Build(scene);
    return index;
}

void TrackAhead::Counts(engine::Scene& scene, std::vector<size_t>* out) const {
    out->clear();
    for (const TrackSight& sight : m_sights->Rows()) out->push_back(sight.count ? sight.count(scene) : 0);
}

bool TrackAhead::Stale(engine::Scene& scene) {
    const TrackSights& sights = TrackSights::Get();
    // This test must come first: it ensures m_counts has an entry for each row before the loop
    // below indexes it.
    if (&scene != m_scene || &sights != m_sights || sights.version() != m_sightsVersion) return true;
    // Every element of the last level gone: a new level (or a new scene in the old one's place).
    if (!m_entries.empty() && !*m_entries.front().alive) return true;
    const std::vector<TrackSight>& rows = sights.Rows();
    for (size_t k = 0; k < rows.size(); ++k) {
        const size_t now = rows[k].count ? rows[k].count(scene) : 0;
        if (now > m_counts[k]) return true;  // something new to bin
        // A fall from 10 to 7 makes 7 the baseline, so a later 8 triggers a rebuild; measured
        // against 10 it would go unnoticed.
        m_counts[k] = now;                   // fewer: the dead are skipped where they lie
    }
    return false;
}

void TrackAhead::Build(engine::Scene& scene) {
    m_scene = &scene;
    m_sights = &TrackSights::Get();
    m_sightsVersion = m_sights->version();
    m_entries.clear();
    m_margin = 0;
    // Grouped by kind, each in creation order, so entry order is the order the bot reads them in.
    for (int k = 0; k < int(m_sights->Rows().size()); ++k) {
        TrackBins bins(*this, k);
        if (const auto& bin = m_sights->Rows()[size_t(k)].bin) bin(scene, bins);
    }
    Counts(scene, &m_counts);
    m_band.kinds.assign(m_sights->Rows().size(), {});

    m_cellStart.clear();
    m_cellEntries.clear();
    m_nx = m_nz = 0;
    // Leaves m_nx at 0 and the cell arrays empty; ValueAlong and Band test for this before they
    // touch a cell.
    if (m_entries.empty()) return;
    glm::vec3 lo = m_entries.front().at, hi = lo;
    for (const Entry& e : m_entries) {
        lo = glm::min(lo, e.at);
        hi = glm::max(hi, e.at);
    }
    m_yMin = lo.y - m_margin;
    m_yMax = hi.y + m_margin;
    // The origin is a 2D point, so its y holds a world z.
    m_origin = {lo.x, lo.z};
    // The extra cell takes in the far edge: an extent of 16 m gives 3 cells, and a zero extent
    // still gives 1.
    m_nx = int((hi.x - lo.x) / kCell) + 1;
    m_nz = int((hi.z - lo.z) / kCell) + 1;
    auto cellOf = [this](const Entry& e) {
        const int ix = std::clamp(int((e.at.x - m_origin.x) / kCell), 0, m_nx - 1);
        const int iz = std::clamp(int((e.at.z - m_origin.y) / kCell), 0, m_nz - 1);
        return iz * m_nx + ix;
    };
    // A counting sort: counts go in one place late, then are summed into offsets. Cells holding 2,
    // 0 and 3 entries give 0, 2, 2, 5, so cell c owns the slots from m_cellStart[c] up to, not
    // including, m_cellStart[c + 1].
    m_cellStart.assign(size_t(m_nx * m_nz + 1), 0);
    for (const Entry& e : m_entries) ++m_cellStart[size_t(cellOf(e)) + 1];
    for (size_t i = 1; i < m_cellStart.size(); ++i) m_cellStart[i] += m_cellStart[i - 1];
    m_cellEntries.resize(m_entries.size());
    std::vector<int> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (size_t i = 0; i < m_entries.size(); ++i) m_cellEntries[size_t(fill[size_t(cellOf(m_entries[i]))]++)] = int(i);
    MarkRoads(scene);
    // Comes after the cells are filled, because ValueAlong reads them.
    ScoreBranches();
}

void TrackAhead::MarkRoads(engine::Scene& scene) {
    m_roads.clear();
    const LevelDefiner* level = scene.FindObjectOfType<LevelDefiner>();
    if (!level || level->path.size() < 2) return;  // one road: everything is on it
    for (const LevelPath* p : level->path) m_roads.push_back(p);
    for (Entry& e : m_entries) {
        uint32_t roads = 0;
        // The mask has 32 bits, so paths past the 32nd get none; Band does not filter when asked
        // for one of those.
        for (size_t k = 0; k < m_roads.size() && k < 32; ++k) {
            const glm::vec3 d = m_roads[k]->PointAtDistance(m_roads[k]->ClosestDistance(e.at)) - e.at;
            if (d.x * d.x + d.z * d.z <= kRoadReach * kRoadReach) roads |= 1u << k;
        }
        e.roads = roads ? roads : ~0u;  // on no road: seen from all of them
    }
}

// Each fork's branches are scored once per level, so a frame at a fork only reads two numbers.
void TrackAhead::ScoreBranches() {
    m_branchValues.clear();
    for (const Entry& e : m_entries) {
        const auto& roads = m_sights->Rows()[size_t(e.kind)].roads;
        if (!roads) continue;
        for (const BranchRoad& road : roads(*e.component)) m_branchValues.emplace_back(road.branch, ValueAlong(road));
    }
}

float TrackAhead::ValueAlong(const BranchRoad& road) const {
    const LevelPath* path = road.path;
    if (!path || m_nx == 0) return 0.f;
    const float from = path->ClosestDistance(road.from);
    const float to = std::min(path->length(), from + kBranchLook);
    std::vector<int> seen;
    // Samples 2 m apart with a reach of 3.2 m overlap: on a straight road, a point midway between
    // two is 1 m along from each and still found up to about 3 m sideways.
    for (float s = from; s <= to; s += 2.f) {
        const glm::vec3 p = path->PointAtDistance(s);
        // Floor, not a plain cast, because the path may leave the grid: -0.5 must become cell -1,
        // not 0.
        const int cx = int(std::floor((p.x - m_origin.x) / kCell)), cz = int(std::floor((p.z - m_origin.y) / kCell));
        for (int iz = std::max(0, cz - 1); iz <= std::min(m_nz - 1, cz + 1); ++iz)
            for (int ix = std::max(0, cx - 1); ix <= std::min(m_nx - 1, cx + 1); ++ix) {
                const int cell = iz * m_nx + ix;
                for (int k = m_cellStart[size_t(cell)]; k < m_cellStart[size_t(cell) + 1]; ++k) {
                    const int i = m_cellEntries[size_t(k)];
                    const glm::vec3 d = m_entries[size_t(i)].at - p;
                    if (d.x * d.x + d.z * d.z <= kBranchReach * kBranchReach) seen.push_back(i);
                }
            }
    }
    // Overlapping samples note the same entry repeatedly; it must add its worth once.
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    float value = 0;
    for (int i : seen) {
        const Entry& e = m_entries[size_t(i)];
        if (const auto& worth = m_sights->Rows()[size_t(e.kind)].worth) value += worth(*e.component);
    }
    return value;
}

float TrackAhead::BranchValue(const void* branch) const {
    for (const auto& [b, value] : m_branchValues)
        if (b == branch) return value;
    return 0.f;
}

void TrackAhead::Gather(int cell, const glm::vec3& axis, float offset, float lo, float hi) {
    for (int k = m_cellStart[size_t(cell)]; k < m_cellStart[size_t(cell) + 1]; ++k) {
        const int i = m_cellEntries[size_t(k)];
        const float z = glm::dot(axis, m_entries[size_t(i)].at) + offset;
        if (z >= lo && z <= hi) m_found.push_back(i);
    }
}

const TrackInSight& TrackAhead::Band(const glm::mat4& worldToLocal, float nearZ, float farZ, const LevelPath* road) {
    for (auto& kind : m_band.kinds) kind.clear();
    m_found.clear();
    if (m_entries.empty()) return m_band;

    // Local z is affine in the world point: axis · p + offset.
    const glm::vec3 axis(worldToLocal[0][2], worldToLocal[1][2], worldToLocal[2][2]);
    const float offset = worldToLocal[3][2];
    // The margin is in world metres, so it is scaled by how much local z changes per metre; the
    // small constants absorb rounding.
    const float pad = glm::length(axis) * (m_margin + 0.05f) + 0.05f;
    const float lo = nearZ - pad, hi = farZ + pad;
    // The cells whose ground the band crosses at any of the elements' heights.
    const float y0 = axis.y * m_yMin, y1 = axis.y * m_yMax;
    // What is left for the ground part, axis.x * x + axis.z * z, once height is taken out. Taking
    // the largest height term from the low limit and the smallest from the high one only widens
    // the range: terms of 0 to 0.5 lower fLo by 0.5 and leave fHi alone.
    const float fLo = lo - offset - std::max(y0, y1), fHi = hi - offset - std::min(y0, y1);
    // Lines of cells run along the axis that changes local z most, which keeps the divisor below
    // as large as possible.
    const bool alongZ = std::fabs(axis.z) >= std::fabs(axis.x);
    const float across = alongZ ? axis.z : axis.x, side = alongZ ? axis.x : axis.z;
    const int lines = alongZ ? m_nx : m_nz, cellsPerLine = alongZ ? m_nz : m_nx;
    const float lineOrigin = alongZ ? m_origin.x : m_origin.y, cellOrigin = alongZ ? m_origin.y : m_origin.x;
    for (int line = 0; line < lines; ++line) {
        int first = 0, last = cellsPerLine - 1;
        // With almost no ground slope in either direction the limits say nothing about position,
        // so whole lines are searched and Gather decides.
        if (std::fabs(across) > 1e-6f) {
            const float a = lineOrigin + float(line) * kCell, b = a + kCell;
            // Both edges of the line against both limits; the extremes of the four bound the
            // crossing whatever the signs. With across 1, side 0, limits 10 and 50 and origin 0,
            // cells 1 to 6 are visited.
            const float c[4] = {(fLo - side * a) / across, (fLo - side * b) / across, (fHi - side * a) / across,
                                (fHi - side * b) / across};
            const float from = std::min({c[0], c[1], c[2], c[3]}), to = std::max({c[0], c[1], c[2], c[3]});
            const float cellsFrom = std::floor((from - cellOrigin) / kCell), cellsTo = std::floor((to - cellOrigin) / kCell);
            // Compared and clamped as floats, since a tiny divisor can give values too large for
            // an int.
            if (cellsTo < 0.f || cellsFrom > float(cellsPerLine - 1)) continue;
            first = int(std::max(0.f, cellsFrom));
            last = int(std::min(float(cellsPerLine - 1), cellsTo));
        }
        for (int cell = first; cell <= last; ++cell) Gather(alongZ ? cell * m_nx + line : line * m_nx + cell, axis, offset, lo, hi);
    }

    // With no road given, or one not among the level's paths, all bits stay set and nothing is
    // filtered out.
    uint32_t onRoad = ~0u;
    for (size_t k = 0; k < m_roads.size() && k < 32; ++k)
        if (m_roads[k] == road) onRoad = 1u << k;
    // Cells were visited in grid order; sorting restores binning order and puts an element's
    // consecutive points side by side for the check against last.
    std::sort(m_found.begin(), m_found.end());
    const engine::Component* last = nullptr;
    for (int i : m_found) {
        const Entry& e = m_entries[size_t(i)];
        // The alive flag must be read before the component is dereferenced. Since last is set only
        // for accepted entries, an element whose first point is off the road can still enter by a
        // later one.
        if (e.component == last || !(e.roads & onRoad) || !*e.alive || !e.component->gameObject()->activeInHierarchy()) continue;
        last = e.component;  // an element binned at several points counts once
        m_band.kinds[size_t(e.kind)].push_back(e.component);
    }
    return m_band;
}

}  // namespace game
