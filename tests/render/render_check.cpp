// Draws known scenes with the real renderer (Mesa's software GL under Xvfb) and checks pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "engine/graphics.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "render/app_window.h"
#include "render/demo_scene.h"
#include "render/gl_context.h"
#include "render/renderer.h"
#include "tests/support/own_display.h"
#include "tests/support/test_world.h"

namespace {

using engine::Material;
using engine::mesh_builder::UnitBox;

// Most tests build a scene in a fresh world, render it into a hidden context and compare the
// pixels read back, the renderer's counters or both with what the scene must give. The fixture
// opens the context, then the renderer, then the world; Draw ticks the world once before
// rendering, so a change made by a test shows in its next Draw. The camera turns world points into
// screen points, which Pixels looks up with y counted from the bottom. Screen size, quality and
// fog are static engine state, so the fixture sets them up and puts them back around each test.
// The last test goes through RunWindow instead and reads the PNG it writes.
constexpr int kW = 540, kH = 960;
constexpr const char* kNoDisplay = "No X server could be started (no DISPLAY, or Xvfb missing): nothing was drawn";

// A picture read back from the renderer, four bytes a pixel. At expects a point inside 0..w-1 and
// 0..h-1, while CountNear cuts its rectangle to the picture.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;  // rows top first
    // x from the left, y from the bottom (the engine's screen convention).
    glm::vec3 At(int x, int y) const {
        // Row 0 of the buffer is the top one, so y is flipped: with h = 960, y = 0 reads row 959
        // and y = 959 reads row 0.
        const uint8_t* p = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
        // Alpha is dropped and bytes become 0..1, so a tolerance of 2.5f / 255 lets a channel be
        // off by two byte steps but not by three.
        return glm::vec3(p[0], p[1], p[2]) / 255.f;
    }
    // The fraction is cut off, so x = 270.9 reads column 270; z, the depth, plays no part.
    glm::vec3 At(glm::vec3 screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
    // Counts the pixels whose three channels all lie within the tolerance. x1 and y1 are not
    // included, and a rectangle that is empty or wholly off the picture gives 0.
    int CountNear(glm::vec3 color, float tolerance, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                if (glm::all(glm::lessThanEqual(glm::abs(At(x, y) - color), glm::vec3(tolerance)))) ++n;
        return n;
    }
};

// Compares channel by channel and not by distance, so a single channel that is off by more than
// tol is enough to fail.
bool Near(glm::vec3 a, glm::vec3 b, float tol) { return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(tol))); }

class RenderCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a context nothing below can run. The world then stays null, and resetting it in
        // TearDown does nothing.
        if (!m_context.Create(kW, kH)) return testing_world::NoWindow(kNoDisplay);
        ASSERT_TRUE(m_renderer.Init());
        // The screen takes the size the context really has, not the one asked for, so that
        // projected points and the pixels read back share one scale.
        engine::Screen::SetSize(m_context.width(), m_context.height());
        engine::QualitySettings::SetLevel(2);
        engine::RenderSettings::ResetForTests();
        m_world = std::make_unique<testing_world::TestWorld>();
    }
    void TearDown() override {
        // The world goes first, while the static settings its objects lived with are still in
        // place.
        m_world.reset();
        engine::Screen::ResetForTests();
        engine::QualitySettings::ResetForTests();
        engine::RenderSettings::ResetForTests();
    }
    // The counters in m_renderer.stats() are those of the latest render, so tests read them before
    // they draw again.
    Pixels Draw() {
        m_world->Frame();
        int w = m_context.width(), h = m_context.height();
        m_renderer.Render(m_world->scene(), w, h);
        return {w, h, m_renderer.ReadPixels(w, h)};
    }
    // The camera stands at z = -10 and looks along +z: a box at the origin is 10 units away and in
    // the middle of the picture, and a smaller z is nearer.
    engine::Camera* MakeCamera(glm::vec4 background = {0, 0, 0, 1}) {
        engine::GameObject* g = m_world->Create("Camera");
        g->tag = "MainCamera";
        g->transform()->SetLocalPosition({0, 0, -10});
        auto* cam = g->AddComponent<engine::Camera>();
        cam->backgroundColor = background;
        return cam;
    }
    engine::GameObject* Box(glm::vec3 pos, engine::MaterialPtr mat, engine::MeshPtr mesh = UnitBox()) {
        engine::GameObject* g = m_world->Create("Box");
        g->transform()->SetLocalPosition(pos);
        g->AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(mat));
        return g;
    }
    // Unlit by default, so that a pixel test can expect exactly the colour given here; the
    // draw-call test asks for Lit.
    static engine::MaterialPtr Flat(glm::vec4 c, engine::ShaderKind k = engine::ShaderKind::Unlit) {
        return Material::Create("M", c, k);
    }

    // Members are destroyed in reverse order, so the renderer goes while the context it was set up
    // on still exists.
    render::HiddenGlContext m_context;
    render::Renderer m_renderer;
    std::unique_ptr<testing_world::TestWorld> m_world;
};

