/*
 * Runs the buttons and timers of the wheel screen: a spin prompt and, after a result, an offer to
 * spin again for a rewarded video. Show arms the prompt, and a tap or a timer raises
 * EventOnSpinClicked; the wheel itself turns elsewhere. ShowRespinButton then opens the offer,
 * which ends either in another EventOnSpinClicked or in EventOnNoThanksClicked. Three flags record
 * whether the prompt was used, the offer is open and a video is running. Closing a step also
 * cancels its timers, so a late one cannot act on the next step.
 */
#include "game/ui/wheel_of_fortune_view.h"

#include "engine/scene.h"
#include "engine/tween_shortcuts.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/game_manager.h"
#include "game/level_end/wheel_templates.h"
#include "game/services/ads_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/sound_manager.h"
#include "game/ui/main_canvas_view.h"
#include "game/ui/screen_autoplay.h"

namespace game {

using engine::Anchors;

namespace {
void Kill(int id) { engine::TweenManager::Get().KillById(id); }
// Accepts a button that was not assigned.
void SetActive(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}
}  // namespace

void WheelOfFortuneView::Show() {
    View::Show();
    m_tapToSpinClicked = false;
    m_RespinOpen = m_WaitingForVideo = false;
    SetActive(m_NoThanksButton, false);
    SetActive(m_RespinButton, false);
    engine::Transform* prompt = m_TapToSpin->transform();
    // A pulse left from an earlier Show would otherwise run on beside the new one and fight over
    // the scale.
    engine::TweenManager::Get().KillByTarget(prompt);
    m_TapToSpin->SetActive(true);
    prompt->SetLocalScale(glm::vec3(1.f));
    // Each leg takes 0.25 s, so a full beat from 1 to 1.2 and back lasts 0.5 s, repeated until the
    // tween is killed.
    engine::DOScale(prompt, 1.2f, 0.25f).SetLoops(-1, engine::LoopType::Yoyo).SetUpdate(true);
    // Showing the screen twice must leave a single auto-spin timer.
    Kill(kAutoSpinId);
    engine::Ref<WheelOfFortuneView> self(this);
    engine::DelayedCall(kAutoSpinDelay, [self] {
        // The timer takes the same path as a tap, but without the button sound, which is played by
        // the click listener.
        if (WheelOfFortuneView* v = self.Get()) v->OnWheelOfFortuneClicked();
    }, true).SetId(kAutoSpinId).SetLink(AliveFlag());
}

void WheelOfFortuneView::OnWheelOfFortuneClicked() {
    // Tap and timer can both arrive; the first one wins until Show resets the flag. A respin
    // cannot come through here, as the flag is still set, so OnRespinClicked raises the spin event
    // itself.
    if (m_tapToSpinClicked) return;
    m_tapToSpinClicked = true;
    Kill(kAutoSpinId);
    engine::TweenManager::Get().KillByTarget(m_TapToSpin->transform());
    m_TapToSpin->SetActive(false);
    EventOnSpinClicked.Invoke();
}

void WheelOfFortuneView::ShowRespinButton() {
    // Without a ready video, or with the offer switched off in the configuration, listeners get
    // the same closing event as after a refusal.
    if (!Brinekit::IsRewardedVideoAvailable() || !ABTestingManager::CurrentConfig.RvsConfig.UseRVWheelOfFortune) {
        OnNoThanksClicked();  // the result stands
        return;
    }
    m_RespinOpen = true;
    Brinekit::OnRewardedVideoButtonShown(RewardedOffer::kRespinWOFButton);
    // The ring drains over the same time as the timeout below, so it runs empty as the offer
    // closes.
    DecreaseFill(m_RespinButtonTime);
    engine::Ref<WheelOfFortuneView> self(this);
    engine::DelayedCall(m_RespinButtonTime, [self] {
        if (WheelOfFortuneView* v = self.Get()) v->OnNoThanksClicked();
    }, true).SetId(kRespinTimeoutId).SetLink(AliveFlag());
    engine::GameObject* noThanks = m_NoThanksButton;
    // The handle is kept so that closing the offer within the delay also stops this call;
    // otherwise the button would appear after the offer had gone.
    m_NoThanksTween = engine::DelayedCall(kNoThanksDelay, [noThanks] { noThanks->SetActive(true); }, true).SetLink(noThanks->AliveFlag());
}

void WheelOfFortuneView::DecreaseFill(float time) {
    m_RespinButton->SetActive(true);
    engine::Image* fill = m_RespinButtonFill;
    // An earlier drain must stop before the ring is set back to full, or both would write the
    // fill. Linear easing over 5 s leaves 0.6 after 2 s.
    engine::TweenManager::Get().KillByTarget(fill);
    fill->fillAmount = 1.f;
    engine::DOTo([fill] { return fill->fillAmount; }, [fill](float v) { fill->fillAmount = v; }, 0.f, time)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(true)
        .SetTarget(fill)
        .SetLink(fill->AliveFlag());
}

// Shared by refusing, accepting and hiding. It may also run when no offer is open.
void WheelOfFortuneView::CloseRespinOffer() {
    m_RespinOpen = false;
    // If this timer survived an accepted offer, it would report a refusal while the video is still
    // playing.
    Kill(kRespinTimeoutId);
    engine::TweenManager::Get().KillByTarget(m_RespinButtonFill.Get());
    SetActive(m_RespinButton, false);
    m_NoThanksTween.Kill();
    SetActive(m_NoThanksButton, false);
}

// The button, the timeout, an unfinished video and an unavailable offer all end here. The offer is
// closed before the event, so listeners find nothing of it pending.
void WheelOfFortuneView::OnNoThanksClicked() {
    CloseRespinOffer();
    EventOnNoThanksClicked.Invoke();
}

void WheelOfFortuneView::OnRespinClicked() {
    if (m_WaitingForVideo) return;
    CloseRespinOffer();
    // Blocks a second press and the autoplay bot until the video reports back.
    m_WaitingForVideo = true;
    engine::Ref<WheelOfFortuneView> self(this);
    Brinekit::ShowRewardedVideo(
        [self](bool earned) {
            // The view may be destroyed while the video plays, so it is looked up again on return.
            WheelOfFortuneView* v = self.Get();
            if (!v) return;
            v->m_WaitingForVideo = false;
            if (earned) v->EventOnSpinClicked.Invoke();  // the wheel spins again with its respin weights
            else v->OnNoThanksClicked();
        },
        AdPlacement::kSpinWheel);
}

void WheelOfFortuneView::Hide() {
    // Nothing left pending spins or closes a wheel that is no longer shown.
    Kill(kAutoSpinId);
    CloseRespinOffer();
    View::Hide();
}

void WheelOfFortuneView::Update() {
    // The base advances the fade, and the bot depends on that: IsInteractive stays false until the
    // fade-in has completed.
    View::Update();
    if (ScreenAutoplay::Enabled()) AutoplayStep();
}

void WheelOfFortuneView::PlayButtonSound() const {
    GameManager* gm = GameManager::Instance();
    if (gm && SoundManager::Instance()) SoundManager::Instance()->PlaySoundOneShot(gm->sound_button, false, 0.7f, 1.f);
}

// The bot taps spin after a look, takes the respin when it would watch the video to the end, and
// otherwise says no thanks once it can.
void WheelOfFortuneView::AutoplayStep() {
    const bool prompt = !m_tapToSpinClicked && m_TapToSpin->activeInHierarchy();
    // If this holds without a prompt, the respin offer must be open, which is why the branches
    // below do not test for it again.
    const bool canAct = IsInteractive() && !m_WaitingForVideo && (prompt || m_RespinOpen);
    if (!m_AutoplayPause.Ready(canAct, m_AutoplayThinkTime)) return;
    if (prompt) ScreenAutoplay::Press(m_TapToSpin);
    else if (ScreenAutoplay::AdvertsEarned()) ScreenAutoplay::Press(m_RespinButton);
    else ScreenAutoplay::Press(m_NoThanksButton);
}

WheelOfFortuneView* WheelOfFortuneView::Build(engine::Transform* canvasRoot, const WheelSettings& settings, float autoplayThinkTime) {
    using namespace ui_style;
    engine::RectTransform* rect = engine::UI::MakeRect(canvasRoot, "WheelOfFortuneView", Anchors::Stretch(), {0, 0}, {0, 0});
    engine::GameObject* g = rect->gameObject();
    // Inactive while it is assembled, so the view does not start before its group, buttons and
    // times are assigned.
    g->SetActive(false);
    auto* group = g->AddComponent<engine::CanvasGroup>();
    engine::Transform* root = rect->transform();
    const Anchors bottom = Anchors::At({0.5f, 0.f});

    engine::Button* spin = Button(root, "TapToSpin", bottom, {0, 420}, {600, 200}, kOrange, Tr("UI.Spin", "Spin"), 96);
    // All three buttons start hidden; Show reveals this one, and ShowRespinButton the other two.
    spin->gameObject()->SetActive(false);

    // The respin: a video icon in a draining ring, and the offer.
    engine::Button* respin = Button(root, "RespinButton", bottom, {0, 420}, {700, 200}, kGreen, "", 80);
    engine::Image* ring = Plate(respin->transform(), "Ring", Anchors::Left(), {105, 4}, {150, 150}, kWhite, "circle");
    ring->type = engine::ImageType::Filled;
    ring->fillMethod = engine::FillMethod::Radial360;
    ring->fillOrigin = 2;
    ring->fillClockwise = false;
    // A 124-unit disc in the button's colour over the 150-unit white one leaves a visible rim 13
    // units wide, which is the part seen draining.
    Plate(respin->transform(), "RingFace", Anchors::Left(), {105, 4}, {124, 124}, kGreen, "circle");
    Plate(respin->transform(), "VideoIcon", Anchors::Left(), {105, 4}, {84, 84}, kWhite, "icon_video");
    // Stretched over the button less 250 units, 450 of its 700, and shifted right to leave room
    // for the ring.
    Label(respin->transform(), "Label", Anchors::Stretch(), {100, 8}, {-250, 0}, Tr("UI.Respin", "Spin again"), 64);
    respin->gameObject()->SetActive(false);

    engine::Button* noThanks = Button(root, "WheelNoThanksButton", bottom, {0, 220}, {440, 120}, Rgb(120, 116, 150),
                                      Tr("UI.NoThanks", "No thanks"), 54);
    noThanks->gameObject()->SetActive(false);

    WheelOfFortuneView* view = g->AddComponent<WheelOfFortuneView>();
    view->m_Group = group;
    view->m_FadeInDuration = settings.fadeIn;
    view->m_FadeOutDuration = settings.fadeOut;
    view->m_TapToSpin = spin->gameObject();
    view->m_RespinButton = respin->gameObject();
    view->m_RespinButtonFill = ring;
    view->m_RespinButtonTime = settings.respinButtonTime;
    view->m_NoThanksButton = noThanks->gameObject();
    view->m_AutoplayThinkTime = autoplayThinkTime;
    // Each listener resolves this reference when pressed, so a click does nothing once the view is
    // gone.
    engine::Ref<WheelOfFortuneView> self(view);
    spin->onClick.AddListener([self] {
        if (WheelOfFortuneView* v = self.Get()) {
            v->PlayButtonSound();
            v->OnWheelOfFortuneClicked();
        }
    });
    respin->onClick.AddListener([self] {
        if (WheelOfFortuneView* v = self.Get()) {
            v->PlayButtonSound();
            v->OnRespinClicked();
        }
    });
    noThanks->onClick.AddListener([self] {
        if (WheelOfFortuneView* v = self.Get()) {
            v->PlayButtonSound();
            v->OnNoThanksClicked();
        }
    });
    // Activated last; the base Start then hides the screen through the group until Show is called.
    g->SetActive(true);
    return view;
}

}  // namespace game
