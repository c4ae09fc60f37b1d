#include "render/mesh_grid.h"

#include <algorithm>
#include <limits>

namespace render {

bool FrustumReachXZ(const Frustum& f, float grow, glm::vec2* lo, glm::vec2* hi) {
    // Centres of passing boxes lie inside every plane moved out by the most a box that size can
    // reach across it; that region is bounded, so its corners (where three planes meet and all
    // six hold) bound it.
    glm::vec3 n[6];
    float w[6];
    for (int i = 0; i < 6; ++i) {
        const glm::vec4& p = f.planes[i];
        float len = glm::length(glm::vec3(p));
        if (!(len > 0) || !std::isfinite(len)) return false;
        n[i] = glm::vec3(p) / len;
        w[i] = (p.w + grow * (std::abs(p.x) + std::abs(p.y) + std::abs(p.z))) / len;
    }
    glm::vec2 a(std::numeric_limits<float>::max()), b(-std::numeric_limits<float>::max());
    int corners = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            for (int k = j + 1; k < 6; ++k) {
                glm::vec3 jk = glm::cross(n[j], n[k]);
                float det = glm::dot(n[i], jk);
                if (std::abs(det) < 1e-6f) continue;
                glm::vec3 x = -(w[i] * jk + w[j] * glm::cross(n[k], n[i]) + w[k] * glm::cross(n[i], n[j])) / det;
                if (!std::isfinite(x.x) || !std::isfinite(x.y) || !std::isfinite(x.z)) continue;
                const float tol = 1e-3f * (1.f + glm::length(x));
                bool inside = true;
                for (int m = 0; m < 6 && inside; ++m) inside = glm::dot(n[m], x) + w[m] >= -tol;
                if (!inside) continue;
                ++corners;
                a = glm::min(a, glm::vec2(x.x, x.z));
                b = glm::max(b, glm::vec2(x.x, x.z));
            }
    if (corners < 4) return false;
    // Room for rounding in the corners and in the test itself.
    glm::vec2 margin = (b - a) * 1e-3f + glm::vec2(0.5f);
    *lo = a - margin;
    *hi = b + margin;
    return true;
}

void MeshGrid::Sync(const engine::MeshRenderer::SceneList& list, bool hooksRun) {
    constexpr uint32_t kAhead = 16;
    if (list.layout != m_layout) {
        // Positions moved: start again.
        m_layout = list.layout;
        m_watch.clear();
        m_entries.clear();
        m_cells.clear();
        m_large.clear();
        m_known = 0;
    }
    // What can change without a renderer's transform moving: its mesh (given another or edited),
    // and whether it can be drawn (switched on). Counters say whether any such change happened
    // since the last frame; most frames none did, and only the transforms are read.
    const uint64_t meshChanges = engine::MeshField::AssignmentCount() + engine::Mesh::ChangeCount();
    const uint64_t enables = engine::MeshRenderer::EnableCount();
    const bool meshesChanged = meshChanges != m_meshChanges;
    // A scene that runs no hooks says nothing when its renderers switch on.
    const bool mayHaveWoken = enables != m_enables || !hooksRun;
    m_meshChanges = meshChanges;
    m_enables = enables;

    const uint32_t n = uint32_t(list.items.size());
    if (m_entries.size() < n) {
        m_watch.resize(n);
        m_entries.resize(n);
    }
    for (uint32_t slot = 0; slot < n; ++slot) {
        // The walk is bound by memory: ask early for the line it reads next, the end of a placed
        // renderer's transform (its dirty flag and version).
        if (slot + kAhead < n)
            if (const engine::Transform* t = m_watch[slot + kAhead].transform)
                __builtin_prefetch(reinterpret_cast<const char*>(t) + sizeof(engine::Transform) - 1);
        Watch& w = m_watch[slot];
        const engine::MeshRenderer* mr = list.items[slot];
        if (!mr) {
            // Destroyed: its transform may be gone too, so only forget it.
            if (w.transform) Remove(slot);
            continue;
        }
        if (!w.transform) {
            // Not placed: new, or unable to be drawn when last asked. A placed renderer that is
            // switched off stays placed (the frame skips it).
            if (slot < m_known && !mayHaveWoken) continue;
            if (!mr->isActiveAndEnabled()) continue;
            w.transform = mr->transform();
        } else {
            const uint64_t version = w.transform->worldVersion();
            if (version == w.version && !meshesChanged) continue;
            const engine::Mesh* mesh = mr->mesh.get();
            const Entry& e = m_entries[slot];
            if (version == w.version && (mesh ? mesh->id() : 0) == e.meshId && (mesh ? mesh->version() : 0) == e.meshVersion)
                continue;
        }
        Entry& e = m_entries[slot];
        const engine::Mesh* mesh = mr->mesh.get();
        w.version = w.transform->worldVersion();
        e.meshId = mesh ? mesh->id() : 0;
        e.meshVersion = mesh ? mesh->version() : 0;
        e.bounds = mr->worldBounds();
        Place(slot);
    }
    m_known = n;
}

void MeshGrid::Place(uint32_t slot) {
    Entry& e = m_entries[slot];
    const glm::vec3 c = e.bounds.Center(), h = e.bounds.HalfExtents();
    const float limit = 1e8f;
    const bool fits = h.x <= kCell && h.y <= kCell && h.z <= kCell && std::abs(c.x) < limit && std::abs(c.z) < limit;
    const uint64_t key = fits ? CellKey(int64_t(std::floor(c.x / kCell)), int64_t(std::floor(c.z / kCell))) : 0;
    if (e.where == Where::Cell && fits && e.cell == key) return;
    if (e.where == Where::Large && !fits) return;
    if (e.where != Where::Nowhere) Unfile(slot);
    if (fits) {
        std::vector<uint32_t>& cell = m_cells[key];
        e.where = Where::Cell;
        e.cell = key;
        e.pos = uint32_t(cell.size());
        cell.push_back(slot);
    } else {
        e.where = Where::Large;
        e.pos = uint32_t(m_large.size());
        m_large.push_back(slot);
    }
}

void MeshGrid::Remove(uint32_t slot) {
    Unfile(slot);
    m_watch[slot].transform = nullptr;
}

void MeshGrid::Unfile(uint32_t slot) {
    Entry& e = m_entries[slot];
    auto take = [&](std::vector<uint32_t>& v) {
        const uint32_t last = v.back();
        v[e.pos] = last;
        m_entries[last].pos = e.pos;
        v.pop_back();
    };
    if (e.where == Where::Large) {
        take(m_large);
    } else if (e.where == Where::Cell) {
        auto it = m_cells.find(e.cell);
        take(it->second);
        if (it->second.empty()) m_cells.erase(it);
    }
    e.where = Where::Nowhere;
}

void MeshGrid::Query(const Frustum& f, std::vector<uint32_t>& slots) const {
    slots.clear();
    glm::vec2 lo, hi;
    if (!FrustumReachXZ(f, kCell, &lo, &hi)) {
        for (uint32_t s = 0; s < m_entries.size(); ++s)
            if (m_entries[s].where != Where::Nowhere) slots.push_back(s);
        return;
    }
    slots = m_large;
    const double x0 = std::floor(double(lo.x) / kCell), x1 = std::floor(double(hi.x) / kCell);
    const double z0 = std::floor(double(lo.y) / kCell), z1 = std::floor(double(hi.y) / kCell);
    if ((x1 - x0 + 1) * (z1 - z0 + 1) > double(m_cells.size())) {
        // A view wider than the level: the occupied cells are fewer than those it covers.
        for (const auto& [key, cell] : m_cells) {
            const double x = int32_t(uint32_t(key >> 32)), z = int32_t(uint32_t(key));
            if (x >= x0 && x <= x1 && z >= z0 && z <= z1) slots.insert(slots.end(), cell.begin(), cell.end());
        }
    } else {
        for (int64_t x = int64_t(x0); x <= int64_t(x1); ++x)
            for (int64_t z = int64_t(z0); z <= int64_t(z1); ++z) {
                auto it = m_cells.find(CellKey(x, z));
                if (it != m_cells.end()) slots.insert(slots.end(), it->second.begin(), it->second.end());
            }
    }
}

}  // namespace render
