#include "game/core/standin_screens.h"

#include <algorithm>

#include "engine/color.h"
#include "engine/numbers.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/saved_state.h"
#include "game/services/ads_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/localization.h"

namespace game {

using engine::Anchors;

// ---- fading screen ----

void StandInScreen::Start() {
    // Hidden from the first frame, whatever the builder left in the group.
    if (group && !m_visible) {
        group->alpha = 0;
        group->interactable = false;
        group->blocksRaycasts = false;
    }
}

void StandInScreen::Show() {
    m_visible = true;
    m_fading = true;
    m_start = engine::Time::time();
    if (group) {
        group->alpha = 0;
        group->interactable = false;
        group->blocksRaycasts = false;
    }
    OnShown();
}

void StandInScreen::Hide() {
    if (!m_visible) return;
    m_visible = false;
    m_fading = true;
    m_start = engine::Time::time();
    if (group) {
        group->interactable = false;
        group->blocksRaycasts = false;
    }
}

void StandInScreen::Update() {
    if (!m_fading || !group) return;
    float t = fadeDuration > 0 ? (engine::Time::time() - m_start) / fadeDuration : 1.f;
    if (t < 1.f) {
        group->alpha = m_visible ? t : 1.f - t;
        return;
    }
    m_fading = false;
    group->alpha = m_visible ? 1.f : 0.f;
    group->interactable = m_visible;
    group->blocksRaycasts = m_visible;
}

// ---- main menu ----

void StandInMainMenu::RemapReferences(const engine::CloneMap& map) {
    StandInScreen::RemapReferences(map);
    map.Fix(levelText);
    map.Fix(coinsText);
    map.Fix(coinsPanel);
}

void StandInMainMenu::OnShown() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (levelText) levelText->text = Localization::instance().GetTranslation("UI.Level") + " " + std::to_string(gm->currentLevel);
    if (coinsText) coinsText->text = std::to_string(engine::SaveStore::Load<int>(SaveKeys::Coins, SaveDefaults::Coins));
    if (coinsPanel) coinsPanel->SetActive(true);
}

void StandInMainMenu::HideButtonsOnRevive() {
    if (coinsPanel) coinsPanel->SetActive(false);
}

// ---- HUD ----

void StandInHud::RemapReferences(const engine::CloneMap& map) {
    StandInScreen::RemapReferences(map);
    map.Fix(scoreText);
    map.Fix(levelText);
    map.Fix(messageText);
    map.Fix(progressFill);
    map.Fix(progressBar);
    map.Fix(wheelView);
}

void StandInHud::OnShown() {
    m_target = 0;
    if (progressFill) progressFill->fillAmount = 0;
}

void StandInHud::Update() {
    StandInScreen::Update();
    if (m_barActive && progressFill) {
        float f = progressFill->fillAmount;
        progressFill->fillAmount = f + (m_target - f) * std::clamp(engine::Time::deltaTime() * 5.f, 0.f, 1.f);
    }
    if (messageText && m_messageUntil >= 0 && engine::Time::unscaledTime() >= m_messageUntil) {
        messageText->gameObject()->SetActive(false);
        m_messageUntil = -1;
    }
}

void StandInHud::UpdateProgressBarScore(int score) {
    if (scoreText) scoreText->text = std::to_string(score);
}

void StandInHud::UpdateProgressBarLevel(int level) {
    if (levelText) levelText->text = std::to_string(level);
}

void StandInHud::ShowMessage(const std::string& msgText, float time, uint32_t color, float fontSize) {
    if (!messageText) return;
    engine::Color c = engine::ToColor(engine::Unpack(color));
    messageText->text = msgText;
    messageText->color = {c.r, c.g, c.b, c.a};
    messageText->fontSize = int(fontSize);
    messageText->gameObject()->SetActive(true);
    m_messageUntil = engine::Time::unscaledTime() + time + 0.75f;
}

void StandInHud::SetProgressBarVisibilty(bool show) {
    if (progressBar) progressBar->SetActive(show);
}

void StandInHud::ShowWheelOfFortune(bool show) {
    if (wheelView) wheelView->SetActive(show);
}

// ---- success and failure ----

void StandInEndScreen::RemapReferences(const engine::CloneMap& map) {
    StandInScreen::RemapReferences(map);
    map.Fix(titleText);
    map.Fix(coinsText);
    map.Fix(reviveButton);
}

void StandInEndScreen::OnShown() {
    GameManager* gm = GameManager::Instance();
    if (slot == PhaseScreenSlot::Success) {
        int payout = engine::TruncToInt(float(runCoins) * std::max(multiplier, 1.f));
        if (coinsText) coinsText->text = "+" + std::to_string(payout);
    } else if (reviveButton) {
        reviveButton->SetActive(gm && gm->CanRevive());
    }
}

