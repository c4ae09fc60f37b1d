/*
 * Builds the main menu's widgets in code, decides on each show which of them are visible, and
 * turns taps into calls on the game manager, the phase machine and the video ads. Build creates
 * the parts once, nearly all optional ones hidden, and records the video buttons' normal colours.
 * Show then runs Refresh, which reads the level, the configuration and the balance and switches
 * parts on or off, later blocks overruling earlier ones. Update recolours the video offers and,
 * when autoplay is on, lets a bot press the same buttons. The four upgrade card pointers are
 * shared by all of these steps, and Start may point three of them at other cards.
 */
#include "game/ui/main_menu.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/config/ab_testing_manager.h"
#include "game/config/remote_config_loader.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/core/ads_wrapper.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/field_table.h"
#include "game/core/flight_mode_controller.h"
#include "game/services/sound_manager.h"
#include "game/ui/gender_button.h"
#include "game/ui/in_game_view.h"
#include "game/ui/main_canvas_view.h"
#include "game/ui/main_menu_debug.h"
#include "game/ui/save_notice.h"
#include "game/core/screen_autoplay.h"
#include "game/ui/settings_panel.h"
#include "game/ui/shop_view.h"
#include "game/ui/ui_animators.h"
#include "game/ui/upgrades.h"
#include "game/ui/upgrades_button.h"

namespace game {

using engine::Anchors;

// ---- settings ----

const FieldTable<MenuSettings>& MenuSettings::Fields() {
    using S = MenuSettings;
    // The table is built on the first call and shared afterwards. Each row ties a JSON key to a
    // member, and the fades row nests the table of FadeSettings. A new setting needs a row here as
    // well as a member, or the file cannot change it.
    static const FieldTable<S> fields{
        {"fades", &S::fades, FadeSettings::Fields()},
        {"shopCamBGColor", &S::shopCamBgColor},
        {"buttonDisabledColor", &S::buttonDisabledColor},
        {"playButtonColor", &S::playButtonColor},
        {"startYoungerColor", &S::startYoungerColor},
        {"upgradeCardColor", &S::upgradeCardColor},
        {"upgradeCoinTabColor", &S::upgradeCoinTabColor},
        {"upgradeVideoTabColor", &S::upgradeVideoTabColor},
        {"maleColor", &S::maleColor},
        {"femaleColor", &S::femaleColor},
    };
    return fields;
}

MenuSettings MenuSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root); }

// The result is all or nothing. Opening and reading share one try block, so a single bad field
// also discards the good ones, and the caller gets a fresh struct rather than a half-filled one.
MenuSettings MenuSettings::Load(const std::string& resource) {
    try {
        return FromJson(engine::Resources::Open(resource));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(e.what()) + "; the main menu uses its built-in values");
        return MenuSettings{};
    }
}

// ---- lifecycle ----

