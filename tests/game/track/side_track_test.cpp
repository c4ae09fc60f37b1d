// The partner's side track in a built level: offered only while a rewarded video could be shown,
// taken only after a video watched to the end, paying its newborn once and bringing the runners
// back to the road; a closed video keeps them on the road with nothing paid.
#include "engine/random.h"
#include "game/core/level_path.h"
#include "game/track/followers.h"
#include "game/track/path_switcher.h"
#include "game/track/side_track.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game::Character;

struct Outcome {
    bool offered = false;     // the button and the way in were shown when the runner came
    bool tookSideTrack = false;
    size_t runners = 0;       // at the end of the road
    int partnersPickedUp = 0;
    bool backOnMain = false;
    int videos = 0;           // rewarded videos asked for
};

Outcome RideBy(game::AdBehaviour ads) {
    engine::Random::Seed(1);
    nlohmann::json elements = {{{"template", "SideTrackLoveOfLife"}, {"distance", 20}, {"role", "sideTrackFS"}}};
    game_test::GameWorld g(game_test::WithLayouts("side_track", {{"Level1", game_test::StraightLayout(200.f, 150.f, elements)}}));
    g.services().SetAdBehaviour(ads);
    game::GameManager* gm = g.gm();
    auto* side = g.world.scene().FindObjectOfType<game::SideTrackRewardSwitcher>();
    EXPECT_TRUE(side);
    if (!side) return {};
    gm->StartGame();
    Character* runner = gm->character;
    // The player steers onto the button.
    runner->rotateY->SetLocalPositionX(side->m_sideTrackBend->button->transform()->localPosition().x);
    Outcome o;
    game::LevelPath* main = gm->spawnedLevel->path.front();
    const int before = g.services().CountEvents("brinekit_rewarded");
    for (int i = 0; i < 60 * 30 && runner->distanceTravelled < (runner->myPath == main ? 110.f : 1e9f); ++i) {
        if (runner->distanceTravelled < 19.f && runner->myPath == main) o.offered = side->m_sideTrackBend->button->activeSelf();
        g.world.Frame();
        o.tookSideTrack = o.tookSideTrack || runner->myPath != main;
    }
    o.runners = gm->LiveRunners().size();
    o.backOnMain = runner->myPath == main;
    for (auto* p : g.world.scene().FindObjectsOfType<game::LOLPickup>()) o.partnersPickedUp += p->pickedUp;
    o.videos = g.services().CountEvents("brinekit_rewarded") - before;
    return o;
}

TEST(PartnerSideTrack, OpensOnlyAfterAnEarnedVideoAndPaysItsNewbornOnce) {
    const Outcome watched = RideBy(game::AdBehaviour::Watch);
    EXPECT_TRUE(watched.offered);
    EXPECT_EQ(watched.videos, 1);
    EXPECT_TRUE(watched.tookSideTrack);
    EXPECT_EQ(watched.partnersPickedUp, 1);
    EXPECT_EQ(watched.runners, 2u) << "one newborn";
    EXPECT_TRUE(watched.backOnMain) << "the side track rejoins the road";

    const Outcome closed = RideBy(game::AdBehaviour::Close);
    EXPECT_TRUE(closed.offered);
    EXPECT_EQ(closed.videos, 1);
    EXPECT_FALSE(closed.tookSideTrack) << "a closed video keeps the road";
    EXPECT_EQ(closed.partnersPickedUp, 0);
    EXPECT_EQ(closed.runners, 1u);

    const Outcome none = RideBy(game::AdBehaviour::Unavailable);
    EXPECT_FALSE(none.offered) << "no video, no offer";
    EXPECT_EQ(none.videos, 0);
    EXPECT_FALSE(none.tookSideTrack);
}

TEST(PartnerSideTrack, IsShownOnlyInCohortsWithTheSideTrack) {
    for (const char* cohort : {"", "ControlV1.6"}) {
        SCOPED_TRACE(cohort);
        nlohmann::json elements = {{{"template", "SideTrackLoveOfLife"}, {"distance", 20}, {"role", "sideTrackFS"}}};
        game_test::GameOptions o = game_test::WithLayouts("side_track_cohort", {{"Level1", game_test::StraightLayout(200.f, 150.f, elements)}});
        if (*cohort) o.cohort = cohort;
        game_test::GameWorld g(o);
        EXPECT_EQ(g.gm()->spawnedLevel->sideTrackFs->activeSelf(), game::ABTestingManager::currentConfig.levelsConfig.useSideTrackFs);
        EXPECT_EQ(g.gm()->spawnedLevel->sideTrackFs->activeSelf(), *cohort == 0);
    }
}

}  // namespace
