// The main menu: what each level, cohort flag and balance shows, the start-younger offer, the grey
// video offers, the shop badge, the boy/girl switch, the reduced menu after a revive, the autoplay
// tap and the development panel's operations.
#include <gtest/gtest.h>

#include "engine/numbers.h"
#include "engine/tween.h"
#include "game/camera/main_camera.h"
#include "game/core/fsm_manager.h"
#include "game/core/character.h"
#include "game/core/ads_wrapper.h"
#include "game/services/localization.h"
#include "game/ui/gender_button.h"
#include "game/ui/in_game_view.h"
#include "game/ui/main_menu_debug.h"
#include "game/ui/save_notice.h"
#include "tests/game/ui/menu_fixture.h"

namespace {

using game::GameConfig;
using game::MainMenuView;
using menu_test::Menu;
using menu_test::MenuOptions;

// The flags run after the fixture has set its own, so a test names only what it wants different.
// Everything not given here keeps the default of MenuOptions.
MenuOptions AtLevel(int level, std::function<void(GameConfig&)> flags = {}, int coins = 0) {
    MenuOptions o;
    o.savedLevel = level;
    o.flags = std::move(flags);
    o.coins = coins;
    return o;
}

// The panel is found as the label's direct parent, so these checks depend on the label staying one
// step below it. They look at the whole panel, not just its number.
engine::GameObject* BalancePanel(MainMenuView* v) { return v->m_dollarAmountLabel->transform()->parent()->gameObject(); }

TEST(MainMenu, LevelOneShowsOnlyThePlayButtonWhateverTheFlags) {
    // The first set leaves the fixture's flags alone, the second takes the shop away, and the
    // third swaps the stairs and years flags. Each would change which buttons show from level 2
    // on.
    const std::function<void(GameConfig&)> flagSets[] = {
        [](GameConfig&) {},
        [](GameConfig& c) { c.shopConfig.useCharactersShop = false; },
        [](GameConfig& c) { c.obstaclesConfig.useFixedStairs = true; c.labelConfig.useYearsLabel = false; },
    };
    for (size_t i = 0; i < std::size(flagSets); ++i) {
        SCOPED_TRACE(i);
        Menu menu(AtLevel(1, flagSets[i], 500));
        MainMenuView* v = menu.view();
        // With the button already on, a menu that merely fails to switch it on would not pass:
        // showing level 1 has to switch it off.
        v->m_startYoungerButton->SetActive(true);  // left over from an earlier show
        menu.Enter();
        EXPECT_TRUE(Menu::Active(v->m_playButton));
        for (const engine::Component* c :
             std::initializer_list<const engine::Component*>{v->m_upgradeTimeButton, v->m_upgradeMultiplierButton, v->m_upgradeStairsButton,
                                                              v->m_upgradeDeathAgeButton, v->m_levelsProgress, v->m_genderButton})
            EXPECT_FALSE(Menu::Active(c)) << c->gameObject()->name;
        // Get turns the wrapped references into plain pointers, so they can share one list with
        // the panel. Components are checked in the loop above through the object they sit on.
        for (const engine::GameObject* g : {v->m_startYoungerButton.Get(), v->m_shopButton.Get(), BalancePanel(v)})
            EXPECT_FALSE(Menu::Active(g)) << g->name;
    }
}

TEST(MainMenu, FromLevelTwoTheCohortsUpgradesShowWithTheBalanceAndTheLevelStrip) {
    struct Case {
        bool fixedStairs;
        bool yearsLabel;
    };
    // The two cases set both flags to opposite values, so each upgrade is seen both shown and
    // hidden and cannot be following the other flag's value by chance.
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.fixedStairs);
        Menu menu(AtLevel(
            7,
            [c](GameConfig& g) {
                g.obstaclesConfig.useFixedStairs = c.fixedStairs;
                g.labelConfig.useYearsLabel = c.yearsLabel;
            },
            345));
        MainMenuView* v = menu.view();
        EXPECT_EQ(Menu::Active(v->m_upgradeStairsButton), c.fixedStairs) << "the stairs upgrade replaces the time upgrade";
        EXPECT_EQ(Menu::Active(v->m_upgradeTimeButton), !c.fixedStairs);
        EXPECT_EQ(Menu::Active(v->m_upgradeDeathAgeButton), c.yearsLabel);
        EXPECT_TRUE(Menu::Active(v->m_upgradeMultiplierButton));
        EXPECT_TRUE(Menu::Active(BalancePanel(v)));
        EXPECT_EQ(v->m_dollarAmountLabel->text, "345");
        ASSERT_TRUE(Menu::Active(v->m_levelsProgress));
        // Level 7 lies in the group 6 to 10, so the first square reads 6 and the level itself is
        // the second.
        EXPECT_EQ(v->m_levelsProgress->level1Text->text, "6");
        EXPECT_EQ(v->m_levelsProgress->level2Text->text, "7");
        // The shop button shows with the cohort's shop flag; the boy/girl switch belongs to games
        // without the shop.
        EXPECT_TRUE(Menu::Active(v->m_shopButton));
        EXPECT_FALSE(Menu::Active(v->m_genderButton));
    }
}

