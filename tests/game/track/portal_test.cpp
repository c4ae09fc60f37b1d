// Portal rows: pair draws that never repeat within a level, which portal gets the right answer and
// its age, the frame colours, and passing and greying out.
#include <set>

#include "game/track/obstacle_portal.h"
#include "tests/game/track/track_fixture.h"

namespace {

using game::ObstaclePortal;
using game::ObstaclePortalRow;

// Rows are placed in the fixture's world and given a frame, in which each draws an item pair and
// settles which of its two portals is right. The side varies, so the helpers ask the left portal
// and infer the other. Drawn pairs are recorded in gm->m_portalPairIds, which the rows share and
// the tests clear to make pairs available again. Row fields that a test changes are set after
// placing the row and before that frame.
class PortalTest : public track_test::TrackTest {
protected:
    // The caller must run a frame before using RightOf or WrongOf on the result, because the start
    // hooks have not run yet.
    ObstaclePortalRow* Row() { return Place("PortalRow")->GetComponent<ObstaclePortalRow>(); }
    static ObstaclePortal* RightOf(ObstaclePortalRow* row) {
        return row->m_obstaclePortalLeft->IsRight() ? row->m_obstaclePortalLeft : row->m_obstaclePortalRight;
    }
    static ObstaclePortal* WrongOf(ObstaclePortalRow* row) {
        return row->m_obstaclePortalLeft->IsRight() ? row->m_obstaclePortalRight : row->m_obstaclePortalLeft;
    }
};

TEST_F(PortalTest, NoPairIsShownTwiceInALevel) {
    std::vector<ObstaclePortalRow*> rows;
    const size_t pairs = game::TrackSettings::Get().portal.pairs.size();
    ASSERT_GE(pairs, 4u);
    for (size_t i = 0; i < pairs; ++i) rows.push_back(Row());
    // All the rows draw within this one frame, so each must already see the pairs recorded by the
    // rows before it.
    world.Frame();
    std::set<int> seen;
    for (ObstaclePortalRow* row : rows) seen.insert(row->pairIndex());
    EXPECT_EQ(seen.size(), pairs);
    EXPECT_EQ(gm->m_portalPairIds.size(), pairs);

    // A level with more portal rows than pairs repeats one rather than drawing forever.
    ObstaclePortalRow* extra = Row();
    world.Frame();
    EXPECT_GE(extra->pairIndex(), 0);
    EXPECT_TRUE(world.LogContains("every portal pair is already used"));

    // The next level's build empties the record: every pair is available again.
    gm->m_portalPairIds.clear();
    ObstaclePortalRow* next = Row();
    world.Frame();
    // Comparing the whole record also shows that the earlier rows do not draw again on this frame.
    EXPECT_EQ(gm->m_portalPairIds, std::vector<int>{next->pairIndex()});
}

TEST_F(PortalTest, RightPortalMakesYoungerAndWrongOneOlder) {
    bool sawLeft = false, sawRight = false;
    // With even odds, twelve rows would all land on one side about once in 2048 runs, and the
    // fixture's fixed seed keeps the result repeatable.
    for (int i = 0; i < 12; ++i) {
        // Twelve draws could use up the pairs, as only four are guaranteed above.
        gm->m_portalPairIds.clear();
        ObstaclePortalRow* row = Row();
        row->m_ageAmount = 45;
        world.Frame();
        ObstaclePortal* right = RightOf(row);
        ObstaclePortal* wrong = WrongOf(row);
        ASSERT_NE(right, wrong);
        // The helpers ask only the left portal, so two portals both claiming to be right would be
        // caught here.
        EXPECT_FALSE(wrong->IsRight());
        EXPECT_EQ(right->m_ageAmount, -45);
        EXPECT_EQ(wrong->m_ageAmount, 45);
        const glm::ivec2 pair = row->m_itemPairs[size_t(row->pairIndex())];
        EXPECT_EQ(right->m_itemId, pair.x);
        EXPECT_EQ(wrong->m_itemId, pair.y);
        EXPECT_TRUE(right->ShownItem()->activeSelf());
        EXPECT_EQ(right->m_headerText->text,
                  game::Localization::instance().GetTranslation(right->m_items[size_t(pair.x)].m_itemText));
        (right == row->m_obstaclePortalLeft ? sawLeft : sawRight) = true;
    }
    EXPECT_TRUE(sawLeft && sawRight) << "the right answer goes to either side";
}

TEST_F(PortalTest, FramesShowTheAnswerOnlyWhenAsked) {
    for (bool showColors : {false, true}) {
        ObstaclePortalRow* row = Row();
        row->showColors = showColors;
        world.Frame();
        auto frame = [](ObstaclePortal* p) { return p->m_frame->GetComponent<engine::MeshRenderer>()->material()->color(); };
        ObstaclePortal* right = RightOf(row);
        EXPECT_EQ(frame(right), game::ToVec4(showColors ? right->m_rightColor : right->m_guessColor));
        // The expected colour is read from the right portal, which relies on both portals having
        // the same colour settings.
        EXPECT_EQ(frame(WrongOf(row)), game::ToVec4(showColors ? right->m_wrongColor : right->m_guessColor));
    }
}

TEST_F(PortalTest, PassingBurstsOnePortalAndGreysTheRowOnce) {
    ObstaclePortalRow* row = Row();
    world.Frame();
    ObstaclePortal* right = RightOf(row);
    ObstaclePortal* wrong = WrongOf(row);
    right->DestroyPortal();
    EXPECT_TRUE(right->m_portalRightParticles->activeSelf());
    EXPECT_FALSE(right->m_portalWrongParticles->activeSelf());
    EXPECT_FALSE(right->m_portal->activeSelf());
    EXPECT_FALSE(right->ShownItem()->activeSelf());

    row->DeactivateBarriers();
    for (ObstaclePortal* p : {right, wrong}) {
        EXPECT_FALSE(p->m_boxCollider->enabled());
        EXPECT_FALSE(p->m_headerText->enabled());
        EXPECT_FALSE(p->m_header->activeSelf());
        EXPECT_FALSE(p->ShownItem()->activeSelf());
    }
    // The fade is checked on the portal that did not burst, whose frame object is still there to
    // show it.
    world.Seconds(0.3);
    EXPECT_NEAR(wrong->m_portal->GetComponent<engine::MeshRenderer>()->material()->color().w, 0.1f, 1e-4f);

    // Enabled again by hand, so a second greying would be seen to switch it off.
    wrong->m_boxCollider->SetEnabled(true);
    row->DeactivateBarriers();  // already greyed: nothing happens again
    EXPECT_TRUE(wrong->m_boxCollider->enabled());
}

}  // namespace
