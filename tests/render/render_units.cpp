// Renderer parts that need no display: the sound output, text layout, sprites and textures, and the
// grid that finds the mesh renderers near the view (the synthesised sounds are checked with the
// game's recipes, in tests/sound).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "render/audio_openal.h"
#include "render/font.h"
#include "render/mesh_grid.h"
#include "render/synth.h"
#include "render/textures.h"
#include <nlohmann/json.hpp>
#include "tests/support/test_world.h"

namespace {

// Most tests hand small known inputs to one part and compare its answer with fixed values, while
// the two grid tests build random boxes and views from fixed seeds and hold the grid against the
// frustum's own test. What the machine has decides some paths: without a sound device the sound
// test checks the one log line and the closed output, and without the font the layout tests are
// skipped. The log is static state, so the tests that read it clear it first.
TEST(OpenAl, OverlappingVoicesOrOneLineWithoutADevice) {
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    render::OpenAlOutput out;
    if (!out.Open()) {
        int lines = 0;
        // The bool adds 0 or 1, so this counts matching lines; with the size check below it shows
        // that the log holds this line and nothing else.
        for (const auto& l : engine::Log::Lines()) lines += l.text.find("No audio device") != std::string::npos;
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(engine::Log::Lines().size(), 1u);
        engine::AudioClip clip;
        clip.name = "sound_button";
        render::SynthesiseClip(clip);
        // An id of 0 stands for no voice, which is why the open branch insists on ids other than
        // 0.
        EXPECT_EQ(out.Start(clip, 1, 1, false), 0u) << "a closed output makes no voices";
        return;
    }
    engine::AudioClip clip;
    clip.name = "sound_win";
    render::SynthesiseClip(clip);
    // Both voices play the same clip at the same time, so ids must belong to the voice and not to
    // the clip.
    engine::VoiceId a = out.Start(clip, 1, 1, false), b = out.Start(clip, 0.5f, 1.2f, false);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(out.IsPlaying(a));
    EXPECT_TRUE(out.IsPlaying(b));
    out.Stop(a);
    EXPECT_FALSE(out.IsPlaying(a));
    EXPECT_TRUE(out.IsPlaying(b)) << "stopping one voice leaves the other";
    out.SetPaused(true);
    EXPECT_TRUE(out.IsPlaying(b)) << "paused voices still count as playing";
    out.Stop(b);
}

TEST(Utf8, DecodesCodePointsAndReplacesBrokenBytes) {
    struct Case {
        std::string text;
        std::vector<uint32_t> cps;
    };
    // "\xC3\xA9" decodes as 3 * 64 + 0x29 = 0xE9. A lead byte cut off by the end and a lone
    // continuation byte each give one 0xFFFD, and decoding goes on behind it, so the 'x' survives.
    // A character that follows an escape in the same literal must not be a hex digit, or the
    // compiler would take it into the escape.
    const Case cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE8\x8B\xA5!", {0x82E5, '!'}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},
        {"\x80x", {0xFFFD, 'x'}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // NextCodepoint moves i forward itself, so the loop has no step of its own. It has to move
        // on even at a broken byte, or this would never end.
        for (size_t i = 0; i < c.text.size();) got.push_back(render::NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.cps) << c.text;
    }
}

class Layout : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        // A skip in SetUp keeps the test body from running, so no test works with a font that
        // failed to load.
        if (!m_font.Load()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    }
    render::TextLayout Lay(const std::string& text, render::HAlign a = render::HAlign::Left, float wrap = 0, float size = 10) {
        render::TextLayoutOptions o;
        o.size = size;
        o.hAlign = a;
        o.wrapWidth = wrap;
        render::TextLayout out;
        render::LayoutText(m_font, text, o, out);
        return out;
    }
    // Each test has a fixture of its own, so glyphs added to the atlas by one test don't count in
    // another.
    render::FontAtlas m_font;
};

