/*
 * Builds small widget trees through the Ui factories and checks the numbers and lists that come
 * out: canvas rectangles, scale factors, group state, button and toggle callbacks, draw order and
 * display text. Screen, Input and UiEvents hold state outside the fixture, so UiTest resets them
 * before and after a test. Touch tests queue a finger event on the world and then run a frame, and
 * the assertions look at what has happened after that frame. TapTest adds a fixed scene of
 * overlapping buttons whose callbacks append names to one shared list. Positions are in pixels
 * with y growing upwards, so 1920 is the top edge.
 */
#include "engine/ui.h"

#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "engine/platform.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

// Uses EXPECT rather than ASSERT, so one bad edge doesn't hide the others, and the label tells
// which table row failed. The tolerance of a thousandth of a unit absorbs float rounding from
// scaling and rotation.
void ExpectRect(const UiRect& r, glm::vec2 min, glm::vec2 max, const std::string& what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.max.x, max.x, 1e-3f) << what;
    EXPECT_NEAR(r.max.y, max.y, 1e-3f) << what;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::ResetForTests();  // 1080×1920: one canvas unit per pixel
        Input::ResetForTests();
        UiEvents::ResetForTests();
    }
    // Leaves the shared state reset for whichever test runs next. SetUp is virtual, so a TapTest
    // goes through its own version here and builds its widgets once more; world is a member and
    // still exists at this point.
    void TearDown() override { SetUp(); }
    testing_world::TestWorld world;
};

TEST_F(UiTest, AnchorsPivotAndSizeGiveTheRectangle) {
    Canvas* canvas = Ui::MakeCanvas("Canvas");
    // Where the anchors coincide, size is the size itself; where they are stretched apart, it is
    // added to the anchored span. Thus (-100, -200) on the 1080x1920 canvas gives 980x1720, split
    // evenly into margins of 50 and 100. In the quarter case the anchor is at (270, 1440), pos
    // moves the centre to (280, 1440), and half of 100 goes to either side.
    struct Case {
        const char* what;
        Anchors anchors;
        glm::vec2 pos, size, min, max;
    } cases[] = {
        {"centred", Anchors::Center(), {0, 0}, {200, 100}, {440, 910}, {640, 1010}},
        {"stretched with margins", Anchors::Stretch(), {0, 0}, {-100, -200}, {50, 100}, {1030, 1820}},
        {"top left corner", Anchors::TopLeft(), {20, -30}, {100, 50}, {20, 1840}, {120, 1890}},
        {"bottom right corner", Anchors::BottomRight(), {-10, 10}, {100, 100}, {970, 10}, {1070, 110}},
        {"top band", Anchors::TopStretch(), {0, 0}, {0, 200}, {0, 1720}, {1080, 1920}},
        {"pivot at its corner", Anchors::At({0.5f, 0.5f}, {0, 0}), {0, 0}, {100, 100}, {540, 960}, {640, 1060}},
        {"anchored at a quarter", Anchors::At({0.25f, 0.75f}), {10, 0}, {100, 100}, {230, 1390}, {330, 1490}},
    };
    for (const Case& c : cases) {
        // Earlier rectangles stay on the canvas as siblings; they don't affect one another's
        // layout, so the cases need no cleanup between them.
        RectTransform* rt = Ui::MakeRect(canvas->transform(), c.what, c.anchors, c.pos, c.size);
        ExpectRect(rt->CanvasRect(), c.min, c.max, c.what);
    }
}