TEST(MainMenu, TheBalanceFollowsEveryCoinChangeInAGameOpenedPastLevelOne) {
    // The balance is up from the first frame here, before the game manager exists.
    Menu menu(AtLevel(3, {}, 100));
    MainMenuView* v = menu.view();
    ASSERT_EQ(v->m_dollarAmountLabel->text, "100");
    menu.gm()->ChangeCoins(1000);
    EXPECT_EQ(v->m_dollarAmountLabel->text, "1100");
    // A change that names a phase must reach the label just like one without: 100 and 1000 make
    // 1100, less 250 leaves 850.
    menu.gm()->ChangeCoins(-250, game::GamePhase::MAIN_MENU);
    EXPECT_EQ(v->m_dollarAmountLabel->text, "850");
}

TEST(MainMenu, TheLevelStripShowsTheGroupOfFiveOfTheLevel) {
    struct Case {
        int level;
        int first;
    };
    Menu menu(AtLevel(2));
    // Level 1 is missing on purpose, because the strip is hidden there. Levels 5 and 6 are the two
    // sides of a group boundary, and level 0 falls in the group from -4 to 0.
    for (const Case& c : {Case{0, -4}, Case{5, 1}, Case{6, 6}}) {
        SCOPED_TRACE(c.level);
        menu.gm()->currentLevel = c.level;
        // Refresh alone has to bring the strip up to date with the new level, without going
        // through the phase machine again.
        menu.view()->Refresh();
        game::UILevelsProgress* strip = menu.view()->m_levelsProgress;
        EXPECT_TRUE(Menu::Active(strip));
        EXPECT_EQ(strip->level1Text->text, std::to_string(c.first));
        EXPECT_EQ(strip->level5Text->text, std::to_string(c.first + 4));
        EXPECT_FALSE(strip->m_level5IconSpecial->activeSelf());
    }
}

TEST(MainMenu, HideUIHidesEverythingButPlay) {
    // The shop is off so that the boy/girl button would normally show, and the level is past 1 so
    // the upgrades, strip and balance would too. Only hideUi can then be the reason they are gone.
    Menu menu(AtLevel(4, [](GameConfig& c) { c.shopConfig.useCharactersShop = false; }, 900));
    menu.gm()->hideUi = true;
    // The flag changed after the menu was first shown, so the menu is entered again to apply it.
    menu.Enter();
    MainMenuView* v = menu.view();
    EXPECT_TRUE(Menu::Active(v->m_playButton));
    EXPECT_FALSE(Menu::Active(v->m_upgradeMultiplierButton));
    EXPECT_FALSE(Menu::Active(v->m_levelsProgress));
    EXPECT_FALSE(Menu::Active(v->m_genderButton));
    EXPECT_FALSE(Menu::Active(BalancePanel(v)));
}

