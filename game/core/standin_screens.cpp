/*
 * Fades screens in and out through a canvas group and builds a main menu on top of that fade. Show
 * and Hide set flags and a start time, and Update turns the elapsed time into alpha until the fade
 * ends. Input is cut as soon as either call is made and comes back only after a finished fade in.
 * The menu rereads its level and coins each time it is shown, so the labels do not follow changes
 * made while it stays open.
 */
#include "game/core/standin_screens.h"

#include "engine/scene.h"
#include "engine/store.h"
#include "game/core/game_manager.h"
#include "game/core/saved_state.h"
#include "game/services/localization.h"

namespace game {

using engine::Anchors;

// ---- fading screen ----

void StandInScreen::Start() {
    // Hidden from the first frame, whatever the builder left in the group.
    if (group && !m_visible) {
        // Skipped when Show ran before Start, so a fade already under way is kept.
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
    // A screen that is already hidden must not start its fade out again, as that would flash it
    // back to nearly full alpha.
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
    // With a duration of 0.3 s, 0.15 s after the start gives t = 0.5. A duration of zero or less
    // gives t = 1 without dividing, so the fade ends on this update.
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
    // The base remaps the group that the fade works on.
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
    // Undoes HideButtonsOnRevive, which leaves the panel off until the next show.
    if (coinsPanel) coinsPanel->SetActive(true);
}

void StandInMainMenu::HideButtonsOnRevive() {
    if (coinsPanel) coinsPanel->SetActive(false);
}

// ---- building ----

namespace {
const glm::vec4 kWhite{1.f}, kGreen{0.2f, 0.75f, 0.35f, 1.f};

template <class T>
T* MakeScreen(engine::Transform* canvas, const std::string& name, PhaseScreenSlot slot) {
    engine::RectTransform* rect = engine::UI::MakeRect(canvas, name, Anchors::Stretch(), {0, 0}, {0, 0});
    engine::GameObject* g = rect->gameObject();
    auto* group = g->AddComponent<engine::CanvasGroup>();
    // The screen is invisible and takes no touches even before its Start has run.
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

StandInMainMenu* BuildStandInMainMenu(engine::Transform* canvasRoot) {
    auto* menu = MakeScreen<StandInMainMenu>(canvasRoot, "MainMenuView", PhaseScreenSlot::MainMenu);
    menu->levelText = engine::UI::MakeText(menu->transform(), "LevelText", Anchors::Top(), {0, -220}, {900, 120}, "", 96);
    menu->coinsPanel = engine::UI::MakeRect(menu->transform(), "CoinsPanel", Anchors::TopRight(), {-40, -60}, {320, 100})->gameObject();
    engine::UI::MakeImage(menu->coinsPanel->transform(), "CoinIcon", Anchors::Left(), {50, 0}, {80, 80}, {1.f, 0.82f, 0.2f, 1.f}, "icon_coin");
    menu->coinsText = engine::UI::MakeText(menu->coinsPanel->transform(), "CoinsText", Anchors::Right(), {-20, 0}, {200, 90}, "0", 64,
                                           kWhite, engine::TextAnchor::MiddleRight);
    engine::Button* play = engine::UI::MakeButton(menu->transform(), "PlayButton", Anchors::Bottom(), {0, 360}, {640, 200}, kGreen,
                                                  Tr("UI.TapToPlay"), 72);
    play->onClick.AddListener([] {
        // The manager is looked up at the tap rather than captured when the menu is built, and a
        // tap after the game has started does nothing.
        if (GameManager* gm = GameManager::Instance(); gm && !gm->gameStarted) gm->StartGame();
    });
    return menu;
}

}  // namespace game