void StandInEndScreen::OnContinueClicked() {
    GameManager* gm = GameManager::Instance();
    if (!gm || !group || !group->interactable) return;
    int payout = engine::TruncToInt(float(runCoins) * std::max(multiplier, 1.f));
    int coins = engine::SaveStore::Load<int>(SaveKeys::Coins, SaveDefaults::Coins) + payout;
    engine::SaveStore::Save<int>(SaveKeys::Coins, coins);
    gm->totalCoins = coins;
    runCoins = 0;
    gm->ContinueGame();
}

void StandInEndScreen::OnReviveClicked() {
    if (!group || !group->interactable) return;
    group->interactable = false;
    engine::Ref<StandInEndScreen> self(this);
    Brinekit::ShowRewardedVideo(
        [self](bool earned) {
            GameManager* gm = GameManager::Instance();
            if (!gm) return;
            if (earned) gm->OnRevive();
            else if (StandInEndScreen* s = self.Get(); s && s->group) s->group->interactable = true;
        },
        AdPlacement::kRevive);
}

void StandInEndScreen::OnNoThanksClicked() {
    if (!group || !group->interactable) return;
    if (GameManager* gm = GameManager::Instance()) gm->ContinueGame();
}

// ---- UI root ----

void StandInUiManager::RemapReferences(const engine::CloneMap& map) {
    map.Fix(panel);
    map.Fix(collectableText);
    map.Fix(levelComplete);
}

void StandInUiManager::SetCollectableText(const std::string& text) {
    if (collectableText) collectableText->text = text;
}

void StandInUiManager::ShowLevelComplete(float delay, float currentMultiplier, int totalCoins, int currentCoins) {
    StartCoroutine(LevelCompleteRoutine(delay, currentMultiplier, currentCoins));
}

void StandInUiManager::ShowLevelFail(float delay) { StartCoroutine(LevelFailRoutine(delay)); }

engine::Routine StandInUiManager::LevelCompleteRoutine(float delay, float multiplier, int coins) {
    co_await engine::WaitForSeconds(delay);
    if (levelComplete) {
        levelComplete->multiplier = multiplier;
        levelComplete->runCoins = coins;
    }
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::SUCCESS);
    if (panel) panel->SetActive(true);
}

engine::Routine StandInUiManager::LevelFailRoutine(float delay) {
    co_await engine::WaitForSeconds(delay);
    if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::FAILURE);
    if (panel) panel->SetActive(true);
}

void StandInUiManager::DeactivatePanel() {
    if (panel) panel->SetActive(false);
}

// ---- building ----

namespace {
const glm::vec4 kWhite{1.f}, kDark{0.08f, 0.1f, 0.16f, 0.85f}, kGreen{0.2f, 0.75f, 0.35f, 1.f},
    kOrange{0.95f, 0.55f, 0.15f, 1.f}, kGrey{0.45f, 0.47f, 0.52f, 1.f};

template <class T>
T* MakeScreen(engine::Transform* canvas, const std::string& name, PhaseScreenSlot slot) {
    engine::RectTransform* rect = engine::UI::MakeRect(canvas, name, Anchors::Stretch(), {0, 0}, {0, 0});
    engine::GameObject* g = rect->gameObject();
    auto* group = g->AddComponent<engine::CanvasGroup>();
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
    T* screen = g->AddComponent<T>();
    screen->slot = slot;
    screen->group = group;
    return screen;
}

std::string Tr(const char* key) { return Localization::instance().GetTranslation(key); }
}  // namespace

