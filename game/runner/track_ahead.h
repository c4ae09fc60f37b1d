#pragma once
// What the autoplay bot reads of the track, indexed by where it lies: gate rows, portal rows,
// pills and hearts, cash, skulls, road crossings, jump sections, bridges, red zones, roadside
// machines, forks, side tracks, waiting babies and escalators of the active scene, binned once per
// level on a grid over the level's ground. A frame asks for the band in front of the runner and visits only the cells that
// band crosses, so its cost follows what lies within the look-ahead, not the level's length.
//
// The band is the runner's own view ("ahead" is along its heading, sideways without limit), which
// on a level that turns back on itself takes in the other legs of the path too, as the bot always
// has. The index is rebuilt when the scene or its set of these elements changes; elements keep
// their places on the ground (a sweeping skull or pad moves within a margin the index allows for).
// Elements that stretch along the road (jump sections, bridges, red zones) are binned at points
// along their length, so any part of one in the band brings it in.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Component;
class Scene;
}  // namespace engine

namespace game {

class ATMScript;
class BabySpawner;
class Bridge;
class CarsObstacle;
class Cash;
class DeathSkull;
class Escalator;
class HealthPickup;
class ItemDispenser;
class JumpObstacle;
class LevelPath;
class ObstaclePortalRow;
class ObstacleRow;
class PathSplitter;
class PathSwitcher;
class RedZoneFastPathCollider;
class SideTrackRewardSwitcher;

// Live elements of active objects, each list in creation order (the order the scene's own
// search gives), so whatever reads them decides ties as a search of the whole scene would.
struct TrackInSight {
    std::vector<ObstacleRow*> gateRows;
    std::vector<ObstaclePortalRow*> portalRows;
    std::vector<HealthPickup*> pills;
    std::vector<Cash*> cash;
    std::vector<DeathSkull*> skulls;
    std::vector<CarsObstacle*> cars;
    std::vector<JumpObstacle*> jumps;
    std::vector<Bridge*> bridges;
    std::vector<RedZoneFastPathCollider*> redZones;  // each zone by its fast lane
    std::vector<ATMScript*> atms;
    std::vector<ItemDispenser*> dispensers;
    std::vector<PathSplitter*> forks;
    std::vector<SideTrackRewardSwitcher*> sideTracks;
    std::vector<BabySpawner*> babies;
    std::vector<Escalator*> escalators;
};

class TrackAhead {
public:
    // The index of the active scene (built or rebuilt as needed).
    static TrackAhead& For(engine::Scene& scene);

    // Every element that may lie with its local z in (nearZ, farZ] of the space `worldToLocal`
    // maps into, and perhaps a few more just outside; the caller makes the exact test. Given the
    // level path the runner follows, only the elements on that path's road: beside a fork's branch
    // runs the other branch, which the runner cannot reach.
    const TrackInSight& Band(const glm::mat4& worldToLocal, float nearZ, float farZ, const LevelPath* road = nullptr);

    // How many elements the index holds; for tests and benchmarks.
    size_t size() const { return m_entries.size(); }

    // What lies along the path a fork's switcher leads to, scored once when the index is built:
    // pills, hearts, babies and cash count for it, skulls and dear gates against it.
    float BranchValue(const PathSwitcher* branch) const;

private:
    enum class Kind { GateRow, PortalRow, Pill, Cash, Skull, Cars, Jump, Bridge, RedZone, Atm, Dispenser,
                      Fork, SideTrack, Baby, Escalator, Count };
    static constexpr int kKinds = int(Kind::Count);
    struct Entry {
        Kind kind;
        engine::Component* component;
        std::shared_ptr<bool> alive;
        int rank;       // place in the scene's creation order among its kind
        glm::vec3 at;   // where it is binned
        uint32_t roads = ~0u;  // the level paths (by index) whose road it is on
    };

    bool Stale(engine::Scene& scene);
    void Build(engine::Scene& scene);
    void Gather(int cell, const glm::vec3& axis, float offset, float lo, float hi);
    void MarkRoads(engine::Scene& scene);
    void ScoreBranches();
    float ValueAlong(const PathSwitcher& branch) const;
    void Counts(engine::Scene& scene, size_t out[kKinds]) const;

    engine::Scene* m_scene = nullptr;
    size_t m_counts[kKinds] = {};
    std::vector<std::pair<const PathSwitcher*, float>> m_branchValues;
    std::vector<const LevelPath*> m_roads;  // the level's paths when the index was built
    std::vector<Entry> m_entries;
    float m_margin = 0;  // farthest an element's tested point may be from where it is binned
    float m_yMin = 0, m_yMax = 0;
    glm::vec2 m_origin{0.f};
    int m_nx = 0, m_nz = 0;
    std::vector<int> m_cellStart;  // m_nx * m_nz + 1 offsets into m_cellEntries
    std::vector<int> m_cellEntries;
    std::vector<int> m_found;
    TrackInSight m_band;
};

}  // namespace game
