#pragma once
// Shared base of the screenshot suites: a hidden GL context at the 1080×1920 reference size, the
// real renderer, a shot written to <build>/screens/<name>.png, and the phone-layout check that
// everything a player must read or tap lies on the screen and buttons are big enough for a thumb.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "render/gl_context.h"
#include "render/renderer.h"
#include "render/screenshot.h"
#include "tests/support/own_display.h"

namespace screen_capture {

// The layout's reference size: one canvas unit per pixel.
constexpr int kW = 1080, kH = 1920;
// About 8 mm on a 6-inch 1080×1920 phone.
constexpr float kMinButtonPixels = 100.f;
constexpr const char* kNoWindow = "No window could be opened (no DISPLAY, Xvfb missing, or no GL ES 3 context)";

inline std::filesystem::path ShotDir() { return std::filesystem::path(AGESPRINT_BUILD_DIR) / "screens"; }

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_context.Create(kW, kH)) return testing_world::NoWindow(kNoWindow);
        ASSERT_TRUE(m_renderer.Init());
        engine::Screen::SetSize(m_context.width(), m_context.height());
        engine::QualitySettings::SetLevel(2);
        std::filesystem::create_directories(ShotDir());
    }
    void TearDown() override {
        engine::Screen::ResetForTests();
        engine::QualitySettings::ResetForTests();
    }

    // Draws the scene, writes <name>.png and returns the pixels (empty when the file failed).
    std::vector<uint8_t> Capture(engine::Scene& scene, const std::string& name) {
        int w = m_context.width(), h = m_context.height();
        m_renderer.Render(scene, w, h);
        std::vector<uint8_t> pixels = m_renderer.ReadPixels(w, h);
        std::filesystem::path file = ShotDir() / (name + ".png");
        if (!render::WritePng(file.string(), w, h, pixels)) {
            ADD_FAILURE() << "could not write " << file;
            pixels.clear();
        }
        return pixels;
    }

    // Every visible label and button of a screen lies on the screen; buttons that take taps now
    // are big enough to hit.
    static void ExpectLaidOutForAPhone(engine::GameObject* screen, const std::string& name) {
        const engine::UiRect frame{{-1.f, -1.f}, {float(kW) + 1.f, float(kH) + 1.f}};
        auto inside = [&](const engine::UiRect& r) { return frame.Contains(r.min) && frame.Contains(r.max); };
        for (engine::Text* t : screen->GetComponentsInChildren<engine::Text>()) {
            if (t->DisplayText().empty() || t->EffectiveAlpha() <= 0.01f) continue;
            engine::RectTransform* rect = t->GetComponent<engine::RectTransform>();
            EXPECT_TRUE(inside(rect->ScreenRect())) << name << ": label " << t->gameObject()->name << " \"" << t->text << "\"";
        }
        for (engine::Button* b : screen->GetComponentsInChildren<engine::Button>()) {
            engine::UiRect r = b->GetComponent<engine::RectTransform>()->ScreenRect();
            EXPECT_TRUE(inside(r)) << name << ": button " << b->gameObject()->name;
            if (b->IsInteractable()) {
                EXPECT_GE(std::min(r.width(), r.height()), kMinButtonPixels) << name << ": button " << b->gameObject()->name;
            }
        }
    }

    render::HiddenGlContext m_context;
    render::Renderer m_renderer;
};

}  // namespace screen_capture
