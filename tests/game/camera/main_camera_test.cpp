// The main camera: its base pose on the runner, the run follow, the framed shots and their tweens,
// the ad-capture pose, the sky, the shake, and the stand-alone view-point rig.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/random.h"
#include "engine/resources.h"
#include "engine/tween.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_settings.h"
#include "game/camera/camera_shake.h"
#include "game/camera/main_camera.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "tests/support/test_world.h"

namespace {

using game::MainCamera;

constexpr float kEps = 1e-3f;

void ExpectVec(glm::vec3 actual, glm::vec3 expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Angles compared as rotations, so 350 and -10 degrees are the same.
void ExpectAngles(glm::vec3 actualDegrees, glm::vec3 expectedDegrees) {
    // Yaw times pitch times roll, so a vector is rolled first and yawed last. The order has to
    // match how the engine reads its Euler angles, or poses with two non-zero angles, such as (10,
    // -8, 0), would compare wrongly.
    auto q = [](glm::vec3 e) {
        glm::vec3 r = glm::radians(e);
        return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
               glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    };
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between the two, so the 1e-5 allowed here is an
    // error of about half a degree.
    EXPECT_NEAR(std::abs(glm::dot(q(actualDegrees), q(expectedDegrees))), 1.f, 1e-5f)
        << "got (" << actualDegrees.x << ", " << actualDegrees.y << ", " << actualDegrees.z << ")";
}

// The game scene's camera on a runner: a manager that never builds a level (its object stays
// inactive), and a runner whose body carrier can be raised and slid like a climbing runner's.
class CameraTest : public ::testing::Test {
protected:
    CameraTest() {
        engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
        engine::Random::Seed(7);
        engine::GameObject* gmObject = world.Create("GameManager");
        gmObject->SetActive(false);
        gm = gmObject->AddComponent<game::GameManager>();

        runner = world.Create("Runner");
        // A runner away from the origin and turned by 90 degrees makes local and world poses
        // differ, so a camera placed in the wrong space fails the local checks.
        runner->transform()->SetPosition({10.f, 0.f, 20.f});
        runner->transform()->SetEulerAngles({0.f, 90.f, 0.f});
        rotateY = world.Create("rotateY", runner->transform())->transform();
        // The runner component only lends its body carrier here; its own behaviour stays asleep.
        engine::GameObject* brain = world.Create("RunnerBrain");
        brain->SetActive(false);
        front = brain->AddComponent<game::Character>();
        front->rotateY = rotateY;
        gm->runnerStack.push_back(front);

        settings.camPos = {0.f, 6.5f, -9.f};
        settings.camRot = {22.f, 0.f, 0.f};
        settings.adCamPos = {0.5f, 3.f, -5.f};
        settings.adCamRot = {12.f, 5.f, 0.f};
        settings.shopMask = 1u << 20;
        settings.everythingMask = 0xFFFFFFFFu;
        cameraObject = game::BuildMainCamera(world.scene(), settings);
        cam = cameraObject->GetComponent<MainCamera>();
        engineCam = cameraObject->GetComponent<engine::Camera>();
        world.Frame();  // start hooks
    }

    // The camera as the game puts it on a new level's runner.
    void OnRunner() {
        // Both calls are needed, in this order: the second is given the runner, and after the pair
        // the camera is the runner's child at its base pose.
        cam->OnLevelCreation();
        cam->OnLevelCreationFinished(runner->transform());
    }

    glm::vec3 Local() const { return cameraObject->transform()->localPosition(); }
    glm::vec3 LocalAngles() const { return cameraObject->transform()->localEulerAngles(); }

    testing_world::TestWorld world;
    game::CameraSettings settings;
    game::GameManager* gm = nullptr;
    engine::GameObject* runner = nullptr;
    engine::Transform* rotateY = nullptr;
    game::Character* front = nullptr;
    engine::GameObject* cameraObject = nullptr;
    MainCamera* cam = nullptr;
    engine::Camera* engineCam = nullptr;
};

TEST_F(CameraTest, StartSetsTheLayerCullingDistances) {
    for (int layer = 0; layer < 32; ++layer) {
        float expected = (layer >= 8 && layer <= 11) ? 70.f : layer == 16 ? 40.f : 0.f;
        EXPECT_EQ(engineCam->layerCullDistances[size_t(layer)], expected) << "layer " << layer;
    }
    EXPECT_FALSE(cam->IsFollowing());
    ExpectVec(cam->m_adCamPosOg, settings.adCamPos);
}

TEST_F(CameraTest, BasePoseRidesOnTheRunner) {
    struct Case {
        bool adCamera;
        glm::vec3 pos, rot;
    } cases[] = {{false, settings.camPos, settings.camRot}, {true, settings.adCamPos, settings.adCamRot}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adCamera ? "ad camera" : "normal camera");
        cam->m_adCamera = c.adCamera;
        // Spoils the field of view and the culling mask first, so the checks for 60 and the full
        // mask pass only if level creation sets them again. The second case also starts from the
        // pose the first one left.
        engineCam->fieldOfView = 30.f;
        cam->SetModeShop();
        OnRunner();
        ExpectVec(cam->camStartPos, c.pos);
        ExpectAngles(cam->camStartRot, c.rot);
        EXPECT_EQ(cameraObject->transform()->parent(), runner->transform());
        ExpectVec(Local(), c.pos);
        ExpectAngles(LocalAngles(), c.rot);
        EXPECT_EQ(engineCam->fieldOfView, 60.f);
        EXPECT_EQ(engineCam->cullingMask, settings.everythingMask);
        ExpectVec(cameraObject->GetComponent<game::CameraShake>()->originalPos, c.pos);
        EXPECT_EQ(cam->m_light->transform()->parent(), cameraObject->transform());
    }
}

// The light is a child of the camera, so tilting the camera from (22, 0, 0) to the ad pose's (12,
// 5, 0) would swing the sun with it unless its local rotation makes up for that. The expected
// direction is built apart from the camera: a probe at the normal angles, with a child at the
// light's original local angles. The runner's turn stays out of it, because
// OnLevelCreationFinished is not called.
TEST_F(CameraTest, AdCameraLeavesTheSunPointingAsAtTheBasePose) {
    cam->m_adCamera = true;
    cam->OnLevelCreation();
    // The sun's world direction is the one it has under the camera at the normal base pose.
    engine::GameObject* probe = world.Create("Probe");
    probe->transform()->SetEulerAngles(settings.camRot);
    engine::GameObject* sunAtBase = world.Create("SunAtBase", probe->transform());
    sunAtBase->transform()->SetLocalEulerAngles(cam->lightRotOg);
    ExpectVec(cam->m_light->transform()->forward(), sunAtBase->transform()->forward(), 1e-4f);
}

TEST_F(CameraTest, RunFollowRisesWithTheBodyButNotSideways) {
    OnRunner();
    cam->SetModeRun();
    // The sideways 1.5 is there to be ignored; only the height of 2 may reach the camera.
    rotateY->SetLocalPosition({1.5f, 2.f, 0.f});
    world.Frame();
    // Each frame closes 4 times the frame time of the remaining gap. At 60 frames a second that is
    // 1/15, so the first frame rises 2 / 15 = 0.133, and after 180 more less than 0.00001 of the 2
    // is left.
    const float step = 4.f * world.frameTime();
    ExpectVec(Local(), settings.camPos + glm::vec3(0.f, 2.f * step, 0.f), 1e-4f);
    world.Seconds(3.0);
    ExpectVec(Local(), settings.camPos + glm::vec3(0.f, 2.f, 0.f), 1e-3f);
}

TEST_F(CameraTest, RunFollowWithNoRunnersDoesNothing) {
    OnRunner();
    cam->SetModeRun();
    gm->runnerStack.clear();
    // Height 1 is far from the 6.5 the follow would aim for, so a camera still following would
    // show within the ten frames.
    cameraObject->transform()->SetLocalPosition({0.f, 1.f, 0.f});
    world.Frames(10);
    ExpectVec(Local(), {0.f, 1.f, 0.f});
}

TEST_F(CameraTest, SitShotDropsFromTheHeightOfARaisedRunner) {
    OnRunner();
    cam->SetModeRun();
    rotateY->SetLocalPosition({0.f, 6.f, 0.f});
    world.Seconds(4.0);
    const float height = Local().y;
    ASSERT_NEAR(height, settings.camPos.y + 6.f, 1e-3f);
    cam->SetModeSit();
    EXPECT_FALSE(cam->IsFollowing());
    world.Seconds(1.5);
    // Linear: half way in height after half the time.
    EXPECT_NEAR(Local().y, height - 3.25f * 0.5f, 0.05f);
    rotateY->SetLocalPosition({0.f, 9.f, 0.f});  // the runner keeps no hold on the camera now
    world.Seconds(1.6);
    ExpectVec(Local(), {1.f, height - 3.25f, -5.5f});
    ExpectAngles(LocalAngles(), {10.f, -8.f, 0.f});
    EXPECT_EQ(engineCam->fieldOfView, 60.f);
}

TEST_F(CameraTest, FramedShotsTweenPoseAndFieldOfView) {
    struct Case {
        const char* name;
        void (MainCamera::*shot)();
        glm::vec3 pos, rot;
        float fov, duration;
        float halfwayFraction;  // share of the move done at half time: 0.5 linear, 0.75 for out-quad
    } cases[] = {
        {"fly", &MainCamera::SwitchToFlyCam, {0.f, 3.5f, -6.5f}, {10.f, 0.f, 0.f}, 75.f, 1.5f, 0.75f},
        {"grave", &MainCamera::SwitchToGraveCam, {0.f, 4.f, -3.f}, {50.f, 0.f, 0.f}, 65.f, 2.f, 0.75f},
        {"tombstone", &MainCamera::SwitchToTombstoneCam, {0.f, 1.35f, -1.3f}, {10.f, 0.f, 0.f}, 45.f, 3.f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the camera back at its base pose and field of view, so each shot starts from the
        // same place and not from the end of the last one.
        OnRunner();
        cam->SetModeRun();
        const glm::vec3 from = Local();
        (cam->*c.shot)();
        EXPECT_FALSE(cam->IsFollowing());
        world.Seconds(c.duration * 0.5);
        // The share of the straight path covered so far. An out-quad ease at half time gives 1 -
        // 0.5 * 0.5 = 0.75; the 0.03 leaves room for the tween being a frame off.
        const float done = glm::length(Local() - from) / glm::length(c.pos - from);
        EXPECT_NEAR(done, c.halfwayFraction, 0.03f);
        world.Seconds(c.duration * 0.5 + 0.05);
        ExpectVec(Local(), c.pos);
        ExpectAngles(LocalAngles(), c.rot);
        EXPECT_FLOAT_EQ(engineCam->fieldOfView, c.fov);
    }
}

TEST_F(CameraTest, WheelShotCallsBackOnArrivalAndComesBackToTheBasePose) {
    OnRunner();
    cam->SetModeRun();
    // A count and not a flag, so a second call on the way back would be caught.
    int arrived = 0;
    cam->SetModeWheelOfFortune([&] { ++arrived; });
    world.Seconds(0.25);
    EXPECT_EQ(arrived, 0);
    const glm::vec3 from = settings.camPos;
    EXPECT_NEAR(glm::length(Local() - from) / glm::length(glm::vec3(-0.84f, 1.5f, -0.2f) - from), 0.5f, 0.05f);
    world.Seconds(0.3);
    EXPECT_EQ(arrived, 1);
    ExpectVec(Local(), {-0.84f, 1.5f, -0.2f});
    ExpectAngles(LocalAngles(), {0.f, -10.f, 0.f});
    EXPECT_FLOAT_EQ(engineCam->fieldOfView, 70.f);

    // Back from the wheel keeps the mode: the wheel routine switches to run mode itself.
    cam->OnWheelOfFortune();
    world.Seconds(0.55);
    ExpectVec(Local(), cam->camStartPos);
    ExpectAngles(LocalAngles(), cam->camStartRot);
    EXPECT_FLOAT_EQ(engineCam->fieldOfView, 60.f);
    EXPECT_FALSE(cam->IsFollowing());
    EXPECT_EQ(arrived, 1);

    cam->SetModeRun();
    cam->OnWheelOfFortune();
    EXPECT_TRUE(cam->IsFollowing());
}

TEST_F(CameraTest, ANewShotStopsTheOneUnderWay) {
    OnRunner();
    int arrived = 0;
    cam->SetModeWheelOfFortune([&] { ++arrived; });
    world.Seconds(0.2);
    // Interrupts the wheel shot at 0.2 of its 0.5 seconds. Were it still running, its callback
    // would fire and it would write its own pose and its field of view of 70 over those of the
    // grave shot.
    cam->SwitchToGraveCam();
    world.Seconds(2.1);
    EXPECT_EQ(arrived, 0);
    ExpectVec(Local(), {0.f, 4.f, -3.f});
    ExpectAngles(LocalAngles(), {50.f, 0.f, 0.f});
    EXPECT_FLOAT_EQ(engineCam->fieldOfView, 65.f);
}

// No frame runs in this test, so each pose must be set inside ApplyCam itself. m_adCamPos can be
// changed while m_adCamPosOg keeps the starting value: raising the first by 1 gives y = 4, and
// copying the second back undoes it.
TEST_F(CameraTest, AdCamPoseAppliesAtOnce) {
    OnRunner();
    cam->ToggleAdCam(true);
    ExpectVec(Local(), settings.camPos);  // the flag alone moves nothing
    cam->m_adCamPos.y += 1.f;
    cam->ApplyCam();
    ExpectVec(Local(), settings.adCamPos + glm::vec3(0.f, 1.f, 0.f));
    ExpectVec(cam->camStartPos, Local());
    ExpectAngles(LocalAngles(), settings.adCamRot);
    cam->m_adCamPos = cam->m_adCamPosOg;
    cam->ToggleAdCam(false);
    cam->ApplyCam();
    ExpectVec(Local(), settings.camPos);
    ExpectAngles(cam->camStartRot, settings.camRot);
}

TEST_F(CameraTest, ShopRendersOnlyTheShopLayers) {
    OnRunner();
    cam->SetModeShop();
    EXPECT_EQ(engineCam->cullingMask, settings.shopMask);
}

TEST_F(CameraTest, SkyColourAtOnceOrTweenedLinearly) {
    cam->ChangeBackgroundColor(engine::Color{1.f, 0.f, 0.f, 1.f});
    EXPECT_EQ(engineCam->backgroundColor, glm::vec4(1.f, 0.f, 0.f, 1.f));
    cam->ChangeBackgroundColor(engine::Color{0.f, 0.f, 1.f, 1.f}, 2.f);
    world.Seconds(1.0);
    EXPECT_NEAR(engineCam->backgroundColor.x, 0.5f, 0.02f);
    EXPECT_NEAR(engineCam->backgroundColor.z, 0.5f, 0.02f);
    world.Seconds(1.05);
    EXPECT_EQ(engineCam->backgroundColor, glm::vec4(0.f, 0.f, 1.f, 1.f));
}

TEST_F(CameraTest, ShakeStaysWithinItsAmountAndResetsAfterIt) {
    OnRunner();
    const glm::vec3 rest = settings.camPos;
    cam->shakeTheCamera(0.5f, 0.3f);
    bool moved = false;
    for (int i = 0; i < 20; ++i) {
        world.Frame();
        float off = glm::length(Local() - rest);
        EXPECT_LE(off, 0.3f + 1e-5f);
        // Without this, a shake that never moves the camera would pass the limit check.
        moved = moved || off > 1e-4f;
    }
    EXPECT_TRUE(moved);
    world.Seconds(0.35);  // past duration + 0.1 s
    ExpectVec(Local(), rest, 1e-6f);
}

TEST_F(CameraTest, ShakeDuringTheFollowEndsBackOnTheFollowedHeight) {
    OnRunner();
    cam->SetModeRun();
    rotateY->SetLocalPosition({0.f, 3.f, 0.f});
    // The body has just been raised, so the follow is still gaining height while the shake also
    // writes the camera's position. The shake is over after about 0.4 seconds, and the rest of the
    // 4 gives the follow time to reach 6.5 + 3 = 9.5.
    cam->shakeTheCamera(0.3f, 0.5f);
    world.Seconds(4.0);
    ExpectVec(Local(), settings.camPos + glm::vec3(0.f, 3.f, 0.f), 1e-3f);
}

TEST(CameraControllerTest, GlidesToTheChosenViewPoint) {
    testing_world::TestWorld world;
    engine::GameObject* wide = world.Create("Wide");
    wide->transform()->SetPosition({0.f, 10.f, -10.f});
    engine::GameObject* close = world.Create("Close");
    close->transform()->SetPosition({0.f, 2.f, -3.f});
    auto* rig = world.Create("Rig")->AddComponent<game::CameraController>();
    rig->view = {wide->transform(), close->transform()};
    rig->transitionSpeed = 3.f;
    // The first frame picks the first view point and already moves the rig from the origin by 3 /
    // 60 of the way, to (0, 0.5, -0.5). The view list and the speed must be set before it.
    world.Frame();
    EXPECT_EQ(rig->currentView, wide->transform());
    ExpectVec(rig->transform()->position(), glm::vec3(0.f, 10.f, -10.f) * (3.f / 60.f), 1e-4f);
    rig->ZoomIn();
    world.Seconds(5.0);
    ExpectVec(rig->transform()->position(), close->transform()->position());
    rig->ZoomOut();
    world.Seconds(5.0);
    ExpectVec(rig->transform()->position(), wide->transform()->position());
}

TEST(CameraSettingsTest, ReadsMasksAndRefusesBadValues) {
    auto read = [](const char* text) {
        nlohmann::json j = nlohmann::json::parse(text);
        return game::CameraSettings::FromJson(engine::JsonReader(j, "settings/camera.json"));
    };
    // A mask is either the word "everything", which gives all 32 bits, or a list of layer numbers:
    // [5, 20] gives 32 + 1048576. Fields left out are accepted.
    game::CameraSettings s = read(R"({"mainCamera": {"everythingMask": "everything", "shopMask": [5, 20]}})");
    EXPECT_EQ(s.everythingMask, 0xFFFFFFFFu);
    EXPECT_EQ(s.shopMask, (1u << 5) | (1u << 20));
    // Each entry is wrong in its own way: a layer past bit 31, an unknown word, a refused number,
    // too few components, a misspelt key. The message must contain the field, with its index for a
    // list element.
    const struct {
        const char* text;
        const char* field;
    } bad[] = {
        {R"({"mainCamera": {"shopMask": [40]}})", "shopMask[0]"},
        {R"({"mainCamera": {"everythingMask": "all"}})", "everythingMask"},
        {R"({"mainCamera": {"farClipPlane": 0.1}})", "farClipPlane"},
        {R"({"mainCamera": {"m_CamPos": [0, 1]}})", "m_CamPos"},
        {R"({"shake": {"shakeAmont": 1}})", "shakeAmont"},
    };
    for (const auto& b : bad) {
        try {
            read(b.text);
            ADD_FAILURE() << b.text << " was accepted";
        } catch (const engine::DataError& e) {
            EXPECT_NE(std::string(e.what()).find(b.field), std::string::npos) << e.what();
        }
    }
    // The shipped file reads cleanly.
    engine::Resources::SetDataDir(AGESPRINT_DATA_DIR);
    EXPECT_NO_THROW(game::CameraSettings::FromJson(engine::Resources::Open("settings/camera")));
}

}  // namespace