namespace {
glm::vec4 Vec(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }
engine::Color ColorOf(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
engine::Color ColorOf(engine::Color32 c) { return engine::ToColor(c); }
// Null is accepted and does nothing, so the callers can pass any card or button without checking
// it first.
void SetActive(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}
void SetActive(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
// This asks about the whole parent chain, so a card that is switched on under a hidden parent
// counts as inactive. Null counts as inactive too.
bool IsActive(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
}  // namespace

// Without a gender button the answer is 0.
int MainMenuView::Gender() const { return m_genderButton ? m_genderButton->Gender() : 0; }

void MainMenuView::Start() {
    // The rest of the class reaches the cards through the plain pointers alone, so swapping them
    // here is enough to change the layout. The time card has no second version and stays as it is.
    if (!RemoteConfigLoader::generalConfig.reworkedIncremental) return;
    m_upgradeMultiplierButton = m_secondaryUpgradeMultiplierButton;
    m_upgradeStairsButton = m_secondaryUpgradeStairsButton;
    m_upgradeDeathAgeButton = m_secondaryUpgradeDeathAgeButton;
}

void MainMenuView::Show() {
    // A menu caught in the middle of a fade takes the full path through the base view, even if it
    // already counts as visible.
    if (m_visible && !m_inTransition) ShowInstant();
    else PhaseView::Show();
    Refresh();
    if (m_saveNotice) m_saveNotice->OnMenuShown();
}

void MainMenuView::Hide() {
    PhaseView::Hide();
    // The badge's pulse loops without end, so it has to be stopped by hand. Refresh starts a new
    // one if the badge is still due.
    if (m_shopNewIcon) engine::TweenManager::Get().KillByTarget(m_shopNewIcon->transform());
    Brinekit::HideCrossPromo();
}

void MainMenuView::Update() {
    PhaseView::Update();
    GreyOutVideoButtons();
    // The pickers are read on each frame while the panel is open, so a colour being dragged is
    // followed live. With the panel closed they are left alone.
    if (debugMenu && debugMenu->activeSelf()) CopyPickerColors();
    if (ScreenAutoplay::Enabled()) AutoplayStep();
}

// The work is done on changes only. Each flag remembers whether its button is grey now, and a
// colour is written just when that disagrees with the availability of a video. For example, with
// the flag false and no video, the button turns grey and the flag becomes true, and the next frame
// matches neither branch.
void MainMenuView::GreyOutVideoButtons() {
    const bool available = Brinekit::IsRewardedVideoAvailable();
    // A hidden offer is passed over and keeps its flag, so it is brought up to date on the first
    // frame it can be seen again.
    if (m_startYoungerButton && m_startYoungerButton->activeInHierarchy()) {
        engine::Image* image = m_startYoungerButton->GetComponent<engine::Image>();
        if (m_startYoungerButtonDisabled && available) {
            image->color = Vec(m_ogStartYoungerRvButtonColor);
            m_startYoungerButtonDisabled = false;
        } else if (!m_startYoungerButtonDisabled && !available) {
            image->color = Vec(m_buttonDisabledColor);
            m_startYoungerButtonDisabled = true;
        }
    }
    // The cards take their colour as a packed integer, unlike the start-younger image, so both
    // colours are converted once before the loop.
    const uint32_t normal = engine::Pack(engine::ToColor32(m_ogUpgradeRvButtonColor));
    const uint32_t grey = engine::Pack(engine::ToColor32(m_buttonDisabledColor));
    // The flag is held by pointer so that the loop can write the new state back into the view's
    // own member. Flags belong to the kind of card, not to one card object.
    struct Entry {
        UpgradeButton* button;
        bool* disabled;
    };
    const Entry entries[] = {{m_upgradeStairsButton, &m_upgradeStairsButtonDisabled},
                             {m_upgradeTimeButton, &m_upgradeTimeButtonDisabled},
                             {m_upgradeMultiplierButton, &m_upgradeMultiplierButtonDisabled},
                             {m_upgradeDeathAgeButton, &m_upgradeDeathAgeButtonDisabled}};
    for (const Entry& e : entries) {
        // Skipping inactive cards leaves their flags untouched, and with them the record of the
        // colour they still wear.
        if (!IsActive(e.button)) continue;
        if (*e.disabled && available) {
            e.button->SetRVButtonColor(normal);
            *e.disabled = false;
        } else if (!*e.disabled && !available) {
            e.button->SetRVButtonColor(grey);
            *e.disabled = true;
        }
    }
}

// ---- refresh ----

void MainMenuView::Refresh() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const int level = gm->currentLevel;
    const bool hideUi = gm->hideUi;
    const GameConfig& config = ABTestingManager::currentConfig;

    // The way into the development panel is open only in debug mode, and this is decided again on
    // each refresh.
    SetActive(debugButton, gm->debugMode);

    UpgradeButton* upgrades[] = {m_upgradeTimeButton, m_upgradeMultiplierButton, m_upgradeStairsButton, m_upgradeDeathAgeButton};
    engine::GameObject* balancePanel = m_dollarAmountLabel->transform()->parent()->gameObject();
    // Without an upgrades table (no readable upgrades file) the menu offers no upgrades at all.
    bool showUpgrades = config.rvsConfig.useRvIncrementalUpgrades && level > 1 && UpgradesManager::Instance();
    if (showUpgrades) {
        // With no character the age counts as 0, which is below the limit, so the offer is not
        // switched on.
        const int age = gm->character ? gm->character->ageMonths : 0;
        // The comparison is strict: a runner of 76 months gets the offer, while 75 does not switch
        // it on.
        if (age > kStartYoungerMinAge) {
            m_startYoungerButton->SetActive(true);
            Brinekit::OnRewardedVideoButtonShown(rewarded_offer::kStartYoungerButton);
        }
        // The stairs and time cards are built in the same left-hand slot, so exactly one of them
        // may be on. Showing both would stack them on top of each other.
        const bool fixedStairs = config.obstaclesConfig.useFixedStairs;
        SetActive(m_upgradeStairsButton, fixedStairs);
        SetActive(m_upgradeTimeButton, !fixedStairs);
        SetActive(m_upgradeDeathAgeButton, config.labelConfig.useYearsLabel);
        SetActive(m_upgradeMultiplierButton, true);
        m_dollarAmountLabel->text = std::to_string(gm->totalCoins);
        // Hidden cards too: a price above the balance still reports its video offer.
        for (UpgradeButton* b : upgrades)
            if (b) b->Refresh();
        // Hidden UI is applied only now, after the cards have refreshed themselves. Testing it
        // earlier would skip that refresh.
        showUpgrades = !hideUi;
    }
    // This one block serves both cases: a menu that offers no upgrades, and one that does but has
    // its UI hidden.
    if (!showUpgrades) {
        m_startYoungerButton->SetActive(false);
        for (UpgradeButton* b : upgrades) SetActive(b, false);
        balancePanel->SetActive(false);
    }

    m_levelsProgress->SetSpecialLevel5Visibility(false);
    if (!hideUi) {
        m_levelsProgress->ShowLevelsProgressBar(level);
        SetActive(m_levelsProgress, true);
    } else {
        SetActive(m_levelsProgress, false);
    }

    m_uiSlideToMove->StartSlide();
    // A slow breath on the play button draws the eye to it (restarted here: a level rebuild kills
    // every tween).
    if (m_playButton) {
        engine::Transform* play = m_playButton->transform();
        // The old loop is stopped before a new one starts, or two would pull at the same scale.
        // The scale then goes back to 1, so the swing runs from 1 to 1.05 at whatever point the
        // old one was cut off.
        engine::TweenManager::Get().KillByTarget(play);
        play->SetLocalScale(glm::vec3(1.f));
        engine::DoScale(play, 1.05f, 0.8f).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
    }

    if (config.shopConfig.useCharactersShop) {
        if (hideUi) {
            // The badge needs no handling here, because it is a child of the shop button and
            // disappears with it.
            m_shopButton->SetActive(false);
            balancePanel->SetActive(false);
        } else {
            // A cohort with the shop flag but a build without a shop screen would strand the player
            // on an empty SHOP phase, so the button waits for the shop to exist.
            FSMManager* fsm = FSMManager::Instance();
            // The phase machine is asked for the screen by name, and a missing machine counts as
            // no shop.
            m_shopButton->SetActive(fsm && fsm->Screen(ShopView::kScreenName));
            m_dollarAmountLabel->text = std::to_string(gm->totalCoins);
            // The upgrades block above may have switched the balance off. A game with a shop needs
            // it even when no upgrades are offered, so this has to come afterwards.
            balancePanel->SetActive(true);
            // The shop the phase machine opens is the one whose stock the badge tells of.
            const MenuShopPort* shop = fsm ? dynamic_cast<const MenuShopPort*>(fsm->Screen(ShopView::kScreenName)) : nullptr;
            // A balance equal to the price is enough: at a price of 500, 500 coins light the badge
            // as long as a character is still locked. A screen that does not implement
            // MenuShopPort gives a null shop and fails this first test.
            const bool badge = (shop && gm->totalCoins >= shop->BuyPrice() && shop->HasLockedCharacter()) ||
                               (level == 1 && !m_clickedShop);
            engine::Transform* icon = m_shopNewIcon->transform();
            // The old pulse is ended in both cases, so a badge that is no longer due does not keep
            // an endless tween, and one that is still due does not collect a second.
            engine::TweenManager::Get().KillByTarget(icon);
            if (badge) {
                m_shopNewIcon->SetActive(true);
                icon->SetLocalScale(glm::vec3(1.f));
                engine::DoScale(icon, 1.25f, 0.5f).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
            } else {
                m_shopNewIcon->SetActive(false);
            }
        }
        SetActive(m_genderButton, false);
    } else {
        m_shopButton->SetActive(false);
        // The boy/girl switch first appears on level 2.
        if (level < 2 || hideUi) {
            SetActive(m_genderButton, false);
        } else {
            SetActive(m_genderButton, true);
            m_genderButton->Refresh();
        }
    }

    // Cross promotion starts at level 2, and the China app has it hidden instead. A level below 1
    // would enter neither branch.
    if (level > 1) {
        if (Brinekit::IsChinaApp()) Brinekit::HideCrossPromo();
        else Brinekit::ShowCrossPromo(nullptr, nullptr);
    } else if (level == 1) {
        // The first level has the last word: it hides again what the blocks above may have just
        // shown. Moved further up, these lines would be undone by the shop and progress code.
        m_shopButton->SetActive(false);
        balancePanel->SetActive(false);
        SetActive(m_levelsProgress, false);
    }
}

// ---- buttons ----

void MainMenuView::PlayButtonSound() const {
    // The click sound belongs to the game manager, so both managers must exist. Otherwise the tap
    // is silent.
    GameManager* gm = GameManager::Instance();
    if (SoundManager* sound = SoundManager::Instance(); sound && gm) sound->PlaySoundOneShot(gm->soundButton, false, 0.75f, 1.f);
}

void MainMenuView::OnPlayButtonClicked() {
    GameManager* gm = GameManager::Instance();
    // Taps are dropped once a run has started or while a level is being built, so a quick second
    // tap cannot start the game again.
    if (!gm || gm->gameStarted || gm->IsBuildingLevel()) return;
    // The offline-mode prompt is the gate in front of StartGame; without one the run starts at once.
    engine::Ref<GameManager> manager(gm);
    FlightModeController::TryStartGame([manager] {
        // The prompt may be answered much later, so the callback looks the manager up again
        // through the reference instead of keeping the bare pointer.
        if (GameManager* m = manager.Get()) m->StartGame();
    });
}

void MainMenuView::OnShopButtonClicked() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The report goes out before the phase changes, so it carries the character and the balance
    // the player had on entering the shop.
    AnalyticsWrapper::SendShopOpen(gm->m_selectedCharacterId, gm->totalCoins);
    m_clickedShop = true;
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySoundOneShot(gm->soundButton, false, 0.75f, 1.f);
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::SHOP);
    gm->SetShopCam(m_shopCamBgColor);
}

