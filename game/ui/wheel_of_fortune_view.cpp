/*
 * Drives the spin prompt, the respin offer and the no-thanks step, turning taps and timeouts into
 * events. Build creates the buttons inactive, Show arms the prompt with its automatic spin, and
 * ShowRespinButton opens the offer with its own timeout. Taps, timers and the video callback meet
 * in the same few handlers, which use m_tapToSpinClicked, m_respinOpen and m_waitingForVideo to
 * drop input that comes too late. Timers are cancelled by id, target or handle when their step
 * ends, so a new timer needs a matching cancel.
 */
#include "game/ui/wheel_of_fortune_view.h"

#include "engine/scene.h"
#include "engine/tween_shortcuts.h"
#include "game/config/ab_testing_manager.h"
#include "game/core/game_manager.h"
#include "game/level_end/wheel_templates.h"
#include "game/core/ads_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/sound_manager.h"
#include "game/ui/main_canvas_view.h"
#include "game/core/screen_autoplay.h"

namespace game {

using engine::Anchors;

namespace {
void Kill(int id) { engine::TweenManager::Get().KillById(id); }
void SetActive(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}
}  // namespace

void WheelOfFortuneView::Show() {
    View::Show();
    m_tapToSpinClicked = false;
    m_respinOpen = m_waitingForVideo = false;
    SetActive(m_noThanksButton, false);
    SetActive(m_respinButton, false);
    engine::Transform* prompt = m_tapToSpin->transform();
    // A pulse left from an earlier showing may have stopped anywhere between 1 and 1.2, so it is
    // killed and the scale put back to 1 before the endless yoyo starts.
    engine::TweenManager::Get().KillByTarget(prompt);
    m_tapToSpin->SetActive(true);
    prompt->SetLocalScale(glm::vec3(1.f));
    engine::DoScale(prompt, 1.2f, 0.25f).SetLoops(-1, engine::LoopType::Yoyo).SetUpdate(true);
    // Killing the old call first keeps a repeated Show from leaving two automatic spins pending.
    // The new call checks a Ref, since the view may be gone when the delay ends.
    Kill(kAutoSpinId);
    engine::Ref<WheelOfFortuneView> self(this);
    engine::DelayedCall(kAutoSpinDelay, [self] {
        if (WheelOfFortuneView* v = self.Get()) v->OnWheelOfFortuneClicked();
    }, true).SetId(kAutoSpinId).SetLink(AliveFlag());
}

// Reached from the Spin button and from the automatic spin. Whichever comes first sets the flag
// and the other returns at once, so one Show gives at most one spin from the prompt. The respin
// does not pass through here: OnRespinClicked raises the spin event itself.
void WheelOfFortuneView::OnWheelOfFortuneClicked() {
    if (m_tapToSpinClicked) return;
    m_tapToSpinClicked = true;
    Kill(kAutoSpinId);
    engine::TweenManager::Get().KillByTarget(m_tapToSpin->transform());
    m_tapToSpin->SetActive(false);
    eventOnSpinClicked.Invoke();
}

// With no video ready, or the offer switched off in the config, this takes the no-thanks path, so
// the event's listeners still get an answer.
void WheelOfFortuneView::ShowRespinButton() {
    if (!Brinekit::IsRewardedVideoAvailable() || !ABTestingManager::currentConfig.rvsConfig.useRvWheelOfFortune) {
        OnNoThanksClicked();  // the result stands
        return;
    }
    m_respinOpen = true;
    m_respinOpenedAt = engine::Time::unscaledTime();
    Brinekit::OnRewardedVideoButtonShown(rewarded_offer::kRespinWofButton);
    DecreaseFill(m_respinButtonTime);
    engine::Ref<WheelOfFortuneView> self(this);
    engine::DelayedCall(m_respinButtonTime, [self] {
        if (WheelOfFortuneView* v = self.Get()) v->OnNoThanksClicked();
    }, true).SetId(kRespinTimeoutId).SetLink(AliveFlag());
    engine::GameObject* noThanks = m_noThanksButton;
    // This call has no id, so its handle is kept for CloseRespinOffer to cancel.
    m_noThanksTween = engine::DelayedCall(kNoThanksDelay, [noThanks] { noThanks->SetActive(true); }, true).SetLink(noThanks->AliveFlag());
}

void WheelOfFortuneView::DecreaseFill(float time) {
    m_respinButton->SetActive(true);
    engine::Image* fill = m_respinButtonFill;
    engine::TweenManager::Get().KillByTarget(fill);
    fill->fillAmount = 1.f;
    // Linear easing over the same time as the timeout makes the ring an honest clock: with 4 s it
    // stands at 0.75 after one second and empties as the offer closes. The target is set so that
    // KillByTarget can find this tween.
    engine::DoTo([fill] { return fill->fillAmount; }, [fill](float v) { fill->fillAmount = v; }, 0.f, time)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(true)
        .SetTarget(fill)
        .SetLink(fill->AliveFlag());
}

// Does no harm when no offer is open, which Hide and OnNoThanksClicked rely on. The pending
// no-thanks call is killed before its button is hidden; otherwise it could show the button again
// after the offer has closed.
void WheelOfFortuneView::CloseRespinOffer() {
    m_respinOpen = false;
    Kill(kRespinTimeoutId);
    engine::TweenManager::Get().KillByTarget(m_respinButtonFill.Get());
    SetActive(m_respinButton, false);
    m_noThanksTween.Kill();
    SetActive(m_noThanksButton, false);
}

void WheelOfFortuneView::OnNoThanksClicked() {
    CloseRespinOffer();
    eventOnNoThanksClicked.Invoke();
}

void WheelOfFortuneView::OnRespinClicked() {
    if (m_waitingForVideo || !m_respinOpen) return;
    // For an offer opened at 10.0 s, a tap at 10.3 s is dropped and one at 10.6 s counts. A
    // dropped tap leaves the ring and the timeout running.
    if (engine::Time::unscaledTime() - m_respinOpenedAt < kRespinTapGuard) return;
    // Closing first cancels the timeout, which could otherwise raise no thanks while the video is
    // playing.
    CloseRespinOffer();
    // Set before the video is requested, so that a callback run at once clears the flag instead of
    // having it set again afterwards.
    m_waitingForVideo = true;
    engine::Ref<WheelOfFortuneView> self(this);
    Brinekit::ShowRewardedVideo(
        [self](bool earned) {
            WheelOfFortuneView* v = self.Get();
            if (!v) return;
            v->m_waitingForVideo = false;
            if (earned) v->eventOnSpinClicked.Invoke();  // the wheel spins again with its respin weights
            else v->OnNoThanksClicked();
        },
        ad_placement::kSpinWheel);
}

void WheelOfFortuneView::Hide() {
    // Nothing left pending spins or closes a wheel that is no longer shown.
    Kill(kAutoSpinId);
    CloseRespinOffer();
    View::Hide();
}

void WheelOfFortuneView::Update() {
    View::Update();
    if (ScreenAutoplay::Enabled()) AutoplayStep();
}

void WheelOfFortuneView::PlayButtonSound() const {
    GameManager* gm = GameManager::Instance();
    if (gm && SoundManager::Instance()) SoundManager::Instance()->PlaySoundOneShot(gm->soundButton, false, 0.7f, 1.f);
}

// The bot taps spin after a look, takes the respin when it would watch the video to the end, and
// otherwise says no thanks once it can.
void WheelOfFortuneView::AutoplayStep() {
    const bool prompt = !m_tapToSpinClicked && m_tapToSpin->activeInHierarchy();
    const bool canAct = IsInteractive() && !m_waitingForVideo && (prompt || m_respinOpen);
    if (!m_autoplayPause.Ready(canAct, m_autoplayThinkTime)) return;
    if (prompt) ScreenAutoplay::Press(m_tapToSpin);
    else if (ScreenAutoplay::AdvertsEarned()) ScreenAutoplay::Press(m_respinButton);
    else ScreenAutoplay::Press(m_noThanksButton);
}

WheelOfFortuneView* WheelOfFortuneView::Build(engine::Transform* canvasRoot, const WheelSettings& settings, float autoplayThinkTime) {
    using namespace ui_style;
    const ScreenRoot screen = MakeScreenRoot(canvasRoot, "WheelOfFortuneView");
    engine::GameObject* g = screen.object;
    engine::CanvasGroup* group = screen.group;
    engine::Transform* root = screen.transform;
    const Anchors bottom = Anchors::At({0.5f, 0.f});

    engine::Button* spin = Button(root, "TapToSpin", bottom, {0, 420}, {600, 200}, kOrange, Tr("UI.Spin", "Spin"), 96);
    spin->gameObject()->SetActive(false);

    // The respin: a video icon in a draining ring, and the offer, well above where Spin was so a
    // late tap on Spin lands on neither it nor No thanks.
    engine::Button* respin = Button(root, "RespinButton", bottom, {0, 720}, {700, 200}, kGreen, "", 80);
    engine::Image* ring = Plate(respin->transform(), "Ring", Anchors::Left(), {105, 4}, {150, 150}, kWhite, "circle");
    ring->type = engine::ImageType::Filled;
    ring->fillMethod = engine::FillMethod::Radial360;
    ring->fillOrigin = 2;
    ring->fillClockwise = false;
    // Covers the middle of the 150-unit ring with a 124-unit disc in the button's colour, leaving
    // a rim 13 units wide.
    Plate(respin->transform(), "RingFace", Anchors::Left(), {105, 4}, {124, 124}, kGreen, "circle");
    Plate(respin->transform(), "VideoIcon", Anchors::Left(), {105, 4}, {84, 84}, kWhite, "icon_video");
    Label(respin->transform(), "Label", Anchors::Stretch(), {100, 8}, {-250, 0}, Tr("UI.Respin", "Spin again"), 64);
    respin->gameObject()->SetActive(false);

    engine::Button* noThanks = Button(root, "WheelNoThanksButton", bottom, {0, 220}, {440, 120}, Rgb(120, 116, 150),
                                      Tr("UI.NoThanks", "No thanks"), 54);
    noThanks->gameObject()->SetActive(false);

    WheelOfFortuneView* view = g->AddComponent<WheelOfFortuneView>();
    view->m_group = group;
    view->m_fadeInDuration = settings.fadeIn;
    view->m_fadeOutDuration = settings.fadeOut;
    view->m_tapToSpin = spin->gameObject();
    view->m_respinButton = respin->gameObject();
    view->m_respinButtonFill = ring;
    view->m_respinButtonTime = settings.respinButtonTime;
    view->m_noThanksButton = noThanks->gameObject();
    view->m_autoplayThinkTime = autoplayThinkTime;
    engine::Ref<WheelOfFortuneView> self(view);
    // The sound is played in the listeners, not in the handlers, so the automatic spin and the
    // offer's timeout stay silent.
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
    g->SetActive(true);
    return view;
}

}  // namespace game
