#pragma once
// Where a scene's mesh renderers are, so a frame looks only at those that can be in the camera's
// view: a grid of square cells on the ground plane that holds each renderer by the centre of its
// world bounds, brought up to date every frame from the transforms and meshes that changed.
// Renderers too big for a cell sit in a list that every frame looks at.
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/graphics.h"

namespace render {

// The six planes of a view-projection (inside: dot(xyz, p) + w >= 0), and the renderer's test of
// world bounds against them.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
    }
    bool Intersects(const engine::Aabb& b) const {
        glm::vec3 c = b.Center(), h = b.HalfExtents();
        for (const glm::vec4& p : planes) {
            float r = h.x * std::abs(p.x) + h.y * std::abs(p.y) + h.z * std::abs(p.z);
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        }
        return true;
    }
};

// The ground-plane box (x, z) holding the centre of every box with half-extents up to `grow` that
// passes Frustum::Intersects. False when the planes bound no finite region.
bool FrustumReachXZ(const Frustum& f, float grow, glm::vec2* lo, glm::vec2* hi);

class MeshGrid {
public:
    static constexpr float kCell = 16.f;  // metres; also the largest half-size a cell holds

    // Follows the scene's renderers: new, destroyed, moved, or given another or a changed mesh.
    // Those that cannot be drawn (inactive or disabled) are placed once they can; `hooksRun` is
    // false for a scene that runs no lifecycle hooks (a template scene), which is then asked every
    // time.
    void Sync(const engine::MeshRenderer::SceneList& list, bool hooksRun = true);
    // Positions in the scene's list of the renderers whose bounds may pass the frustum, in no
    // particular order (some may have been switched off since they were placed).
    void Query(const Frustum& f, std::vector<uint32_t>& slots) const;
    // World bounds of the renderer at a position, as of the last Sync.
    const engine::Aabb& Bounds(uint32_t slot) const { return m_entries[slot].bounds; }
    size_t largeCount() const { return m_large.size(); }

private:
    enum class Where : uint8_t { Nowhere, Cell, Large };
    // What every frame reads, kept small and apart: the transform of a placed renderer (null
    // while it is not placed) and its version when it was.
    struct Watch {
        const engine::Transform* transform = nullptr;
        uint64_t version = 0;
    };
    struct Entry {
        uint64_t meshId = 0, meshVersion = 0;
        engine::Aabb bounds;
        uint64_t cell = 0;
        uint32_t pos = 0;  // in its cell's list or in m_large
        Where where = Where::Nowhere;
    };
    void Place(uint32_t slot);   // files it where its bounds are
    void Unfile(uint32_t slot);  // takes it out of its cell or the large list
    void Remove(uint32_t slot);  // unplaced: forgotten until it can be drawn again
    static uint64_t CellKey(int64_t x, int64_t z) { return (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(z)); }

    uint64_t m_layout = 0;
    uint32_t m_known = 0;  // positions seen by the last Sync
    uint64_t m_meshChanges = ~uint64_t(0), m_enables = ~uint64_t(0);
    std::vector<Watch> m_watch;    // by position in the scene's list
    std::vector<Entry> m_entries;  // by position in the scene's list
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_cells;
    std::vector<uint32_t> m_large;
};

}  // namespace render