void MainMenuView::OnStartYoungerButtonClicked() {
    // One request at a time: further taps are ignored until the video's callback has run. With no
    // video to show, the tap does nothing, not even the click sound.
    if (m_waitingForVideo || !Brinekit::IsRewardedVideoAvailable()) return;
    PlayButtonSound();
    // The flag is raised before the call. If the callback came back from within ShowRewardedVideo,
    // raising it afterwards would leave the offer blocked for good.
    m_waitingForVideo = true;
    engine::Ref<MainMenuView> self(this);
    Brinekit::ShowRewardedVideo(
        [self](bool earned) {
            // The menu may be gone by the time the video ends, in which case the result is
            // dropped.
            if (MainMenuView* v = self.Get()) v->OnStartYoungerVideo(earned);
        },
        ad_placement::kStartYounger);
}

void MainMenuView::OnStartYoungerVideo(bool earned) {
    // The flag is cleared before any early return, so an abandoned video also frees the offer for
    // another try.
    m_waitingForVideo = false;
    GameManager* gm = GameManager::Instance();
    if (!earned || !gm) return;
    const int age = gm->character ? gm->character->ageMonths : 0;
    // The age after the reward is worked out here, before DecreaseAgeRV is called. At 476 months,
    // 76 would remain and the offer stays. At 475, 75 would remain and it goes.
    m_startYoungerButton->SetActive(age - kStartYoungerMonths > kStartYoungerMinAge);
    gm->DecreaseAgeRV();
}

