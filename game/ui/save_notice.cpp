/*
 * Puts one line of news on the main menu: storage trouble from the save store or, for a few
 * seconds, the coins paid at start. Build makes the plate and wires its parts into the component,
 * OnMenuShown takes the reward and sets its deadline, and Update works out the translation key
 * that applies now. Show touches the widgets just when that key or the language version changes.
 * It hides the plate through the group's alpha, not by switching the object off, so Update keeps
 * running.
 */
#include "game/ui/save_notice.h"

#include "engine/scene.h"
#include "game/core/game_manager.h"
#include "game/services/localization.h"
#include "game/ui/main_canvas_view.h"

namespace game {

using engine::Anchors;

namespace {

const char* KeyOf(engine::StoreTrouble t) {
    switch (t) {
        case engine::StoreTrouble::DiskFull: return "Save.DiskFull";
        case engine::StoreTrouble::ReadOnly: return "Save.ReadOnly";
        case engine::StoreTrouble::Refused: return "Save.Refused";
        case engine::StoreTrouble::None: break;
    }
    return "";
}

}  // namespace

void SaveNotice::OnMenuShown() {
    GameManager* gm = GameManager::Instance();
    // With nothing paid the method leaves the fields alone, so a reward line already on display
    // keeps its deadline.
    if (!gm || gm->rewardPaidAtStart().coins <= 0) return;
    m_rewardCoins = gm->rewardPaidAtStart().coins;
    // Unscaled time keeps the six seconds real when game time is slowed or stopped: taken at 10,
    // the reward line ends at 16.
    m_rewardUntil = engine::Time::unscaledTime() + kRewardSeconds;
    gm->ForgetRewardPaidAtStart();
}

void SaveNotice::Update() {
    // Storage trouble outranks the reward: it is what the player has to act on.
    const engine::StoreTrouble trouble = engine::Storage::Get().Trouble();
    // The deadline runs on while trouble covers the reward, so trouble lasting past it means the
    // reward line is not seen.
    const bool reward = m_rewardUntil >= 0 && engine::Time::unscaledTime() < m_rewardUntil;
    if (!reward) m_rewardUntil = -1;
    const std::string key = trouble != engine::StoreTrouble::None ? KeyOf(trouble) : reward ? "Save.RewardPaid" : "";
    const int language = Localization::instance().version();
    // The language version is compared too, because an unchanged key still needs its text fetched
    // again after a language change.
    if (key == m_shownKey && language == m_language) return;
    m_language = language;
    Show(key, trouble == engine::StoreTrouble::None ? m_rewardCoins : 0);
}

void SaveNotice::Show(const std::string& key, int rewardCoins) {
    m_shownKey = key;
    m_group->alpha = key.empty() ? 0.f : 1.f;
    if (key.empty()) return;
    m_text->text = Localization::instance().GetTranslation(key);
    const bool coins = rewardCoins > 0;
    m_coins->SetActive(coins);
    m_icon->gameObject()->SetActive(!coins);
    if (coins) m_coinsText->text = "+" + std::to_string(rewardCoins);
    // The text takes the room the coins do not need.
    auto* rect = m_text->GetComponent<engine::RectTransform>();
    // Measured from the plate's centre, the text spans -380 to 180 beside the coins, whose box
    // starts at 200, and -320 to 400 beside the icon, which ends at -350.
    rect->anchoredPosition = {coins ? -100.f : 40.f, 0.f};
    rect->sizeDelta = {coins ? 560.f : 720.f, 130.f};
}

SaveNotice* SaveNotice::Build(engine::Transform* parent) {
    using namespace ui_style;
    // Under the play button, clear of the runner; taps go through it to the road.
    engine::Image* plate = Plate(parent, "SaveNotice", Anchors::Bottom(), {0, 830}, {900, 150}, kPanel, "rounded");
    engine::CanvasGroup* group = HiddenGroup(plate->gameObject());
    engine::Transform* t = plate->transform();
    engine::Image* icon = Plate(t, "Icon", Anchors::Left(), {30, 0}, {70, 70}, kGold, "circle");
    Label(icon->transform(), "Mark", Anchors::Stretch(), {0, 2}, {0, 0}, "!", 52, kInk);
    engine::Text* text = Label(t, "Text", Anchors::Center(), {40, 0}, {720, 130}, "", 34, kWhite);
    text->autoSize = true;
    text->autoSizeMin = 22;
    text->autoSizeMax = 34;
    engine::RectTransform* coins = engine::Ui::MakeRect(t, "Coins", Anchors::Right(), {-30, 0}, {220, 110});
    coins->pivot = {1.f, 0.5f};
    Plate(coins->transform(), "CoinIcon", Anchors::Left(), {0, 0}, {80, 80}, kWhite, "icon_coin");
    engine::Text* amount = Label(coins->transform(), "Amount", Anchors::Right(), {0, 0}, {140, 100}, "", 52, kGold,
                                 engine::TextAnchor::MiddleRight);
    auto* notice = plate->gameObject()->AddComponent<SaveNotice>();
    notice->m_group = group;
    notice->m_icon = icon;
    notice->m_text = text;
    notice->m_coins = coins->gameObject();
    notice->m_coinsText = amount;
    return notice;
}

}  // namespace game