TEST_F(UiTest, ParentsScaleRotateAndPositionTheirChildren) {
    Canvas* canvas = Ui::MakeCanvas("Canvas");
    RectTransform* panel = Ui::MakeRect(canvas->transform(), "Panel", Anchors::BottomLeft(), {100, 200}, {400, 300});
    // The panel covers (100, 200) to (500, 500). Stretching over its 400x300 and taking off 100
    // each way leaves 300x200, a margin of 50 on each side.
    RectTransform* child = Ui::MakeRect(panel->transform(), "Child", Anchors::Stretch(), {0, 0}, {-100, -100});
    ExpectRect(child->CanvasRect(), {150, 250}, {450, 450}, "inside the panel");

    // Relative to that corner the child runs from (50, 50) to (350, 250). Doubling gives (100,
    // 100) to (700, 500), and adding the corner at (100, 200) gives the expected rectangle.
    panel->transform()->SetLocalScale({2, 2, 1});  // about the panel's pivot, its bottom-left corner
    ExpectRect(child->CanvasRect(), {200, 300}, {800, 700}, "scaled");

    // Scale is put back, though the bar below hangs from the canvas and not from the panel.
    panel->transform()->SetLocalScale({1, 1, 1});
    RectTransform* bar = Ui::MakeRect(canvas->transform(), "Bar", Anchors::Center(), {0, 0}, {200, 40});
    bar->transform()->SetLocalEulerAngles({0, 0, 90});
    // The 200x40 bar turns about its centre (540, 960), so its width and height change places: 20
    // to either side in x and 100 in y.
    ExpectRect(bar->CanvasRect(), {520, 860}, {560, 1060}, "turned a quarter");
    // The hit test must follow the rotation. (540, 1050) is inside only after the turn, while
    // (630, 960) would be inside only before it.
    EXPECT_TRUE(bar->ContainsScreenPoint({540, 1050}));
    EXPECT_FALSE(bar->ContainsScreenPoint({630, 960}));

    bar->transform()->SetLocalPosition({0, 100, 0});  // local position moves it like anchoredPosition
    ExpectRect(bar->CanvasRect(), {520, 960}, {560, 1160}, "moved by local position");
}

TEST_F(UiTest, CanvasScalesTheReferenceToTheScreen) {
    // Against the 1080x1920 reference, match 0 takes the width ratio, 1 takes the height ratio,
    // and values between blend them geometrically. For 1080x2400 the ratios are 1 and 1.25, so 0.5
    // gives sqrt(1.25), not the average 1.125.
    struct Case {
        int w, h;
        float match, scale;
    } cases[] = {
        {1080, 1920, 0.5f, 1.f}, {540, 960, 0.5f, 0.5f}, {1080, 2400, 0.f, 1.f},
        {1080, 2400, 1.f, 1.25f}, {1080, 2400, 0.5f, std::sqrt(1.25f)}, {2160, 1920, 0.5f, std::sqrt(2.f)},
    };
    Canvas* canvas = Ui::MakeCanvas("Canvas");
    RectTransform* full = Ui::MakeRect(canvas->transform(), "Full", Anchors::Stretch(), {0, 0}, {0, 0});
    for (const Case& c : cases) {
        // No frame runs between the size change and the checks, so the scale and rectangles have
        // to reflect the new screen as soon as they are asked for.
        Screen::SetSize(c.w, c.h);
        canvas->scaler.matchWidthOrHeight = c.match;
        std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match);
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f) << what;
        // Whatever the scale, a fully stretched rectangle must still cover the screen exactly once
        // canvas units are turned back into pixels.
        ExpectRect(full->ScreenRect(), {0, 0}, {float(c.w), float(c.h)}, what);
    }
    // Expand: the reference rectangle always fits, and the canvas grows along the longer side.
    struct Expand {
        int w, h;
        glm::vec2 size;
    } expand[] = {{1080, 1920, {1080, 1920}}, {1080, 2400, {1080, 2400}}, {1536, 2048, {1440, 1920}}, {1280, 720, {3413.33f, 1920}}};
    // Expand takes the smaller of the two ratios. For 1280x720 these are 1.185 and 0.375, so the
    // canvas is 1280 / 0.375 = 3413.33 units wide and 720 / 0.375 = 1920 high.
    canvas->scaler.screenMatch = CanvasScaler::ScreenMatch::Expand;
    for (const Expand& c : expand) {
        Screen::SetSize(c.w, c.h);
        std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + " expand";
        EXPECT_NEAR(canvas->Size().x, c.size.x, 0.5f) << what;
        EXPECT_NEAR(canvas->Size().y, c.size.y, 0.5f) << what;
        ExpectRect(full->ScreenRect(), {0, 0}, {float(c.w), float(c.h)}, what);
    }
}