TEST_F(RenderCheck, DemoSceneShowsSkyLitBoxLabelAndButton) {
    render::DemoScene demo = render::BuildDemoScene(m_world->scene());
    Pixels px = Draw();
    // The first picture is dropped; the checks use the one made after a second tick of the world.
    px = Draw();

    EXPECT_TRUE(Near(px.At(kW / 2, static_cast<int>(kH * 0.8f)), glm::vec3(render::DemoScene::kSky), 2.5f / 255))
        << "sky pixel is not the camera background";

    glm::vec3 box = px.At(demo.camera->WorldToScreenPoint(demo.redBox->transform()->position()));
    // Lighting changes how bright the box is, so the test is on proportions: with red at 0.6,
    // green and blue must each stay below 0.18.
    EXPECT_GT(box.x, 0.45f);
    EXPECT_LT(box.y, 0.3f * box.x);
    EXPECT_LT(box.z, 0.3f * box.x);

    glm::vec3 at = demo.camera->WorldToScreenPoint(demo.label->transform()->position());
    glm::vec3 yellow(render::DemoScene::kLabelColor);
    // Counts in a region of 220 by 60 pixels around the label's anchor. It takes the picture as a
    // parameter because the same region is counted again once the text is gone.
    auto labelPixels = [&](const Pixels& p) {
        return p.CountNear(yellow, 0.12f, int(at.x) - 110, int(at.y) - 30, int(at.x) + 110, int(at.y) + 30);
    };
    EXPECT_GT(labelPixels(px), 200) << "the label's text colour is missing around its anchor";

    engine::UiRect button = demo.button->GetComponent<engine::RectTransform>()->ScreenRect();
    int bx0 = int(button.min.x), by0 = int(button.min.y), bx1 = int(button.max.x), by1 = int(button.max.y);
    // More than half of the button's area must have the face colour, which leaves the rest for the
    // caption and the edges.
    EXPECT_GT(px.CountNear({0.18f, 0.78f, 0.35f}, 0.05f, bx0, by0, bx1, by1), (bx1 - bx0) * (by1 - by0) / 2) << "button face";
    EXPECT_GT(px.CountNear({1, 1, 1}, 0.05f, bx0, by0, bx1, by1), 300) << "button caption";

    // The yellow really is the label: without its text the region has none.
    demo.label->text.clear();
    // The cleared text only shows in a new picture, hence the second Draw; up to four stray pixels
    // of a similar colour are let through.
    EXPECT_LT(labelPixels(Draw()), 5);
}

