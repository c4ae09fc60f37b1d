/*
 * Builds a solid staircase from a step count, length, height and width, and gives the collider the
 * same triangles as the renderer. Awake looks up both components, Start makes the first mesh, and
 * RebuildMesh runs again whenever the step values change. Every rebuild starts from an empty
 * builder and refills one mesh that belongs to this stair.
 */
#include "game/track/linear_stair.h"

#include <vector>

namespace game {

void LinearStair::Awake() {
    if (!mf) mf = GetComponent<engine::MeshRenderer>();
    if (!mc) mc = GetComponent<engine::MeshCollider>();
}

void LinearStair::Start() { RebuildMesh(); }

namespace {

struct StairBuilder {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;

    // Corners A, B, C, D drawn as the triangles (A, C, B) and (C, D, B).
    void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 ua, glm::vec2 ub, glm::vec2 uc, glm::vec2 ud) {
        // Indices are offset by the vertices already there: the second quad starts at 4 and draws
        // 4, 6, 5 and 6, 7, 5.
        uint32_t base = uint32_t(positions.size());
        positions.insert(positions.end(), {a, b, c, d});
        uvs.insert(uvs.end(), {ua, ub, uc, ud});
        indices.insert(indices.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
    }
};

glm::vec2 ZY(glm::vec3 p) { return {p.z, p.y}; }

}  // namespace

void LinearStair::RebuildMesh() {
    if (!mf) return;
    // The first rebuild replaces a mesh given from outside, so the Clear below cannot empty one
    // that other objects use.
    if (!m_ownMesh || !mf->mesh) {
        mf->mesh = std::make_shared<engine::Mesh>("LinearStair");
        m_ownMesh = true;
    }
    const int n = stepCount < 0 ? 0 : stepCount;
    const float l = stepLength, h = stepHeight, w = stepWidth;
    const float back = l * float(n);
    StairBuilder b;
    for (int i = 0; i < n; ++i) {
        const float fi = float(i), y0 = h * fi, y1 = h * (fi + 1), z0 = l * fi, z1 = l * (fi + 1);
        b.Quad({0, y0, z0}, {w, y0, z0}, {0, y1, z0}, {w, y1, z0}, {0, 0}, {w, 0}, {0, h}, {w, h});
        // Each side slice runs to the back of the stair, closing the space under later steps: with
        // 3 steps of 0.5, step 1 covers z 0.5 to 1.5.
        glm::vec3 r[4] = {{w, y0, z0}, {w, y0, back}, {w, y1, z0}, {w, y1, back}};
        b.Quad(r[0], r[1], r[2], r[3], ZY(r[0]), ZY(r[1]), ZY(r[2]), ZY(r[3]));
        glm::vec3 s[4] = {{0, y0, back}, {0, y0, z0}, {0, y1, back}, {0, y1, z0}};
        b.Quad(s[0], s[1], s[2], s[3], ZY(s[0]), ZY(s[1]), ZY(s[2]), ZY(s[3]));
        b.Quad({0, y1, z0}, {w, y1, z0}, {0, y1, z1}, {w, y1, z1}, {0, 0}, {w, 0}, {0, l}, {w, l});
    }
    const float top = h * float(n);
    b.Quad({w, 0, 0}, {0, 0, 0}, {w, 0, back}, {0, 0, back}, {w, 0}, {0, 0}, {w, back}, {0, back});
    b.Quad({w, 0, back}, {0, 0, back}, {w, top, back}, {0, top, back}, {w, 0}, {0, 0}, {w, top}, {0, top});

    engine::Mesh& mesh = *mf->mesh;
    mesh.Clear();
    mesh.SetPositions(b.positions);
    // Only the uvs are moved; the collider still needs positions and indices.
    mesh.SetUvs(std::move(b.uvs));
    mesh.SetIndices(b.indices);
    mesh.RecalculateNormals();
    if (mc) mc->SetTriangles(b.positions, b.indices);
}

}  // namespace game
