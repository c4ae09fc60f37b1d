// The runner roster: the front runner, babies joining the stack, and the character switches.
#include "game/core/level_path.h"
#include "tests/game/core/game_fixture.h"

namespace {

using game_test::GameWorld;

TEST(Roster, BabiesJoinBehindTheFrontRunnerOnItsPath) {
    GameWorld g;
    game::GameManager* gm = g.gm();
    game::Character* front = gm->character;
    // A second path stands for a side track the front runner switched to.
    game::LevelPath* side = g.world.Create("Side")->AddComponent<game::LevelPath>();
    side->path = engine::Path::FromPolyline({{3, 0, 0}, {3, 0, 40}});
    front->myPath = side;
    gm->StartGame();

    gm->AddBaby(12);
    gm->AddBaby(30);
    ASSERT_EQ(gm->runnerStack.size(), 3u);
    for (int i : {1, 2}) {
        game::Character* baby = gm->runnerStack[size_t(i)];
        EXPECT_EQ(baby->runnerStackIndex, i);
        EXPECT_FALSE(baby->frontRunner);
        EXPECT_EQ(baby->myPath, side);
        // In the years-label cohort every runner that starts running reloads the upgrade table's death age.
        EXPECT_EQ(baby->m_maxAge, front->m_maxAge);
        EXPECT_FLOAT_EQ(baby->speedOg, front->speedOg);
        EXPECT_FLOAT_EQ(baby->speedEnd, front->speedEnd);
    }
    EXPECT_EQ(gm->runnerStack[2]->ageMonths, 30);
    EXPECT_EQ(gm->character, gm->runnerStack[2]);
    EXPECT_TRUE(gm->runnerStack[0]->frontRunner);
    g.world.Frames(2);
    EXPECT_EQ(gm->runnerStack[1]->currentAnimation, game::AnimState::Run);
}

TEST(Roster, SwitchingCharacterKeepsTheDecreasedAgeAndSavesTheChoice) {
    GameWorld g;
    game::GameManager* gm = g.gm();
    gm->character->ageMonths = 500;
    gm->DecreaseAge(100);
    ASSERT_EQ(gm->modifiedStartAge, 400);
    gm->SwitchGender(1);
    ASSERT_EQ(gm->runnerStack.size(), 1u);
    EXPECT_EQ(gm->character->ageMonths, 400);
    EXPECT_TRUE(gm->IsGirl());
    EXPECT_EQ(engine::SaveStore::Load<int>("SelectedCharacterID", 0), 1);
    gm->SwitchGender(0);
    EXPECT_FALSE(gm->IsGirl());
}

TEST(Roster, TheGenderButtonEventSwitchesUntilTheManagerIsGone) {
    GameWorld g;
    game::GenderButtonEvents::onGenderChanged.Invoke(1);
    EXPECT_TRUE(g.gm()->IsGirl());
    size_t before = game::GenderButtonEvents::onGenderChanged.listenerCount();
    g.world.scene().DestroyImmediate(g.gm()->gameObject());
    EXPECT_EQ(game::GenderButtonEvents::onGenderChanged.listenerCount(), before - 1);
}

TEST(Roster, SelectedCharacterIsSavedButADebugSwitchIsNot) {
    {
        GameWorld g;
        g.gm()->SetSelectedCharacter(1);
        EXPECT_FALSE(g.gm()->IsGirl());  // the runner on screen changes with the next build
        EXPECT_EQ(engine::SaveStore::Load<int>("SelectedCharacterID", 0), 1);
        g.gm()->SetSelectedCharacter(0);
        g.gm()->SetCharacter(1);
        g.RunUntilMenu();
        EXPECT_TRUE(g.gm()->IsGirl());
        EXPECT_EQ(engine::SaveStore::Load<int>("SelectedCharacterID", 9), 0);
    }
}

}  // namespace
