#include <gtest/gtest.h>

#include <algorithm>

#include "engine/graphics.h"
#include "engine/platform.h"
#include "tests/support/test_world.h"

namespace {

using engine::mesh_builder::Part;
using engine::MeshPtr;

// Compares per component, so tol bounds the error on an axis and not the distance between the
// points.
bool Near(glm::vec3 a, glm::vec3 b, float tol = 1e-3f) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(tol)));
}

// Every triangle faces away from the point (a convex shape seen from inside it).
int InwardTriangles(const engine::Mesh& m, glm::vec3 inside) {
    int bad = 0;
    const auto& p = m.positions();
    const auto& idx = m.indices();
    // Stops at the last complete triple, so leftover indices are never read past the end.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        glm::vec3 a = p[idx[i]], b = p[idx[i + 1]], c = p[idx[i + 2]];
        // The cross product follows the index order, so reversing two indices flips f. Its length
        // is twice the triangle's area.
        glm::vec3 f = glm::cross(b - a, c - a);
        // A triangle collapsed to a line or a point has no facing and would only add noise.
        if (glm::dot(f, f) < 1e-12f) continue;
        // The vector from the inside point to the centroid should agree with f. The small negative
        // tolerance lets through triangles whose plane passes almost through the inside point.
        if (glm::dot(f, (a + b + c) / 3.f - inside) < -1e-6f) ++bad;
    }
    return bad;
}

