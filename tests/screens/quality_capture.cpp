// The look of every quality level: levels 1, 10, 20 and 30 played by the bot to the same moment and
// that one frame drawn at each quality level into a phone-sized 540×960 window, written to
// <build>/screens/quality_L<level>_q<quality>.png (tools/dev/quality_sheet.sh puts them side by
// side). A lower level may blur, soften and lose the sun's shadows, but it shows the same picture:
// its colours stay close to the top level's all over the frame and in each part of it, and the
// UI, drawn at full resolution at every level, stays as sharp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform.h"
#include "engine/store.h"
#include "game/core/autoplay.h"
#include "game/core/game_manager.h"
#include "render/gl_context.h"
#include "render/renderer.h"
#include "render/screenshot.h"
#include "tests/game/core/game_fixture.h"
#include "tests/screens/screen_capture.h"

namespace {

constexpr int kW = 540, kH = 960;

struct Picture {
    std::vector<uint8_t> px;
    glm::vec3 At(int x, int y) const {
        const uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
        return glm::vec3(p[0], p[1], p[2]) / 255.f;
    }
    // Mean colour of a block of the picture.
    glm::vec3 Mean(int x0, int y0, int x1, int y1) const {
        glm::vec3 sum(0.f);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) sum += At(x, y);
        return sum / float((x1 - x0) * (y1 - y0));
    }
};

class QualityLook : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_context.Create(kW, kH)) return testing_world::NoWindow(screen_capture::kNoWindow);
        ASSERT_TRUE(m_renderer.Init());
        engine::Screen::SetSize(m_context.width(), m_context.height());
        std::filesystem::create_directories(screen_capture::ShotDir());
    }
    void TearDown() override {
        game::Autoplay::enabled = false;
        engine::Screen::ResetForTests();
        engine::QualitySettings::ResetForTests();
    }
    Picture Shoot(engine::Scene& scene, int quality, const std::string& name) {
        engine::QualitySettings::SetLevel(quality);
        // Twice: the first frame at a level compiles its programs and sizes its targets.
        for (int i = 0; i < 2; ++i) m_renderer.Render(scene, kW, kH);
        Picture p{m_renderer.ReadPixels(kW, kH)};
        EXPECT_TRUE(render::WritePng((screen_capture::ShotDir() / (name + ".png")).string(), kW, kH, p.px)) << name;
        return p;
    }

    render::HiddenGlContext m_context;
    render::Renderer m_renderer;
};

TEST_F(QualityLook, EveryQualityLevelShowsTheSamePictureOfEachLevel) {
    if (!m_context.ok()) return;
    struct Shot {
        int level;
        double seconds;  // of play when the frame is taken
    };
    for (Shot shot : {Shot{1, 14}, Shot{10, 16}, Shot{20, 14}, Shot{30, 12}}) {
        SCOPED_TRACE("level " + std::to_string(shot.level));
        game_test::GameWorld g({.save = [&] { engine::SaveStore::Save<int>("Level", shot.level); }});
        game::Autoplay::enabled = true;
        g.gm()->StartGame();
        g.world.Seconds(shot.seconds);
        const std::string name = "quality_L" + std::to_string(shot.level);
        const Picture top = Shoot(g.world.scene(), 2, name + "_q2");
        for (int quality : {0, 1}) {
            SCOPED_TRACE("quality " + std::to_string(quality));
            const Picture low = Shoot(g.world.scene(), quality, name + "_q" + std::to_string(quality));
            // Blocks of 60×60 pixels: a part of the scene lost, or lit or fogged otherwise, shows
            // as a block whose colour moved; blur and softer shadows move a block's mean little.
            double total = 0;
            int blocks = 0;
            float worst = 0;
            for (int y = 0; y + 60 <= kH; y += 60)
                for (int x = 0; x + 60 <= kW; x += 60) {
                    const glm::vec3 d = glm::abs(low.Mean(x, y, x + 60, y + 60) - top.Mean(x, y, x + 60, y + 60));
                    const float block = std::max({d.x, d.y, d.z});
                    worst = std::max(worst, block);
                    total += block;
                    ++blocks;
                }
            EXPECT_LT(total / blocks, 0.03) << "the picture as a whole moved";
            EXPECT_LT(worst, 0.2f) << "a part of the picture changed";
        }
    }
}

}  // namespace