TEST_F(Layout, LinesStackDownAndAlignInsideTheBlock) {
    auto one = Lay("AGE");
    EXPECT_EQ(one.lines, 1);
    EXPECT_EQ(one.quads.size(), 3u);
    EXPECT_NEAR(one.size.y, 10.f, 1e-3f);
    auto two = Lay("WIDE LINE\nab", render::HAlign::Right);
    EXPECT_EQ(two.lines, 2);
    EXPECT_GT(two.size.y, 19.f);
    // Right aligned: the short second line ends where the block ends.
    float rightmost = 0;
    // y is 0 at the block's top and falls downwards, so a glyph whose top is below -10 belongs to
    // the second line. The largest right edge among them is where that line ends.
    for (auto& q : two.quads)
        if (q.max.y < -10) rightmost = std::max(rightmost, q.max.x);
    // The tolerance leaves room for the gap between a glyph's edge and the end of its line.
    EXPECT_NEAR(rightmost, two.size.x, 2.5f);
    for (auto& q : two.quads) EXPECT_LE(q.max.y, 1.f) << "glyphs hang below the block's top";
}

TEST_F(Layout, WrapsAtSpacesAndBetweenCjkCharacters) {
    auto unwrapped = Lay("Tap to play and drag to steer");
    EXPECT_EQ(unwrapped.lines, 1);
    auto w = Lay("Tap to play and drag to steer", render::HAlign::Left, 80);
    // Text can't take fewer lines than its whole width divided by 80, rounded up: a width of 130
    // would need at least 2.
    EXPECT_GE(w.lines, static_cast<int>(std::ceil(unwrapped.size.x / 80)));
    EXPECT_LE(w.size.x, 80.5f);
    EXPECT_LT(w.size.x, unwrapped.size.x);
    // Runs only where a face has this character, the first of the six below. They contain no
    // space, so a second line can only come from a break between two characters.
    if (m_font.Get(0x82E5, false).visible) {
        auto cjk = Lay("\xE8\x8B\xA5\xE3\x81\x95\xE3\x82\x92\xE4\xBF\x9D\xE3\x81\xA8\xE3\x81\x86", render::HAlign::Left, 25);
        EXPECT_GE(cjk.lines, 2);
        EXPECT_LE(cjk.size.x, 25.5f);
    }
}

// The build cuts the fonts to the game's texts: whatever a locale table or a settings file can
// put on screen, Korean included, must still be drawn, and the cut keeps the pair kerning.
TEST_F(Layout, EveryCharacterOfTheDataHasAGlyphInTheCutFonts) {
    // Without this face the CJK characters would all turn up as missing; stopping here names the
    // cause instead.
    ASSERT_NE(render::FontAtlas::FindFont(render::FontAtlas::kFallbackFile), "") << "no CJK face";
    std::set<uint32_t> missing;
    // The lambda calls itself, so it is held in a std::function and captures that by reference.
    // For objects the loop visits the values and not the keys, so key names need no glyphs.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            // Codes below 0x20, such as line breaks, are passed over because they draw nothing.
            // The set keeps each missing character once and in order, so the message can name the
            // lowest.
            for (size_t i = 0; i < s.size();)
                if (uint32_t cp = render::NextCodepoint(s, i); cp >= 0x20 && !m_font.Has(cp)) missing.insert(cp);
        }
        if (j.is_structured())
            for (const auto& child : j) walk(child);
    };
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(AGESPRINT_DATA_DIR)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream f(entry.path());
        // A malformed file makes parse throw, which fails the test rather than leaving its texts
        // unchecked.
        walk(nlohmann::json::parse(f));
        ++files;
    }
    // A wrong or empty directory would leave nothing missing and pass, so a fair number of files
    // must have been read.
    EXPECT_GT(files, 10);
    // Korean, Japanese, an accented letter and the euro sign are asked for by code, whatever the
    // data happens to contain.
    for (uint32_t cp : {0xD55Cu, 0x3042u, 0x5E74u, 0xF1u, 0x20ACu}) EXPECT_TRUE(m_font.Has(cp)) << std::hex << cp;
    EXPECT_TRUE(missing.empty()) << missing.size() << " characters have no glyph, the first U+" << std::hex
                                 << (missing.empty() ? 0 : *missing.begin());
    // A and V lean into each other, so a font with its kerning moves them closer and gives a
    // negative value; 0 would mean that the pairs were lost.
    EXPECT_LT(m_font.Kerning('A', 'V', false), 0.f);
    EXPECT_LT(m_font.Kerning('A', 'V', true), 0.f);
}