TEST(MainMenu, TheStartYoungerOfferTakesFourHundredMonthsAndGoesWhenTooYoungForAnother) {
    Menu menu(AtLevel(2));
    MainMenuView* v = menu.view();
    game::GameManager* gm = menu.gm();
    const std::string offer = game::rewarded_offer::kStartYoungerButton;

    // The offer needs an age above 75 months, so 75 itself is the last age without it. A hidden
    // offer must not count as shown to the advert service either, or the offer's statistics would
    // be wrong.
    gm->character->ageMonths = 75;
    menu.Enter();
    EXPECT_FALSE(Menu::Active(v->m_startYoungerButton)) << "75 months is young enough";
    EXPECT_EQ(menu.services().RewardedButtonShownCount(offer), 0);

    gm->character->ageMonths = 90;
    menu.Enter();
    ASSERT_TRUE(Menu::Active(v->m_startYoungerButton));
    EXPECT_EQ(menu.services().RewardedButtonShownCount(offer), 1);

    ASSERT_TRUE(game::ScreenAutoplay::Tap(v->m_startYoungerButton));
    menu.world().Seconds(1.2);  // the one-second video
    ASSERT_FALSE(menu.services().adverts().empty());
    EXPECT_EQ(menu.services().adverts().back().placement, "start_younger");
    EXPECT_FALSE(Menu::Active(v->m_startYoungerButton)) << "90 − 400 is not above 75";
    // 90 less 400 would be negative, so the new start age stops at 0. It is already set when the
    // video ends; the character's own age is checked a little over a second later.
    EXPECT_EQ(gm->modifiedStartAge, 0);
    menu.world().Seconds(1.1);
    EXPECT_EQ(gm->character->ageMonths, 0);
}

TEST(MainMenu, AStartYoungerVideoClosedEarlyChangesNothing) {
    Menu menu(AtLevel(3));
    game::GameManager* gm = menu.gm();
    gm->character->ageMonths = 600;
    menu.Enter();
    menu.services().SetAdBehaviour(game::AdBehaviour::Close);
    ASSERT_TRUE(game::ScreenAutoplay::Tap(menu.view()->m_startYoungerButton));
    menu.world().Seconds(2.0);
    EXPECT_EQ(gm->character->ageMonths, 600);
    // Here -1 means that no new start age was chosen. It has to differ from 0, which is a real
    // result of the offer, as the test above shows.
    EXPECT_EQ(gm->modifiedStartAge, -1);
    EXPECT_TRUE(Menu::Active(menu.view()->m_startYoungerButton));
}

TEST(MainMenu, VideoOffersTurnGreyWhileNoVideoIsThereAndBackWhenOneIs) {
    Menu menu(AtLevel(3));
    MainMenuView* v = menu.view();
    menu.gm()->character->ageMonths = 300;
    menu.Enter();
    ASSERT_TRUE(Menu::Active(v->m_startYoungerButton));
    game::UpgradeButton* card = v->m_upgradeTimeButton;
    // The rest of the test relies on this card being offered for a video; a card paid with coins
    // would not follow the adverts.
    ASSERT_TRUE(card->isRvButton);
    engine::Image* offer = v->m_startYoungerButton->GetComponent<engine::Image>();
    // The normal colours are taken before the video goes away, so the return can be compared with
    // what was really on screen.
    const glm::vec4 normalOffer = offer->color;
    const uint32_t normalTab = card->GetRVButtonColor();
    const glm::vec4 grey(v->m_buttonDisabledColor.r, v->m_buttonDisabledColor.g, v->m_buttonDisabledColor.b, v->m_buttonDisabledColor.a);

    menu.services().SetAdBehaviour(game::AdBehaviour::Unavailable);
    menu.world().Frame();
    EXPECT_EQ(offer->color, grey);
    EXPECT_EQ(card->GetRVButtonColor(), engine::Pack(engine::ToColor32(v->m_buttonDisabledColor)));
    EXPECT_TRUE(v->m_upgradeTimeButtonDisabled);
    // Each card has its own disabled mark. With fixed stairs off, the stairs card is hidden, so
    // its mark stays false while the time card's turns true.
    EXPECT_FALSE(v->m_upgradeStairsButtonDisabled) << "hidden cards are left alone";
    // Presses do nothing while greyed out.
    ASSERT_TRUE(game::ScreenAutoplay::Tap(card->gameObject()));
    // Both taps must be delivered, which the true result shows, and still start no advert. The
    // refusal therefore lies in the buttons' handling and not in a tap that missed.
    ASSERT_TRUE(game::ScreenAutoplay::Tap(v->m_startYoungerButton));
    EXPECT_TRUE(menu.services().adverts().empty());

    menu.services().SetAdBehaviour(game::AdBehaviour::Watch);
    menu.world().Frame();
    EXPECT_EQ(offer->color, normalOffer);
    EXPECT_EQ(card->GetRVButtonColor(), normalTab);
    // Ties the colour seen before to the one the menu stores for restoring. Were the grey ever
    // stored there, the tab could not get its colour back.
    EXPECT_EQ(normalTab, engine::Pack(engine::ToColor32(v->m_ogUpgradeRvButtonColor)));
}

