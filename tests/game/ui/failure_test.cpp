// The failure screen: the revive offer after a checkpoint, its reveal and timeout, the video's
// result, and the retry that starts the level over.
#include <gtest/gtest.h>

#include "engine/tween.h"
#include "game/config/remote_config_loader.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/core/ads_wrapper.h"
#include "tests/game/ui/screens_fixture.h"

namespace {

using game::AdBehaviour;
using game::FailureView;
using game::GamePhase;
using screens_test::ScreenOptions;
using screens_test::Screens;

// The tests end a run through the Screens fixture, with a checkpoint as in Die(30.f) or with none,
// then tap the failure screen's buttons or let time pass. The ad behaviour is chosen before the
// world is built and decides whether a revive is offered and how its video ends. While the screen
// is up, CanRevive() tells whether the checkpoint is still held. After RunUntilMenu() the runner's
// distance shows the outcome: 30 for a revive, 0 for a fresh start.
ScreenOptions Ads(AdBehaviour ads) {
    ScreenOptions o;
    o.ads = ads;
    return o;
}

TEST(Failure, ADeathBeforeAnyCheckpointOffersOnlyRetry) {
    Screens s(Ads(AdBehaviour::Watch));
    s.Die(std::nullopt);
    FailureView* v = s.failure();
    EXPECT_TRUE(Screens::Active(v->m_retryButton));
    EXPECT_FALSE(Screens::Active(v->m_reviveButton));
    s.world().Seconds(8.0);
    EXPECT_EQ(s.g.fsm()->currentPhase, GamePhase::FAILURE) << "nothing times out without an offer";
    EXPECT_FALSE(Screens::Active(v->m_noThanksButton));
    EXPECT_EQ(s.g.services().RewardedButtonShownCount(game::rewarded_offer::kReviveButton), 0);

    ASSERT_TRUE(game::ScreenAutoplay::Tap(v->m_retryButton));
    s.g.RunUntilMenu();
    EXPECT_FALSE(s.gm()->CanRevive());
    EXPECT_EQ(s.gm()->character->distanceTravelled, 0.f) << "the level starts over";
}

TEST(Failure, WithoutAVideoACheckpointStillOnlyOffersRetry) {
    Screens s(Ads(AdBehaviour::Unavailable));
    s.Die(30.f);
    EXPECT_TRUE(Screens::Active(s.failure()->m_retryButton));
    // A checkpoint alone is not enough; the offer also needs a video that could be shown.
    EXPECT_FALSE(Screens::Active(s.failure()->m_reviveButton));
}

TEST(Failure, TheOfferRevealsNoThanksAfterOneAndAHalfSecondsAndDeclinesItselfWhenTheRingIsEmpty) {
    Screens s(Ads(AdBehaviour::Watch));
    s.Die(30.f);
    FailureView* v = s.failure();
    ASSERT_TRUE(Screens::Active(v->m_reviveButton));
    EXPECT_FALSE(Screens::Active(v->m_retryButton));
    EXPECT_EQ(s.g.services().RewardedButtonShownCount(game::rewarded_offer::kReviveButton), 1);
    // The screen has been up for its fade-in (0.35 s) when Die returns.
    s.world().Seconds(1.0);
    // 0.35 + 1.0 = 1.35 s is just short of the 1.5 s reveal, and the next 0.3 s takes it to 1.65
    // s.
    EXPECT_FALSE(Screens::Active(v->m_noThanksButton));
    s.world().Seconds(0.3);
    EXPECT_TRUE(Screens::Active(v->m_noThanksButton));
    EXPECT_GT(v->m_reviveButtonFill->fillAmount, 0.f);
    EXPECT_LT(v->m_reviveButtonFill->fillAmount, 1.f);
    EXPECT_TRUE(engine::TweenManager::Get().IsTweening(FailureView::kReviveTimeoutId));

    // The 1.65 s already spent counts towards the ring's time, so only the rest is waited for,
    // plus 0.1 s of margin.
    s.world().Seconds(v->m_reviveButtonTime - 1.65 + 0.1);
    EXPECT_FALSE(s.gm()->CanRevive()) << "declined: the checkpoint is gone";
    s.g.RunUntilMenu();
    EXPECT_EQ(s.gm()->character->distanceTravelled, 0.f);
}

TEST(Failure, AWatchedReviveRebuildsAtTheCheckpointAndALongVideoIsNotCutShort) {
    Screens s(Ads(AdBehaviour::Watch));
    FailureView* v = s.failure();
    // Changed before Die, since the countdown starts with the screen.
    v->m_reviveButtonTime = 0.6f;  // shorter than the one-second video
    s.Die(30.f);
    ASSERT_TRUE(game::ScreenAutoplay::Tap(v->m_reviveButton));
    EXPECT_FALSE(engine::TweenManager::Get().IsTweening(FailureView::kReviveTimeoutId));
    // With the fade-in, 0.35 + 0.5 = 0.85 s have passed: beyond the 0.6 s offer but still within
    // the video. A countdown left running would have dropped the checkpoint by now.
    s.world().Seconds(0.5);
    EXPECT_TRUE(s.gm()->CanRevive()) << "the offer's time ran out during the video without declining";
    s.world().Seconds(1.0);
    s.g.RunUntilMenu();
    ASSERT_TRUE(s.gm()->character);
    EXPECT_FLOAT_EQ(s.gm()->character->distanceTravelled, 30.f);
    // Age and coins have to come through the rebuild as well as the position.
    EXPECT_EQ(s.gm()->character->ageMonths, 240);
    EXPECT_EQ(s.gm()->currentCoins, 90);
    ASSERT_EQ(s.Videos().size(), 1u);
    EXPECT_EQ(s.Videos()[0].placement, game::ad_placement::kRevive);
}

TEST(Failure, AReviveVideoClosedEarlyCountsAsNoThanks) {
    Screens s(Ads(AdBehaviour::Close));
    s.Die(30.f);
    ASSERT_TRUE(game::ScreenAutoplay::Tap(s.failure()->m_reviveButton));
    s.world().Seconds(2.0);
    EXPECT_FALSE(s.gm()->CanRevive());
    s.g.RunUntilMenu();
    EXPECT_EQ(s.gm()->character->distanceTravelled, 0.f);
}

TEST(Failure, TheGetYoungerReviveShowsItsCaption) {
    Screens s(Ads(AdBehaviour::Watch));
    game::RemoteConfigLoader::generalConfig.betterRevive = true;
    s.Die(30.f);
    EXPECT_TRUE(Screens::Active(s.failure()->m_betterReviveVisual));
    EXPECT_EQ(s.failure()->m_betterReviveYears->text, "Get Younger!");
    // generalConfig is static, so the flag would otherwise carry over into later tests.
    game::RemoteConfigLoader::ResetRecords();
}

TEST(Failure, TheBotRevivesOnlyWhenItWouldWatchTheVideo) {
    {
        Screens s(Ads(AdBehaviour::Watch));
        game::ScreenAutoplay::SetEnabled(true);
        s.Die(30.f);
        // The revived level's menu, before the bot taps play on it.
        s.g.RunUntilMenu();
        EXPECT_FLOAT_EQ(s.gm()->character->distanceTravelled, 30.f);
    }
    {
        Screens s(Ads(AdBehaviour::Close));
        game::ScreenAutoplay::SetEnabled(true);
        s.Die(30.f);
        // Long enough for the no-thanks button to appear at 1.5 s and for the bot to tap it.
        s.world().Seconds(3.0);
        // The bot must decline without opening a video that it would only close.
        EXPECT_TRUE(s.Videos().empty());
        EXPECT_FALSE(s.gm()->CanRevive()) << "no thanks, once it shows";
    }
}

}  // namespace