TEST_F(Layout, GlyphsLandInTheAtlasOnceAndMarkTheirRows) {
    int y0, y1;
    // Takes whatever loading may have marked, so that the next call answers only for the text laid
    // out after it.
    m_font.TakeDirtyRows(&y0, &y1);
    size_t before = m_font.glyphCount();
    Lay("Zz");
    EXPECT_EQ(m_font.glyphCount(), before + 2);
    EXPECT_TRUE(m_font.TakeDirtyRows(&y0, &y1));
    EXPECT_LT(y0, y1);
    // The same two characters in another order must be found in the atlas, adding no glyph and
    // marking no rows. The rows marked before were taken by the call above.
    Lay("zZ");
    EXPECT_EQ(m_font.glyphCount(), before + 2);
    EXPECT_FALSE(m_font.TakeDirtyRows(&y0, &y1));
}

TEST(Sprites, DocumentedNamesExistAndUnknownOnesDrawWhite) {
    engine::Log::SetEcho(false);
    render::SpriteSheet sheet;
    for (const char* name : {"white", "rounded", "circle", "ring", "icon_coin", "icon_star", "icon_heart", "icon_lock",
                             "icon_play", "icon_video", "icon_gear", "icon_sound", "icon_mute", "icon_vibrate", "pill",
                             "soft", "gradient", "arrow", "check", "cross", "icon_close"})
        EXPECT_TRUE(sheet.Has(name)) << name;
    EXPECT_TRUE(sheet.Find("rounded").sliced);
    EXPECT_FALSE(sheet.Find("circle").sliced);
    engine::Log::Clear();
    const render::Sprite& white = sheet.Find("white");
    // Addresses are compared: an unknown name has to give the very same sprite as white, not one
    // that merely looks like it.
    EXPECT_EQ(&sheet.Find("no_such_sprite"), &white);
    EXPECT_TRUE(engine::Log::Contains("no_such_sprite"));
    // The coin is drawn in its own colours; the circle is white for tinting.
    const auto& img = sheet.image();
    // Reads the four bytes at the middle of a sprite. Row and column are cut to whole numbers
    // before they are combined, since a fraction of a row times the width would shift the column.
    // In a 256 by 256 image, uv (0.5, 0.25) gives row 64 and column 128, so the offset is (64 *
    // 256 + 128) * 4 = 66048.
    auto texel = [&](const render::Sprite& s) {
        glm::vec2 c = (s.uvMin + s.uvMax) * 0.5f;
        size_t i = (static_cast<size_t>(c.y * img.height) * img.width + static_cast<size_t>(c.x * img.width)) * 4;
        return glm::vec4(img.pixels[i], img.pixels[i + 1], img.pixels[i + 2], img.pixels[i + 3]);
    };
    EXPECT_EQ(texel(sheet.Find("circle")), glm::vec4(255));
    glm::vec4 coin = texel(sheet.Find("icon_coin"));
    // High red with lower blue tells the coin's yellow from the plain white of the circle.
    EXPECT_GT(coin.x, 200);
    EXPECT_LT(coin.z, 160);
}

TEST(SurfaceTextures, KnownNamesAreTiledPicturesUnknownAreEmpty) {
    for (const char* name : {"checker", "stripes", "grid", "noise", "dots", "water", "bricks", "windows", "road", "wood"}) {
        render::RgbaImage img = render::MakeSurfaceTexture(name);
        EXPECT_EQ(img.width, 256) << name;
        EXPECT_EQ(img.pixels.size(), 256u * 256u * 4u) << name;
    }
    EXPECT_EQ(render::MakeSurfaceTexture("marble").width, 0);
}

}  // namespace