// A shop screen with a price and characters left to buy.
class FakeShop : public engine::ComponentT<FakeShop>, public game::PhaseScreen, public game::MenuShopPort {
public:
    // Matches the case table below: 500 coins buy a character exactly and 499 fall one short.
    int price = 500;
    bool locked = true;
    // Showing only counts, so a test can tell that the phase change reached the shop without
    // building a real one.
    int shows = 0;
    std::string_view ScreenName() const override { return "ShopView"; }
    void Show() override { ++shows; }
    void Hide() override {}
    // The fake reports itself hidden even after Show, so the state says nothing about calls; the
    // counter does.
    State ScreenState() const override { return State::Hidden; }
    int BuyPrice() const override { return price; }
    bool HasLockedCharacter() const override { return locked; }
};

TEST(MainMenu, TheShopBadgePulsesWhenACharacterCanBeBoughtAndOnLevelOneUntilTheShopIsOpened) {
    struct Case {
        int level;
        int coins;
        bool locked;
        bool badge;
    };
    // At level 3 the badge needs both enough coins and a locked character, and the second and
    // third cases each take one away. At level 1 it shows with no coins at all, which is the
    // separate reason tested further down.
    const Case cases[] = {{3, 500, true, true}, {3, 499, true, false}, {3, 900, false, false}, {1, 0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " / " + std::to_string(c.coins));
        Menu menu(AtLevel(c.level, {}, c.coins));
        FakeShop* shop = menu.world().Create("Shop")->AddComponent<FakeShop>();
        shop->locked = c.locked;
        // The shop is registered under its screen name before the menu is entered again, so that
        // this showing can ask it for the price and for locked characters.
        menu.g.fsm()->SetScreen("ShopView", shop);
        menu.Enter();
        MainMenuView* v = menu.view();
        EXPECT_EQ(Menu::Active(v->m_shopButton), c.level > 1);
        // The icon's own switch is read, not its visibility in the scene: on level 1 the shop
        // button is hidden, yet the badge is expected to be on.
        EXPECT_EQ(v->m_shopNewIcon->activeSelf(), c.badge);
        if (c.badge) {
            menu.world().Seconds(0.25);
            EXPECT_GT(v->m_shopNewIcon->transform()->localScale().x, 1.05f) << "pulsing";
        }
    }

    // Opening the shop once clears the level-1 reason for the badge.
    Menu menu(AtLevel(1));
    FakeShop* shop = menu.world().Create("Shop")->AddComponent<FakeShop>();
    // With nothing locked, the purchase reason is gone. Whatever the badge shows now depends only
    // on whether the shop has been opened.
    shop->locked = false;
    menu.g.fsm()->SetScreen("ShopView", shop);
    // Calls the handler directly, since the button is hidden on level 1 and cannot be tapped.
    menu.view()->OnShopButtonClicked();
    EXPECT_EQ(shop->shows, 1);
    EXPECT_EQ(menu.g.fsm()->currentPhase, game::GamePhase::SHOP);
    const auto opened = menu.g.Events("shop_open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::get<std::string>(opened[0].params.at("level")), "00001");
    EXPECT_EQ(std::get<int>(opened[0].params.at("coin_balance")), 0);
    // Coming back to the menu works the badge out again, still on level 1, so the visit to the
    // shop must have been remembered.
    menu.Enter();
    EXPECT_FALSE(menu.view()->m_shopNewIcon->activeSelf());
}

TEST(MainMenu, TheGenderButtonOfGamesWithoutTheShopFlipsAndTellsTheGameManager) {
    Menu menu(AtLevel(2, [](GameConfig& c) { c.shopConfig.useCharactersShop = false; }));
    game::GenderButton* b = menu.view()->m_genderButton;
    ASSERT_TRUE(Menu::Active(b));
    EXPECT_EQ(b->Gender(), 0);
    EXPECT_EQ(b->m_image->color, b->m_femaleSprite.color);
    std::vector<int> raised;
    int id = game::GenderButton::eventOnGenderChanged.AddListener([&](int g) { raised.push_back(g); });
    // The switch starts at 0 with the female look. Two taps must raise 1 and then 0, in that
    // order, and leave the button, its symbol and the menu's own value where they began.
    ASSERT_TRUE(game::ScreenAutoplay::Tap(b->gameObject()));
    ASSERT_TRUE(game::ScreenAutoplay::Tap(b->gameObject()));
    // The event is static and the listener writes to a local vector, so it must not stay
    // registered after this test.
    game::GenderButton::eventOnGenderChanged.RemoveListener(id);
    EXPECT_EQ(raised, (std::vector<int>{1, 0}));
    EXPECT_EQ(menu.view()->Gender(), 0);
    EXPECT_EQ(b->m_symbol->text, b->m_femaleSprite.symbol);
}

TEST(MainMenu, AfterAReviveOnlyThePlayButtonIsLeft) {
    Menu menu(AtLevel(5, {}, 800));
    MainMenuView* v = menu.view();
    menu.gm()->character->ageMonths = 500;
    menu.Enter();
    // The offer has to be visible first, or finding it hidden afterwards would prove nothing.
    ASSERT_TRUE(Menu::Active(v->m_startYoungerButton));
    // Works on the menu already on screen, without another entry. The boy/girl button is hidden
    // before the call as well, because the shop flag is on here.
    v->HideButtonsOnRevive();
    EXPECT_TRUE(Menu::Active(v->m_playButton));
    for (const engine::GameObject* g : {v->m_startYoungerButton.Get(), v->m_shopButton.Get(), BalancePanel(v), v->m_upgradeTimeButton->gameObject(),
                                        v->m_upgradeMultiplierButton->gameObject(), v->m_upgradeDeathAgeButton->gameObject(),
                                        v->m_levelsProgress->gameObject(), v->m_genderButton->gameObject()})
        EXPECT_FALSE(Menu::Active(g)) << g->name;
}

TEST(MainMenu, WithAutoplayTheBotTapsPlayOnceTheMenuIsUp) {
    Menu menu(AtLevel(2));
    // Switched on only after the fixture has shown the menu, so the tap comes from a menu that is
    // already up. The fixture's destructor switches it off again for the tests that follow.
    game::ScreenAutoplay::SetEnabled(true);
    menu.world().Seconds(1.5);
    EXPECT_TRUE(menu.gm()->gameStarted);
    EXPECT_EQ(menu.g.fsm()->currentPhase, game::GamePhase::GAME);
}

// Records the development switches the panel forwards.
class FakeDevControls : public engine::ComponentT<FakeDevControls>, public game::DevelopmentControlsPort {
public:
    // Kept in call order, with arguments as text, so one comparison covers which switches were
    // forwarded, with what, in which order, and that nothing else was. Booleans appear as 0 or 1.
    std::vector<std::string> calls;
    void Log(std::string s) { calls.push_back(std::move(s)); }
    void ToggleColorOverride(bool t, int s) override { Log("ToggleColorOverride " + std::to_string(t) + " " + std::to_string(s)); }
    void SetColorScheme(int s) override { Log("SetColorScheme " + std::to_string(s)); }
    void ApplyColors() override { Log("ApplyColors"); }
    void CopyColors1() override {
        // The copy overwrites the editable scheme's water switch.
        auto& schemes = game::GameManager::Instance()->colorSchemes;
        // Flipping the switch makes the moment of reading visible: a panel that read the scheme
        // after the copy would show the opposite value in its toggle.
        schemes.back().colorWater = !schemes.back().colorWater;
        Log("CopyColors1");
    }
    void CopyColors2() override { Log("CopyColors2"); }
    void CopyColors3() override { Log("CopyColors3"); }
    void ResetAdCam() override { Log("ResetAdCam"); }
    void ToggleAdCam(bool t) override { Log("ToggleAdCam " + std::to_string(t)); }
    void ToggleOverrideAge(bool t) override { Log("ToggleOverrideAge " + std::to_string(t)); }
    void ToggleSassyFemale(bool t) override { Log("ToggleSassyFemale " + std::to_string(t)); }
    void ToggleHideUI(bool t) override { Log("ToggleHideUI " + std::to_string(t)); }
    void ToggleColorWater(bool t) override { Log("ToggleColorWater " + std::to_string(t)); }
    void ToggleLevelOverride(bool t) override { Log("ToggleLevelOverride " + std::to_string(t)); }
    void ToggleNoEnvironment(bool t) override { Log("ToggleNoEnvironment " + std::to_string(t)); }
    void SetGameLevel(const std::string& v) override { Log("SetGameLevel " + v); }
    void FinishEditAge() override { Log("FinishEditAge"); }
    void SetCamPosX(const std::string& v) override { Log("SetCamPosX " + v); }
    void SetCamPosY(const std::string& v) override { Log("SetCamPosY " + v); }
    void SetCamPosZ(const std::string& v) override { Log("SetCamPosZ " + v); }
    void SetCamRotX(const std::string& v) override { Log("SetCamRotX " + v); }
    void SetCamRotY(const std::string& v) override { Log("SetCamRotY " + v); }
    void SetCamRotZ(const std::string& v) override { Log("SetCamRotZ " + v); }
};

TEST(DevelopmentPanel, OpensOnThePlayersCohortAndKeepsTheChoiceForAnUnknownOne) {
    Menu menu(AtLevel(2));
    MainMenuView* v = menu.view();
    struct Case {
        const char* cohort;
        int shown;
    };
    // Each case starts from the value the previous one left.
    const Case cases[] = {{"CharacterShop", 3}, {"SomethingNew", 3}, {"", 0}, {"ControlV1.1", 4}, {"LifeChoices", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cohort);
        game::Brinekit::SetPlayerCohort(c.cohort);
        v->OpenDebugMenu();
        EXPECT_EQ(v->dropdown->value(), c.shown);
        EXPECT_TRUE(Menu::Active(v->mainButtons));
        // The button that opens the panel is hidden while the panel is up, and closing hides the
        // panel again so the next case opens it afresh.
        EXPECT_FALSE(v->debugButton->activeSelf());
        v->CloseDebugMenu();
        EXPECT_FALSE(v->debugMenu->activeSelf());
    }
    EXPECT_FALSE(v->restartText->enabled());
    // Entry 2 is the same LifeChoices that the last case showed, so the list's order and the
    // cohort names agree in both directions. The restart text appears only for a choice made here,
    // not for opening the panel.
    v->SetCohort(2);
    EXPECT_EQ(game::Brinekit::GetPlayerCohort(), "LifeChoices");
    EXPECT_TRUE(v->restartText->enabled());
}

TEST(DevelopmentPanel, CameraFieldsShowTheAdvertPoseAndEditsReachTheGameManager) {
    Menu menu(AtLevel(2));
    MainMenuView* v = menu.view();
    auto* dev = menu.world().Create("DevControls")->AddComponent<FakeDevControls>();
    // Edits now go to the recorder, so the camera itself keeps the pose set below.
    v->m_developmentControls.Set(dev);
    game::MainCamera* cam = menu.world().scene().FindObjectOfType<game::MainCamera>();
    ASSERT_TRUE(cam);
    cam->m_adCamPos = {1.5f, 3.25f, -6.f};
    cam->m_adCamRot = {12.f, 0.1f, -45.f};
    v->OpenDebugMenu();
    v->OpenCamSettingsMenu();
    EXPECT_FALSE(Menu::Active(v->mainButtons));
    EXPECT_TRUE(Menu::Active(v->cameraSettingsMenu));
    // Numbers are written in their short form: -6 has no decimals, and 0.1 does not show the
    // rounding error of a float.
    EXPECT_EQ(v->adCamPosX->text, "1.5");
    EXPECT_EQ(v->adCamPosY->text, "3.25");
    EXPECT_EQ(v->adCamPosZ->text, "-6");
    EXPECT_EQ(v->adCamRotY->text, "0.1");
    EXPECT_EQ(v->adCamRotZ->text, "-45");
    v->adCamPosX->Step(1);  // the + button: one 0.25 step
    v->ResetAdCam();
    v->BackToMainMenu();
    EXPECT_TRUE(Menu::Active(v->mainButtons));
    EXPECT_FALSE(Menu::Active(v->cameraSettingsMenu));
    // The step from 1.5 gives 1.75. The list is exact, so filling the fields, opening the camera
    // page and going back must forward nothing; only the edit and the reset do.
    EXPECT_EQ(dev->calls, (std::vector<std::string>{"SetCamPosX 1.75", "ResetAdCam"}));

    v->SetAdStartAge(30.5f);
    EXPECT_EQ(v->startAgeLabel->text, "30.5");
    // The start age and the two switches after it are read back from the game manager itself and
    // not from the recorder.
    EXPECT_FLOAT_EQ(menu.gm()->startAge, 30.5f);
    v->ToggleAgeQuicker(true);
    v->ToggleHidePlayerLabel(true);
    EXPECT_TRUE(menu.gm()->ageQuicker);
    EXPECT_TRUE(menu.gm()->hidePlayerLabel);
}

TEST(DevelopmentPanel, TheColourEditorWorksOnTheLastSchemeAndCopiesShowItsWaterSwitchFromBefore) {
    Menu menu(AtLevel(2));
    MainMenuView* v = menu.view();
    auto* dev = menu.world().Create("DevControls")->AddComponent<FakeDevControls>();
    v->m_developmentControls.Set(dev);
    std::vector<game::ColorScheme>& schemes = menu.gm()->colorSchemes;
    ASSERT_GE(schemes.size(), 2u);
    // Only the last scheme can be edited. At least two are needed, so that scheme 0, chosen first,
    // is a different one and leaves the editor closed.
    const int last = int(schemes.size()) - 1;
    // A known starting value, so that the flip made by the fake copy can be told from the value
    // before it.
    schemes.back().colorWater = false;
    schemes.back().skyColor = {10, 20, 30, 255};
    v->OpenDebugMenu();
    v->OpenColorSettingsMenu();

    v->SetColorScheme(0);
    EXPECT_FALSE(v->colorEditor->activeSelf());
    v->SetColorScheme(last);
    EXPECT_TRUE(v->colorEditor->activeSelf());
    EXPECT_FALSE(v->colorWaterToggle->isOn());

    v->EditSkyColor();
    ASSERT_TRUE(v->fcpSky->gameObject()->activeSelf());
    // The picker opens on the scheme's present colour. Opening on another one would overwrite the
    // sky at the next frame, because an open picker writes its colour to the scheme.
    EXPECT_EQ(engine::ToColor32(v->fcpSky->color), (engine::Color32{10, 20, 30, 255}));
    v->fcpSky->SetColor(engine::Color::kRed);
    // The picker's colour reaches the scheme during the frame and not in SetColor, so the frame
    // has to run before the check.
    menu.world().Frame();
    EXPECT_EQ(schemes.back().skyColor, (engine::Color32{255, 0, 0, 255})) << "the open picker paints the editable scheme";
    // Only one picker is open at a time: asking for the water closes the sky, and asking for the
    // water again closes it too. Two open pickers would both go on painting.
    v->EditWaterColor();
    EXPECT_FALSE(v->fcpSky->gameObject()->activeSelf());
    EXPECT_TRUE(v->fcpWater->gameObject()->activeSelf());
    v->EditWaterColor();
    EXPECT_FALSE(v->fcpWater->gameObject()->activeSelf());

    // The toggle takes the water switch before the copy is forwarded, while the scheme already
    // holds the flipped value afterwards. The two checks together fix that order.
    v->CopyColors1();
    EXPECT_FALSE(v->colorWaterToggle->isOn()) << "set from the scheme before the copy changed it";
    EXPECT_TRUE(schemes.back().colorWater);
    v->ToggleColorOverride(true);
    v->ApplyColors();
    // The water switch is forwarded only once, although two schemes were picked and one copied.
    // The sky edit is absent because the picker writes to the scheme directly.
    const std::vector<std::string> expected = {"SetColorScheme 0", "ToggleColorWater 0", "SetColorScheme " + std::to_string(last),
                                               "CopyColors1", "ToggleColorOverride 1 " + std::to_string(v->dropdownColors->value()),
                                               "ApplyColors"};
    EXPECT_EQ(dev->calls, expected);
}

}  // namespace