engine::GameObject* BuildStandInScreens(engine::Scene& scene) {
    engine::Canvas* canvas = engine::UI::MakeCanvas("UICanvas", 10);
    engine::Transform* root = canvas->transform();

    auto* menu = MakeScreen<StandInMainMenu>(root, "MainMenuView", PhaseScreenSlot::MainMenu);
    menu->levelText = engine::UI::MakeText(menu->transform(), "LevelText", Anchors::Top(), {0, -220}, {900, 120}, "", 96);
    menu->coinsPanel = engine::UI::MakeRect(menu->transform(), "CoinsPanel", Anchors::TopRight(), {-40, -60}, {320, 100})->gameObject();
    engine::UI::MakeImage(menu->coinsPanel->transform(), "CoinIcon", Anchors::Left(), {50, 0}, {80, 80}, {1.f, 0.82f, 0.2f, 1.f}, "icon_coin");
    menu->coinsText = engine::UI::MakeText(menu->coinsPanel->transform(), "CoinsText", Anchors::Right(), {-20, 0}, {200, 90}, "0", 64,
                                           kWhite, engine::TextAnchor::MiddleRight);
    engine::Button* play = engine::UI::MakeButton(menu->transform(), "PlayButton", Anchors::Bottom(), {0, 360}, {640, 200}, kGreen,
                                                  Tr("UI.TapToPlay"), 72);
    play->onClick.AddListener([] {
        if (GameManager* gm = GameManager::Instance(); gm && !gm->gameStarted) gm->StartGame();
    });

    auto* hud = MakeScreen<StandInHud>(root, "InGameView", PhaseScreenSlot::InGame);
    hud->progressBar = engine::UI::MakeImage(hud->transform(), "ProgressBar", Anchors::Top(), {0, -140}, {700, 48}, kDark, "rounded")->gameObject();
    engine::Image* fill = engine::UI::MakeImage(hud->progressBar->transform(), "ProgressFill", Anchors::Stretch(), {0, 0}, {-12, -12},
                                                kGreen, "rounded");
    fill->type = engine::ImageType::Filled;
    fill->fillAmount = 0;
    hud->progressFill = fill;
    hud->levelText = engine::UI::MakeText(hud->transform(), "LevelText", Anchors::Top(), {-420, -140}, {120, 80}, "1", 56);
    hud->scoreText = engine::UI::MakeText(hud->transform(), "ScoreText", Anchors::TopRight(), {-60, -240}, {300, 90}, "0", 64, kWhite,
                                          engine::TextAnchor::MiddleRight);
    hud->messageText = engine::UI::MakeText(hud->transform(), "MessageText", Anchors::Center(), {0, 420}, {1000, 160}, "", 80);
    hud->messageText->gameObject()->SetActive(false);
    hud->wheelView = engine::UI::MakeRect(hud->transform(), "WheelOfFortuneView", Anchors::Stretch(), {0, 0}, {0, 0})->gameObject();
    hud->wheelView->SetActive(false);

    auto* success = MakeScreen<StandInEndScreen>(root, "SuccessView", PhaseScreenSlot::Success);
    success->titleText = engine::UI::MakeText(success->transform(), "Title", Anchors::Center(), {0, 380}, {1000, 160}, "Level complete!", 96);
    success->coinsText = engine::UI::MakeText(success->transform(), "Reward", Anchors::Center(), {0, 160}, {800, 140}, "", 88);
    engine::Button* cont = engine::UI::MakeButton(success->transform(), "ContinueButton", Anchors::Bottom(), {0, 360}, {640, 200}, kGreen,
                                                  Tr("UI.Continue"), 72);
    cont->onClick.AddListener([success] { success->OnContinueClicked(); });

    auto* failure = MakeScreen<StandInEndScreen>(root, "FailureView", PhaseScreenSlot::Failure);
    failure->titleText = engine::UI::MakeText(failure->transform(), "Title", Anchors::Center(), {0, 380}, {1000, 160}, "Game over", 96);
    engine::Button* revive = engine::UI::MakeButton(failure->transform(), "ReviveButton", Anchors::Center(), {0, 0}, {640, 200}, kOrange,
                                                    Tr("UI.Revive"), 72);
    revive->onClick.AddListener([failure] { failure->OnReviveClicked(); });
    failure->reviveButton = revive->gameObject();
    engine::Button* noThanks = engine::UI::MakeButton(failure->transform(), "NoThanksButton", Anchors::Bottom(), {0, 300}, {500, 140},
                                                      kGrey, Tr("UI.NoThanks"), 56);
    noThanks->onClick.AddListener([failure] { failure->OnNoThanksClicked(); });

    engine::GameObject* uiRoot = scene.CreateObject("UIManager");
    auto* ui = uiRoot->AddComponent<StandInUiManager>();
    ui->panel = engine::UI::MakeImage(root, "Panel", Anchors::Stretch(), {0, 0}, {0, 0}, {0.f, 0.f, 0.f, 0.35f})->gameObject();
    ui->panel->GetComponent<engine::Image>()->raycastTarget = false;
    ui->panel->transform()->SetAsFirstSibling();
    ui->panel->SetActive(false);
    ui->collectableText = menu->coinsText;
    ui->levelComplete = success;

    // The loading overlay sits above every screen and swallows taps while a level is built.
    engine::Canvas* loadingCanvas = engine::UI::MakeCanvas("LoadingCanvas", 1000);
    engine::GameObject* overlay =
        engine::UI::MakeImage(loadingCanvas->transform(), "LoadingScreen", Anchors::Stretch(), {0, 0}, {0, 0}, {0.1f, 0.12f, 0.2f, 1.f})
            ->gameObject();
    engine::UI::MakeText(overlay->transform(), "LoadingText", Anchors::Center(), {0, 0}, {800, 120}, "...", 80);
    overlay->SetActive(false);
    return overlay;
}

}  // namespace game
