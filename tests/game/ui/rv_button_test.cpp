// The rewarded-video button over every way an advert can turn out, with and without the
// interstitial fall-backs: the states it goes through, the one answer its owner gets, what it asks
// the services for, the network-error object, and the shown reports.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "engine/store.h"
#include "engine/ui.h"
#include "game/services/local_brinekit.h"
#include "game/ui/rv_button.h"
#include "tests/support/test_world.h"

namespace {

using game::RVButton;
using Status = RVButton::RVButtonStatusEnum;

// No finite clock reading is >= infinity, so an advert whose start time is this stays unavailable
// for the whole run.
constexpr double kNever = std::numeric_limits<double>::infinity();

// The local layer with adverts that become available at set times; the test runs its clock.
class TimedAdverts : public game::LocalBrinekit {
public:
    using LocalBrinekit::LocalBrinekit;
    // The world and the advert layer are stepped by the same frame time, so button timers and
    // advert times stay in step. The 1e-9 absorbs rounding in the sum: with 0.1 s frames, eight
    // additions give 0.7999999999999999, which would otherwise start a ninth frame in a 0.8 s run.
    // The callback runs last, so it sees the state after both have moved.
    void Run(testing_world::TestWorld& world, double seconds, const std::function<void()>& each = {}) {
        for (double t = 0; t + 1e-9 < seconds; t += world.frameTime()) {
            world.Frame();
            Update(world.frameTime());
            if (each) each();
        }
    }
    // Seconds on the layer's own clock. At the default of zero the time holds nothing back and the
    // base class alone decides.
    double videoFrom = 0, interstitialFrom = 0;
    bool IsRewardedVideoAvailable() const override { return clock() >= videoFrom && LocalBrinekit::IsRewardedVideoAvailable(); }
    bool IsInterstitialAvailable() const override { return clock() >= interstitialFrom && LocalBrinekit::IsInterstitialAvailable(); }
};

// Name uses the value as an index into its list of words, so the two must keep the same order.
enum class Advert { Available, Late, Never, ClosedEarly };

// The first three fields set a case up; the rest are what the button must do with it.
struct Case {
    Advert advert;
    bool canDowngradeToFs;
    bool fsAlwaysReplacesRv;
    // The distinct statuses in the order they appear, beginning with the one held before the
    // press; a status that lasts many frames is listed once.
    std::vector<Status> statuses;
    bool result;
    const char* placement;  // what was shown; "" for nothing
};

std::string Name(const Case& c) {
    const char* advert[] = {"available", "late", "never", "closed early"};
    return std::string(advert[int(c.advert)]) + (c.canDowngradeToFs ? ", may downgrade" : "") +
           (c.fsAlwaysReplacesRv ? ", interstitial always" : "");
}

TEST(RVButton, EveryWayAnAdvertTurnsOutGivesOneAnswerAndTheErrorOnlyWhenNothingShowed) {
    using S = Status;
    const std::vector<S> atOnce{S::Idle, S::RVShowing, S::Idle}, afterAWait{S::Idle, S::RVLoading, S::RVShowing, S::Idle},
        nothing{S::Idle, S::RVLoading, S::RVError, S::Idle};
    // Each kind of advert meets all four settings of the two flags. Late with a downgrade allowed
    // still passes through RVLoading, although the interstitial is there from the start: the swap
    // comes after the wait, not at the press. ClosedEarly succeeds when the interstitial always
    // replaces the video, because the early close costs the reward of a video only.
    const Case cases[] = {
        {Advert::Available, false, false, atOnce, true, "wheel"},
        {Advert::Available, true, false, atOnce, true, "wheel"},
        {Advert::Available, false, true, atOnce, true, "FS_AlwaysReplaces_wheel"},
        {Advert::Available, true, true, atOnce, true, "FS_AlwaysReplaces_wheel"},
        {Advert::Late, false, false, afterAWait, true, "wheel"},
        {Advert::Late, true, false, afterAWait, true, "FS_Downgrade_wheel"},
        {Advert::Late, false, true, atOnce, true, "FS_AlwaysReplaces_wheel"},
        {Advert::Late, true, true, atOnce, true, "FS_AlwaysReplaces_wheel"},
        {Advert::Never, false, false, nothing, false, ""},
        {Advert::Never, true, false, nothing, false, ""},
        {Advert::Never, false, true, nothing, false, ""},
        {Advert::Never, true, true, nothing, false, ""},
        {Advert::ClosedEarly, false, false, atOnce, false, "wheel"},
        {Advert::ClosedEarly, true, false, atOnce, false, "wheel"},
        {Advert::ClosedEarly, false, true, atOnce, true, "FS_AlwaysReplaces_wheel"},
        {Advert::ClosedEarly, true, true, atOnce, true, "FS_AlwaysReplaces_wheel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c));
        engine::Storage::Get().OpenInMemory();
        testing_world::TestWorld world;
        // The video is late (0.6 s) or never comes; the interstitial is there from the start but
        // for the case where nothing comes at all.
        game::LocalBrinekitOptions o;
        // With no delay of the layer's own, the two start times below decide when an advert is
        // ready. The early close at 0.2 s falls inside the 0.5 s video.
        o.settings.readyDelay = 0;
        o.settings.rewardedLength = 0.5f;
        o.settings.interstitialLength = 0.5f;
        o.settings.earlyCloseAfter = 0.2f;
        o.remoteRecords = nlohmann::json::object();
        auto services = std::make_unique<TimedAdverts>(o);
        // Taken before the pointer is moved into Install, which leaves services empty; the uses of
        // ads all come before Uninstall.
        TimedAdverts& ads = *services;
        game::Brinekit::Install(std::move(services));
        // The button is pressed after a run of 0.3 s, so a video due at 0.6 s is still missing at
        // the press and arrives during the wait.
        ads.videoFrom = c.advert == Advert::Late ? 0.6 : c.advert == Advert::Never ? kNever : 0.0;
        ads.interstitialFrom = c.advert == Advert::Never ? kNever : 0.0;
        if (c.advert == Advert::ClosedEarly) ads.SetAdBehaviour(game::AdBehaviour::Close);

        engine::Canvas* canvas = engine::Ui::MakeCanvas("Canvas");
        RVButton* b = RVButton::Build(canvas->transform(), "RespinButton", engine::Anchors::Center(), {0, 0}, {600, 180}, "Go", "wheel");
        b->canDowngradeToFs = c.canDowngradeToFs;
        b->fsAlwaysReplacesRv = c.fsAlwaysReplacesRv;
        std::vector<bool> answers;
        b->onRvCompleteCallBack = [&](bool success) { answers.push_back(success); };
        ads.Run(world, 0.3);
        EXPECT_EQ(ads.RewardedButtonShownCount("wheel"), 1) << "reported a quarter of a second after it showed";

        std::vector<Status> seen{b->status};
        bool errorShown = false;
        // Adds a status only when it differs from the last one seen. The error flag stays set once
        // raised, since the error is gone again by the time the run ends; the template is skipped
        // because it is not a shown error.
        auto watch = [&] {
            if (b->status != seen.back()) seen.push_back(b->status);
            for (engine::Transform* child : b->transform()->children())
                if (child->gameObject() != b->networkErrorTemplate.Get() && child->gameObject()->name.starts_with("NetworkError"))
                    errorShown = errorShown || child->gameObject()->activeSelf();
        };
        b->OnClick();
        // Catches the status that OnClick sets itself, before a frame can move it on.
        watch();
        b->OnClick();  // a second press while busy does nothing
        // Long enough for the slowest path: about 2 s of looking, 0.5 s of error and a quarter of
        // a second until the button is reported again.
        ads.Run(world, 4.0, watch);
        EXPECT_EQ(seen, c.statuses);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], c.result);
        std::vector<std::string> shown;
        for (const game::AdvertRecord& a : ads.adverts())
            if (a.shown) shown.push_back(a.placement);
        // An empty placement gives zero copies and any other gives one, so a second advert shown
        // in the same case fails here too.
        EXPECT_EQ(shown, std::vector<std::string>(*c.placement ? 1 : 0, c.placement));
        EXPECT_EQ(errorShown, c.advert == Advert::Never);
        EXPECT_EQ(bool(b->m_buttonLoadingRv), c.statuses == afterAWait || c.statuses == nothing)
            << "the loading image is made only when the button has to wait";
        EXPECT_TRUE(b->enabled());
        EXPECT_EQ(ads.RewardedButtonShownCount("wheel"), 2) << "shown again once usable again";
        game::Brinekit::Uninstall();
    }
}

