#pragma once
// What the autoplay bot reads of the track, indexed by where it lies. Each kind of element tells
// the bot what it sees of it through its row of the sight table (TrackSight), registered from the
// element's own unit: where it lies along the ground, the place it offers to head for, where it
// leaves the runner no choice, the point or the places across the road it makes the runner keep
// off, and what it is worth down a fork's branch. The bot itself knows no kind.
//
// The elements of the active scene are binned once per level on a grid over the level's ground. A
// frame asks for the band in front of the runner and visits only the cells that band crosses, so
// its cost follows what lies within the look-ahead, not the level's length.
//
// The band is the runner's own view ("ahead" is along its heading, sideways without limit), which
// on a level that turns back on itself takes in the other legs of the path too, as the bot always
// has. The index is rebuilt when the scene or its set of these elements changes; elements keep
// their places on the ground (a part that sweeps across the road moves within a margin the index
// allows for). Elements that stretch along the road are binned at points along their length, so
// any part of one in the band brings it in.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Component;
class Scene;
class Transform;
}  // namespace engine

namespace game {

class AutoplaySkill;
class Character;
class LevelPath;
class TrackAhead;
struct AutoplayAim;
struct AutoplaySettings;
struct TrackInSight;

// The runner's frame for one plan: x to the right of its path, z ahead.
struct BotView {
    const Character& runner;
    const AutoplaySettings& settings;
    glm::mat4 toRunner;
    const TrackInSight& sight;
    const TrackAhead& index;
    AutoplaySkill* skill;  // null for the plain bot
    glm::vec3 Relative(glm::vec3 world) const { return glm::vec3(toRunner * glm::vec4(world, 1.f)); }
};

// A stretch across the road the runner should not be in now.
struct BotSpan {
    float lo, hi;
    bool wall = false;  // the runner is already beside it: it cannot slide through
    bool soft = false;  // kept from unless what is not soft leaves no other place
    bool Holds(float x) const { return x > lo && x < hi; }
};

// A road a fork leads down, scored once per level by what lies along it.
struct BranchRoad {
    const void* branch;      // what the fork's offer asks BranchValue about
    const LevelPath* path;   // the road
    glm::vec3 from;          // where on the ground it starts
};

// Where an element is binned: called by a kind's `bin` for every element of the scene.
class TrackBins {
public:
    void Add(engine::Component& element, glm::vec3 at);
    // Points every few metres of `length` along `along`'s forward from `from` on.
    void Stretch(engine::Component& element, const engine::Transform& along, float from, float length);
    // A part of an element may be this far from where the element is binned.
    void Margin(float metres);

private:
    friend class TrackAhead;
    TrackBins(TrackAhead& index, int kind) : m_index(index), m_kind(kind) {}
    TrackAhead& m_index;
    int m_kind;
};

// What the bot sees of one kind of element.
struct TrackSight {
    std::string name;
    // How many the scene holds (one more and the index is rebuilt), and where each one lies, in
    // the order the scene's own search gives.
    std::function<size_t(engine::Scene&)> count;
    std::function<void(engine::Scene&, TrackBins&)> bin;
    // Offers a place to head for: `consider(where it lies from the runner, the sideways aim)`. Of
    // offers equally far ahead, the kind with the lower `priority` wins, then the first offered.
    std::function<void(const BotView&, engine::Component&, const std::function<void(glm::vec3, float)>& consider)> offer;
    int priority = 0;
    // Where the road leaves no choice: replaces the aim and returns true.
    std::function<bool(const BotView&, engine::Component&, AutoplayAim*)> force;
    // A point to keep `hazardMargin` away from, where it is now; none while it harms nobody.
    std::function<std::optional<glm::vec3>(engine::Component&)> hazard;
    // The stretches across the road it blocks now.
    std::function<void(const BotView&, engine::Component&, std::vector<BotSpan>*)> block;
    // The roads a fork leads down, and what an element is worth lying along one (for or against).
    std::function<std::vector<BranchRoad>(engine::Component&)> roads;
    std::function<float(engine::Component&)> worth;

    // A row for the components of type T, binned where each one stands.
    template <class T>
    static TrackSight Of(std::string name);
};

// The sight table: a kind per row, in the order registered (the order the index holds them in).
class TrackSights {
public:
    static TrackSights& Get();
    void Register(TrackSight sight);
    void Clear();
    const std::vector<TrackSight>& Rows() const { return m_rows; }
    // The rows with an offer, by priority; the rows that force, mark a hazard or block, in order.
    const std::vector<int>& OfferOrder() const { return m_offerOrder; }
    const std::vector<int>& Forcing() const { return m_forcing; }
    const std::vector<int>& Hazards() const { return m_hazards; }
    const std::vector<int>& Blocking() const { return m_blocking; }
    // Changes with every registration, so an index built from older rows is rebuilt.
    size_t version() const { return m_version; }

private:
    std::vector<TrackSight> m_rows;
    std::vector<int> m_offerOrder, m_forcing, m_hazards, m_blocking;
    size_t m_version = 0;
};

// Live elements of active objects in the band, by kind (a row of the sight table), each in
// creation order, so whatever reads them decides ties as a search of the whole scene would.
struct TrackInSight {
    std::vector<std::vector<engine::Component*>> kinds;

    // Every element of type T in the band (for tests).
    template <class T>
    std::vector<T*> All() const {
        std::vector<T*> out;
        for (const auto& kind : kinds)
            for (engine::Component* c : kind)
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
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

    // What lies along a road a fork leads down, scored once when the index is built: the sum of
    // the worth of what lies along it.
    float BranchValue(const void* branch) const;

private:
    friend class TrackBins;
    struct Entry {
        int kind;
        engine::Component* component;
        std::shared_ptr<bool> alive;
        glm::vec3 at;          // where it is binned
        uint32_t roads = ~0u;  // the level paths (by index) whose road it is on
    };

    bool Stale(engine::Scene& scene);
    void Build(engine::Scene& scene);
    void Gather(int cell, const glm::vec3& axis, float offset, float lo, float hi);
    void MarkRoads(engine::Scene& scene);
    void ScoreBranches();
    float ValueAlong(const BranchRoad& road) const;
    void Counts(engine::Scene& scene, std::vector<size_t>* out) const;

    engine::Scene* m_scene = nullptr;
    const TrackSights* m_sights = nullptr;
    size_t m_sightsVersion = 0;
    std::vector<size_t> m_counts;
    std::vector<std::pair<const void*, float>> m_branchValues;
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

#include "engine/scene.h"

namespace game {

template <class T>
TrackSight TrackSight::Of(std::string name) {
    TrackSight s;
    s.name = std::move(name);
    s.count = [](engine::Scene& scene) { return scene.CountOfType<T>(); };
    s.bin = [](engine::Scene& scene, TrackBins& bins) {
        for (T* t : scene.FindObjectsOfType<T>(true)) bins.Add(*t, t->transform()->position());
    };
    return s;
}

}  // namespace game
