// Pictures of every screen a player reads (the tour of screen_tour.h) in one language at a time and
// in the phone (9:19.5), tall phone (9:21), tablet (3:4) and landscape (16:9) shapes, drawn by the
// real renderer under Xvfb into <build>/screens/tour/<language>/, with one contact sheet per
// language and shape (<build>/screens/tour/sheet_<language>_<shape>.png) to look them over at a
// glance. Each picture is also held to no character drawn without a glyph.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform.h"
#include "engine/resources.h"
#include "engine/text_layout.h"
#include "game/services/localization.h"
#include "render/gl_context.h"
#include "render/renderer.h"
#include "render/screenshot.h"
#include "tests/screens/screen_capture.h"
#include "tests/screens/screen_tour.h"

namespace {

// Plays the same game tour once per language and shape, and at each stop draws the scene, writes a
// full-size PNG and keeps a thumbnail. When a shape's tour ends, its thumbnails are joined in stop
// order into one sheet. The screen size, quality level and language are global state, so they are
// set before each tour and put back after the test.
struct Shape {
    const char* name;
    int w, h;
};
constexpr Shape kShapes[] = {{"9x19.5", 1080, 2340}, {"9x21", 1080, 2520}, {"3x4", 1536, 2048}, {"16x9", 1920, 1080}};
// Thumbnails share this height and differ in width by shape: 1080×2520 gives 240 pixels, 1536×2048
// gives 420.
constexpr int kThumbHeight = 560;

// RGBA bytes, four per pixel, rows packed without padding, so `rgba` holds w * h * 4 of them.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

// An area-averaged copy `h` pixels high.
Image Shrink(const std::vector<uint8_t>& src, int sw, int sh, int h) {
    Image out;
    out.h = h;
    // Integer division rounds down, so 1080×2340 at height 560 becomes 258 wide; the floor of 1
    // keeps a very narrow source from vanishing.
    out.w = std::max(1, sw * h / sh);
    out.rgba.assign(size_t(out.w) * out.h * 4, 0);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            // The source box of one output pixel. Neighbouring boxes share an edge, so shrinking
            // skips no pixel: 2340 rows into 560 gives rows 0–3, then 4–7. The last box ends
            // exactly at the source's edge, and the max keeps a box at least one pixel wide, so
            // `n` below is never zero.
            const int x0 = x * sw / out.w, x1 = std::max(x0 + 1, (x + 1) * sw / out.w);
            const int y0 = y * sh / out.h, y1 = std::max(y0 + 1, (y + 1) * sh / out.h);
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int yy = y0; yy < y1; ++yy)
                for (int xx = x0; xx < x1; ++xx)
                    for (int k = 0; k < 4; ++k) sum[k] += src[(size_t(yy) * sw + xx) * 4 + k];
            const uint32_t n = uint32_t((x1 - x0) * (y1 - y0));
            for (int k = 0; k < 4; ++k) out.rgba[(size_t(y) * out.w + x) * 4 + k] = uint8_t(sum[k] / n);
        }
    return out;
}

// Thumbnails side by side on a dark strip, 8 pixels apart.
Image Sheet(const std::vector<Image>& thumbs) {
    constexpr int kGap = 8;
    Image out;
    out.h = kThumbHeight + 2 * kGap;
    out.w = kGap;
    for (const Image& t : thumbs) out.w += t.w + kGap;
    out.rgba.assign(size_t(out.w) * out.h * 4, 0);
    // `i` walks the alpha bytes, and the three bytes before each are its colour.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i - 3] = out.rgba[i - 2] = out.rgba[i - 1] = 24, out.rgba[i] = 255;
    int x = kGap;
    for (const Image& t : thumbs) {
        for (int y = 0; y < t.h; ++y)
            std::copy_n(&t.rgba[size_t(y) * t.w * 4], size_t(t.w) * 4, &out.rgba[(size_t(y + kGap) * out.w + x) * 4]);
        x += t.w + kGap;
    }
    return out;
}

class TourShots : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override {
        engine::Screen::ResetForTests();
        engine::QualitySettings::ResetForTests();
        game::Localization::instance().Reset();
    }
};

TEST_P(TourShots, EveryScreenInEveryShape) {
    const std::string language = GetParam();
    const std::filesystem::path dir = screen_capture::ShotDir() / "tour" / language;
    std::filesystem::create_directories(dir);
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        render::HiddenGlContext context;
        if (!context.Create(shape.w, shape.h)) return testing_world::NoWindow(screen_capture::kNoWindow);
        // Declared after the context, so it is destroyed first, while the context still exists.
        render::Renderer renderer;
        ASSERT_TRUE(renderer.Init());
        ASSERT_EQ(context.width(), shape.w);
        engine::Screen::SetSize(shape.w, shape.h);
        engine::QualitySettings::SetLevel(2);
        engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
        // Must come before the tour, which plays in whatever language is current.
        game::Localization::instance().SetLanguage(language);
        std::vector<Image> thumbs;
        screen_tour::Tour([&](game_test::GameWorld& g, const std::string& stop) {
            renderer.Render(g.world.scene(), shape.w, shape.h);
            const std::vector<uint8_t> pixels = renderer.ReadPixels(shape.w, shape.h);
            EXPECT_TRUE(render::WritePng((dir / (std::string(shape.name) + "_" + stop + ".png")).string(), shape.w, shape.h, pixels));
            thumbs.push_back(Shrink(pixels, shape.w, shape.h, kThumbHeight));
            // Summed over all texts shown at this stop, so one failure covers the whole picture.
            int missing = 0;
            for (const engine::ShownText& t : engine::ShownTexts(g.world.scene())) missing += t.missingGlyphs;
            EXPECT_EQ(missing, 0) << stop << " draws characters without a glyph";
        });
        const Image sheet = Sheet(thumbs);
        const std::filesystem::path file = dir.parent_path() / ("sheet_" + language + "_" + shape.name + ".png");
        EXPECT_TRUE(render::WritePng(file.string(), sheet.w, sheet.h, sheet.rgba)) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TourShots, ::testing::Values("EN", "ES", "JA", "KO", "ZH-CN", "ZH-TW"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // GoogleTest allows only letters, digits and underscores here, so
                             // ZH-CN becomes ZH_CN; the picture folder keeps the hyphen.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
