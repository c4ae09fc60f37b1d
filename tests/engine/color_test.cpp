#include "engine/color.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace engine;

TEST(Color, PackPutsRedInTheLowByte) {
    // Four different bytes, so swapping two channels changes the word: r = 0x11 lands in bits 0 to
    // 7 and a = 0x44 in the top byte.
    Color32 c{0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(Pack(c), 0x44332211u);
    EXPECT_EQ(Unpack(0x44332211u), c);
    EXPECT_EQ(Unpack(Pack(Color32{255, 0, 128, 7})), (Color32{255, 0, 128, 7}));
}

TEST(Color, EightBitConversionClampsAndRoundsHalvesToEven) {
    EXPECT_EQ(ToColor32(Color{0.5f, 1.5f, -0.2f, 1.0f}), (Color32{128, 255, 0, 255}));  // 127.5 → 128
    EXPECT_EQ(ToColor32(Color{0.498039216f, 0, 0, 1}).r, 127);
    // 0.5/255 steps: 2.5 → 2 and 3.5 → 4 when the float product is an exact half.
    EXPECT_EQ(ToColor32(Color{2.5f / 255.0f, 3.5f / 255.0f, 0, 0}).r, 2);
    // A byte turned into a float and back must give the same byte; otherwise repeated conversions
    // would drift.
    for (int v = 0; v < 256; ++v) EXPECT_EQ(ToColor32(ToColor(Color32{uint8_t(v), 0, 0, 255})).r, v);
}

TEST(Color, HsvRoundTrip) {
    for (Color32 c32 : {Color32{255, 0, 0, 255}, Color32{12, 200, 99, 255}, Color32{40, 40, 40, 255}, Color32{0, 0, 0, 255},
                        Color32{250, 251, 3, 255}, Color32{70, 10, 230, 255}}) {
        Color c = ToColor(c32);
        Hsv hsv = RgbToHsv(c);
        EXPECT_GE(hsv.h, 0.0f);
        EXPECT_LT(hsv.h, 1.0f);
        EXPECT_EQ(ToColor32(HsvToRgb(hsv.h, hsv.s, hsv.v)), c32);
    }
    Hsv red = RgbToHsv(Color::kRed);
    EXPECT_EQ(red.h, 0.0f);
    EXPECT_EQ(red.s, 1.0f);
    EXPECT_FLOAT_EQ(RgbToHsv(Color{0, 0, 1, 1}).h, 4.0f / 6.0f);
    EXPECT_EQ(RgbToHsv(Color{0.3f, 0.3f, 0.3f, 1}).s, 0.0f);
}

TEST(Color, DerivedColoursUseUnclampedHsvThenClampPerChannel) {
    // The level colouring: (h, s, v) of a ground colour, scaled, converted, clamped, rounded.
    const Hsv g = RgbToHsv(ToColor(Color32{0x4C, 0xAF, 0x50, 255}));
    struct Case {
        float h, s, v;
        Color32 out;
    };
    for (Case c : {
             // The next two rows derive from this one. Dividing v by 1.5 turns green 175 into
             // 116.67, so 117; scaling s and v by 0.8 gives green 140 and lifts red to 76.6, so
             // 77.
             Case{g.h, g.s, g.v, {0x4C, 0xAF, 0x50, 255}},
             {g.h, g.s, g.v / 1.5f, {51, 117, 53, 255}},
             {g.h, 0.8f * g.s, 0.8f * g.v, {77, 140, 79, 255}},
             {0.0f, 1.5f, 0.5f, {128, 0, 0, 255}},      // s > 1: negative channels clamp to 0
             {0.5f, 0.5f, 2.0f, {255, 255, 255, 255}},  // v > 1: channels above 1 clamp to 255
             {1.0f, 1.0f, 1.0f, {255, 0, 0, 255}},      // hue 1 wraps to red
             {0.25f, 1.0f, 0.5f, {64, 128, 0, 255}},    // 63.75 → 64 and 127.5 → 128
         }) {
        EXPECT_EQ(DeriveColor32(c.h, c.s, c.v), c.out) << c.h << " " << c.s << " " << c.v;
    }
    // Without hdr the float colour itself is clamped.
    Color clamped = HsvToRgb(0.0f, 1.5f, 2.0f, false);
    EXPECT_EQ(clamped.r, 1.0f);
    EXPECT_EQ(clamped.g, 0.0f);
    Color open = HsvToRgb(0.0f, 1.5f, 2.0f, true);
    // With s = 1.5 and v = 2 the lowest channel is 2 * (1 - 1.5) = -1, which hdr leaves as it is.
    EXPECT_EQ(open.r, 2.0f);
    EXPECT_LT(open.g, 0.0f);
}

TEST(Color, HtmlAndDataColours) {
    EXPECT_EQ(ParseHtmlColor("#FF8000"), (Color32{255, 128, 0, 255}));
    EXPECT_EQ(ParseHtmlColor("#ff800080"), (Color32{255, 128, 0, 128}));
    // In the short form a digit is doubled: 8 becomes 0x88 = 136.
    EXPECT_EQ(ParseHtmlColor("#f80"), (Color32{255, 136, 0, 255}));
    for (const char* bad : {"FF8000", "#FF800", "#GG0000", "#", "", "#FF8000FF00"}) EXPECT_FALSE(ParseHtmlColor(bad)) << bad;
    EXPECT_EQ(ToHtmlColor(Color32{255, 128, 0, 1}), "#FF800001");

    using nlohmann::json;
    EXPECT_EQ(Color32FromJson(json::array({1, 2, 3})), (Color32{1, 2, 3, 255}));
    EXPECT_EQ(Color32FromJson(json::array({1, 2, 3, 4})), (Color32{1, 2, 3, 4}));
    EXPECT_EQ(Color32FromJson(json("#010203")), (Color32{1, 2, 3, 255}));
    std::string problem;
    for (const json& bad : {json::array({1, 2}), json::array({1, 2, 256}), json::array({1, 2, 0.5}), json::array({1, "2", 3}),
                            json("red"), json(7), json::object()}) {
        // Emptied on each pass, so a message left by the previous bad value cannot satisfy the
        // check below.
        problem.clear();
        EXPECT_FALSE(Color32FromJson(bad, &problem)) << bad;
        EXPECT_NE(problem.find("expected"), std::string::npos) << problem;
    }
}

TEST(Color, Lerp) {
    Color mid = Lerp(Color::kBlack, Color::kWhite, 0.5f);
    EXPECT_EQ(mid, (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(Lerp(Color::kBlack, Color::kWhite, 2.0f), Color::kWhite);
    EXPECT_EQ(LerpUnclamped(Color::kClear, Color{1, 1, 1, 1}, 2.0f), (Color{2, 2, 2, 2}));
    EXPECT_EQ(Lerp(Color32{0, 0, 0, 0}, Color32{255, 255, 255, 255}, 0.5f), (Color32{128, 128, 128, 128}));
}
