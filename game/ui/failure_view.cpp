/*
 * Offers a rewarded-video revive after a death, or a plain retry when no revive can be had, and
 * passes the outcome to the game manager. Show picks the layout and, for an offer, starts the
 * draining ring, the delayed no-thanks button and the timeout. Declining, timing out, an unearned
 * video and retrying lead to ContinueGame, while an earned video leads to OnRevive. m_decided lets
 * one outcome through per showing, and m_waitingForVideo holds the handlers back while a video is
 * open. Build creates the widgets, fills the view's fields and binds the buttons.
 */
#include "game/ui/failure_view.h"

#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/config/remote_config_loader.h"
#include "game/core/game_manager.h"
#include "game/core/ads_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/sound_manager.h"
#include "game/ui/main_canvas_view.h"
#include "game/core/screen_autoplay.h"

namespace game {

using engine::Anchors;

namespace {
// The game manager is made after the screens, so a screen looks it up when it first needs it.
GameManager* Manager(engine::Ref<GameManager>& cached) {
    // The lookup repeats for as long as the reference is empty, so the result can still be null
    // and callers check it.
    if (!cached) cached = GameManager::Instance();
    return cached.Get();
}
}  // namespace

void FailureView::Awake() {
    PhaseView::Awake();
    m_gameManager = GameManager::Instance();
}

void FailureView::Show() {
    PhaseView::Show();
    m_betterReviveVisual->SetActive(RemoteConfigLoader::generalConfig.betterRevive);
    m_betterReviveYears->text = "Get Younger!";
    engine::Transform* t = transform();
    // A scale tween left from an earlier showing would fight the two started below, so it is
    // killed before the scale is reset.
    engine::TweenManager::Get().KillByTarget(t);
    // Only x and y grow from 0; z stays at 1 throughout.
    t->SetLocalScale({0.f, 0.f, 1.f});
    engine::DoScaleX(t, 1.f, 0.5f).SetEase(engine::Ease::OutBounce);
    engine::DoScaleY(t, 1.f, 0.5f).SetEase(engine::Ease::OutBounce);
    // The view is reused between showings. A decision left over from the last one would make every
    // button handler return at once.
    m_decided = false;
    m_waitingForVideo = false;
    // A negative value means that the autoplay has no press scheduled.
    m_autoplayReadyAt = -1;
    if (SoundManager* sound = SoundManager::Instance(); sound && m_showSound) sound->PlaySoundOneShot(m_showSound, false, 0.8f, 1.f);

    GameManager* gm = Manager(m_gameManager);
    // The advert is asked about only when the run can revive at all.
    bool revive = gm && gm->CanRevive() && Brinekit::IsRewardedVideoAvailable();
    // Exactly one of retry and revive is visible. Without an offer the method returns below, so no
    // timer runs and the screen waits for a press on retry.
    m_retryButton->SetActive(!revive);
    m_reviveButton->SetActive(revive);
    m_noThanksButton->SetActive(false);
    if (!revive) return;

    Brinekit::OnRewardedVideoButtonShown(rewarded_offer::kReviveButton);
    // The delayed call captures this raw pointer, which is why it is linked to the button's own
    // alive flag.
    engine::GameObject* noThanks = m_noThanksButton;
    engine::DelayedCall(kNoThanksDelay, [noThanks] { noThanks->SetActive(true); }, true).SetLink(noThanks->AliveFlag());
    // The ring and the timeout below read the same m_reviveButtonTime, so the ring's length
    // matches the offer's. With the default 5 s, and no thanks appearing after 1.5 s, the player
    // has 3.5 s in which both buttons can be pressed.
    DecreaseFill(m_reviveButtonTime);
    engine::Ref<FailureView> self(this);
    // The timeout goes through the same handler as the no-thanks button, so the same guards apply.
    // Its id lets either answer cancel it.
    engine::DelayedCall(m_reviveButtonTime, [self] {
        if (FailureView* v = self.Get()) v->OnNoThanksButtonClicked();
    }, true).SetId(kReviveTimeoutId).SetLink(AliveFlag());
}

void FailureView::Update() {
    PhaseView::Update();
    if (ScreenAutoplay::Enabled()) AutoplayStep();
}

// Tweens the fill amount through a getter and a setter, linearly from 1 to 0: with a time of 5,
// the ring stands at 0.6 after 2 s. The ring image is the tween's target, so the click handlers
// can stop the drain with KillByTarget on that image.
void FailureView::DecreaseFill(float time) {
    engine::Image* ring = m_reviveButtonFill;
    ring->fillAmount = 1;
    engine::DoTo([ring] { return ring->fillAmount; }, [ring](float v) { ring->fillAmount = v; }, 0.f, time)
        .SetEase(engine::Ease::Linear)
        .SetTarget(ring)
        .SetLink(ring->AliveFlag());
}

void FailureView::OnNoThanksButtonClicked() {
    // A second tap, or a decline while the video is open, must not call ContinueGame.
    if (m_decided || m_waitingForVideo) return;
    m_decided = true;
    engine::TweenManager::Get().KillById(kReviveTimeoutId);
    engine::TweenManager::Get().KillByTarget(m_reviveButtonFill);
    if (GameManager* gm = Manager(m_gameManager)) gm->ContinueGame();
}

void FailureView::OnReviveButtonClicked() {
    if (m_decided || m_waitingForVideo) return;
    // A long video must not let the timeout decline on the player's behalf.
    engine::TweenManager::Get().KillById(kReviveTimeoutId);
    engine::TweenManager::Get().KillByTarget(m_reviveButtonFill);
    // Set before the video is requested, because the callback clears it. Setting it afterwards
    // would leave it stuck at true if the callback ran within the call.
    m_waitingForVideo = true;
    // The callback may come after the view is destroyed, so it holds a checked reference instead
    // of `this`.
    engine::Ref<FailureView> self(this);
    Brinekit::ShowRewardedVideo(
        [self](bool earned) {
            if (FailureView* v = self.Get()) v->OnReviveVideo(earned);
        },
        ad_placement::kRevive);
}

void FailureView::OnReviveVideo(bool earned) {
    // Cleared first, since OnNoThanksButtonClicked returns without doing anything while this flag
    // is set, and an unearned video would then leave the player on this screen.
    m_waitingForVideo = false;
    if (!earned) {
        OnNoThanksButtonClicked();
        return;
    }
    if (m_decided) return;
    m_decided = true;
    GameManager* gm = Manager(m_gameManager);
    if (!gm) return;
    // The age is lowered before OnRevive is called, under the same config switch that shows the
    // better-revive banner.
    if (RemoteConfigLoader::generalConfig.betterRevive) gm->DecreaseAge(RemoteConfigLoader::generalConfig.betterReviveYears);
    gm->OnRevive();
}

// No timeout needs cancelling here: this button is visible only when Show returned before starting
// one.
void FailureView::OnRetryButtonClicked() {
    if (m_decided || m_waitingForVideo) return;
    m_decided = true;
    if (GameManager* gm = Manager(m_gameManager)) gm->ContinueGame();
}

// Being const, this method cannot hand the cached reference to Manager(), which may write to it,
// so it asks the singleton directly.
void FailureView::PlayButtonSound() const {
    GameManager* gm = GameManager::Instance();
    if (gm && SoundManager::Instance()) SoundManager::Instance()->PlaySoundOneShot(gm->soundButton, false, 0.7f, 1.f);
}

// Presses one button for the player after a think time. It runs each frame while autoplay is
// enabled and keeps its progress in m_autoplayReadyAt.
void FailureView::AutoplayStep() {
    // Dropping the schedule here makes the full think time start again once the screen can be
    // used.
    if (!IsInteractive() || m_decided || m_waitingForVideo) {
        m_autoplayReadyAt = -1;
        return;
    }
    float now = engine::Time::unscaledTime();
    // The first usable frame sets the deadline: at time 10 with a think time of 0.8, the first
    // press comes at 10.8.
    if (m_autoplayReadyAt < 0) m_autoplayReadyAt = now + m_autoplayThinkTime;
    if (now < m_autoplayReadyAt) return;
    // Revive is preferred, but only if the autoplay earns adverts; otherwise it needs no thanks,
    // which may still be hidden. Then nothing is pressed, the deadline stays in the past and the
    // choice is tried again on the next frame.
    bool pressed = false;
    if (m_reviveButton->activeInHierarchy() && ScreenAutoplay::AdvertsEarned()) pressed = ScreenAutoplay::Press(m_reviveButton);
    else if (m_noThanksButton->activeInHierarchy()) pressed = ScreenAutoplay::Press(m_noThanksButton);
    else if (m_retryButton->activeInHierarchy()) pressed = ScreenAutoplay::Press(m_retryButton);
    // Otherwise wait: no thanks shows itself shortly. After a tap, give it time to land.
    if (pressed) m_autoplayReadyAt = now + m_autoplayThinkTime;
}

FailureView* FailureView::Build(engine::Transform* canvasRoot, const UiSettings& settings) {
    using namespace ui_style;
    const ScreenRoot screen = MakeScreenRoot(canvasRoot, "FailureView");
    engine::GameObject* g = screen.object;
    engine::CanvasGroup* group = screen.group;
    engine::Transform* root = screen.transform;

    Plate(root, "Skull", Anchors::Center(), {0, 800}, {170, 170}, kWhite, "icon_skull");
    Plate(root, "Ribbon", Anchors::Center(), {0, 600}, {860, 190}, kRed, "pill");
    Title(root, "Title", Anchors::Center(), {0, 606}, {820, 170}, Tr("UI.LevelFailed", "You died!"), 100, kWhite);

    // The icon and the text share this parent, so Show switches the whole banner with one
    // SetActive.
    engine::GameObject* better = engine::Ui::MakeRect(root, "BetterRevive", Anchors::Center(), {0, 340}, {800, 160})->gameObject();
    Plate(better->transform(), "Baby", Anchors::Center(), {-300, 0}, {130, 130}, kWhite, "icon_baby");
    engine::Text* years = Title(better->transform(), "Years", Anchors::Center(), {60, 0}, {640, 140}, "Get Younger!", 80, kGreen);
    better->SetActive(false);

    // The revive offer: a round button inside the draining ring.
    engine::Button* revive = engine::Ui::MakeButton(root, "ReviveButton", Anchors::Center(), {0, -40}, {460, 460},
                                                    Rgb(30, 140, 60), "");
    revive->GetComponent<engine::Image>()->sprite = "circle";
    Plate(revive->transform(), "Face", Anchors::Center(), {0, 8}, {440, 440}, kGreen, "circle");
    // The track has the same centre and size as the ring, so it marks the part that has already
    // drained.
    Plate(revive->transform(), "RingTrack", Anchors::Center(), {0, 0}, {640, 640}, kShadow, "ring");
    engine::Image* ring = Plate(revive->transform(), "Ring", Anchors::Center(), {0, 0}, {640, 640}, kGold, "ring");
    ring->type = engine::ImageType::Filled;
    ring->fillMethod = engine::FillMethod::Radial360;
    ring->fillOrigin = 2;
    Plate(revive->transform(), "VideoIcon", Anchors::Center(), {0, 80}, {140, 140}, kWhite, "icon_video");
    Label(revive->transform(), "Label", Anchors::Center(), {0, -70}, {420, 110}, Tr("UI.Revive", "Revive"), 80);
    revive->gameObject()->SetActive(false);

    engine::Button* noThanks = Button(root, "NoThanksButton", Anchors::Center(), {0, -560}, {460, 130}, Rgb(120, 116, 150),
                                      Tr("UI.NoThanks", "No thanks"), 56);
    noThanks->gameObject()->SetActive(false);

    engine::Button* retry = Button(root, "RetryButton", Anchors::Center(), {0, -120}, {640, 200}, kGreen, "", 80);
    Plate(retry->transform(), "PlayIcon", Anchors::Left(), {70, 6}, {90, 90}, kWhite, "icon_play");
    // The stretched label is 120 narrower than the button and shifted 40 to the right, which
    // leaves room for the play icon at the left edge.
    Label(retry->transform(), "Label", Anchors::Stretch(), {40, 10}, {-120, 0}, Tr("UI.Retry", "Retry"), 80);
    retry->gameObject()->SetActive(false);

    FailureView* view = g->AddComponent<FailureView>();
    view->m_group = group;
    view->m_fadeInDuration = settings.failure.fadeIn;
    view->m_fadeOutDuration = settings.failure.fadeOut;
    view->m_noThanksButton = noThanks->gameObject();
    view->m_retryButton = retry->gameObject();
    view->m_reviveButton = revive->gameObject();
    view->m_reviveButtonFill = ring;
    view->m_reviveButtonTime = settings.reviveButtonTime;
    view->m_betterReviveVisual = better;
    view->m_betterReviveYears = years;
    view->m_showSound = engine::AudioClips::Register(settings.failureSound, 0.f);
    view->m_autoplayThinkTime = settings.autoplayThinkTime;
    engine::Ref<FailureView> self(view);
    // Each click plays the button sound and then runs the handler, so the sound is heard even when
    // the handler's guards ignore the press. The reference makes a click do nothing once the view
    // is gone.
    auto bind = [self](engine::Button* b, void (FailureView::*handler)()) {
        b->onClick.AddListener([self, handler] {
            if (FailureView* v = self.Get()) {
                v->PlayButtonSound();
                (v->*handler)();
            }
        });
    };
    bind(revive, &FailureView::OnReviveButtonClicked);
    bind(noThanks, &FailureView::OnNoThanksButtonClicked);
    bind(retry, &FailureView::OnRetryButtonClicked);
    // Activation comes last, when the fields are filled and the buttons bound.
    g->SetActive(true);
    return view;
}

}  // namespace game