// The grid may name more renderers than a frame draws, never fewer: every renderer that can be
// drawn and whose bounds pass the frustum test is named, as boxes move, ride moving parents,
// change mesh, switch off and on, come and go, and the camera turns anywhere. Far ones are left
// out, or it would save nothing.
TEST(MeshGrid, NamesEveryRendererTheFrustumPassesAndLeavesTheFarOnesOut) {
    testing_world::TestWorld world;
    engine::Screen::SetSize(1080, 1920);
    // The seed is fixed, so a failing round comes back when the same build runs again.
    std::mt19937 rng(7);
    // All random values come from the one generator, so adding or dropping a call changes each
    // value drawn after it.
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const engine::MeshPtr meshes[] = {engine::mesh_builder::UnitBox(), engine::mesh_builder::UnitSphere(),
                                      engine::mesh_builder::Plane({6.f, 3.f})};
    std::vector<engine::GameObject*> carriers;
    for (int i = 0; i < 12; ++i) carriers.push_back(world.Create("Carrier"));
    std::vector<engine::GameObject*> boxes;
    auto add = [&] {
        // About one box in four hangs under a carrier; when the carrier moves, the box's world
        // bounds change though its own transform was not touched.
        engine::GameObject* parent = rng() % 4 == 0 ? carriers[rng() % carriers.size()] : nullptr;
        engine::GameObject* g = world.Create("Box", parent ? parent->transform() : nullptr);
        g->transform()->SetLocalPosition({uni(-60.f, 60.f), uni(-5.f, 20.f), uni(-100.f, 3000.f)});
        g->transform()->SetLocalEulerAngles({uni(0, 360), uni(0, 360), uni(0, 360)});
        // Mostly props, many as big as a cell holds (they reach furthest out of their cells), a few
        // too big for one.
        const int kind = int(rng() % 20);
        // One box in twenty is 20 to 70 long, nine in twenty are 10 to 18 and the other half 0.2
        // to 4. Only x gets this length, and the random rotation points it in all directions.
        const float big = kind == 0 ? uni(20.f, 70.f) : kind < 10 ? uni(10.f, 18.f) : uni(0.2f, 4.f);
        g->transform()->SetLocalScale({big, uni(0.2f, 4.f), uni(0.2f, 4.f)});
        // No material is needed, as nothing is drawn and only the bounds matter.
        g->AddComponent<engine::MeshRenderer>(meshes[rng() % 3], nullptr);
        boxes.push_back(g);
    };
    for (int i = 0; i < 800; ++i) add();
    engine::GameObject* camObj = world.Create("Camera");
    engine::Camera* cam = camObj->AddComponent<engine::Camera>();

    // One grid serves all rounds, so that entries gone stale since an earlier Sync would be found;
    // a new grid each round would hide them.
    render::MeshGrid grid;
    std::vector<uint32_t> slots;
    // Sums over all rounds: slots the grid named, renderers that are switched on, and those among
    // them that pass the frustum.
    size_t named = 0, total = 0, seen = 0;
    for (int round = 0; round < 60; ++round) {
        for (int k = 0; k < 20; ++k) {
            engine::GameObject* g = boxes[rng() % boxes.size()];
            // Destroyed boxes leave null in the list, and a pick that hits one is passed over.
            if (!g) continue;
            switch (rng() % 6) {
                case 0: g->transform()->SetLocalPosition({uni(-60.f, 60.f), uni(-5.f, 20.f), uni(-100.f, 3000.f)}); break;
                case 1: g->GetComponent<engine::MeshRenderer>()->mesh = meshes[rng() % 3]; break;
                case 2: g->transform()->SetLocalEulerAngles({0.f, uni(0, 360), 0.f}); break;
                // This switches the whole object and the next case only its renderer; a box is
                // checked below only when both are on.
                case 3: g->SetActive(!g->activeSelf()); break;
                case 4: {
                    auto* mr = g->GetComponent<engine::MeshRenderer>();
                    mr->SetEnabled(!mr->enabled());
                    break;
                }
                // Just the value 5 is left for this case, so about one change in six adds a box.
                default: add();
            }
        }
        // Taken by reference, so that the null written after a destruction stays in the list for
        // later rounds.
        for (auto& g : boxes)
            if (g && rng() % 100 == 0) {
                world.scene().DestroyImmediate(g);
                g = nullptr;
            }
        carriers[rng() % carriers.size()]->transform()->SetLocalPosition({uni(-40.f, 40.f), 0.f, uni(0.f, 2500.f)});
        // The boxes start between -100 and 3000 in z, so the camera can stand before, among or
        // behind them.
        camObj->transform()->SetLocalPosition({uni(-30.f, 30.f), uni(1.f, 40.f), uni(-150.f, 3100.f)});
        camObj->transform()->SetLocalEulerAngles({uni(-80.f, 80.f), uni(0, 360), uni(-20.f, 20.f)});
        cam->fieldOfView = uni(30.f, 90.f);
        cam->farClipPlane = uni(60.f, 700.f);

        const auto& list = engine::MeshRenderer::In(world.scene());
        // Comes after all of the round's changes and before Query, which answers from what Sync
        // last took in. A slot is an index into the list's items, so the list must not change
        // until the checks are done.
        grid.Sync(list);
        const render::Frustum frustum(cam->ViewProjection());
        grid.Query(frustum, slots);
        const std::set<uint32_t> named_(slots.begin(), slots.end());
        for (uint32_t s = 0; s < list.items.size(); ++s) {
            const engine::MeshRenderer* mr = list.items[s];
            // Items can be null, and a renderer that is switched off need not be named.
            if (!mr || !mr->isActiveAndEnabled()) continue;
            ++total;
            const engine::Aabb wb = mr->worldBounds();
            if (named_.count(s)) {
                // Catches a grid that kept old bounds, for instance those of a box whose parent
                // has moved.
                EXPECT_EQ(grid.Bounds(s).min, wb.min) << "bounds as of this frame";
            }
            if (!frustum.Intersects(wb)) continue;
            ++seen;
            EXPECT_TRUE(named_.count(s)) << "round " << round << ": renderer " << s << " passes the frustum but is not named";
        }
        named += slots.size();
    }
    // If no box ever passed the frustum, the check above would never run and the test would prove
    // nothing.
    EXPECT_GT(seen, 0u);
    // Compared over all 60 rounds together, so that a single view full of boxes can't fail it.
    EXPECT_LT(named, total / 3) << "the grid leaves out what is far from the view";
    engine::Screen::ResetForTests();
}