TEST_F(UiTest, GroupsMultiplyAlphaAndAndTheirFlags) {
    Canvas* canvas = Ui::MakeCanvas("Canvas");
    RectTransform* outer = Ui::MakeRect(canvas->transform(), "Outer", Anchors::Stretch(), {}, {});
    RectTransform* inner = Ui::MakeRect(outer->transform(), "Inner", Anchors::Stretch(), {}, {});
    Image* img = Ui::MakeImage(inner->transform(), "Img", Anchors::Center(), {}, {10, 10}, {1, 1, 1, 0.5f});
    auto* a = outer->gameObject()->AddComponent<CanvasGroup>();
    auto* b = inner->gameObject()->AddComponent<CanvasGroup>();
    a->alpha = 0.5f;
    b->alpha = 0.4f;
    a->interactable = false;
    CanvasGroupState s = CanvasGroup::EffectiveFor(img->gameObject());
    // Group alphas multiply, 0.5 * 0.4 = 0.2, and the image's own colour alpha of 0.5 then brings
    // the drawn value to 0.1. One false flag on an ancestor is enough to make the result false.
    EXPECT_NEAR(s.alpha, 0.2f, 1e-6f);
    EXPECT_FALSE(s.interactable);
    EXPECT_TRUE(s.blocksRaycasts);
    EXPECT_NEAR(img->EffectiveAlpha(), 0.1f, 1e-6f);

    // The walk up the parents ends at this group, so outer's alpha and its interactable = false
    // both drop out.
    b->ignoreParentGroups = true;
    s = CanvasGroup::EffectiveFor(img->gameObject());
    EXPECT_NEAR(s.alpha, 0.4f, 1e-6f);
    EXPECT_TRUE(s.interactable);

    // Its ignoreParentGroups goes with it: the outer group counts again and its 0.5 is what
    // remains.
    b->SetEnabled(false);  // a switched-off group counts for nothing
    EXPECT_NEAR(CanvasGroup::EffectiveFor(img->gameObject()).alpha, 0.5f, 1e-6f);
}

// Main canvas: buttons A and B overlap (B is the later sibling), C sits in a non-interactable group,
// D lies under an overlay canvas (made first, sorted higher), a see-through panel whose group
// lets taps pass covers the left part of A, and A carries an icon that is itself a raycast target.
class TapTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Canvas* overlay = Ui::MakeCanvas("Overlay", 10);
        Ui::MakeImage(overlay->transform(), "Blocker", Anchors::BottomStretch(), {0, 0}, {0, 700}, {0, 0, 0, 0.5f});
        Canvas* main = Ui::MakeCanvas("Main", 0);
        // A covers x 340 to 740 and y 860 to 1060. The test point (450, 960) is picked to lie in A
        // but clear of B, the icon and the glass panel.
        Button* a = Add(main->transform(), "A", {0, 0});
        Ui::MakeImage(a->transform(), "Icon", Anchors::Center(), {-100, 60}, {60, 60}, glm::vec4(1.f), "icon_coin");
        // B covers x 490 to 890, so it shares 490 to 740 with A, and creation order decides which
        // of them is on top there.
        Add(main->transform(), "B", {150, 0});
        RectTransform* locked = Ui::MakeRect(main->transform(), "Locked", Anchors::Stretch(), {}, {});
        locked->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
        Add(locked->transform(), "C", {0, 500});
        Add(main->transform(), "D", {0, -500});
        // Covers x 340 to 440 over the full height of A. Being a later sibling it would take the
        // touch at (390, 960) if its group didn't turn raycasts off.
        Image* glass = Ui::MakeImage(main->transform(), "Glass", Anchors::Center(), {-150, 0}, {100, 200}, {1, 1, 1, 0.2f});
        glass->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    }
    Button* Add(Transform* parent, const std::string& name, glm::vec2 pos) {
        Button* b = Ui::MakeButton(parent, name, Anchors::Center(), pos, {400, 200}, {0.2f, 0.6f, 1, 1}, name);
        // The name is captured by value because the parameter is a reference that may be gone by
        // the time a click arrives.
        b->onClick.AddListener([this, name] { clicks.push_back(name); });
        buttons[name] = b;
        return b;
    }
    // Press at the first point, move through the others, release at the last.
    std::vector<std::string> Gesture(std::vector<glm::vec2> points) {
        // Clearing first lets one test run many gestures. The list of points must not be empty,
        // since the first one is read without a check.
        clicks.clear();
        world.TouchDown(points[0].x, points[0].y);
        // A frame after each step makes the UI see the press, the moves and the release
        // separately; without it a drag could collapse into its last position.
        world.Frame();
        for (size_t i = 1; i < points.size(); ++i) {
            world.TouchMove(points[i].x, points[i].y);
            world.Frame();
        }
        world.TouchUp();
        // The second frame gives a late or repeated click the chance to show up in the list and
        // fail the comparison.
        world.Frames(2);
        return clicks;
    }
    std::vector<std::string> clicks;
    std::map<std::string, Button*> buttons;
};