TEST(mesh_builder, PrimitivesHaveTheirSizesAndFaceOutward) {
    struct Case {
        const char* name;
        MeshPtr mesh;
        glm::vec3 min, max, inside;
    };
    const Case cases[] = {
        {"box", engine::mesh_builder::Box(), glm::vec3(-0.5f), glm::vec3(0.5f), glm::vec3(0.f)},
        {"offset box", engine::mesh_builder::Box({2, 1, 4}, {0, 0.5f, 0}), {-1, 0, -2}, {1, 1, 2}, {0, 0.5f, 0}},
        {"sphere", engine::mesh_builder::Sphere(), glm::vec3(-0.5f), glm::vec3(0.5f), glm::vec3(0.f)},
        {"cylinder", engine::mesh_builder::Cylinder(), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, glm::vec3(0.f)},
        {"capsule", engine::mesh_builder::Capsule(), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, glm::vec3(0.f)},
        {"cone", engine::mesh_builder::Cone(), {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}, {0, 0.3f, 0}},
        {"plane", engine::mesh_builder::Plane(), {-5, 0, -5}, {5, 0, 5}, {0, -1, 0}},
        {"quad", engine::mesh_builder::Quad(), {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 1}},
        {"sector", engine::mesh_builder::Sector(1, 0, 90, 0.2f), {0, -0.1f, 0}, {1, 0.1f, 1}, {0.3f, 0, 0.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Near(c.mesh->bounds().min, c.min, 2e-3f));
        EXPECT_TRUE(Near(c.mesh->bounds().max, c.max, 2e-3f));
        EXPECT_EQ(InwardTriangles(*c.mesh, c.inside), 0);
        ASSERT_EQ(c.mesh->normals().size(), c.mesh->positions().size());
        ASSERT_EQ(c.mesh->uvs().size(), c.mesh->positions().size());
        for (glm::vec3 n : c.mesh->normals()) EXPECT_NEAR(glm::length(n), 1.f, 1e-3f);
        ASSERT_EQ(c.mesh->subMeshes().size(), 1u);
        EXPECT_EQ(c.mesh->subMeshes()[0].indexCount, c.mesh->indices().size());
    }
    EXPECT_EQ(engine::mesh_builder::UnitBox(), engine::mesh_builder::UnitBox()) << "shared so that props batch";
}

TEST(mesh_builder, CombinePutsSlotsInSubMeshesAndKeepsMirroredPartsOutward) {
    MeshPtr box = engine::mesh_builder::Box();
    glm::mat4 right(1.f), mirrored(1.f);
    right[3] = glm::vec4(3, 0, 0, 1);
    mirrored[0] = glm::vec4(-1, 0, 0, 0);  // x flipped
    mirrored[3] = glm::vec4(-3, 0, 0, 1);
    MeshPtr m = engine::mesh_builder::Combine({Part{box.get(), right, glm::vec4(1, 0, 0, 1), 1}, Part{box.get(), mirrored, glm::vec4(-1.f), 0}});
    ASSERT_EQ(m->subMeshes().size(), 2u);
    EXPECT_EQ(m->subMeshes()[0].firstIndex, 0u);
    EXPECT_EQ(m->subMeshes()[0].indexCount, 36u);
    EXPECT_EQ(m->subMeshes()[1].firstIndex, 36u);
    EXPECT_EQ(m->subMeshes()[1].indexCount, 36u);
    EXPECT_TRUE(Near(m->bounds().min, {-3.5f, -0.5f, -0.5f}));
    EXPECT_TRUE(Near(m->bounds().max, {3.5f, 0.5f, 0.5f}));
    ASSERT_EQ(m->colors().size(), 48u);
    EXPECT_EQ(m->colors()[0], glm::vec4(1.f)) << "the untinted slot-0 part keeps white";
    EXPECT_EQ(m->colors()[24], glm::vec4(1, 0, 0, 1));
    // Each half faces away from its own centre.
    engine::Mesh left(*m), rightHalf(*m);
    std::vector<uint32_t> a(m->indices().begin(), m->indices().begin() + 36), b(m->indices().begin() + 36, m->indices().end());
    left.SetIndices(a);
    rightHalf.SetIndices(b);
    EXPECT_EQ(InwardTriangles(left, {-3, 0, 0}), 0);
    EXPECT_EQ(InwardTriangles(rightHalf, {3, 0, 0}), 0);
}

TEST(Mesh, EveryChangeBumpsTheVersionAndCopiesAreNewMeshes) {
    engine::Mesh m;
    uint64_t v = m.version();
    m.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_GT(m.version(), v);
    v = m.version();
    m.SetIndices({0, 1, 2});
    EXPECT_GT(m.version(), v);
    v = m.version();
    // EditPositions hands out the array for writing in place; MarkChanged follows the write, and
    // the version and bounds are read after that.
    m.EditPositions()[2].y = 4;
    m.MarkChanged();
    EXPECT_GT(m.version(), v);
    EXPECT_FLOAT_EQ(m.bounds().max.y, 4.f);
    m.RecalculateNormals();
    ASSERT_EQ(m.normals().size(), 3u);
    // The triangle lies in the plane z = 0. Taking abs checks the axis without fixing which side
    // the winding faces.
    EXPECT_TRUE(Near(glm::abs(m.normals()[0]), {0, 0, 1}));

    // The count covers meshes held elsewhere too, so the test compares differences and not
    // absolute numbers.
    int live = engine::Mesh::LiveCount();
    {
        engine::Mesh copy(m);
        EXPECT_NE(copy.id(), m.id());
        EXPECT_EQ(engine::Mesh::LiveCount(), live + 1);
    }
    EXPECT_EQ(engine::Mesh::LiveCount(), live);
}

TEST(Material, PropertiesTransparencyAndCopies) {
    auto m = engine::Material::Create("Gate", {1, 1, 1, 1});
    m->SetColor("_Color", {0, 1, 0, 1});
    EXPECT_EQ(m->color(), glm::vec4(0, 1, 0, 1));
    EXPECT_FALSE(m->HasColor("_FogColor"));
    m->SetColor("_FogColor", {0.5f, 0.6f, 0.7f, 1});
    EXPECT_EQ(m->GetColor("_FogColor"), glm::vec4(0.5f, 0.6f, 0.7f, 1));
    // The second argument is the fallback for a property that was never set. Once 0 has been
    // stored, it must win over the fallback, so "unset" cannot be represented by zero.
    EXPECT_FLOAT_EQ(m->GetFloat("_JustTexture", 7), 7);
    m->SetFloat("_JustTexture", 0);
    EXPECT_FLOAT_EQ(m->GetFloat("_JustTexture", 7), 0);
    m->SetTextureOffset("_MainTex", {2.5f, 0});
    EXPECT_EQ(m->GetTextureOffset("_MainTex"), glm::vec2(2.5f, 0));
    EXPECT_EQ(m->GetTextureScale("_MainTex"), glm::vec2(1.f)) << "an offset leaves the scale alone";

    struct Case {
        engine::ShaderKind shader;
        float alpha;
        bool transparent;
    };
    // For Lit, transparency follows the alpha of the colour. Transparent and Water count as
    // transparent even at alpha 1.
    for (Case c : {Case{engine::ShaderKind::Lit, 1, false}, Case{engine::ShaderKind::Lit, 0.5f, true},
                   Case{engine::ShaderKind::Unlit, 1, false}, Case{engine::ShaderKind::Transparent, 1, true},
                   Case{engine::ShaderKind::Water, 1, true}}) {
        engine::Material t("t", {1, 1, 1, c.alpha}, c.shader);
        EXPECT_EQ(t.IsTransparent(), c.transparent) << static_cast<int>(c.shader) << " alpha " << c.alpha;
    }

    // Read before cloning, so the later check shows that neither Clone nor a change to the copy
    // touches the original's version.
    uint64_t v = m->version();
    auto copy = m->Clone();
    copy->SetColor({1, 0, 0, 1});
    EXPECT_EQ(m->color(), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(m->version(), v);
    EXPECT_EQ(copy->GetColor("_FogColor"), m->GetColor("_FogColor"));
}

TEST(MeshRenderer, OwnMaterialIsCopiedOnceAndNotSharedWithInstances) {
    testing_world::TestWorld world;
    auto shared = engine::Material::Create("Shared", {1, 1, 1, 1});
    engine::GameObject* g = world.Create("Gate");
    auto* mr = g->AddComponent<engine::MeshRenderer>(engine::mesh_builder::UnitBox(), shared);
    engine::MaterialPtr own = mr->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(mr->material(), own) << "copied once";
    own->SetColor({1, 0, 0, 0.5f});
    EXPECT_EQ(shared->color(), glm::vec4(1.f));

    engine::GameObject* copy = world.scene().Instantiate(g);
    auto* cmr = copy->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(cmr->sharedMaterial(), own) << "an instance starts with what the original had";
    EXPECT_NE(cmr->material(), own) << "and makes its own copy when asked";

    size_t before = engine::MeshRenderer::All().size();
    world.scene().DestroyImmediate(copy);
    EXPECT_EQ(engine::MeshRenderer::All().size(), before - 1);
    const std::vector<engine::MeshRenderer*> all = engine::MeshRenderer::All();
    EXPECT_EQ(std::count(all.begin(), all.end(), mr), 1);
}

TEST(MeshRenderer, EachSceneListsItsOwnInCreationOrderAndKeepsPlacesAcrossDestruction) {
    testing_world::TestWorld world;
    engine::GameObject* a = world.Create("A");
    engine::GameObject* b = world.Create("B");
    auto* rb = b->AddComponent<engine::MeshRenderer>();
    auto* ra = a->AddComponent<engine::MeshRenderer>();  // later, but on the earlier object
    // Template objects live in a scene of their own, and their renderers are listed there and not
    // in the world's list.
    engine::GameObject* shape = engine::Scene::TemplateScene().CreateObject("Template");
    shape->AddComponent<engine::MeshRenderer>();
    engine::GameObject* copy = world.scene().Instantiate(shape);
    auto* rc = copy->GetComponent<engine::MeshRenderer>();

    const auto& list = engine::MeshRenderer::In(world.scene());
    EXPECT_EQ(list.items, (std::vector<engine::MeshRenderer*>{ra, rb, rc})) << "objects in creation order, no template";
    ASSERT_EQ(engine::MeshRenderer::In(engine::Scene::TemplateScene()).items.size(), 1u);

    // Copied by value, because the list behind the reference changes when b is destroyed.
    const uint64_t layout = list.layout;
    world.scene().DestroyImmediate(b);
    const auto& after = engine::MeshRenderer::In(world.scene());
    // The slot of a destroyed renderer becomes null and later entries do not shift. An index taken
    // earlier stays valid while layout is unchanged, but code walking items must skip nulls.
    EXPECT_EQ(after.items, (std::vector<engine::MeshRenderer*>{ra, nullptr, rc})) << "the others keep their places";
    EXPECT_EQ(after.layout, layout);
    // shape does not belong to world's scene, so it is removed by hand; left behind, it would
    // upset the count of exactly one template renderer above if the test ran again.
    engine::Scene::TemplateScene().DestroyImmediate(shape);
}

class CameraMaths : public ::testing::Test {
protected:
    // 540 by 960 puts the screen centre at (270, 480), the numbers expected below. The screen size
    // is static state, so TearDown resets it for later tests.
    void SetUp() override { engine::Screen::SetSize(540, 960); }
    void TearDown() override { engine::Screen::ResetForTests(); }
    testing_world::TestWorld m_world;
};

TEST_F(CameraMaths, ScreenPointsAndRaysRoundTrip) {
    engine::GameObject* g = m_world.Create("Camera");
    g->transform()->SetLocalPosition({1, 5, -8});
    g->transform()->SetLocalEulerAngles({20, 10, 0});
    auto* cam = g->AddComponent<engine::Camera>();
    // A point straight ahead must land on the screen centre whatever the camera's pose. The z of a
    // screen point is its depth along the forward axis, here 12.
    glm::vec3 ahead = g->transform()->position() + g->transform()->forward() * 12.f;
    glm::vec3 s = cam->WorldToScreenPoint(ahead);
    EXPECT_NEAR(s.x, 270, 1e-2);
    EXPECT_NEAR(s.y, 480, 1e-2);
    EXPECT_NEAR(s.z, 12, 1e-4);
    for (glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(3, 1, 10), glm::vec3(-4, 2, 30)}) {
        glm::vec3 sp = cam->WorldToScreenPoint(p);
        // Works just because sp still carries its depth; x and y alone define a ray and not a
        // point, as the next lines use.
        EXPECT_TRUE(Near(cam->ScreenToWorldPoint(sp), p, 2e-3f)) << p.x << "," << p.y << "," << p.z;
        engine::Camera::Ray r = cam->ScreenPointToRay({sp.x, sp.y});
        glm::vec3 toP = glm::normalize(p - r.origin);
        EXPECT_TRUE(Near(toP, r.direction, 1e-3f));
    }
    // The top of the view is half the vertical field of view above the forward axis.
    engine::Camera::Ray top = cam->ViewportPointToRay({0.5f, 1.f});
    float angle = glm::degrees(std::acos(glm::dot(top.direction, g->transform()->forward())));
    // 30 degrees is half of a 60 degree view, which this camera has without being told.
    EXPECT_NEAR(angle, 30.f, 1e-2);
    // acos gives the same angle above and below the axis, so the direction needs its own check.
    EXPECT_GT(glm::dot(top.direction, g->transform()->up()), 0.f);
}

TEST_F(CameraMaths, MainPrefersTheTaggedEnabledCamera) {
    auto make = [&](const char* name, const char* tag, float depth) {
        engine::GameObject* g = m_world.Create(name);
        g->tag = tag;
        auto* c = g->AddComponent<engine::Camera>();
        c->depth = depth;
        return c;
    };
    // While no tagged camera exists, an untagged one will do. It becomes the choice again whenever
    // the tagged one drops out.
    engine::Camera* a = make("A", "Untagged", -5);
    EXPECT_EQ(engine::Camera::main(), a);
    engine::Camera* b = make("B", "MainCamera", 3);
    EXPECT_EQ(engine::Camera::main(), b);
    b->SetEnabled(false);
    EXPECT_EQ(engine::Camera::main(), a);
    b->SetEnabled(true);
    // b is enabled again first, so this shows that an inactive object rules a camera out even when
    // the component itself is enabled.
    b->gameObject()->SetActive(false);
    EXPECT_EQ(engine::Camera::main(), a);
}

TEST_F(CameraMaths, MaskAndPerLayerDistance) {
    auto* cam = m_world.Create("Camera")->AddComponent<engine::Camera>();
    // The camera keeps its default pose at the origin, looking along +z: the boxes sit about 5 and
    // 50 units away, on either side of the limit of 20.
    engine::Aabb near{{-1, -1, 4}, {1, 1, 6}}, far{{-1, -1, 49}, {1, 1, 51}};
    EXPECT_TRUE(cam->ShouldDraw(3, far));
    cam->layerCullDistances[3] = 20;
    EXPECT_TRUE(cam->ShouldDraw(3, near));
    EXPECT_FALSE(cam->ShouldDraw(3, far));
    EXPECT_TRUE(cam->ShouldDraw(4, far)) << "other layers keep the far plane";
    cam->cullingMask = ~(1u << 4);
    EXPECT_FALSE(cam->ShouldDraw(4, near));
    // A 32-bit mask has no bit for layer 32, and shifting 1u by 32 is undefined in C++, so the
    // layer has to be rejected before the shift.
    EXPECT_FALSE(cam->ShouldDraw(32, near));
}

TEST(TextLabel, CaseFlagsChangeAsciiOnly) {
    // The bytes above 0x7F belong to multi-byte UTF-8 characters. Changing case byte by byte must
    // leave them alone, or the text would no longer be valid UTF-8.
    engine::TextLabel l("Age 25 \xC3\xA9\xE6\xAD\xB3");
    EXPECT_EQ(l.DisplayText(), "Age 25 \xC3\xA9\xE6\xAD\xB3");
    l.lowerCase = true;
    EXPECT_EQ(l.DisplayText(), "age 25 \xC3\xA9\xE6\xAD\xB3");
    l.lowerCase = false;
    l.upperCase = true;
    EXPECT_EQ(l.DisplayText(), "AGE 25 \xC3\xA9\xE6\xAD\xB3");
}

TEST(Fog, FactorsByMode) {
    struct Case {
        engine::FogMode mode;
        float distance, expected;
    };
    // The call below passes density 0.01, start 20 and end 100. Linear at 60 gives (100 - 60) / 80
    // = 0.5, and clamps to 1 before the start and 0 past the end. At distance 50 the exponent is
    // 0.01 * 50 = 0.5, squared to 0.25 in the last mode.
    const Case cases[] = {
        {engine::FogMode::Linear, 10, 1}, {engine::FogMode::Linear, 60, 0.5f}, {engine::FogMode::Linear, 200, 0},
        {engine::FogMode::Exponential, 50, std::exp(-0.5f)}, {engine::FogMode::ExponentialSquared, 50, std::exp(-0.25f)},
        {engine::FogMode::ExponentialSquared, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(engine::FogFactor(c.distance, c.mode, 0.01f, 20, 100), c.expected, 1e-5) << c.distance;
}

}  // namespace