TEST_F(RenderCheck, EveryQualityLevelDrawsTheSameScene) {
    render::DemoScene demo = render::BuildDemoScene(m_world->scene());
    // Only the level changes between passes. The limits are those of the demo scene test, with
    // half a byte step more for the sky.
    for (int level : {0, 1, 2}) {
        SCOPED_TRACE("quality " + std::to_string(level));
        engine::QualitySettings::SetLevel(level);
        Pixels px = Draw();
        EXPECT_TRUE(Near(px.At(kW / 2, static_cast<int>(kH * 0.8f)), glm::vec3(render::DemoScene::kSky), 3.f / 255));
        glm::vec3 box = px.At(demo.camera->WorldToScreenPoint(demo.redBox->transform()->position()));
        EXPECT_GT(box.x, 0.45f);
        EXPECT_LT(box.y, 0.3f * box.x);
    }
}

TEST_F(RenderCheck, DrawCallsGrowWithMeshMaterialPairsNotObjects) {
    MakeCamera()->farClipPlane = 200;
    struct Case {
        const char* what;
        int meshes, textures, colours;
        // Meshes times textures, with colours left out: 2 meshes and 4 textures make 8, while 20
        // colours on one mesh still make 1.
        int expectedBatches;
    };
    const Case cases[] = {
        {"one mesh, one material", 1, 1, 1, 1},
        {"colours differ only", 1, 1, 20, 1},
        {"two meshes, four textures", 2, 4, 1, 8},
    };
    const char* textures[] = {"checker", "grid", "noise", "dots"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<engine::GameObject*> made;
        std::vector<engine::MaterialPtr> mats;
        for (int t = 0; t < c.textures; ++t)
            for (int k = 0; k < c.colours; ++k) {
                // Each colour is a material object of its own; with 20 of them red runs from 0.2
                // to 0.77.
                auto m = Flat({0.2f + 0.03f * k, 0.5f, 0.7f, 1}, engine::ShaderKind::Lit);
                // A case with one texture leaves its material without any, so only the last case
                // sets textures.
                if (c.textures > 1) m->SetTexture(textures[t]);
                mats.push_back(m);
            }
        engine::MeshPtr meshes[] = {UnitBox(), engine::mesh_builder::UnitSphere()};
        for (int i = 0; i < 400; ++i) {
            // Fills 20 columns and 20 rows, x from -5 to 4.5 and y from -4 to 3.6. The mesh goes
            // by i / 7 because i % 2 would be tied to i % 4 of the textures: even textures would
            // only meet the first mesh, and just 4 of the 8 pairs would occur.
            auto* g = Box({(i % 20) * 0.5f - 5, (i / 20) * 0.4f - 4, 10}, mats[i % mats.size()], meshes[(i / 7) % c.meshes]);
            g->transform()->SetLocalScale(glm::vec3(0.3f));
            made.push_back(g);
        }
        Draw();
        // All 400 must be drawn, or a low batch count could merely come from objects that were
        // left out.
        EXPECT_EQ(m_renderer.stats().instances, 400);
        EXPECT_EQ(m_renderer.stats().meshBatches, c.expectedBatches);
        // Removed at once, so that the next case counts nothing but its own objects.
        for (auto* g : made) m_world->scene().DestroyImmediate(g);
    }
}

TEST_F(RenderCheck, MeshesRebuiltEveryFrameNeitherLeakNorPileUp) {
    MakeCamera();
    auto* stairs = Box({0, 0, 0}, Flat({1, 1, 0, 1}));
    auto* mr = stairs->GetComponent<engine::MeshRenderer>();
    Draw();
    // Both baselines are taken after a first Draw, when the starting mesh is already cached.
    size_t cached = m_renderer.stats().cachedMeshes;
    int live = engine::Mesh::LiveCount();
    for (int frame = 0; frame < 60; ++frame) {
        // A new mesh each frame, as a stair whose step count keeps changing would make.
        mr->mesh = engine::mesh_builder::Box({1.f + 0.1f * (frame % 7), 1, 1});
        Draw();
        // Just the new mesh is sent; a second upload would mean that an earlier one went out
        // again.
        EXPECT_EQ(m_renderer.stats().meshUploads, 1);
    }
    // One more than the baseline is allowed, whereas keeping each frame's mesh would add about 60.
    EXPECT_LE(m_renderer.stats().cachedMeshes, cached + 1);
    EXPECT_LE(engine::Mesh::LiveCount(), live + 1);

    // Editing one mesh in place re-uploads it and keeps the cache the same size.
    auto mesh = engine::mesh_builder::Box();
    mr->mesh = mesh;
    Draw();
    // Read after the new mesh has been drawn once, so that it is already counted and the edits
    // below must not add to it.
    size_t before = m_renderer.stats().cachedMeshes;
    for (int frame = 0; frame < 10; ++frame) {
        // This is a copy, so scaling it changes nothing yet; it is SetPositions that changes the
        // mesh and makes the renderer send it again.
        auto p = mesh->positions();
        for (auto& v : p) v *= 1.01f;
        mesh->SetPositions(p);
        Draw();
        EXPECT_EQ(m_renderer.stats().meshUploads, 1);
        EXPECT_EQ(m_renderer.stats().cachedMeshes, before);
    }
    Draw();
    EXPECT_EQ(m_renderer.stats().meshUploads, 0) << "an unchanged mesh is not sent again";
}