// Boxes near the corners of the view (where a box can pass the test while lying outside the
// frustum's own box) have their centres inside the ground-plane reach the grid looks in.
TEST(MeshGrid, ReachHoldsTheCentreOfEveryPassingBoxUpToACellInSize) {
    testing_world::TestWorld world;
    engine::Screen::SetSize(1080, 1920);
    std::mt19937 rng(11);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    engine::GameObject* camObj = world.Create("Camera");
    engine::Camera* cam = camObj->AddComponent<engine::Camera>();
    int passing = 0;
    for (int view = 0; view < 200; ++view) {
        camObj->transform()->SetLocalPosition({uni(-50.f, 50.f), uni(-10.f, 50.f), uni(-50.f, 50.f)});
        camObj->transform()->SetLocalEulerAngles({uni(-89.f, 89.f), uni(0, 360), uni(-30.f, 30.f)});
        cam->fieldOfView = uni(20.f, 100.f);
        cam->farClipPlane = uni(20.f, 800.f);
        const glm::mat4 vp = cam->ViewProjection();
        const render::Frustum f(vp);
        glm::vec2 lo, hi;
        // The reach is a rectangle on the ground, with z held in the y of lo and hi. The size
        // passed is kCell, the largest half size a box can get below.
        ASSERT_TRUE(render::FrustumReachXZ(f, render::MeshGrid::kCell, &lo, &hi));
        const glm::mat4 inv = glm::inverse(vp);
        for (int k = 0; k < 400; ++k) {
            // Picks one of the eight corners of clip space and takes it back into the world;
            // dividing by w in the next step undoes the perspective.
            glm::vec4 corner = inv * glm::vec4(rng() % 2 ? 1.f : -1.f, rng() % 2 ? 1.f : -1.f, rng() % 2 ? 1.f : -1.f, 1.f);
            glm::vec3 half(uni(0.f, 1.f), uni(0.f, 1.f), uni(0.f, 1.f));
            half *= render::MeshGrid::kCell;
            // Moves the centre off the corner by up to twice the half size on each axis, a half
            // size of 10 giving -20 to 20, so that some boxes touch the view and others miss it.
            const glm::vec3 c = glm::vec3(corner) / corner.w + glm::vec3(uni(-1, 1), uni(-1, 1), uni(-1, 1)) * 2.f * half;
            if (!f.Intersects(engine::Aabb::FromCenterHalf(c, half))) continue;
            ++passing;
            EXPECT_TRUE(c.x >= lo.x && c.x <= hi.x && c.z >= lo.y && c.z <= hi.y) << "view " << view;
        }
    }
    // Of the 80000 boxes tried, enough must pass the frustum for the check on their centres to
    // mean something.
    EXPECT_GT(passing, 1000);
    engine::Screen::ResetForTests();
}