namespace {

// The notice under the play button, as the player reads it: on screen, and what it says.
std::string NoticeText(menu_test::Menu& menu) {
    // A notice counts as readable only if it exists, is not fully faded out and has no inactive
    // parent. Any of these failing gives the same empty answer, so the tests need one comparison
    // for both silence and text.
    game::SaveNotice* n = menu.view()->m_saveNotice;
    if (!n || n->m_group->alpha <= 0.f || !n->gameObject()->activeInHierarchy()) return "";
    return n->m_text->text;
}

}  // namespace

TEST(SaveNotice, TellsThePlayerWhenProgressCannotBeKeptAndWhatToDo) {
    menu_test::Menu menu;
    EXPECT_EQ(NoticeText(menu), "") << "nothing to say while every change is on disk";
    struct Case {
        engine::StoreTrouble trouble;
        const char* says;
    };
    const Case cases[] = {{engine::StoreTrouble::DiskFull, "Free some space"},
                          {engine::StoreTrouble::ReadOnly, "read-only"},
                          {engine::StoreTrouble::Refused, "Allow storage"}};
    // The troubles follow one another on the same menu without being cleared in between, so each
    // frame has to replace the text of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::StoreTroubleName(c.trouble));
        engine::Storage::Get().SetPlatformTrouble(c.trouble);  // as the browser reports refused storage
        menu.world().Frame();
        EXPECT_NE(NoticeText(menu).find(c.says), std::string::npos) << NoticeText(menu);
        EXPECT_FALSE(menu.view()->m_saveNotice->m_group->blocksRaycasts) << "it never takes a tap";
    }
    game::Localization::instance().SetLanguage("ES");
    // The last trouble, refused storage, is still in force. The text on screen must change
    // language within a frame, although the trouble itself has not changed.
    menu.world().Frame();
    EXPECT_EQ(NoticeText(menu), game::Localization::instance().GetTranslation("Save.Refused"));
    game::Localization::instance().SetLanguage("");
    engine::Storage::Get().SetPlatformTrouble(engine::StoreTrouble::None);
    menu.world().Frame();
    EXPECT_EQ(NoticeText(menu), "");
}

TEST(SaveNotice, SaysOnceThatTheCoinsAClosedGameOwedWerePaid) {
    // The debt is saved before the game starts, as a closed game would have left it. By the time
    // the menu is up, 23 coins have been added to the 100.
    menu_test::Menu menu(menu_test::RewardOwed(100, 23, 2));
    EXPECT_EQ(menu.gm()->totalCoins, 123);
    EXPECT_EQ(NoticeText(menu), game::Localization::instance().GetTranslation("Save.RewardPaid"));
    EXPECT_EQ(menu.view()->m_saveNotice->m_coinsText->text, "+23");
    // Waits the notice's own display time, so the test keeps fitting if that constant is changed.
    menu.world().Seconds(game::SaveNotice::kRewardSeconds);
    EXPECT_EQ(NoticeText(menu), "") << "it goes by itself";
    // A second entry must find the debt settled; otherwise the notice would return each time the
    // menu is shown.
    menu.Enter();
    EXPECT_EQ(NoticeText(menu), "") << "and does not come back";
}