TEST_F(RenderCheck, CullingMaskAndLayerDistancesHideObjects) {
    engine::Camera* cam = MakeCamera({0, 0, 1, 1});
    auto* box = Box({0, 0, 0}, Flat({1, 0, 0, 1}));
    // The layer, the bit cleared in the mask case and the index into layerCullDistances must be
    // the same number, or the cases would test nothing.
    box->layer = 9;
    glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    struct Case {
        const char* what;
        uint32_t mask;
        float cullDistance;
        bool visible;
    };
    const Case cases[] = {
        {"everything", 0xFFFFFFFFu, 0, true},
        {"layer 9 masked out", ~(1u << 9), 0, false},
        {"closer than its cull distance", 0xFFFFFFFFu, 12, true},
        {"beyond its cull distance", 0xFFFFFFFFu, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cam->cullingMask = c.mask;
        // The box is 10 units away, so 12 keeps it and 8 hides it. A distance of 0 sets no limit,
        // as the first case still shows the box.
        cam->layerCullDistances[9] = c.cullDistance;
        glm::vec3 p = Draw().At(centre);
        // A hidden box leaves the blue background, so a picture that stayed black fails in either
        // case.
        EXPECT_TRUE(Near(p, c.visible ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1), 0.02f)) << p.x << " " << p.y << " " << p.z;
    }
}

// The renderer keeps where objects are from frame to frame: what moves into view, switches on, gets
// a mesh or sits on a moving parent shows that frame; what leaves or goes stops showing; the
// template scene's copies never show.
TEST_F(RenderCheck, ObjectsShowTheFrameTheyComeIntoViewAndStopWhenTheyGo) {
    engine::Camera* cam = MakeCamera({0, 0, 1, 1});
    const glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    const glm::vec3 red(1, 0, 0), blue(0, 0, 1);
    // Green is used by nothing else in this test, so a template that got drawn would show by its
    // colour or as one instance too many.
    engine::GameObject* shape = engine::Scene::TemplateScene().CreateObject("Template");
    shape->AddComponent<engine::MeshRenderer>(UnitBox(), Flat({0, 1, 0, 1}));
    engine::GameObject* box = Box({0, 0, 5000}, Flat({1, 0, 0, 1}));
    engine::GameObject* carrier = m_world->Create("Carrier");
    // The carrier starts far behind the camera. The box is parented with false, which keeps its
    // local position of 0, so it jumps to z = -8000; moving the carrier to the origin then brings
    // it back without touching the box's own transform.
    carrier->transform()->SetLocalPosition({0, 0, -8000});

    // Steps run in order on the same box, and each starts from what the one before left. drawn is
    // the number of instances expected in that frame.
    struct Step {
        const char* what;
        std::function<void()> change;
        int drawn;
        glm::vec3 colour;
    };
    const Step steps[] = {
        {"far away", [] {}, 0, blue},
        {"moved into view", [&] { box->transform()->SetLocalPosition({0, 0, 0}); }, 1, red},
        {"switched off", [&] { box->SetActive(false); }, 0, blue},
        {"switched on", [&] { box->SetActive(true); }, 1, red},
        {"without a mesh", [&] { box->GetComponent<engine::MeshRenderer>()->mesh = nullptr; }, 0, blue},
        {"given one again", [&] { box->GetComponent<engine::MeshRenderer>()->mesh = UnitBox(); }, 1, red},
        {"on a far parent", [&] { box->transform()->SetParent(carrier->transform(), false); }, 0, blue},
        {"the parent comes", [&] { carrier->transform()->SetLocalPosition({0, 0, 0}); }, 1, red},
        {"destroyed", [&] { m_world->scene().DestroyImmediate(box); }, 0, blue},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        const glm::vec3 p = Draw().At(centre);
        EXPECT_EQ(m_renderer.stats().instances, s.drawn);
        EXPECT_TRUE(Near(p, s.colour, 0.02f)) << p.x << " " << p.y << " " << p.z;
    }
    // The template scene lies outside m_world, so resetting the world would not take this shape
    // away.
    engine::Scene::TemplateScene().DestroyImmediate(shape);
}

