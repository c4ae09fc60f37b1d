/*
 * Keeps a GPU copy of each requested mesh, keyed by mesh id, and refreshes it when the mesh's
 * version changes. Get finds or creates the entry and passes new or stale ones to Upload, which
 * packs the separate attribute arrays into one interleaved buffer. An entry does not keep its mesh
 * alive, so Sweep frees those whose mesh has died. All of this, the destructor included, needs the
 * GL context current.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/renderer_impl.h"

namespace render {

MeshCache::~MeshCache() { Clear(); }

void MeshCache::Clear() {
    for (auto& [id, e] : m_entries) {
        glDeleteVertexArrays(1, &e.vao);
        glDeleteBuffers(1, &e.vbo);
        glDeleteBuffers(1, &e.ibo);
    }
    m_entries.clear();
}

MeshCache::Entry* MeshCache::Get(const engine::MeshPtr& mesh, GLuint instanceBuffer, int* uploads) {
    auto [it, fresh] = m_entries.try_emplace(mesh->id());
    Entry& e = it->second;
    // Ordinals follow the order in which meshes are first seen; a later upload keeps the one given
    // here.
    if (fresh) {
        e.ordinal = m_nextOrdinal++;
        e.owner = mesh;
    }
    if (fresh || e.version != mesh->version()) {
        Upload(e, *mesh, instanceBuffer);
        e.version = mesh->version();
        // Adds to the caller's count rather than setting it, so the pointer must not be null.
        ++*uploads;
    }
    return &e;
}

void MeshCache::Upload(Entry& e, const engine::Mesh& mesh, GLuint instanceBuffer) {
    const auto& positions = mesh.positions();
    const auto& normals = mesh.normals();
    const auto& uvs = mesh.uvs();
    const auto& colors = mesh.colors();
    m_scratch.resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        MeshVertex& v = m_scratch[i];
        // Attribute arrays may be shorter than the positions; vertices past their end get an up
        // normal, zero uv and white.
        glm::vec3 n = i < normals.size() ? normals[i] : glm::vec3(0, 1, 0);
        glm::vec2 t = i < uvs.size() ? uvs[i] : glm::vec2(0.f);
        glm::vec4 c = i < colors.size() ? glm::clamp(colors[i], 0.f, 1.f) : glm::vec4(1.f);
        v.pos[0] = positions[i].x, v.pos[1] = positions[i].y, v.pos[2] = positions[i].z;
        v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
        v.uv[0] = t.x, v.uv[1] = t.y;
        // The clamp keeps the result within a byte: 0.5 gives 127.5, stored as 128, which the
        // normalized attribute 3 reads back as about 0.502.
        for (int k = 0; k < 4; ++k) v.color[k] = static_cast<uint8_t>(std::lround(c[k] * 255.f));
    }
    // Indices past the vertex array would read garbage on the GPU; drop such triangles here.
    std::vector<uint32_t> idx;
    const std::vector<uint32_t>* indices = &mesh.indices();
    bool bad = std::any_of(indices->begin(), indices->end(), [&](uint32_t i) { return i >= positions.size(); });
    if (bad) {
        // With 4 vertices, indices 0 1 2 2 3 9 keep only 0 1 2. An incomplete triple at the end is
        // dropped too.
        for (size_t i = 0; i + 2 < indices->size(); i += 3)
            if ((*indices)[i] < positions.size() && (*indices)[i + 1] < positions.size() && (*indices)[i + 2] < positions.size())
                idx.insert(idx.end(), indices->begin() + static_cast<long>(i), indices->begin() + static_cast<long>(i) + 3);
        indices = &idx;
    }
    e.subMeshes = mesh.subMeshes();
    uint32_t total = static_cast<uint32_t>(indices->size());
    for (auto& s : e.subMeshes) {
        // Clamping the start first keeps the subtraction below from wrapping. With 30 indices, a
        // range at 24 of length 12 is cut to 6, and one starting at 40 becomes empty.
        s.firstIndex = std::min(s.firstIndex, total);
        s.indexCount = std::min(s.indexCount, total - s.firstIndex);
    }
    // Dropping triangles shifts the later ones, so the old ranges no longer match; one range
    // covers what is left.
    if (bad) e.subMeshes = {engine::SubMesh{0, total}};

    if (!e.vao) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ibo);
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, color)));
        // Per-instance attributes; their offsets are set for each draw.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // Five vec4 attributes at byte offsets 0, 16, 32, 48 and 64; divisor 1 advances them once
        // per instance instead of per vertex.
        for (GLuint a = 4; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), reinterpret_cast<void*>(static_cast<size_t>(a - 4) * 16));
            glVertexAttribDivisor(a, 1);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    } else {
        glBindVertexArray(e.vao);
    }
    size_t vbytes = m_scratch.size() * sizeof(MeshVertex), ibytes = indices->size() * sizeof(uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    // Same size or smaller: overwrite in place, so a mesh edited every frame costs no reallocation.
    if (vbytes > e.vboBytes || vbytes < e.vboBytes / 4) {
        // vboBytes is the allocated size, not the size in use. From 4000 bytes, 1000 are still
        // written in place, while 999 reallocate and give the spare memory back.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vbytes), m_scratch.data(), GL_DYNAMIC_DRAW);
        e.vboBytes = vbytes;
    } else if (vbytes) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), m_scratch.data());
    }
    // The index buffer binding belongs to the vertex array, so this must happen while e.vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    if (ibytes > e.iboBytes || ibytes < e.iboBytes / 4) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ibytes), indices->data(), GL_DYNAMIC_DRAW);
        e.iboBytes = ibytes;
    } else if (ibytes) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), indices->data());
    }
    // Unbinding keeps later index buffer binds from changing this mesh's vertex array.
    glBindVertexArray(0);
}

void MeshCache::Sweep() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // erase returns the next entry, so only the other branch advances the iterator.
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace render