// Clears away the offers, the balance, the shop button and the level strip, but leaves the play
// button and the swipe hint as they are. Nothing is saved for later: the next Refresh works out
// visibility afresh.
void MainMenuView::HideButtonsOnRevive() {
    m_startYoungerButton->SetActive(false);
    for (UpgradeButton* b : {m_upgradeTimeButton, m_upgradeMultiplierButton, m_upgradeStairsButton, m_upgradeDeathAgeButton})
        SetActive(b, false);
    m_dollarAmountLabel->transform()->parent()->gameObject()->SetActive(false);
    SetActive(m_genderButton, false);
    m_shopButton->SetActive(false);
    SetActive(m_levelsProgress, false);
    Brinekit::HideCrossPromo();
}

void MainMenuView::AutoplayStep() {
    GameManager* gm = GameManager::Instance();
    FSMManager* fsm = FSMManager::Instance();
    // Only in the menu's own phase: a screen shown over the menu (a level end) has the bot's eye.
    // A pop-up over the menu (the survey's, the offline gate's) is answered first, or waited out.
    const SurveyPort* survey = FindPort<SurveyPort>();
    const FlightModeController* offline = FlightModeController::Instance();
    // The null checks on the managers stand before the members they guard, so their order matters.
    // A video in progress also holds the bot back, just as it blocks a second tap.
    const bool canAct = IsInteractive() && gm && !gm->gameStarted && !gm->IsBuildingLevel() && !m_waitingForVideo && fsm &&
                        fsm->currentPhase == GamePhase::MAIN_MENU && !(survey && survey->IsPopUpOpen()) &&
                        !(offline && offline->IsPopUpShown());
    if (!m_autoplayPause.Ready(canAct, m_autoplayThinkTime)) return;
    // Each look buys one thing; the bot plays once nothing more is for it.
    if (ScreenAutoplay::Buys())
        if (engine::GameObject* purchase = AutoplayPurchase(); purchase && ScreenAutoplay::Press(purchase)) return;
    // Play is pressed when buying is off, when there is nothing to buy, and also when the press on
    // the purchase reports failure, so the bot does not get stuck on a button it cannot press.
    ScreenAutoplay::Press(m_playButton);
}