// With the defaults the button looks eight times a quarter of a second apart, then shows the
// error for half a second.
TEST(RVButton, NothingAvailableShowsTheErrorAfterTwoSecondsForHalfASecond) {
    engine::Storage::Get().OpenInMemory();
    testing_world::TestWorld world;
    game::LocalBrinekitOptions o;
    o.settings.readyDelay = 0;
    o.settings.adBehaviour = game::AdBehaviour::Unavailable;
    o.remoteRecords = nlohmann::json::object();
    game::LocalBrinekit::Install(o);
    engine::Canvas* canvas = engine::Ui::MakeCanvas("Canvas");
    RVButton* b = RVButton::Build(canvas->transform(), "VideoButton", engine::Anchors::Center(), {0, 0}, {600, 180}, "Go", "gift");
    world.Frame();
    b->OnClick();
    // Eight looks a quarter of a second apart end at 2.0 s. At 1.95 s the eighth is already
    // counted but its wait is not over, so the button is still loading.
    world.Seconds(1.95);
    EXPECT_EQ(b->status, Status::RVLoading);
    EXPECT_EQ(b->m_currentReattempt, 8);
    world.Seconds(0.1);
    EXPECT_EQ(b->status, Status::RVError);
    // The checks now fall at about 2.05, 2.45 and 2.55 s after the press, on both sides of an
    // error lasting from 2.0 to 2.5 s.
    world.Seconds(0.4);
    EXPECT_EQ(b->status, Status::RVError);
    world.Seconds(0.1);
    EXPECT_EQ(b->status, Status::Idle);
    EXPECT_FALSE(b->m_buttonLoadingRv->gameObject()->activeSelf());
    game::Brinekit::Uninstall();
}

}  // namespace