TEST_F(TapTest, TheTopmostTappableWidgetUnderBothEndsOfTheTouchFires) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        std::vector<glm::vec2> points;
        V expected;
    } cases[] = {
        {"inside A", {{450, 960}}, {"A"}},
        {"where A and B overlap: the later sibling", {{600, 960}}, {"B"}},
        {"on nothing", {{100, 1800}}, {}},
        {"dragged out of A and released outside", {{450, 960}, {100, 1800}}, {}},
        {"out of A and back in", {{450, 960}, {100, 1800}, {455, 965}}, {"A"}},
        {"began outside, ended in A", {{100, 1800}, {450, 960}}, {}},
        {"began in A, ended in B", {{450, 960}, {850, 960}}, {}},
        {"in a non-interactable group", {{540, 1460}}, {}},
        {"under the overlay canvas", {{540, 460}}, {}},
        {"through a panel that lets taps pass", {{390, 960}}, {"A"}},
        {"on an icon inside A", {{460, 1020}}, {"A"}},
    };
    // Gestures share one scene, so a press left over from one case would also disturb the next.
    for (const Case& c : cases) EXPECT_EQ(Gesture(c.points), c.expected) << c.what;
}

TEST_F(TapTest, WidgetsThatAreOffOrBlockedDoNotFire) {
    struct Case {
        const char* what;
        std::function<void(Button*)> change;
    } cases[] = {
        {"not interactable", [](Button* b) { b->interactable = false; }},
        {"component disabled", [](Button* b) { b->SetEnabled(false); }},
        {"object inactive", [](Button* b) { b->gameObject()->SetActive(false); }},
        {"own group does not block", [](Button* b) { b->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
    };
    for (const Case& c : cases) {
        // The scene is rebuilt for each case so that one change can't hide the effect of another.
        // The frame comes before SetUp so that the old widgets are gone before new ones with the
        // same names and places appear; SetUp then overwrites the pointers in buttons.
        for (GameObject* g : world.scene().RootObjects()) world.scene().Destroy(g);
        world.Frame();
        SetUp();
        c.change(buttons["A"]);
        // No other button lies under this point, so an empty list means that A stayed silent and
        // that nothing else took the tap.
        EXPECT_EQ(Gesture({{450, 960}}), std::vector<std::string>{}) << c.what;
    }
}

TEST_F(TapTest, AButtonTurnedOffMidPressDoesNotFire) {
    world.TouchDown(450, 960);
    world.Frame();
    // The press has already been accepted by the frame above, so this checks that the state is
    // looked at again on release.
    buttons["A"]->interactable = false;
    world.TouchUp();
    world.Frame();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(buttons["A"]->clicksTaken(), 0u);
}

TEST_F(TapTest, PressedButtonsShrinkWhileTheFingerIsOnThem) {
    auto* rt = buttons["A"]->GetComponent<RectTransform>();
    world.TouchDown(450, 960);
    world.Frame();
    // Compared with the button's own field, so a different default scale doesn't break the test.
    EXPECT_FLOAT_EQ(rt->pressScale, buttons["A"]->pressedScale);
    EXPECT_EQ(UiEvents::PressedBy(0), buttons["A"]);
    world.TouchMove(100, 1800);
    world.Frame();
    // Leaving the button restores its size while the finger is still down, and coming back shrinks
    // it again, in step with whether a release would click.
    EXPECT_FLOAT_EQ(rt->pressScale, 1.f);
    world.TouchMove(450, 960);
    world.Frame();
    EXPECT_FLOAT_EQ(rt->pressScale, buttons["A"]->pressedScale);
    world.TouchUp();
    world.Frame();
    EXPECT_FLOAT_EQ(rt->pressScale, 1.f);
    EXPECT_EQ(UiEvents::PressedBy(0), nullptr);
}

TEST_F(TapTest, PointerOverUIKnowsWhatBlocksTheGame) {
    // The explicit vec2 picks the overload that takes a position; the plain integers below pick
    // the one that takes a finger id.
    EXPECT_TRUE(UiEvents::IsPointerOverUi(glm::vec2(450, 960)));
    EXPECT_TRUE(UiEvents::IsPointerOverUi(glm::vec2(540, 100)));    // the overlay, though not tappable
    EXPECT_FALSE(UiEvents::IsPointerOverUi(glm::vec2(100, 1800)));  // open sky: steer the runner
    world.TouchDown(450, 960);
    world.Frame();
    EXPECT_TRUE(UiEvents::IsPointerOverUi(0));
    EXPECT_FALSE(UiEvents::IsPointerOverUi(3));  // no such finger
}

TEST_F(TapTest, ClicksComeBeforeTheFrameHooks) {
    struct Probe : ComponentT<Probe> {
        std::vector<std::string>* clicks = nullptr;
        size_t seenInUpdate = 0;
        // Records the count as of the latest Update. In the release frame it reads 1 only if the
        // click was delivered before Update ran; the other way round it would still be 0.
        void Update() override { seenInUpdate = clicks->size(); }
    };
    auto* probe = world.Create("Probe")->AddComponent<Probe>();
    // Must be set before the first frame, because Update dereferences it without a check.
    probe->clicks = &clicks;
    world.TouchDown(450, 960);
    world.Frame();
    world.TouchUp();
    world.Frame();
    EXPECT_EQ(probe->seenInUpdate, 1u);
}

TEST_F(UiTest, TogglesFlipAndGroupsKeepOneOn) {
    Canvas* canvas = Ui::MakeCanvas("Canvas");
    auto* group = canvas->gameObject()->AddComponent<ToggleGroup>();
    Toggle* left = Ui::MakeToggle(canvas->transform(), "Left", Anchors::Center(), {-300, 0}, {200, 200}, true);
    Toggle* right = Ui::MakeToggle(canvas->transform(), "Right", Anchors::Center(), {300, 0}, {200, 200}, false);
    std::vector<std::string> changes;
    left->onValueChanged.AddListener([&](bool on) { changes.push_back(std::string("left ") + (on ? "on" : "off")); });
    right->onValueChanged.AddListener([&](bool on) { changes.push_back(std::string("right ") + (on ? "on" : "off")); });
    auto tap = [&](float x) {
        world.TouchDown(x, 960);
        world.Frame();
        world.TouchUp();
        world.Frames(2);
    };

    // The toggles are 200 wide and centred at x 240 and 840, so each tap hits one of them.
    tap(540 - 300);  // no group yet: a plain switch
    EXPECT_FALSE(left->isOn());
    EXPECT_FALSE(left->graphic->enabled());
    tap(540 - 300);
    EXPECT_TRUE(left->isOn());
    EXPECT_EQ(changes, (std::vector<std::string>{"left off", "left on"}));

    // Joined while exactly one is on, so the group starts from a valid state.
    left->group = right->group = group;
    changes.clear();
    tap(540 + 300);
    EXPECT_TRUE(right->isOn());
    EXPECT_FALSE(left->isOn());
    tap(540 + 300);  // the only one on stays on
    EXPECT_TRUE(right->isOn());
    // The order matters to listeners: the old toggle reports off before the new one reports on.
    // The second tap on the right toggle adds nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"left off", "right on"}));
    EXPECT_EQ(left->clicksTaken(), 2u);
    EXPECT_EQ(right->clicksTaken(), 1u) << "a tap that changes nothing is not taken";

    // Silent for listeners, yet the group rule still applies: the right toggle goes off and
    // neither change is reported.
    left->SetIsOnWithoutNotify(true);
    EXPECT_FALSE(right->isOn());
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(UiTest, DrawOrderFollowsCanvasOrderThenHierarchy) {
    Canvas* top = Ui::MakeCanvas("Top", 5);
    Image* t1 = Ui::MakeImage(top->transform(), "T1", Anchors::Center(), {}, {10, 10});
    Canvas* base = Ui::MakeCanvas("Base", 0);
    Image* b1 = Ui::MakeImage(base->transform(), "B1", Anchors::Center(), {}, {10, 10});
    Image* b1child = Ui::MakeImage(b1->transform(), "B1child", Anchors::Center(), {}, {10, 10});
    Image* b2 = Ui::MakeImage(base->transform(), "B2", Anchors::Center(), {}, {10, 10});
    Image* hidden = Ui::MakeImage(base->transform(), "Hidden", Anchors::Center(), {}, {10, 10});
    hidden->gameObject()->SetActive(false);
    Text* label = Ui::MakeText(base->transform(), "Label", Anchors::Center(), {}, {10, 10}, "Hi");
    // Lower sorting orders draw first, so t1 comes last although its canvas was made first. Within
    // a canvas a parent precedes its children, and a whole subtree precedes the next sibling,
    // hence b1child before b2.
    EXPECT_EQ(Ui::DrawOrder(world.scene()), (std::vector<Graphic*>{b1, b1child, b2, label, t1}));
    top->SetEnabled(false);
    EXPECT_EQ(Ui::DrawOrder(world.scene()), (std::vector<Graphic*>{b1, b1child, b2, label}));
}

// The order is kept between calls; every change that moves or hides a graphic shows in the next
// call, including the moves no hook reports (sibling order, reparenting).
TEST_F(UiTest, DrawOrderFollowsEveryChangeOfTheHierarchy) {
    auto image = [](Transform* parent, const char* name) {
        return Ui::MakeImage(parent, name, Anchors::Center(), {}, {10, 10});
    };
    Canvas* base = Ui::MakeCanvas("Base", 0);
    Image* a = image(base->transform(), "A");
    Image* b = image(base->transform(), "B");
    RectTransform* group = Ui::MakeRect(base->transform(), "Group", Anchors::Center(), {}, {10, 10});
    Image* c = image(group->transform(), "C");
    Canvas* top = Ui::MakeCanvas("Top", 5);
    Image* t = image(top->transform(), "T");
    GameObject* holder = world.Create("Holder");
    Canvas* side = Ui::MakeCanvas("Side", 2, holder->transform());
    Image* s = image(side->transform(), "S");
    Canvas* off = Ui::MakeCanvas("Off", 1);
    image(off->transform(), "O");
    off->SetEnabled(false);
    Image* n = nullptr;

    // Steps build on one another, so their order can't be changed freely. The expected list is a
    // function because n is still null when the table is built and is set only by its own step.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::function<std::vector<Graphic*>()> expected;
    };
    const Step steps[] = {
        {"as built", [] {}, [&] { return std::vector<Graphic*>{a, b, c, s, t}; }},
        {"sibling order", [&] { b->transform()->SetAsFirstSibling(); }, [&] { return std::vector<Graphic*>{b, a, c, s, t}; }},
        {"into another canvas", [&] { c->transform()->SetParent(top->transform()); },
         [&] { return std::vector<Graphic*>{b, a, s, t, c}; }},
        {"sorting order", [&] { side->sortingOrder = 10; }, [&] { return std::vector<Graphic*>{b, a, t, c, s}; }},
        {"canvas inside a canvas", [&] { holder->transform()->SetParent(base->transform()); },
         [&] { return std::vector<Graphic*>{b, a, s, t, c}; }},
        {"sorted on its own", [&] { side->overrideSorting = true; }, [&] { return std::vector<Graphic*>{b, a, t, c, s}; }},
        {"object switched off", [&] { c->gameObject()->SetActive(false); }, [&] { return std::vector<Graphic*>{b, a, t, s}; }},
        {"graphic switched off", [&] { a->SetEnabled(false); }, [&] { return std::vector<Graphic*>{b, t, s}; }},
        {"new graphic", [&] { n = image(base->transform(), "N"); }, [&] { return std::vector<Graphic*>{b, n, t, s}; }},
        {"under a switched-off canvas", [&] { holder->transform()->SetParent(off->transform()); },
         [&] { return std::vector<Graphic*>{b, n, t}; }},
        {"out again", [&] { holder->transform()->SetParent(nullptr); }, [&] { return std::vector<Graphic*>{b, n, t, s}; }},
        {"destroyed", [&] { world.scene().DestroyImmediate(b->gameObject()); }, [&] { return std::vector<Graphic*>{n, t, s}; }},
        {"canvas switched off", [&] { top->SetEnabled(false); }, [&] { return std::vector<Graphic*>{n, s}; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The change runs before expected() is called, so n is already filled in. Once b is
        // destroyed its pointer dangles, and no later step may use it.
        step.change();
        EXPECT_EQ(Ui::DrawOrder(world.scene()), step.expected());
    }
}

TEST_F(UiTest, TextCaseFlags) {
    Canvas* canvas = Ui::MakeCanvas("Canvas");
    Text* t = Ui::MakeText(canvas->transform(), "T", Anchors::Center(), {}, {100, 50}, "Level 7 Done");
    EXPECT_EQ(t->DisplayText(), "Level 7 Done");
    t->upperCase = true;
    EXPECT_EQ(t->DisplayText(), "LEVEL 7 DONE");
    // Cleared before the other flag is set, so the test fixes no rule for both being on at once.
    t->upperCase = false;
    t->lowerCase = true;
    EXPECT_EQ(t->DisplayText(), "level 7 done");
}

}  // namespace