// The caller must make sure that a GameManager exists, since it is read here without a check. A
// character comes before any upgrade, and null means there is nothing to buy.
engine::GameObject* MainMenuView::AutoplayPurchase() const {
    GameManager* gm = GameManager::Instance();
    FSMManager* fsm = FSMManager::Instance();
    const MenuShopPort* shop = fsm ? dynamic_cast<const MenuShopPort*>(fsm->Screen(ShopView::kScreenName)) : nullptr;
    // The button returned here only opens the shop. It must be visible, so a shop hidden on level
    // 1 is never chosen.
    if (shop && m_shopButton && m_shopButton->activeInHierarchy() && shop->HasLockedCharacter() && gm->totalCoins >= shop->BuyPrice())
        return m_shopButton;
    // Saving up for characters: an upgrade on every third level, or any time while rich.
    if (gm->currentLevel % 3 != 0 && !(shop && gm->totalCoins >= 2 * shop->BuyPrice())) return nullptr;
    // The search is reached on levels 3, 6, 9 and so on, or on any level with twice the character
    // price in hand: at a price of 500, that is 1000 coins.
    UpgradeButton* cheapest = nullptr;
    for (UpgradeButton* b : {m_upgradeTimeButton.Get(), m_upgradeMultiplierButton.Get(), m_upgradeStairsButton.Get(),
                             m_upgradeDeathAgeButton.Get()})
        if (IsActive(b) && !b->isMaxLvl && !b->isRvButton && (!cheapest || b->currentCost < cheapest->currentCost)) cheapest = b;
    return cheapest ? cheapest->gameObject() : nullptr;
}