TEST_F(RenderCheck, TransparentObjectsBlendBackToFront) {
    engine::Camera* cam = MakeCamera({0, 0, 0, 1});
    glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    // Both orders of creation must give the same picture, so blending has to follow depth: the
    // near box is 9 units from the camera and the far one 11.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near one created first" : "far one created first");
        auto near = [&] { return Box({0, 0, -1}, Flat({0, 1, 0, 0.6f})); };
        auto far = [&] { return Box({0, 0, 1}, Flat({1, 0, 0, 0.6f})); };
        engine::GameObject* a = nearFirst ? near() : far();
        engine::GameObject* b = nearFirst ? far() : near();
        glm::vec3 p = Draw().At(centre);
        // Far red under near green: green 0.6 + red 0.4·0.6 = 0.24 of red.
        EXPECT_NEAR(p.y, 0.6f, 0.03f);
        // Drawn the other way round, the two values would be swapped: 0.6 of red and 0.24 of
        // green.
        EXPECT_NEAR(p.x, 0.24f, 0.03f);
        m_world->scene().DestroyImmediate(a);
        m_world->scene().DestroyImmediate(b);
    }
}

TEST_F(RenderCheck, MaterialFogColourFadesDistantObjects) {
    engine::Camera* cam = MakeCamera({0, 0, 0, 1});
    // The far box lies 210 units along the view, so the far plane has to be beyond that.
    cam->farClipPlane = 500;
    auto mat = Flat({1, 1, 1, 1});
    mat->SetColor("_FogColor", {1, 0, 1, 1});
    // Fog runs from 20 to 100 units. The near box, about 10 away, keeps its white, and the far
    // one, more than 200 away, takes the material's fog colour in full.
    engine::RenderSettings::fogStartDistance = 20;
    engine::RenderSettings::fogEndDistance = 100;
    auto* nearBox = Box({-1.5f, 0, 0}, mat);
    auto* farBox = Box({30, 0, 200}, mat);
    farBox->transform()->SetLocalScale(glm::vec3(20));
    Pixels px = Draw();
    EXPECT_TRUE(Near(px.At(cam->WorldToScreenPoint(nearBox->transform()->position())), {1, 1, 1}, 0.02f));
    EXPECT_TRUE(Near(px.At(cam->WorldToScreenPoint(farBox->transform()->position())), {1, 0, 1}, 0.02f));
}

