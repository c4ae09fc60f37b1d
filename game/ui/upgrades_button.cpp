#include "game/ui/upgrades_button.h"

#include "engine/numbers.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/core/ads_wrapper.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/localization.h"
#include "game/services/sound_manager.h"
#include "game/ui/main_canvas_view.h"
#include "game/ui/upgrades.h"

namespace game {

using engine::Anchors;

void UpgradeButton::Refresh() {
    currentLevel = 0;
    currentCost = 0;
    GameManager* gm = GameManager::Instance();
    UpgradesManager* upgrades = UpgradesManager::Instance();
    if (!gm || !upgrades) return;

    const int level = UpgradeLevelOf(*gm, m_type);
    currentLevel = level;
    currentCost = upgrades->Cost(m_type, level);
    // At or past the last level (a save from a build with longer tables counts as the last one).
    isMaxLvl = level + 1 >= upgrades->LevelCount(m_type);
    if (m_type == UpgradeType::MULTIPLIER && m_offlineAgeLabel)
        m_offlineAgeLabel->text = std::string("x").append(engine::FormatGeneral(upgrades->MultiplierBase(level)));
    if (m_type == UpgradeType::DEATHAGE && m_deathAgeLabel) m_deathAgeLabel->text = std::to_string(level + 80);
    if (m_effectLabel) m_effectLabel->text = isMaxLvl ? std::string() : NextLevelEffect(*upgrades, m_type, level + 1);

    if (gm->totalCoins < currentCost) {
        m_currencyTab->SetActive(false);
        m_rvTab->SetActive(true);
        isRvButton = true;
        Brinekit::OnRewardedVideoButtonShown(rewarded_offer::Upgrade(UpgradeTypeName(m_type)));
    } else {
        m_currencyTab->SetActive(true);
        m_rvTab->SetActive(false);
        isRvButton = false;
    }

    m_levelLabel->text = std::to_string(level + 1);
    // The badge says "you can buy this now": only a card the balance pays for carries it.
    m_exclamationIcon->SetActive(!isRvButton);

    if (!isMaxLvl) {
        m_currencyLabel->text = std::to_string(currentCost);
        return;
    }
    m_currencyLabel->text = Localization::instance().GetTranslation("Generic.Max");
    m_currencyTab->SetActive(true);
    m_dollarIcon->SetActive(false);
    m_currencyLabel->transform()->SetLocalPositionX(0.f);
    m_currencyLabel->fontSize = kMaxLabelFontSize;
    m_currencyLabel->alignment = engine::TextAnchor::MiddleCenter;
    if (auto* tab = m_currencyTab->GetComponent<engine::Image>()) {
        engine::Color c = engine::ToColor(kMaxTabColor);
        tab->color = {c.r, c.g, c.b, 1.f};
    }
    m_rvTab->SetActive(false);
    m_exclamationIcon->SetActive(false);
    m_upArrowIcon->SetActive(false);
}

std::string UpgradeButton::NextLevelEffect(const UpgradesManager& upgrades, UpgradeType type, int next) {
    const std::string key = std::string("UI.UpgradeNext.") + UpgradeTypeName(type);
    switch (type) {
        case UpgradeType::TIME: {
            // How much faster a gate's clock counts than at the first level.
            const float faster = upgrades.TimeLevelTickTime(0) / upgrades.TimeLevelTickTime(next) - 1.f;
            return Localization::instance().GetTranslation(key, std::to_string(engine::RoundToInt(faster * 100.f)));
        }
        case UpgradeType::MULTIPLIER:
            return Localization::instance().GetTranslation(key, engine::FormatGeneral(upgrades.MultiplierBase(next)));
        case UpgradeType::DEATHAGE: return Localization::instance().GetTranslation(key, std::to_string(next + 80));
        default: return std::string();
    }
}

void UpgradeButton::OnUpgradeButtonClicked() {
    if (isMaxLvl || m_waitingForVideo) return;
    GameManager* gm = GameManager::Instance();
    UpgradesManager* upgrades = UpgradesManager::Instance();
    if (!gm || !upgrades) return;
    SoundManager* sound = SoundManager::Instance();

    if (!isRvButton) {
        if (sound) sound->PlaySoundOneShot(gm->soundCashPickup, false, 0.5f, 1.f);
        const int cost = upgrades->Cost(m_type, UpgradeLevelOf(*gm, m_type));
        // The designers' purchase report: the level bought from, the price and what is left.
        AnalyticsWrapper::TrackEvent("incremental", {{"level", FiveDigitLevel(gm->currentLevel)},
                                                     {"incremental_name", std::string(UpgradeTypeName(m_type))},
                                                     {"incremental_price", currentCost},
                                                     {"coins_after_purchase", engine::SaturatingAdd(gm->totalCoins, -currentCost)}});
        {
            // The price and the level it buys reach the save together, or neither does.
            engine::SaveBatch purchase(std::string("upgrade ") + UpgradeTypeName(m_type));
            // Re-enters the main menu, which redraws every card with the old level first.
            gm->ChangeCoins(-cost, GamePhase::MAIN_MENU);
            gm->UpgradeIncremental(m_type);
        }
        Refresh();
        Pop();
        return;
    }

    if (!Brinekit::IsRewardedVideoAvailable()) return;
    if (sound) sound->PlaySoundOneShot(gm->soundButton, false, 0.75f, 1.f);
    // One video at a time: a second press while it plays must not buy a second level.
    m_waitingForVideo = true;
    engine::Ref<UpgradeButton> self(this);
    Brinekit::ShowRewardedVideo(
        [self](bool earned) {
            if (UpgradeButton* b = self.Get()) b->OnVideo(earned);
        },
        ad_placement::Incremental(UpgradeTypeName(m_type)));
}

void UpgradeButton::OnVideo(bool earned) {
    m_waitingForVideo = false;
    if (!earned) return;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    gm->UpgradeIncremental(m_type);
    Refresh();
    Pop();
}

uint32_t UpgradeButton::GetRVButtonColor() const {
    const glm::vec4 c = m_rvTab->GetComponent<engine::Image>()->color;
    return engine::Pack(engine::ToColor32({c.x, c.y, c.z, c.w}));
}

void UpgradeButton::SetRVButtonColor(uint32_t color) {
    engine::Color c = engine::ToColor(engine::Unpack(color));
    m_rvTab->GetComponent<engine::Image>()->color = {c.r, c.g, c.b, c.a};
}

void UpgradeButton::Pop() {
    // A short bounce on the card that just went up a level.
    engine::Transform* t = transform();
    engine::TweenManager::Get().KillByTarget(t);
    t->SetLocalScale(glm::vec3(1.f));
    engine::DoScale(t, 1.08f, 0.12f).SetLoops(2, engine::LoopType::Yoyo).SetEase(engine::Ease::OutQuad);
}

// ---- building ----

namespace {

// The card's picture: what the upgrade does, drawn with the shared icons.
void BuildArt(engine::Transform* card, UpgradeType type, UpgradeButton* b) {
    using namespace ui_style;
    // Centred 250 units above the card's bottom edge, between the title and the level row.
    const Anchors anchor = Anchors::At({0.5f, 0.f});
    const glm::vec2 at{0, 266};
    switch (type) {
        case UpgradeType::TIME:
            Plate(card, "Icon", anchor, at, {112, 112}, Rgb(90, 200, 250), "icon_clock");
            break;
        case UpgradeType::MULTIPLIER:
            b->m_offlineAgeLabel = Label(card, "MultiplierLabel", anchor, at, {260, 120}, "x1", 80, kOrange);
            break;
        case UpgradeType::STAIRS:
            // Three steps climbing to the right.
            for (int k = 0; k < 3; ++k) {
                float h = 38.f * float(k + 1);
                Plate(card, "Step" + std::to_string(k + 1), anchor, {-54.f + 54.f * float(k), at.y - 57.f + h * 0.5f},
                      {50, h}, Rgb(88, 86, 214), "rounded_small");
            }
            break;
        case UpgradeType::DEATHAGE:
            Plate(card, "Icon", anchor, at, {140, 130}, kRed, "icon_heart");
            b->m_deathAgeLabel = Label(card, "DeathAgeLabel", anchor, at + glm::vec2(0, 6), {130, 80}, "80", 50);
            break;
    }
}

}  // namespace

UpgradeButton* UpgradeButton::Build(engine::Transform* parent, UpgradeType type, glm::vec2 pos, glm::vec2 size, const Look& look) {
    using namespace ui_style;
    const std::string name = UpgradeTypeName(type);
    // The card's own image is its darker bevel; the face sits on it, raised.
    engine::Button* button = engine::Ui::MakeButton(parent, "Upgrade" + name + "Button", Anchors::Bottom(), pos, size,
                                                    glm::vec4(glm::vec3(look.card) * 0.72f, 1.f), "");
    button->GetComponent<engine::Image>()->sprite = "rounded";
    engine::Transform* card = button->transform();
    Plate(card, "Face", Anchors::Stretch(), {0, 6}, {0, -12}, look.card, "rounded");
    auto* b = button->gameObject()->AddComponent<UpgradeButton>();
    b->m_type = type;

    Label(card, "Title", Anchors::Top(), {0, -16}, {size.x - 20, 60}, Tr("UI.Upgrade." + name, name), 42, kInk);
    BuildArt(card, type, b);
    b->m_effectLabel = Label(card, "EffectLabel", Anchors::Bottom(), {0, 174}, {size.x - 24, 40}, "", 30, kInk);
    b->m_effectLabel->autoSize = true;
    b->m_effectLabel->autoSizeMin = 20;
    b->m_effectLabel->autoSizeMax = 30;

    // "▲ LVL 3" just above the price tab.
    engine::RectTransform* level = engine::Ui::MakeRect(card, "Level", Anchors::Bottom(), {0, 128}, {size.x - 40, 56});
    b->m_upArrowIcon = Plate(level->transform(), "UpArrow", Anchors::Center(), {-92, 0}, {44, 44}, kGreen, "icon_up")->gameObject();
    Label(level->transform(), "LevelPrefix", Anchors::Center(), {-22, 0}, {90, 60}, Tr("UI.Lvl", "LVL"), 38, kGrey);
    b->m_levelLabel = Label(level->transform(), "LevelLabel", Anchors::Center(), {60, 0}, {90, 60}, "1", 46, kInk,
                            engine::TextAnchor::MiddleLeft);

    const glm::vec2 tabSize{size.x - 36, 94};
    engine::Image* coinTab = Plate(card, "CurrencyTab", Anchors::Bottom(), {0, 26}, tabSize, look.coinTab, "pill");
    b->m_currencyTab = coinTab->gameObject();
    b->m_dollarIcon = Plate(coinTab->transform(), "DollarIcon", Anchors::Left(), {22, 0}, {70, 70}, kWhite, "icon_coin")->gameObject();
    // Offset through the local position, so the max state can centre it by zeroing its local x.
    b->m_currencyLabel = Label(coinTab->transform(), "CurrencyLabel", Anchors::Center(), {0, 2}, {tabSize.x - 100, 90}, "0", 56);
    b->m_currencyLabel->transform()->SetLocalPositionX(36.f);

    engine::Image* videoTab = Plate(card, "RVTab", Anchors::Bottom(), {0, 26}, tabSize, look.videoTab, "pill");
    b->m_rvTab = videoTab->gameObject();
    Plate(videoTab->transform(), "VideoIcon", Anchors::Left(), {24, 0}, {70, 70}, kWhite, "icon_video");
    // Beside the video icon: the level is paid for with an advert, so the tab says to watch one.
    Label(videoTab->transform(), "WatchLabel", Anchors::Center(), {36, 2}, {tabSize.x - 100, 90}, Tr("UI.Watch", "Watch"), 50);
    b->m_rvTab->SetActive(false);

    // A small nudge that another level is there to take.
    engine::Image* badge = Plate(card, "ExclamationIcon", Anchors::TopRight(), {12, 12}, {52, 52}, kRed, "circle");
    Label(badge->transform(), "Mark", Anchors::Stretch(), {0, 2}, {0, 0}, "!", 40);
    b->m_exclamationIcon = badge->gameObject();

    button->onClick.AddListener(b, &UpgradeButton::OnUpgradeButtonClicked);
    return b;
}

}  // namespace game