// ---- building ----

namespace {

engine::Transform* BuildBalancePanel(engine::Transform* root, MainMenuView* view) {
    using namespace ui_style;
    engine::Image* panel = Plate(root, "BalancePanel", Anchors::TopRight(), {-30, -40}, {340, 124}, kPanel, "pill");
    Plate(panel->transform(), "CoinIcon", Anchors::Left(), {16, 0}, {96, 96}, kWhite, "icon_coin");
    // The label must stay a direct child of the panel. Refresh and HideButtonsOnRevive find the
    // panel as the label's parent, so a layer in between would make them hide the wrong object.
    view->m_dollarAmountLabel = Label(panel->transform(), "DollarAmountLabel", Anchors::Right(), {-34, 2}, {210, 110}, "0", 68,
                                      kWhite, engine::TextAnchor::MiddleRight);
    view->m_dollarAmountLabel->gameObject()->AddComponent<DollarAmountUpdater>()->m_text = view->m_dollarAmountLabel;
    return panel->transform();
}

engine::GameObject* BuildStartYounger(engine::Transform* root, const MenuSettings& menu) {
    using namespace ui_style;
    glm::vec4 face = Vec(ColorOf(menu.startYoungerColor));
    // The offer's image is its face, so greying it out greys the whole offer.
    engine::Button* b = engine::Ui::MakeButton(root, "StartYoungerButton", Anchors::At({1.f, 1.f}, {1.f, 0.5f}), {-30, -560},
                                               {300, 250}, face, "");
    b->GetComponent<engine::Image>()->sprite = "rounded";
    engine::Transform* t = b->transform();
    Plate(t, "Bevel", Anchors::BottomStretch(), {0, 0}, {0, 14}, glm::vec4(0, 0, 0, 0.22f), "rounded_small");
    Plate(t, "Baby", Anchors::Top(), {-40, -22}, {120, 120}, kWhite, "icon_baby");
    Plate(t, "Video", Anchors::Top(), {70, -36}, {86, 86}, kWhite, "icon_video");
    Label(t, "Label", Anchors::Bottom(), {0, 22}, {280, 100}, Tr("UI.StartYounger", "Start younger"), 44)->lineSpacing = 0.9f;
    // The offer starts hidden, and Refresh switches it on when the runner is old enough.
    b->gameObject()->SetActive(false);
    return b->gameObject();
}

void BuildSwipeHint(engine::Transform* root, MainMenuView* view) {
    using namespace ui_style;
    // Just under the runner's feet, where the finger will steer it.
    engine::RectTransform* hint = engine::Ui::MakeRect(root, "SwipeHint", Anchors::Bottom(), {0, 440}, {420, 120});
    Plate(hint->transform(), "Track", Anchors::Center(), {0, -10}, {300, 18}, glm::vec4(1, 1, 1, 0.55f), "pill");
    Plate(hint->transform(), "ArrowLeft", Anchors::Center(), {-190, -10}, {40, 40}, glm::vec4(1, 1, 1, 0.8f), "circle");
    Plate(hint->transform(), "ArrowRight", Anchors::Center(), {190, -10}, {40, 40}, glm::vec4(1, 1, 1, 0.8f), "circle");
    engine::Image* finger = Plate(hint->transform(), "Finger", Anchors::Center(), {60, 0}, {120, 120}, kWhite, "icon_hand");
    // The component sits on the hint as a whole and is given the finger separately. Refresh
    // restarts the slide through the pointer stored in the view.
    auto* slide = hint->gameObject()->AddComponent<UISlideToMove>();
    slide->slideFinger = finger->gameObject();
    view->m_uiSlideToMove = slide;
}

void BuildUpgradeCards(engine::Transform* root, MainMenuView* view, const MenuSettings& menu) {
    // All the cards share one look, and this is why Build can later read the normal video colour
    // from a single card.
    UpgradeButton::Look look{Vec(ColorOf(menu.upgradeCardColor)), Vec(ColorOf(menu.upgradeCoinTabColor)),
                             Vec(ColorOf(menu.upgradeVideoTabColor))};
    // Along the bottom edge, below the runner.
    const glm::vec2 size{316, 390};
    // The slots are 350 apart and the cards 316 wide, which leaves a gap of 34 between neighbours.
    constexpr float kY = 36, kLeft = -350, kMid = 0, kRight = 350;
    // Each card starts inactive. Seven cards share three slots, so they would overlap if they were
    // not hidden until Refresh picks the right ones.
    auto card = [&](UpgradeType type, float x) {
        UpgradeButton* b = UpgradeButton::Build(root, type, {x, kY}, size, look);
        b->gameObject()->SetActive(false);
        return b;
    };
    view->m_upgradeTimeButton = card(UpgradeType::TIME, kLeft);
    view->m_upgradeStairsButton = card(UpgradeType::STAIRS, kLeft);
    view->m_upgradeMultiplierButton = card(UpgradeType::MULTIPLIER, kMid);
    view->m_upgradeDeathAgeButton = card(UpgradeType::DEATHAGE, kRight);
    // The reworked layout puts the lifespan in the middle and the multiplier on the right.
    view->m_secondaryUpgradeStairsButton = card(UpgradeType::STAIRS, kLeft);
    view->m_secondaryUpgradeDeathAgeButton = card(UpgradeType::DEATHAGE, kMid);
    view->m_secondaryUpgradeMultiplierButton = card(UpgradeType::MULTIPLIER, kRight);
}

}  // namespace

