/*
 * Runs the level-won screen, from the opening bounce to the hand-over to the next phase. Show
 * resets the state and picks a bonus offer, then ShowLevelComplete fills in the numbers and opens
 * that offer, so it has to come after Show. The offer closes once, through OnNoThanksClicked or
 * DecideOffer, with m_offerOpen as the gate. Both lead to ProcessCoinAnimation, which settles the
 * reward first and then plays the count-up, the flying coins and the step to the next screen.
 * Callbacks that fire later hold a Ref or a link to an alive flag, because the view can be gone by
 * then. Build lays out the widgets and wires them to the view.
 */
#include "game/ui/success_view.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/numbers.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "engine/tween.h"
#include "game/services/localization.h"
#include "engine/tween_shortcuts.h"
#include "engine/maths.h"
#include "game/config/ab_testing_manager.h"
#include "game/config/remote_config_loader.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/saved_state.h"
#include "game/core/ads_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/sound_manager.h"
#include "game/track/pickups.h"
#include "game/ui/main_canvas_view.h"
#include "game/core/screen_autoplay.h"

namespace game {

using engine::Anchors;

namespace {

glm::vec4 ToVec(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

void Kill(int id) { engine::TweenManager::Get().KillById(id); }

// The centre of a UI element in the local units of `space` (both under the same canvas).
glm::vec2 CentreIn(engine::GameObject* element, engine::Transform* space) {
    engine::UiLayoutResult e, s;
    // When either layout can't be computed the result is (0, 0), so the coins start from or fly to
    // the origin of `space` instead of failing.
    if (!engine::ComputeUiLayout(element, &e) || !engine::ComputeUiLayout(space->gameObject(), &s)) return glm::vec2(0.f);
    glm::vec3 canvasPoint = e.localToCanvas * glm::vec3(e.localRect.center(), 1.f);
    return glm::vec2(glm::inverse(s.localToCanvas) * canvasPoint);
}

// Both lambdas keep the raw rect pointer, so the link to its alive flag is what stops the tween
// from writing to a destroyed rect.
engine::Tween MoveAnchored(engine::RectTransform* rect, glm::vec2 to, float duration) {
    return engine::DoTo([rect] { return rect->anchoredPosition; }, [rect](glm::vec2 p) { rect->anchoredPosition = p; }, to, duration)
        .SetTarget(rect)
        .SetLink(rect->AliveFlag());
}

}  // namespace

// ---- multiplier button ----

void RVMultiplierButton::Init(const RVMultiplierData& data, float currentMultiplier) {
    // The button shows the total factor, not the offer alone: an offer of 3 on a level multiplier
    // of 1.2 gives 3.6 and reads "x4".
    m_multiplierText->text = "x" + std::to_string(engine::RoundToInt(float(data.multiplier) * currentMultiplier));
    m_rvMultiplierButtonFill->color = ToVec(data.color);
    m_multiplierText->fontSize = engine::RoundToInt(data.fontsize);
    m_multiplierText->autoSizeMax = m_multiplierText->fontSize;
    engine::Transform* t = m_multiplierText->transform();
    // The pulse below loops forever, so one left from an earlier offer has to go first or two
    // would fight over the scale. The kill can stop it mid-pulse, which is why the scale is put
    // back to 1 before the new one starts.
    engine::TweenManager::Get().KillByTarget(t);
    t->SetLocalScale(glm::vec3(1.f));
    engine::DoScale(t, 1.2f, 0.32f).SetLoops(-1, engine::LoopType::Yoyo);
}

// The gauge design has no countdown, so the fill stays full and no drain is started. The text is
// left alone here because SuccessView::Update rewrites it each frame while the gauge is active.
void RVMultiplierButton::InitGauge(uint32_t myColor) {
    m_rvMultiplierButtonFill->color = ToVec(engine::ToColor(engine::Unpack(myColor)));
    m_rvMultiplierButtonFill->fillAmount = 1;
    m_multiplierText->fontSize = 70;
    m_multiplierText->autoSizeMax = 70;
}

void RVMultiplierButton::SetText(const std::string& text) { m_multiplierText->text = text; }

// Linear easing makes the fill a plain clock: with a time of 6 it stands at one half after 3. The
// caller passes the same wait time that it gives to the timeout declining the offer.
void RVMultiplierButton::DecreaseFill(float time) {
    engine::Image* fill = m_rvMultiplierButtonFill;
    fill->fillAmount = 1;
    engine::DoTo([fill] { return fill->fillAmount; }, [fill](float v) { fill->fillAmount = v; }, 0.f, time)
        .SetEase(engine::Ease::Linear)
        .SetTarget(fill)
        .SetLink(fill->AliveFlag());
}

// The endless pulse and the drain are both ended before the button goes inactive, so neither keeps
// animating a hidden button.
void RVMultiplierButton::HideButtonInstant() {
    engine::TweenManager::Get().KillByTarget(m_multiplierText->transform());
    engine::TweenManager::Get().KillByTarget(m_rvMultiplierButtonFill);
    gameObject()->SetActive(false);
}

// ---- the screen ----

bool SuccessView::FirstWin() const {
    // The level-complete step has already advanced the level: 2 means the first level was won.
    GameManager* gm = GameManager::Instance();
    // Without a game manager this counts as a later win, so the bonus has to be earned with a
    // video.
    return gm && gm->currentLevel == 2;
}

// Expects the needle's angle in 0 to 360, counter-clockwise from straight up, so the right half of
// the dial arrives as 270 to 360. A needle at -39 comes in as 321 and gives 3; 57.5 still gives 3,
// and just above it gives 2. The last return serves the centre on both sides of 0. The bounds have
// to match the zones drawn in Build, or the player is paid for a colour the needle isn't on.
float SuccessView::GaugeMultiplierAt(float a) {
    if ((a > 57.5f && a <= 100.f) || (a > 260.f && a <= 302.5f)) return 2.f;
    if ((a > 20.f && a <= 57.5f) || (a > 302.5f && a <= 340.f)) return 3.f;
    return 5.f;
}

// Brings the screen to a neutral state: both buttons hidden, no offer open, autoplay unarmed. The
// offer is only picked here; its button appears in ShowLevelComplete, once the level's numbers are
// known.
void SuccessView::Show() {
    PhaseView::Show();
    engine::Transform* t = transform();
    // A bounce still running from an earlier opening would fight the new one over the same scale.
    engine::TweenManager::Get().KillByTarget(t);
    t->SetLocalScale({0.f, 0.f, 1.f});
    engine::DoScaleX(t, 1.f, 0.5f).SetEase(engine::Ease::OutBounce);
    engine::DoScaleY(t, 1.f, 0.5f).SetEase(engine::Ease::OutBounce);
    m_rvMultiplierButton->gameObject()->SetActive(false);
    m_noThanksButton->SetActive(false);
    m_waitingForVideo = false;
    m_offerOpen = false;
    m_autoplayReadyAt = -1;
    if (SoundManager* sound = SoundManager::Instance(); sound && m_showSound) sound->PlaySoundOneShot(m_showSound, false, 0.8f, 1.f);

    GameManager* gm = GameManager::Instance();
    // With an empty list the previous offer data stays in place. Otherwise 999 coins still draw at
    // random, while 1000, or a missing game manager, takes the last entry.
    if (!m_rvMultiplierData.empty()) {
        // Small scores draw any offer; a rich run always gets the designers' last (smallest) one.
        if (gm && gm->currentCoins < 1000)
            m_currentRvMultiplierData = m_rvMultiplierData[size_t(engine::Random::Range(0, int(m_rvMultiplierData.size())))];
        else
            m_currentRvMultiplierData = m_rvMultiplierData.back();
    }
    // The level is already advanced, so 3 means the second win: the first win never gets a decline
    // button. The id lets whatever closes the offer cancel this timer, otherwise the button would
    // pop up after the choice was made.
    if (gm && gm->currentLevel >= 3) {
        engine::GameObject* noThanks = m_noThanksButton;
        engine::DelayedCall(3.f, [noThanks] { noThanks->SetActive(true); }, true)
            .SetId(kRevealTimerId)
            .SetLink(noThanks->AliveFlag());
    }
}

// Takes the level's coins before multiplying, and the balance that the count-up later starts from.
// Three cases follow: a free bonus on the first win, an automatic decline when no video is
// available, and otherwise a bonus paid for with a video.
void SuccessView::ShowLevelComplete(float currentMultiplier, int totalCoins, int currentCoins) {
    m_multiplierLabel->text = "x" + engine::FormatGeneral(currentMultiplier);
    m_multiplierLabel->transform()->SetLocalScale(glm::vec3(1.f));
    m_currentCoinsLabel->text = std::to_string(currentCoins);
    m_collectableIcon->SetActive(true);
    m_currencyIcon->SetActive(true);
    m_totalCoins = totalCoins;
    m_currentMultiplier = currentMultiplier;
    m_currentCoins = float(currentCoins);
    if (m_totalCoinsLabel) m_totalCoinsLabel->text = std::to_string(totalCoins);
    // Has to be set before the branches below, because OnNoThanksClicked ignores any call while
    // the offer is closed, including the automatic one.
    m_offerOpen = true;
    const bool gauge = ABTestingManager::currentConfig.rvsConfig.useRvGauge;
    // Both choices say what they pay in coins: declining still pays the level's coins.
    if (m_rvCoinIcon) m_rvCoinIcon->SetActive(true);
    // The amount is what declining pays: 120 coins at a level multiplier of 2 put 240 on the
    // button.
    if (m_noThanksLabel)
        m_noThanksLabel->text = Localization::instance().GetTranslation(
            "UI.NoThanksTake", std::to_string(engine::RoundToInt(m_currentCoins * m_currentMultiplier)));

    engine::Ref<SuccessView> self(this);
    if (FirstWin()) {
        m_rvVideoIcon->SetActive(false);
        m_rvMultiplierButton->gameObject()->SetActive(true);
    } else if (!Brinekit::IsRewardedVideoAvailable()) {
        // With no video to show there is nothing to offer. The reveal timer from Show is cancelled
        // so the decline button doesn't appear, and the offer declines itself after half a second,
        // which pays the level's coins by the usual route.
        Kill(kRevealTimerId);
        m_noThanksButton->SetActive(false);
        engine::DelayedCall(0.5f, [self] {
            if (SuccessView* v = self.Get()) v->OnNoThanksClicked();
        }, true).SetLink(AliveFlag());
        return;
    } else {
        m_rvVideoIcon->SetActive(true);
        m_rvMultiplierButton->gameObject()->SetActive(true);
        // Reported only on this path, since the first win's button needs no video.
        Brinekit::OnRewardedVideoButtonShown(rewarded_offer::kEndLevelMultiplierButton);
    }

    // Two designs share the button. The timed offer has a fixed factor and declines itself when
    // its time is up; the gauge takes its factor from the needle and has no timeout, so it waits
    // for a choice.
    if (!gauge) {
        m_rvMultiplierButton->Init(m_currentRvMultiplierData, currentMultiplier);
        const float pays = m_currentCoins * m_currentMultiplier * float(m_currentRvMultiplierData.multiplier);
        // Init has just written the total factor into the text, and this reads it back to build
        // the longer line, so the order matters. With 120 coins, a level multiplier of 2 and an
        // offer of 3 it reads "x6 = 720", with the claim verb in front on the first win.
        m_rvMultiplierButton->SetText(OfferVerb() + m_rvMultiplierButton->m_multiplierText->text + " = " +
                                      std::to_string(engine::RoundToInt(pays)));
        // The longer text still fits between the icons while it pulses to 1.2.
        engine::Text* text = m_rvMultiplierButton->m_multiplierText;
        text->autoSizeMax = std::min(text->autoSizeMax, 56);
        m_rvMultiplierButton->DecreaseFill(m_currentRvMultiplierData.waitTime);
        // Running out of time takes the same route as the decline button. The id lets a press on
        // the bonus cancel it, so the offer can't time out behind a running video.
        engine::DelayedCall(m_currentRvMultiplierData.waitTime, [self] {
            if (SuccessView* v = self.Get()) v->OnNoThanksClicked();
        }, true).SetId(kOfferTimeoutId).SetLink(AliveFlag());
    } else {
        m_rvGaugeObject->SetActive(true);
        engine::Transform* needle = m_rvGaugeNeedle->transform();
        // Starts at the left end of the dial, so the back-and-forth turn to -90 sweeps the whole
        // upper half.
        needle->SetLocalEulerAngles({0.f, 0.f, 90.f});
        // Through 0 (the x5 centre) to the far x2 edge and back, until the press freezes it.
        engine::DoLocalRotate(needle, {0.f, 0.f, -90.f}, 1.f, engine::RotateMode::FastBeyond360)
            .SetEase(engine::Ease::InOutQuad)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetId(kNeedleTweenId)
            .SetUpdate(true);
        m_rvMultiplierButton->InitGauge(engine::Pack(engine::ToColor32(m_rvGaugeButtonColor)));
    }
}

void SuccessView::Update() {
    PhaseView::Update();
    // The factor is stored each frame and DecideOffer later pays by that stored value, so the
    // payout follows the amount last written on the button.
    if (m_rvGaugeObject->activeInHierarchy()) {
        float a = std::fmod(m_rvGaugeNeedle->transform()->localEulerAngles().z, 360.f);
        // fmod keeps the sign, so a negative angle is moved up into the range GaugeMultiplierAt
        // expects: -39 becomes 321.
        if (a < 0) a += 360.f;
        m_gaugeMultiplier = GaugeMultiplierAt(a);
        m_rvMultiplierButton->SetText(OfferVerb() +
                                      std::to_string(engine::RoundToInt(m_currentMultiplier * m_gaugeMultiplier * m_currentCoins)));
    }
    if (ScreenAutoplay::Enabled()) AutoplayStep();
}

// Shared end for the decline button, the timeout and the case without a video. The first to arrive
// closes the offer and the rest return at the gate, so the reward isn't paid twice.
void SuccessView::OnNoThanksClicked() {
    if (!m_offerOpen) return;
    m_offerOpen = false;
    Kill(kRevealTimerId);
    Kill(kOfferTimeoutId);
    Kill(kNeedleTweenId);
    m_rvMultiplierButton->gameObject()->SetActive(false);
    m_noThanksButton->SetActive(false);
    m_rvGaugeObject->SetActive(false);
    // Declining pays the level's coins times the level's own multiplier, without the offer's
    // factor.
    ProcessCoinAnimation(m_currentCoins * m_currentMultiplier);
}

void SuccessView::OnMultiplierButtonClicked() {
    // The second test stops a repeated press from asking for another video while the first is
    // pending.
    if (!m_offerOpen || m_waitingForVideo) return;
    Kill(kOfferTimeoutId);
    // Freezes the needle where it was pressed. Update goes on reading it while the video is
    // pending, so a moving needle would change the factor after the press.
    Kill(kNeedleTweenId);
    PlayButtonSound();
    if (!FirstWin()) {
        m_waitingForVideo = true;
        engine::Ref<SuccessView> self(this);
        // The answer can come long after the press, when the view may be destroyed, hence the
        // check of the Ref before anything is touched.
        Brinekit::ShowRewardedVideo(
            [self](bool earned) {
                if (SuccessView* v = self.Get()) {
                    v->m_waitingForVideo = false;
                    v->DecideOffer(earned);
                }
            },
            ad_placement::kBonusGauge);
        return;
    }
    DecideOffer(true);
}

// Closes the offer after a video or the first win's free claim. An unearned video still pays the
// level's coins: 120 coins at a level multiplier of 2 pay 240, and with an earned offer of 3 the
// multiplier becomes 6 and they pay 720.
void SuccessView::DecideOffer(bool earned) {
    if (!m_offerOpen) return;
    m_offerOpen = false;
    Kill(kRevealTimerId);
    m_rvMultiplierButton->HideButtonInstant();
    m_noThanksButton->SetActive(false);
    m_rvGaugeObject->SetActive(false);
    if (earned) {
        bool gauge = ABTestingManager::currentConfig.rvsConfig.useRvGauge;
        m_currentMultiplier *= gauge ? m_gaugeMultiplier : float(m_currentRvMultiplierData.multiplier);
        // Analytics hear the chosen offer's factor in both designs; dashboards read it that way.
        if (GameManager* gm = GameManager::Instance()) gm->gameFinishEventMultiplierRv = float(m_currentRvMultiplierData.multiplier);
    }
    // Only the label is rounded; the payout below uses the exact factor. A level multiplier of 1.2
    // with an offer of 3 shows "x4", while 100 coins pay 360.
    m_multiplierLabel->text = "x" + std::to_string(engine::RoundToInt(m_currentMultiplier));
    // Two yoyo loops are one trip out and one back, so the label ends at its starting scale.
    engine::DoScale(m_multiplierLabel->transform(), {1.3f, 1.3f, 1.f}, 0.5f)
        .SetEase(engine::Ease::OutBounce)
        .SetLoops(2, engine::LoopType::Yoyo);
    ProcessCoinAnimation(m_currentCoins * m_currentMultiplier);
}

// The reward is settled before any animation starts, so the coins don't depend on the screen
// living long enough to finish its show.
void SuccessView::ProcessCoinAnimation(float endCoinAmount) {
    // The won level's reward, multiplied as the offer went, replaces the base saved at the win.
    GameManager* gm = GameManager::Instance();
    // Without a game manager the new balance is written to the save directly; the saturating add
    // keeps a huge reward from wrapping past the integer limit.
    if (gm) gm->SettleReward(engine::TruncToInt(endCoinAmount));
    else engine::SaveStore::Save<int>(save_keys::kCoins, engine::SaturatingAdd(m_totalCoins, engine::TruncToInt(endCoinAmount)));
    if (gm && SoundManager::Instance()) SoundManager::Instance()->PlaySoundOneShot(gm->soundCashPickup, false, 0.8f, 1.f);

    engine::Ref<SuccessView> self(this);
    // The tween counts m_currentCoins itself up to the payout within a second, so from here on the
    // field no longer holds the level's base coins. Anything that needs the base has to read it
    // before this point.
    engine::DoTo([self] { return self ? self->m_currentCoins : 0.f; },
                 [self](float v) {
                     if (SuccessView* s = self.Get()) {
                         s->m_currentCoins = v;
                         s->m_currentCoinsLabel->text = std::to_string(engine::RoundToInt(v));
                     }
                 },
                 endCoinAmount, 1.f)
        .SetLink(AliveFlag())
        .OnComplete([self] {
            SuccessView* s = self.Get();
            if (!s) return;
            s->m_currentCoinsLabel->text = std::to_string(engine::RoundToInt(s->m_currentCoins));
            // A short rest on the final number before the coins take off.
            engine::DelayedCall(0.5f, [self] {
                if (SuccessView* v = self.Get()) v->TransferCollectables();
            }).SetLink(s->AliveFlag());
        });
}

// Sends out the flying coins and raises the balance label as they land. It starts the next step at
// once rather than waiting for them, so the coins that land too late only decorate.
void SuccessView::TransferCollectables() {
    engine::DoScale(m_multiplierLabel->transform(), {0.f, 0.f, 1.f}, 0.5f).SetEase(engine::Ease::OutBounce);

    engine::Transform* space = transform();
    // Both points are converted into the view's own space, because the coins are created as its
    // children.
    glm::vec2 from = CentreIn(m_currentCoinsLabel->gameObject(), space);
    glm::vec2 to = CentreIn(m_currencyIcon, space);
    GameManager* gm = GameManager::Instance();
    // The reward was settled back in ProcessCoinAnimation, so the manager's total is the end of
    // the climb and m_totalCoins, kept from ShowLevelComplete, is its start. Without a manager the
    // two are equal and the label doesn't move.
    const int startBalance = m_totalCoins;
    const int endBalance = gm ? gm->totalCoins : m_totalCoins;

    struct Flight {
        float angle, wait1, scale;
        glm::vec2 burst;
        float wait2;
        // Adds up the sequence built below: first wait, 0.35 for the burst, second wait, 0.5 for
        // the flight. The result lies between 1.05 and 1.65. If a duration changes there, it has
        // to change here as well, or the balance climbs out of step with the coins.
        float Landing() const { return wait1 + 0.35f + wait2 + 0.5f; }
    };
    std::vector<Flight> flights;
    for (int i = 0; i < kFlyingIconCount; ++i) {
        Flight f;
        f.angle = engine::Random::Range(0.f, 360.f);
        f.wait1 = engine::Random::Range(0.1f, 0.4f);
        f.scale = engine::Random::Range(0.7f, 1.f);
        const float bx = engine::Random::Range(-200.f, 200.f);  // one draw after the other, on every compiler
        f.burst = from + glm::vec2(bx, engine::Random::Range(-200.f, 200.f));
        f.wait2 = engine::Random::Range(0.1f, 0.4f);
        flights.push_back(f);
    }
    // The screen moves on while the last coins are still in the air: the balance climbs with the
    // coins that land before then and shows the new balance with the last of them.
    const int inTime = int(std::count_if(flights.begin(), flights.end(), [](const Flight& f) { return f.Landing() <= kNextStepDelay; }));
    // With no coin landing in time, no callback would touch the label, so the final balance is
    // shown right away.
    if (inTime == 0 && m_totalCoinsLabel) m_totalCoinsLabel->text = std::to_string(endBalance);
    // Shared by the callbacks of all the coins, which run after this function has returned, so a
    // local counter wouldn't do.
    auto landed = std::make_shared<int>(0);
    for (const Flight& f : flights) {
        engine::GameObject* icon = engine::Instantiate(m_collectableIconTemplate, space);
        icon->tag = "Icon";
        auto* rect = icon->GetComponent<engine::RectTransform>();
        // Centre anchors make anchoredPosition an offset from the middle of the parent, which is
        // how `from`, `to` and the burst points are used.
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->anchoredPosition = from;
        icon->transform()->SetLocalEulerAngles({0.f, 0.f, f.angle});
        icon->SetActive(true);

        engine::Transform* t = icon->transform();
        engine::Ref<SuccessView> self(this);
        // The same test as the one behind inTime, so the counter reaches exactly inTime and the
        // last counted coin shows the full balance.
        const bool counts = f.Landing() <= kNextStepDelay;
        // Each coin waits, grows while it bursts away from the label, waits again, then flies to
        // the balance icon while shrinking. The shrinking takes 0.6 against 0.5 for the flight, so
        // a coin is still vanishing for a moment after it has landed.
        engine::NewSequence()
            .AppendInterval(f.wait1)
            .Append(engine::DoScale(t, f.scale, 0.35f).SetEase(engine::Ease::OutQuart))
            .Join(MoveAnchored(rect, f.burst, 0.35f).SetEase(engine::Ease::OutQuart))
            .AppendInterval(f.wait2)
            .Append(MoveAnchored(rect, to, 0.5f).SetEase(engine::Ease::OutQuart))
            .Join(engine::DoScale(t, 0.f, 0.6f).SetEase(engine::Ease::OutQuart))
            .InsertCallback(f.Landing(),
                            [self, landed, startBalance, endBalance, counts, inTime] {
                                SuccessView* v = self.Get();
                                if (!v || !v->m_totalCoinsLabel || !counts) return;
                                int n = ++*landed;
                                // Multiplying before dividing makes the last step land exactly on
                                // the end balance. From 1000 to 1720 with 8 coins in time, the
                                // third shows 1270 and the eighth 1720. The wide type keeps the
                                // product from overflowing.
                                v->m_totalCoinsLabel->text = std::to_string(
                                    startBalance + (static_cast<long long>(endBalance) - startBalance) * n / inTime);
                                // One sound for the first landing stands for the whole shower; a
                                // sound per coin would pile up.
                                if (n == 1)
                                    if (GameManager* g = GameManager::Instance(); g && SoundManager::Instance())
                                        SoundManager::Instance()->PlaySoundOneShot(g->soundCashPickup, false, 0.5f, 1.2f);
                            })
            .SetTarget(t)
            .SetLink(icon->AliveFlag());
    }
    ContinueAfterCoins();
}

// Puts an optional cookie screen between the coins and the next phase. That screen is handed the
// same continuation that otherwise runs directly, so the way onward is written only once.
void SuccessView::ContinueAfterCoins() {
    GameManager* gm = GameManager::Instance();
    const CookieConfig& cookie = RemoteConfigLoader::cookieConfig;
    // Captures nothing and has no link to the view, so the game moves on even if this screen is
    // gone; the managers and the shop are looked up when the delay ends.
    auto next = [] {
        engine::DelayedCall(kNextStepDelay, [] {
            GameManager* g = GameManager::Instance();
            LockedItemSource* shop = FindPort<LockedItemSource>();
            // The unlock phase is entered only if the character shop is switched on and still has
            // a locked character; an id below zero means none is left.
            if (ABTestingManager::currentConfig.shopConfig.useCharactersShop && shop && shop->GetFirstLockedItemID() >= 0) {
                if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::GRADUAL_UNLOCK);
            } else if (g) {
                g->ContinueGame();
            }
        });
    };
    // A rate of 3 shows the cookie when the already advanced level is 3, 6, 9 and so on. The zero
    // test has to come before the modulo, which would otherwise divide by zero. If no cookie
    // screen is found, the flow falls through to the normal step.
    if (gm && cookie.enabled && cookie.showRate != 0 && gm->currentLevel % cookie.showRate == 0)
        if (FortuneCookieScreen* screen = FindPort<FortuneCookieScreen>()) {
            screen->ShowCookieScreen(next);
            return;
        }
    next();
}

std::string SuccessView::OfferVerb() const {
    // The first win's bonus is free: without a video icon on it, the button says what it does.
    return FirstWin() ? ui_style::Tr("UI.Claim", "Claim") + " " : std::string();
}

void SuccessView::PlayButtonSound() const {
    GameManager* gm = GameManager::Instance();
    if (gm && SoundManager::Instance()) SoundManager::Instance()->PlaySoundOneShot(gm->soundButton, false, 0.7f, 1.f);
}

// Plays the screen for automated runs. A ready time of -1 means unarmed: the think time starts
// once the offer can be pressed, and starts afresh after any interruption such as a video.
void SuccessView::AutoplayStep() {
    if (!IsInteractive() || !m_offerOpen || m_waitingForVideo) {
        m_autoplayReadyAt = -1;
        return;
    }
    float now = engine::Time::unscaledTime();
    if (m_autoplayReadyAt < 0) m_autoplayReadyAt = now + m_autoplayThinkTime;
    if (now < m_autoplayReadyAt) return;
    engine::GameObject* bonus = m_rvMultiplierButton->gameObject();
    bool pressed = false;
    // The bonus is preferred when it is free or adverts count as earned; otherwise the decline
    // button is pressed once it has appeared. A press that fails leaves the ready time alone, so
    // it is tried again on the next frame.
    if (bonus->activeInHierarchy() && (FirstWin() || ScreenAutoplay::AdvertsEarned())) pressed = ScreenAutoplay::Press(bonus);
    else if (m_noThanksButton->activeInHierarchy()) pressed = ScreenAutoplay::Press(m_noThanksButton);
    // Otherwise the offer closes by itself. After a tap, give it time to land.
    if (pressed) m_autoplayReadyAt = now + m_autoplayThinkTime;
}

// ---- layout ----

namespace {

// One zone of the dial: the part of a disc between two needle angles (degrees, counter-clockwise
// from straight up).
void DialZone(engine::Transform* dial, const std::string& name, float from, float to, glm::vec4 color) {
    // The fill runs clockwise from the top, so the disc is turned to the zone's far edge and
    // filled back to the near one. The zone from 20 to 57.5 is turned by 57.5 and fills 37.5 /
    // 360, about 0.104 of the circle.
    engine::Image* zone = ui_style::Plate(dial, name, Anchors::Center(), {0, 0}, {540, 540}, color, "circle");
    zone->type = engine::ImageType::Filled;
    zone->fillMethod = engine::FillMethod::Radial360;
    zone->fillOrigin = 2;
    zone->fillClockwise = true;
    zone->fillAmount = (to - from) / 360.f;
    zone->transform()->SetLocalEulerAngles({0.f, 0.f, to});
}

void DialLabel(engine::Transform* dial, const std::string& text, float angle) {
    float r = glm::radians(angle);
    // The sine is negated because positive angles lean left, as the needle does: 0 lies straight
    // up at (0, 205), and 39 at about (-129, 159).
    glm::vec2 at = glm::vec2(-engine::maths::Sin(r), engine::maths::Cos(r)) * 205.f;
    ui_style::Label(dial, "Zone" + text, Anchors::Center(), at, {120, 70}, text, 50, ui_style::kInk);
}

}  // namespace

SuccessView* SuccessView::Build(engine::Transform* canvasRoot, const UiSettings& settings) {
    using namespace ui_style;
    const ScreenRoot screen = MakeScreenRoot(canvasRoot, "SuccessView");
    engine::GameObject* g = screen.object;
    engine::CanvasGroup* group = screen.group;
    engine::Transform* root = screen.transform;

    // Balance, top right: where the coins fly to.
    const Anchors topRight = Anchors::At({1.f, 1.f});
    Plate(root, "BalancePlate", topRight, {-210, -110}, {340, 110}, kPanel, "pill");
    engine::GameObject* currency = Plate(root, "CurrencyIcon", topRight, {-320, -110}, {86, 86}, kGold, "icon_coin")->gameObject();
    engine::Text* balance = Label(root, "BalanceText", topRight, {-185, -110}, {200, 90}, "0", 60, kWhite);

    Plate(root, "Ribbon", Anchors::Center(), {0, 640}, {940, 190}, kOrange, "pill");
    Title(root, "Title", Anchors::Center(), {0, 646}, {900, 170}, Tr("UI.LevelComplete", "Level complete!"), 96, kWhite);
    // A plain label: it is rewritten and pulsed, so it carries no shadow copy.
    engine::Text* multiplier = Label(root, "MultiplierText", Anchors::Center(), {0, 440}, {700, 190}, "x1", 150, kGold);

    Plate(root, "CoinsPlate", Anchors::Center(), {0, 230}, {600, 190}, kPanel, "pill");
    engine::GameObject* coinIcon = Plate(root, "CoinIcon", Anchors::Center(), {-190, 230}, {140, 140}, kGold, "icon_coin")->gameObject();
    engine::Text* coins = Label(root, "CoinsText", Anchors::Center(), {60, 230}, {380, 170}, "0", 130, kWhite);

    // The dial: x2 edges, x3 middle ring, x5 centre over an upper half disc; the needle turns on its foot.
    engine::GameObject* gauge = engine::Ui::MakeRect(root, "Gauge", Anchors::Center(), {0, -150}, {560, 300})->gameObject();
    engine::RectTransform* dial = engine::Ui::MakeRect(gauge->transform(), "Dial", Anchors::Center(), {0, -130}, {540, 540});
    // The rim is 40 wider than the zones, which leaves a border of 20 around them.
    engine::Image* rim = Plate(dial->transform(), "Rim", Anchors::Center(), {0, 0}, {580, 580}, kInk, "circle");
    rim->type = engine::ImageType::Filled;
    rim->fillMethod = engine::FillMethod::Radial360;
    rim->fillOrigin = 3;
    rim->fillAmount = 0.5f;
    // These edges repeat the bounds in GaugeMultiplierAt, where the right-hand zones appear as
    // positive angles: -57.5 to -20 here is 302.5 to 340 there. Change both together.
    DialZone(dial->transform(), "EdgeLeft", 57.5f, 90.f, kOrange);
    DialZone(dial->transform(), "RingLeft", 20.f, 57.5f, kGold);
    DialZone(dial->transform(), "Centre", -20.f, 20.f, kGreen);
    DialZone(dial->transform(), "RingRight", -57.5f, -20.f, kGold);
    DialZone(dial->transform(), "EdgeRight", -90.f, -57.5f, kOrange);
    DialLabel(dial->transform(), "x2", 74.f);
    DialLabel(dial->transform(), "x3", 39.f);
    DialLabel(dial->transform(), "x5", 0.f);
    DialLabel(dial->transform(), "x3", -39.f);
    DialLabel(dial->transform(), "x2", -74.f);
    engine::Image* needle = Plate(dial->transform(), "Needle", Anchors::Center(), {0, 0}, {18, 250}, kWhite, "pill");
    // With the pivot at its foot the needle turns about the dial's centre instead of its own
    // middle. Its length of 250 stays inside the zones' radius of 270.
    needle->rectTransform()->pivot = {0.5f, 0.f};
    Plate(dial->transform(), "Hub", Anchors::Center(), {0, 0}, {70, 70}, kWhite, "circle");
    Plate(dial->transform(), "HubDot", Anchors::Center(), {0, 0}, {34, 34}, kInk, "circle");
    gauge->SetActive(false);

    // The offer: a draining fill over a muted face, the video icon and the offered multiplier or coins.
    engine::Button* offer = Button(root, "MultiplierButton", Anchors::Center(), {0, -420}, {660, 200}, Rgb(96, 96, 120), "", 90);
    engine::Image* offerFill = Plate(offer->transform(), "Fill", Anchors::Stretch(), {0, 6}, {0, -12}, kGreen, "pill");
    offerFill->type = engine::ImageType::Filled;
    engine::GameObject* video = Plate(offer->transform(), "VideoIcon", Anchors::Left(), {60, 6}, {110, 110}, kWhite, "icon_video")->gameObject();
    engine::Text* offerText = Label(offer->transform(), "Label", Anchors::Stretch(), {0, 10}, {-290, 0}, "x2", 90);
    // Only the lower size limit is fixed here; the upper one comes from Init or InitGauge when the
    // offer opens.
    offerText->autoSize = true;
    offerText->autoSizeMin = 40;
    // The gauge offers coins, so its number gets a coin beside it.
    engine::GameObject* offerCoin =
        Plate(offer->transform(), "CoinIcon", Anchors::Right(), {-60, 6}, {96, 96}, kGold, "icon_coin")->gameObject();
    auto* offerButton = offer->gameObject()->AddComponent<RVMultiplierButton>();
    offerButton->m_multiplierText = offerText;
    offerButton->m_rvMultiplierButtonFill = offerFill;
    offer->gameObject()->SetActive(false);

    engine::Button* noThanks = Button(root, "NoThanksButton", Anchors::Center(), {0, -640}, {620, 130}, Rgb(120, 116, 150),
                                      Tr("UI.NoThanks", "No thanks"), 56);
    noThanks->gameObject()->SetActive(false);

    // A hidden pattern: TransferCollectables copies it for each flying coin and switches the copy
    // on.
    engine::Image* iconTemplate = Plate(root, "FlyingCoin", Anchors::Center(), {0, 0}, {110, 110}, kGold, "icon_coin");
    iconTemplate->gameObject()->tag = "Icon";
    iconTemplate->gameObject()->SetActive(false);
    iconTemplate->gameObject()->AddComponent<CollectableIcon>();

    SuccessView* view = g->AddComponent<SuccessView>();
    view->m_group = group;
    view->m_fadeInDuration = settings.success.fadeIn;
    view->m_fadeOutDuration = settings.success.fadeOut;
    view->m_rvMultiplierData = settings.multiplierOffers;
    view->m_noThanksButton = noThanks->gameObject();
    view->m_noThanksLabel = noThanks->GetComponentInChildren<engine::Text>(true);
    if (view->m_noThanksLabel) {
        // ShowLevelComplete replaces this text with a longer one that includes the amount, so the
        // size has to shrink to fit.
        view->m_noThanksLabel->autoSize = true;
        view->m_noThanksLabel->autoSizeMin = 36;
        view->m_noThanksLabel->autoSizeMax = 56;
    }
    view->m_rvMultiplierButton = offerButton;
    view->m_rvVideoIcon = video;
    view->m_multiplierLabel = multiplier;
    view->m_currentCoinsLabel = coins;
    view->m_collectableIcon = coinIcon;
    view->m_collectableIconTemplate = iconTemplate->gameObject();
    view->m_currencyIcon = currency;
    view->m_rvGaugeObject = gauge;
    view->m_rvGaugeNeedle = needle->gameObject();
    view->m_rvGaugeButtonColor = settings.gaugeButtonColor;
    view->m_totalCoinsLabel = balance;
    view->m_rvCoinIcon = offerCoin;
    view->m_autoplayThinkTime = settings.autoplayThinkTime;
    view->m_showSound = engine::AudioClips::Register(settings.successSound, 0.f);
    engine::Ref<SuccessView> self(view);
    offer->onClick.AddListener(view, &SuccessView::OnMultiplierButtonClicked);
    // The click sound is played here and not in OnNoThanksClicked, because the timeout and the
    // automatic decline call that method too and should stay silent.
    noThanks->onClick.AddListener([self] {
        if (SuccessView* v = self.Get()) {
            v->PlayButtonSound();
            v->OnNoThanksClicked();
        }
    });
    // Comes last, so whatever activation sets off finds the view's fields already filled.
    g->SetActive(true);
    return view;
}

}  // namespace game