TEST_F(RenderCheck, FilledImagesShowTheirFillAmount) {
    MakeCamera({0, 0, 0, 1});
    engine::Canvas* canvas = engine::Ui::MakeCanvas("Canvas");
    engine::Image* img = engine::Ui::MakeImage(canvas->transform(), "Fill", engine::Anchors::Center(), {0, 0}, {800, 800},
                                               {1, 1, 1, 1});
    img->type = engine::ImageType::Filled;
    // Taken once for all cases, as they change the fill and not the rectangle.
    engine::UiRect r = img->GetComponent<engine::RectTransform>()->ScreenRect();
    // u and v start at the lower left corner, since screen y grows upwards. Red alone is enough to
    // tell the white image from the black background.
    auto at = [&](const Pixels& p, float u, float v) {
        return p.At(int(r.min.x + u * r.width()), int(r.min.y + v * r.height())).x;
    };
    struct Case {
        const char* what;
        engine::FillMethod method;
        // Its meaning depends on the method: 0 is left and 1 right for Horizontal, 0 is the bottom
        // for Vertical, and 2 is the top for Radial360.
        int origin;
        float amount;
        glm::vec2 lit, dark;  // points inside the rectangle, 0..1
    };
    // A radial fill of 0.25 from the top covers the upper right quarter, so (0.75, 0.75) is lit
    // and (0.25, 0.75) dark. At 0.75 the upper left quarter comes last in the turn and is still
    // dark, while the lower left one is lit.
    const Case cases[] = {
        {"horizontal from the left", engine::FillMethod::Horizontal, 0, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
        {"horizontal from the right", engine::FillMethod::Horizontal, 1, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
        {"vertical from the bottom", engine::FillMethod::Vertical, 0, 0.3f, {0.5f, 0.1f}, {0.5f, 0.6f}},
        {"radial clockwise from the top", engine::FillMethod::Radial360, 2, 0.25f, {0.75f, 0.75f}, {0.25f, 0.75f}},
        {"radial three quarters", engine::FillMethod::Radial360, 2, 0.75f, {0.25f, 0.25f}, {0.25f, 0.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        Pixels p = Draw();
        EXPECT_GT(at(p, c.lit.x, c.lit.y), 0.95f);
        EXPECT_LT(at(p, c.dark.x, c.dark.y), 0.05f);
    }
}

// Stands outside the fixture because RunWindow does the drawing here, so it looks for a display
// itself and resets the screen at its end.
TEST(RenderWindow, ScreenshotOptionWritesThePngOfTheAskedFrame) {
    if (!render::CanOpenWindow()) return testing_world::NoWindow(kNoDisplay);
    testing_world::TestWorld world;
    render::BuildDemoScene(world.scene());
    // Named after this process: other builds on the machine run this check at the same time.
    const std::string name = "agesprint_render_check_" + std::to_string(::getpid()) + ".png";
    const std::string file = (std::filesystem::temp_directory_path() / name).string();
    // A picture left by an earlier process with the same id could otherwise pass for this run's
    // result.
    std::filesystem::remove(file);
    render::WindowOptions opt;
    opt.audio = false;
    opt.screenshotFile = file;
    opt.screenshotFrame = 3;
    opt.fixedFrameTime = 1.f / 60;
    int frames = 0;
    opt.beforeTick = [&](int) { ++frames; };
    ASSERT_EQ(render::RunWindow(world.scene(), opt), 0);
    // The asked frame also ends the run: RunWindow returns 0 after three ticks.
    EXPECT_EQ(frames, 3);
    int w = 0, h = 0, n = 0;
    // Four channels are asked for whatever the file holds, so the offset below can step by 4; null
    // means that the file is missing or can't be decoded.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    // The first row is the top one here, so nothing is flipped: row 960 / 5 = 192 is about as high
    // as 0.8 of the height from the bottom in the fixture's sky checks.
    const unsigned char* sky = data + (static_cast<size_t>(h / 5) * w + w / 2) * 4;
    EXPECT_TRUE(Near(glm::vec3(sky[0], sky[1], sky[2]) / 255.f, glm::vec3(render::DemoScene::kSky), 3.f / 255));
    // The checks since the load don't end the test when they fail, so the buffer is freed and the
    // file removed even then.
    stbi_image_free(data);
    std::filesystem::remove(file);
    engine::Screen::ResetForTests();
}

}  // namespace