MainMenuView* MainMenuView::Build(engine::Transform* canvasRoot, const UiSettings& ui, const MenuSettings& menu) {
    using namespace ui_style;
    const ScreenRoot screen = MakeScreenRoot(canvasRoot, "MainMenuView");
    engine::GameObject* g = screen.object;
    engine::CanvasGroup* group = screen.group;
    engine::Transform* root = screen.transform;
    MainMenuView* view = g->AddComponent<MainMenuView>();
    // Start does not call the base view's start, so the group is handed over here.
    view->m_group = group;
    view->m_fadeInDuration = menu.fades.fadeIn;
    view->m_fadeOutDuration = menu.fades.fadeOut;
    view->m_shopCamBgColor = ColorOf(menu.shopCamBgColor);
    view->m_buttonDisabledColor = ColorOf(menu.buttonDisabledColor);
    view->m_autoplayThinkTime = ui.autoplayThinkTime;
    engine::Ref<MainMenuView> self(view);
    // The handlers are registered with the view as their target. It suits buttons that need a
    // single method call; the play button further down needs two and has its own callback.
    auto bind = [view](engine::Button* b, void (MainMenuView::*handler)()) { b->onClick.AddListener(view, handler); };

    // The menu's parts hang from the top edge (strip, balance, offers) or the bottom one (play,
    // hint, cards), so a taller or wider screen opens up the view of the road between them.
    view->m_levelsProgress = UILevelsProgress::Build(root, {0, -270}, ui);
    BuildBalancePanel(root, view);

    engine::Button* shop = engine::Ui::MakeButton(root, "ShopButton", Anchors::TopLeft(), {30, -40}, {170, 170},
                                                  Rgb(150, 60, 200), "");
    shop->GetComponent<engine::Image>()->sprite = "circle";
    Plate(shop->transform(), "Face", Anchors::Center(), {0, 6}, {154, 154}, Rgb(191, 90, 242), "circle");
    Plate(shop->transform(), "Icon", Anchors::Center(), {0, 8}, {100, 100}, kWhite, "icon_shirt");
    // The badge hangs on the shop button, so it moves and hides with it, while its own scale is
    // free for the pulse.
    engine::Image* badge = Plate(shop->transform(), "NewIcon", Anchors::TopRight(), {8, 8}, {66, 66}, kRed, "circle");
    Label(badge->transform(), "Mark", Anchors::Stretch(), {0, 2}, {0, 0}, "!", 50);
    view->m_shopButton = shop->gameObject();
    view->m_shopNewIcon = badge->gameObject();
    view->m_shopButton->SetActive(false);
    bind(shop, &MainMenuView::OnShopButtonClicked);

    GenderButton::Look male{"circle", Vec(ColorOf(menu.maleColor)), "\u2642"};
    GenderButton::Look female{"circle", Vec(ColorOf(menu.femaleColor)), "\u2640"};
    // This takes the same corner and offset as the shop button. Refresh never shows the two
    // together: games with the shop hide this switch, and the others hide the shop.
    view->m_genderButton = GenderButton::Build(root, {30, -40}, male, female);
    view->m_genderButton->gameObject()->SetActive(false);

    // Beside the balance, clear of the level strip below.
    quillon::visual::ui::BuildSettingsButton(root, Anchors::TopRight(), {-390, -40}, 124);

    engine::Button* debug = engine::Ui::MakeButton(root, "DebugButton", Anchors::TopLeft(), {30, -240}, {120, 120}, kShadow, "");
    debug->GetComponent<engine::Image>()->sprite = "circle";
    Plate(debug->transform(), "Icon", Anchors::Center(), {0, 0}, {84, 84}, kWhite, "icon_gear");
    view->debugButton = debug->gameObject();
    view->debugButton->SetActive(false);
    bind(debug, &MainMenuView::OpenDebugMenu);

    view->m_startYoungerButton = BuildStartYounger(root, menu);
    // The colour is taken from the finished image before any frame can turn it grey. Read later,
    // the grey itself could be kept as the normal colour.
    view->m_ogStartYoungerRvButtonColor = ColorOf(view->m_startYoungerButton->GetComponent<engine::Image>()->color);
    bind(view->m_startYoungerButton->GetComponent<engine::Button>(), &MainMenuView::OnStartYoungerButtonClicked);

    BuildSwipeHint(root, view);
    // Over the road ahead, clear of the runner and the cards.
    engine::Button* play = Button(root, "PlayButton", Anchors::Bottom(), {0, 1010}, {620, 180}, Vec(ColorOf(menu.playButtonColor)),
                                  Tr("UI.TapToPlay", "Tap to play"), 74);
    view->m_playButton = play->gameObject();
    // The sound is played here and not in OnPlayButtonClicked, so a direct call to that method is
    // silent. It also sounds for a tap that the method then ignores.
    play->onClick.AddListener([self] {
        if (MainMenuView* v = self.Get()) {
            v->PlayButtonSound();
            v->OnPlayButtonClicked();
        }
    });

    view->m_saveNotice = SaveNotice::Build(root);
    BuildUpgradeCards(root, view, menu);
    // This must follow BuildUpgradeCards, because it reads a finished card. The multiplier card
    // stands for all of them, and GreyOutVideoButtons packs the colour again to restore it.
    view->m_ogUpgradeRvButtonColor = engine::ToColor(engine::Unpack(view->m_upgradeMultiplierButton->GetRVButtonColor()));

    BuildDebugPanel(view, root);
    // The screen is switched on last, so whatever activation sets off finds the fields and
    // listeners in place.
    g->SetActive(true);
    return view;
}

}  // namespace game
