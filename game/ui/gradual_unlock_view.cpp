/*
 * Fills the picture of the next locked character by one step per showing and, once it is full,
 * offers that character for a rewarded video. Show sets the pictures and starts the fill tween,
 * whose end calls FinishFill. A partial fill moves on by itself after a delay, while a full one
 * waits for the player's choice, with Update swapping in the live button when a video is
 * available. Every way out goes through OnLoseItButtonClicked, where m_decided makes sure that
 * ContinueGame is called once per showing.
 */
#include "game/ui/gradual_unlock_view.h"

#include <cmath>

#include "engine/numbers.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/core/game_manager.h"
#include "game/core/ads_wrapper.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/sound_manager.h"
#include "game/ui/character_portrait.h"
#include "game/ui/main_canvas_view.h"
#include "game/core/screen_autoplay.h"
#include "game/ui/shop_view.h"

namespace game {

using engine::Anchors;

namespace {
// Rounds to whole percents: 0.4 gives "40%".
std::string Percent(float fraction) { return engine::FormatFixed(double(fraction) * 100.0, 0) + "%"; }
void SetActive(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}
}  // namespace

// Maps a level to its place in a cycle of five. Level 2 gives one step, level 5 gives four, and
// levels 1 and 6 give a remainder of 0, which stands for a full picture and returns 1. The added 5
// and second modulo keep the remainder within 0 to 4 for levels below 1: level 0 gives four steps.
float GradualUnlockView::PercentageFor(int currentLevel) {
    const float p = float(((currentLevel - 1) % 5 + 5) % 5) * kStep;
    return p == 0.f ? 1.f : p;
}

void GradualUnlockView::Show() {
    // Buttons left visible by an earlier showing are hidden before the base class shows the
    // screen.
    SetActive(m_getItButtonRv, false);
    SetActive(m_getItButtonDisabled, false);
    SetActive(m_loseItButton, false);
    PhaseView::Show();
    SpinSunburst(m_sunburst, ShopView::kSunburstPeriod);
    ShopView* shop = ShopView::Instance();
    // -1 stands for no item when there is no shop.
    itemId = shop ? shop->GetFirstLockedItemID() : -1;
    m_decided = false;
    m_waitingForVideo = false;

    claimItActivated = false;
    getItButtonActivated = false;
    GameManager* gm = GameManager::Instance();
    currentPercentage = PercentageFor(gm ? gm->currentLevel : 1);
    // The id indexes the list of looks, so it is checked against both ends. Outside that range,
    // both pictures keep the look they had.
    if (itemId >= 0 && size_t(itemId) < m_charactersSprites.size()) {
        m_characterSilhouette->SetLook(m_charactersSprites[size_t(itemId)]);
        m_characterFill->SetLook(m_charactersSprites[size_t(itemId)]);
    }
    CharacterPortrait* fill = m_characterFill;
    // The fill starts one step short of this level's value and grows to it, so the player sees
    // just the progress made since the last step.
    fill->SetFill(currentPercentage - kStep);
    isFilling = true;
    // A tween still running from an earlier showing would keep writing the fill and could call
    // FinishFill too early.
    engine::TweenManager::Get().KillByTarget(fill);
    engine::Ref<GradualUnlockView> self(this);
    engine::DoTo([fill] { return fill->fillAmount(); }, [fill](float v) { fill->SetFill(v); }, currentPercentage, kFillTime)
        .SetDelay(kFillDelay)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(true)
        .SetTarget(fill)
        .SetLink(fill->AliveFlag())
        .OnComplete([self] {
            if (GradualUnlockView* v = self.Get()) v->FinishFill();
        });
}

void GradualUnlockView::Update() {
    PhaseView::Update();
    if (isFilling) {
        // FinishFill turns the label off when the picture is full, so it is turned on again here
        // for the next showing.
        if (!m_percentLabel->enabled()) m_percentLabel->SetEnabled(true);
        m_percentLabel->text = Percent(m_characterFill->fillAmount());
    }
    // A video may become available only after the picture is full, so this is asked every frame
    // until it succeeds once. getItButtonActivated then stops further checks and keeps the pulse
    // from restarting.
    if (claimItActivated && !getItButtonActivated && Brinekit::IsRewardedVideoAvailable()) {
        getItButtonActivated = true;
        m_getItButtonRv->SetActive(true);
        m_getItButtonDisabled->SetActive(false);
        engine::Transform* caption = m_getItText->transform();
        // The pulse loops without end, so the one from an earlier showing is killed and the scale
        // put back to 1. The new one then swings between 1 and 1.2, taking 0.32 s each way.
        engine::TweenManager::Get().KillByTarget(caption);
        caption->SetLocalScale(glm::vec3(1.f));
        engine::DoScale(caption, 1.2f, 0.32f).SetLoops(-1, engine::LoopType::Yoyo).SetLink(m_getItText->AliveFlag());
    }
    if (ScreenAutoplay::Enabled()) AutoplayStep();
}

// Runs when the fill tween completes. Update stops writing the label once isFilling is false, so
// the exact final percentage is written here.
void GradualUnlockView::FinishFill() {
    isFilling = false;
    m_percentLabel->text = Percent(currentPercentage);
    engine::Ref<GradualUnlockView> self(this);
    // PercentageFor returns exactly 1 for a full picture, so the comparison needs no tolerance.
    if (currentPercentage >= 1.f) {
        claimItActivated = true;
        // The greyed button comes first even if a video is ready; Update replaces it on a later
        // check, which claimItActivated allows from now on.
        m_getItButtonDisabled->SetActive(true);
        Brinekit::OnRewardedVideoButtonShown(rewarded_offer::kGetItButton);
        m_percentLabel->SetEnabled(false);
        // The button for leaving the character appears later than the offer, after kLoseItDelay.
        engine::GameObject* loseIt = m_loseItButton;
        engine::DelayedCall(kLoseItDelay, [loseIt] { loseIt->SetActive(true); }, true).SetLink(loseIt->AliveFlag());
    } else {
        // With a partial picture there is nothing to choose and no button is shown, so this timer
        // is the way on to the next level.
        engine::DelayedCall(kContinueDelay, [self] {
            if (GradualUnlockView* v = self.Get()) v->OnLoseItButtonClicked();
        }, true).SetLink(AliveFlag());
    }
}

void GradualUnlockView::OnLoseItButtonClicked() {
    // The timer, the button and a refused video all lead here; the next level is built once.
    if (m_decided) return;
    m_decided = true;
    if (GameManager* gm = GameManager::Instance()) gm->ContinueGame();
}

void GradualUnlockView::OnGetItButtonClicked() {
    if (m_decided || m_waitingForVideo) return;
    // Set ahead of the request, as the callback resets it and might run before ShowRewardedVideo
    // returns.
    m_waitingForVideo = true;
    engine::Ref<GradualUnlockView> self(this);
    Brinekit::ShowRewardedVideo(
        [self](bool earned) {
            GradualUnlockView* v = self.Get();
            if (!v) return;
            v->m_waitingForVideo = false;
            GameManager* gm = GameManager::Instance();
            if (earned && gm && !v->m_decided) {
                AnalyticsWrapper::SendSkinPurchase(v->itemId);
                {
                    // Unlocking and selecting share one save batch. The inner scope closes it
                    // before the shop redraws its buttons.
                    engine::SaveBatch unlock("unlock " + std::to_string(v->itemId));
                    gm->UnlockItem(v->itemId);
                    gm->SetSelectedCharacter(v->itemId);
                }
                if (ShopView* shop = ShopView::Instance()) shop->RefreshButtons();
            }
            // Reached with or without the reward, so a refused or failed video still leads on to
            // the next level.
            v->OnLoseItButtonClicked();
        },
        ad_placement::kUnlockSkin);
}

void GradualUnlockView::AutoplayStep() {
    // Waits for claimItActivated because a partial fill continues by its own timer and needs no
    // press.
    if (!m_autoplayPause.Ready(IsInteractive() && !m_decided && !m_waitingForVideo && claimItActivated, m_autoplayThinkTime))
        return;
    // The bot takes the character when it would watch the video to the end, else leaves it.
    if (getItButtonActivated && ScreenAutoplay::AdvertsEarned()) ScreenAutoplay::Press(m_getItButtonRv);
    else if (m_loseItButton->activeInHierarchy()) ScreenAutoplay::Press(m_loseItButton);
}

GradualUnlockView* GradualUnlockView::Build(engine::Transform* canvasRoot, const UiSettings& settings) {
    using namespace ui_style;
    const ScreenRoot screen = MakeScreenRoot(canvasRoot, "GradualUnlockView");
    engine::GameObject* g = screen.object;
    engine::CanvasGroup* group = screen.group;
    engine::Transform* root = screen.transform;

    Plate(root, "Ribbon", Anchors::Center(), {0, 690}, {880, 180}, kOrange, "pill");
    Title(root, "Title", Anchors::Center(), {0, 696}, {840, 160}, Tr("UI.NewCharacter", "New character"), 88, kWhite);
    engine::GameObject* sunburst = BuildSunburst(root, {0, 150}, 1300, glm::vec4(1.f, 0.86f, 0.3f, 0.22f));
    constexpr float kPicture = 760;
    // The dark silhouette and the coloured picture share centre and size, so the colour rises
    // exactly over the same figure.
    CharacterPortrait* silhouette = CharacterPortrait::Build(root, "CharacterSilhouette", Anchors::Center(), {0, 150}, kPicture, true);
    CharacterPortrait* fill = CharacterPortrait::Build(root, "CharacterFill", Anchors::Center(), {0, 150}, kPicture);
    engine::Text* percent = Label(root, "PercentLabel", Anchors::Center(), {0, -330}, {600, 170}, "0%", 130, kGold);

    engine::Button* getIt = Button(root, "GetItButton", Anchors::Center(), {0, -520}, {620, 190}, kGreen, "", 74);
    Plate(getIt->transform(), "VideoIcon", Anchors::Left(), {50, 8}, {110, 110}, kWhite, "icon_video");
    engine::Text* caption = Label(getIt->transform(), "Label", Anchors::Stretch(), {60, 8}, {-170, 0}, Tr("UI.GetIt", "Get it!"), 74);
    getIt->gameObject()->SetActive(false);
    // A plain image, not a button, so it has no click to handle. It matches the real button's
    // place and size, which makes the swap look like one button lighting up.
    engine::Image* disabled = Plate(root, "GetItButtonDisabled", Anchors::Center(), {0, -520}, {620, 190}, kGrey, "pill");
    Plate(disabled->transform(), "VideoIcon", Anchors::Left(), {50, 8}, {110, 110}, glm::vec4(1, 1, 1, 0.6f), "icon_video");
    Label(disabled->transform(), "Label", Anchors::Stretch(), {60, 8}, {-170, 0}, Tr("UI.GetIt", "Get it!"), 74,
          glm::vec4(1, 1, 1, 0.6f));
    disabled->gameObject()->SetActive(false);
    engine::Button* loseIt = Button(root, "LoseItButton", Anchors::Center(), {0, -740}, {460, 130}, Rgb(120, 116, 150),
                                    Tr("UI.LoseIt", "Lose it"), 56);
    loseIt->gameObject()->SetActive(false);

    auto* view = g->AddComponent<GradualUnlockView>();
    view->m_group = group;
    view->m_fadeInDuration = settings.success.fadeIn;
    view->m_fadeOutDuration = settings.success.fadeOut;
    view->m_sunburst = sunburst;
    // The position in this list is the character id that Show looks up. A missing look still adds
    // a default entry, since skipping it would shift every later id by one.
    for (int id = 0; id < CharacterCount(); ++id) {
        const RunnerLook* look = LookOfCharacter(id);
        view->m_charactersSprites.push_back(look ? *look : RunnerLook{});
    }
    view->m_percentLabel = percent;
    view->m_characterSilhouette = silhouette;
    view->m_characterFill = fill;
    view->m_getItButtonRv = getIt->gameObject();
    view->m_getItButtonDisabled = disabled->gameObject();
    view->m_loseItButton = loseIt->gameObject();
    view->m_getItText = caption;
    view->m_autoplayThinkTime = settings.autoplayThinkTime;
    engine::Ref<GradualUnlockView> self(view);
    // The sound needs both the game manager, which holds the clip, and the sound manager; without
    // either one the handler still runs.
    auto bind = [self](engine::Button* b, void (GradualUnlockView::*handler)()) {
        b->onClick.AddListener([self, handler] {
            if (GradualUnlockView* v = self.Get()) {
                if (GameManager* gm = GameManager::Instance(); gm && SoundManager::Instance())
                    SoundManager::Instance()->PlaySoundOneShot(gm->soundButton, false, 0.75f, 1.f);
                (v->*handler)();
            }
        });
    };
    bind(getIt, &GradualUnlockView::OnGetItButtonClicked);
    bind(loseIt, &GradualUnlockView::OnLoseItButtonClicked);
    // Activated after the fields and listeners are in place.
    g->SetActive(true);
    return view;
}

}  // namespace game
