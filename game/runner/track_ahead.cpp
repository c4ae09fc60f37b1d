#include "game/runner/track_ahead.h"

#include <algorithm>
#include <cmath>

#include "engine/scene.h"
#include "game/core/level_definer.h"
#include "game/core/level_path.h"
#include "game/runner/death_skull.h"
#include "game/runner/followers.h"
#include "game/track/bridge.h"
#include "game/track/cars_obstacle.h"
#include "game/track/escalator.h"
#include "game/track/jump_pads.h"
#include "game/track/obstacle.h"
#include "game/track/obstacle_portal.h"
#include "game/track/obstacle_row.h"
#include "game/track/path_switcher.h"
#include "game/track/pickups.h"
#include "game/track/red_zone.h"
#include "game/track/roadside_machines.h"
#include "game/track/side_track.h"

namespace game {

namespace {

constexpr float kCell = 8.f;  // metres of ground per cell side
constexpr float kStretchStep = 4.f;  // metres between the binned points of a long element
constexpr float kBranchLook = 60.f;   // how far down a fork's branch its value is counted
constexpr float kBranchReach = 3.2f;  // sideways from the branch's path
constexpr float kRoadReach = 3.6f;    // an element this near a path (sideways) is on its road

template <class T>
size_t Count(engine::Scene& scene) {
    return scene.CountOfType<T>();
}

float MaxAbs(glm::vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

}  // namespace

TrackAhead& TrackAhead::For(engine::Scene& scene) {
    static TrackAhead index;
    if (index.Stale(scene)) index.Build(scene);
    return index;
}

void TrackAhead::Counts(engine::Scene& scene, size_t out[kKinds]) const {
    out[int(Kind::GateRow)] = Count<ObstacleRow>(scene);
    out[int(Kind::PortalRow)] = Count<ObstaclePortalRow>(scene);
    out[int(Kind::Pill)] = Count<HealthPickup>(scene);
    out[int(Kind::Cash)] = Count<Cash>(scene);
    out[int(Kind::Skull)] = Count<DeathSkull>(scene);
    out[int(Kind::Cars)] = Count<CarsObstacle>(scene);
    out[int(Kind::Jump)] = Count<JumpObstacle>(scene);
    out[int(Kind::Bridge)] = Count<Bridge>(scene);
    out[int(Kind::RedZone)] = Count<RedZoneFastPathCollider>(scene);
    out[int(Kind::Atm)] = Count<ATMScript>(scene);
    out[int(Kind::Dispenser)] = Count<ItemDispenser>(scene);
    out[int(Kind::Fork)] = Count<PathSplitter>(scene);
    out[int(Kind::SideTrack)] = Count<SideTrackRewardSwitcher>(scene);
    out[int(Kind::Baby)] = Count<BabySpawner>(scene);
    out[int(Kind::Escalator)] = Count<Escalator>(scene);
}

bool TrackAhead::Stale(engine::Scene& scene) {
    if (&scene != m_scene) return true;
    // Every element of the last level gone: a new level (or a new scene in the old one's place).
    if (!m_entries.empty() && !*m_entries.front().alive) return true;
    size_t now[kKinds];
    Counts(scene, now);
    for (int k = 0; k < kKinds; ++k) {
        if (now[k] > m_counts[k]) return true;  // something new to bin
        m_counts[k] = now[k];                   // fewer: the dead are skipped where they lie
    }
    return false;
}

void TrackAhead::Build(engine::Scene& scene) {
    m_scene = &scene;
    m_entries.clear();
    m_margin = 0;
    auto add = [this](Kind kind, engine::Component* c, int rank, glm::vec3 at) {
        m_entries.push_back({kind, c, c->AliveFlag(), rank, at});
    };
    // Grouped by kind, each in creation order, so entry order is the order the bot reads them in.
    int rank = 0;
    for (ObstacleRow* row : scene.FindObjectsOfType<ObstacleRow>(true)) add(Kind::GateRow, row, rank++, row->transform()->position());
    rank = 0;
    for (ObstaclePortalRow* row : scene.FindObjectsOfType<ObstaclePortalRow>(true)) {
        for (const ObstaclePortal* portal : {row->m_obstaclePortalLeft, row->m_obstaclePortalRight})
            if (portal) add(Kind::PortalRow, row, rank, portal->transform()->position());
        ++rank;
    }
    rank = 0;
    for (HealthPickup* pill : scene.FindObjectsOfType<HealthPickup>(true)) add(Kind::Pill, pill, rank++, pill->transform()->position());
    rank = 0;
    for (Cash* cash : scene.FindObjectsOfType<Cash>(true)) add(Kind::Cash, cash, rank++, cash->transform()->position());
    rank = 0;
    for (DeathSkull* skull : scene.FindObjectsOfType<DeathSkull>(true)) {
        add(Kind::Skull, skull, rank++, skull->transform()->position());
        // The skull itself sweeps up to a unit either side of where it started.
        if (skull->skull)
            m_margin = std::max(m_margin, (glm::length(skull->skull->transform()->localPosition()) + 2.f) *
                                              MaxAbs(skull->transform()->lossyScale()));
    }
    // A long element is binned along its length, from `from` for `length` along `t`'s forward.
    auto stretch = [&](Kind kind, engine::Component* c, int r, const engine::Transform* t, float from, float length) {
        for (float d = from; d < from + length + kStretchStep; d += kStretchStep)
            add(kind, c, r, t->TransformPoint({0.f, 0.f, std::min(d, from + length)}));
    };
    rank = 0;
    // A crossing counts until the runner is past its far lane.
    for (CarsObstacle* cars : scene.FindObjectsOfType<CarsObstacle>(true)) stretch(Kind::Cars, cars, rank++, cars->transform(), -2.f, 4.f);
    rank = 0;
    for (JumpObstacle* jump : scene.FindObjectsOfType<JumpObstacle>(true)) {
        add(Kind::Jump, jump, rank, jump->transform()->position());
        for (engine::GameObject* pad : jump->m_jumpPads)
            if (pad) add(Kind::Jump, jump, rank, pad->transform()->position());
        ++rank;
        // Pads sweep across the road.
        m_margin = std::max(m_margin, std::max(std::fabs(jump->m_minX), std::fabs(jump->m_maxX)) * MaxAbs(jump->transform()->lossyScale()));
    }
    rank = 0;
    for (Bridge* bridge : scene.FindObjectsOfType<Bridge>(true)) {
        if (bridge->m_button) add(Kind::Bridge, bridge, rank, bridge->m_button->transform()->position());
        stretch(Kind::Bridge, bridge, rank++, bridge->transform(), 0.f, bridge->m_length);
    }
    rank = 0;
    for (RedZoneFastPathCollider* lane : scene.FindObjectsOfType<RedZoneFastPathCollider>(true)) {
        const engine::Transform* zone = lane->transform()->parent() ? lane->transform()->parent() : lane->transform();
        const auto* box = lane->GetComponent<engine::BoxCollider>();
        stretch(Kind::RedZone, lane, rank++, zone, 0.f, box ? box->center.Get().z + box->size.Get().z * 0.5f : 0.f);
    }
    rank = 0;
    for (ATMScript* atm : scene.FindObjectsOfType<ATMScript>(true)) add(Kind::Atm, atm, rank++, atm->transform()->position());
    rank = 0;
    for (ItemDispenser* d : scene.FindObjectsOfType<ItemDispenser>(true)) add(Kind::Dispenser, d, rank++, d->transform()->position());
    rank = 0;
    for (PathSplitter* fork : scene.FindObjectsOfType<PathSplitter>(true)) add(Kind::Fork, fork, rank++, fork->transform()->position());
    rank = 0;
    for (SideTrackRewardSwitcher* side : scene.FindObjectsOfType<SideTrackRewardSwitcher>(true))
        if (side->m_pathSwitcher) add(Kind::SideTrack, side, rank++, side->m_pathSwitcher->transform()->position());
    rank = 0;
    for (BabySpawner* baby : scene.FindObjectsOfType<BabySpawner>(true)) add(Kind::Baby, baby, rank++, baby->transform()->position());
    rank = 0;
    for (Escalator* escalator : scene.FindObjectsOfType<Escalator>(true))
        add(Kind::Escalator, escalator, rank++, escalator->transform()->position());
    Counts(scene, m_counts);

    m_cellStart.clear();
    m_cellEntries.clear();
    m_nx = m_nz = 0;
    if (m_entries.empty()) return;
    glm::vec3 lo = m_entries.front().at, hi = lo;
    for (const Entry& e : m_entries) {
        lo = glm::min(lo, e.at);
        hi = glm::max(hi, e.at);
    }
    m_yMin = lo.y - m_margin;
    m_yMax = hi.y + m_margin;
    m_origin = {lo.x, lo.z};
    m_nx = int((hi.x - lo.x) / kCell) + 1;
    m_nz = int((hi.z - lo.z) / kCell) + 1;
    auto cellOf = [this](const Entry& e) {
        const int ix = std::clamp(int((e.at.x - m_origin.x) / kCell), 0, m_nx - 1);
        const int iz = std::clamp(int((e.at.z - m_origin.y) / kCell), 0, m_nz - 1);
        return iz * m_nx + ix;
    };
    m_cellStart.assign(size_t(m_nx * m_nz + 1), 0);
    for (const Entry& e : m_entries) ++m_cellStart[size_t(cellOf(e)) + 1];
    for (size_t i = 1; i < m_cellStart.size(); ++i) m_cellStart[i] += m_cellStart[i - 1];
    m_cellEntries.resize(m_entries.size());
    std::vector<int> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (size_t i = 0; i < m_entries.size(); ++i) m_cellEntries[size_t(fill[size_t(cellOf(m_entries[i]))]++)] = int(i);
    MarkRoads(scene);
    ScoreBranches();
}

void TrackAhead::MarkRoads(engine::Scene& scene) {
    m_roads.clear();
    const LevelDefiner* level = scene.FindObjectOfType<LevelDefiner>();
    if (!level || level->path.size() < 2) return;  // one road: everything is on it
    for (const LevelPath* p : level->path) m_roads.push_back(p);
    for (Entry& e : m_entries) {
        uint32_t roads = 0;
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
        if (e.kind != Kind::Fork) continue;
        const auto* fork = static_cast<const PathSplitter*>(e.component);
        for (const PathSwitcher* branch : {fork->Left(), fork->Right()})
            if (branch) m_branchValues.emplace_back(branch, ValueAlong(*branch));
    }
}

float TrackAhead::ValueAlong(const PathSwitcher& branch) const {
    const LevelPath* path = branch.TargetPath();
    if (!path || m_nx == 0) return 0.f;
    const float from = path->ClosestDistance(branch.transform()->position());
    const float to = std::min(path->length(), from + kBranchLook);
    std::vector<int> seen;
    for (float s = from; s <= to; s += 2.f) {
        const glm::vec3 p = path->PointAtDistance(s);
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
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    float value = 0;
    for (int i : seen) {
        const Entry& e = m_entries[size_t(i)];
        switch (e.kind) {
            case Kind::Pill: value += static_cast<const HealthPickup*>(e.component)->fullHealth ? 6.f : 4.f; break;
            case Kind::Cash: value += 0.5f; break;
            case Kind::Skull: value -= 3.f; break;
            case Kind::Baby: value += 8.f; break;
            case Kind::GateRow: {
                const auto* row = static_cast<const ObstacleRow*>(e.component);
                int lowest = 0;
                for (size_t g = 0; g < row->timeAmounts.size(); ++g)
                    if (g >= row->activeObstacles.size() || row->activeObstacles[g])
                        lowest = lowest == 0 ? row->timeAmounts[g] : std::min(lowest, int(row->timeAmounts[g]));
                value -= float(lowest) / 40.f;  // the months a wait at its lowest gate costs
                break;
            }
            default: break;
        }
    }
    return value;
}

float TrackAhead::BranchValue(const PathSwitcher* branch) const {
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
    m_band.gateRows.clear();
    m_band.portalRows.clear();
    m_band.pills.clear();
    m_band.cash.clear();
    m_band.skulls.clear();
    m_band.cars.clear();
    m_band.jumps.clear();
    m_band.bridges.clear();
    m_band.redZones.clear();
    m_band.atms.clear();
    m_band.dispensers.clear();
    m_band.forks.clear();
    m_band.sideTracks.clear();
    m_band.babies.clear();
    m_band.escalators.clear();
    m_found.clear();
    if (m_entries.empty()) return m_band;

    // Local z is affine in the world point: axis · p + offset.
    const glm::vec3 axis(worldToLocal[0][2], worldToLocal[1][2], worldToLocal[2][2]);
    const float offset = worldToLocal[3][2];
    const float pad = glm::length(axis) * (m_margin + 0.05f) + 0.05f;
    const float lo = nearZ - pad, hi = farZ + pad;
    // The cells whose ground the band crosses at any of the elements' heights.
    const float y0 = axis.y * m_yMin, y1 = axis.y * m_yMax;
    const float fLo = lo - offset - std::max(y0, y1), fHi = hi - offset - std::min(y0, y1);
    const bool alongZ = std::fabs(axis.z) >= std::fabs(axis.x);
    const float across = alongZ ? axis.z : axis.x, side = alongZ ? axis.x : axis.z;
    const int lines = alongZ ? m_nx : m_nz, cellsPerLine = alongZ ? m_nz : m_nx;
    const float lineOrigin = alongZ ? m_origin.x : m_origin.y, cellOrigin = alongZ ? m_origin.y : m_origin.x;
    for (int line = 0; line < lines; ++line) {
        int first = 0, last = cellsPerLine - 1;
        if (std::fabs(across) > 1e-6f) {
            const float a = lineOrigin + float(line) * kCell, b = a + kCell;
            const float c[4] = {(fLo - side * a) / across, (fLo - side * b) / across, (fHi - side * a) / across,
                                (fHi - side * b) / across};
            const float from = std::min({c[0], c[1], c[2], c[3]}), to = std::max({c[0], c[1], c[2], c[3]});
            const float cellsFrom = std::floor((from - cellOrigin) / kCell), cellsTo = std::floor((to - cellOrigin) / kCell);
            if (cellsTo < 0.f || cellsFrom > float(cellsPerLine - 1)) continue;
            first = int(std::max(0.f, cellsFrom));
            last = int(std::min(float(cellsPerLine - 1), cellsTo));
        }
        for (int cell = first; cell <= last; ++cell) Gather(alongZ ? cell * m_nx + line : line * m_nx + cell, axis, offset, lo, hi);
    }

    uint32_t onRoad = ~0u;
    for (size_t k = 0; k < m_roads.size() && k < 32; ++k)
        if (m_roads[k] == road) onRoad = 1u << k;
    std::sort(m_found.begin(), m_found.end());
    const engine::Component* last = nullptr;
    for (int i : m_found) {
        const Entry& e = m_entries[size_t(i)];
        if (e.component == last || !(e.roads & onRoad) || !*e.alive || !e.component->gameObject()->activeInHierarchy()) continue;
        last = e.component;  // a portal row is binned once for each of its portals
        switch (e.kind) {
            case Kind::GateRow: m_band.gateRows.push_back(static_cast<ObstacleRow*>(e.component)); break;
            case Kind::PortalRow: m_band.portalRows.push_back(static_cast<ObstaclePortalRow*>(e.component)); break;
            case Kind::Pill: m_band.pills.push_back(static_cast<HealthPickup*>(e.component)); break;
            case Kind::Cash: m_band.cash.push_back(static_cast<Cash*>(e.component)); break;
            case Kind::Skull: m_band.skulls.push_back(static_cast<DeathSkull*>(e.component)); break;
            case Kind::Cars: m_band.cars.push_back(static_cast<CarsObstacle*>(e.component)); break;
            case Kind::Jump: m_band.jumps.push_back(static_cast<JumpObstacle*>(e.component)); break;
            case Kind::Bridge: m_band.bridges.push_back(static_cast<Bridge*>(e.component)); break;
            case Kind::RedZone: m_band.redZones.push_back(static_cast<RedZoneFastPathCollider*>(e.component)); break;
            case Kind::Atm: m_band.atms.push_back(static_cast<ATMScript*>(e.component)); break;
            case Kind::Dispenser: m_band.dispensers.push_back(static_cast<ItemDispenser*>(e.component)); break;
            case Kind::Fork: m_band.forks.push_back(static_cast<PathSplitter*>(e.component)); break;
            case Kind::SideTrack: m_band.sideTracks.push_back(static_cast<SideTrackRewardSwitcher*>(e.component)); break;
            case Kind::Baby: m_band.babies.push_back(static_cast<BabySpawner*>(e.component)); break;
            case Kind::Escalator: m_band.escalators.push_back(static_cast<Escalator*>(e.component)); break;
            case Kind::Count: break;
        }
    }
    return m_band;
}

}  // namespace game
