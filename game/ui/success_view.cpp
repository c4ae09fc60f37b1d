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
#include "engine/tween_shortcuts.h"
#include "engine/maths.h"
#include "game/config/ab_testing_manager.h"
#include "game/config/remote_config_loader.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/core/saved_state.h"
#include "game/services/ads_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/sound_manager.h"
#include "game/track/pickups.h"
#include "game/ui/main_canvas_view.h"
#include "game/ui/screen_autoplay.h"

namespace game {

using engine::Anchors;

namespace {

glm::vec4 ToVec(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

void Kill(int id) { engine::TweenManager::Get().KillById(id); }

// The centre of a UI element in the local units of `space` (both under the same canvas).
glm::vec2 CentreIn(engine::GameObject* element, engine::Transform* space) {
    engine::UILayoutResult e, s;
    if (!engine::ComputeUILayout(element, &e) || !engine::ComputeUILayout(space->gameObject(), &s)) return glm::vec2(0.f);
    glm::vec3 canvasPoint = e.localToCanvas * glm::vec3(e.localRect.center(), 1.f);
    return glm::vec2(glm::inverse(s.localToCanvas) * canvasPoint);
}

engine::Tween MoveAnchored(engine::RectTransform* rect, glm::vec2 to, float duration) {
    return engine::DOTo([rect] { return rect->anchoredPosition; }, [rect](glm::vec2 p) { rect->anchoredPosition = p; }, to, duration)
        .SetTarget(rect)
        .SetLink(rect->AliveFlag());
}

}  // namespace

// ---- multiplier button ----

void RVMultiplierButton::Init(const RVMultiplierData& _Data, float currentMultiplier) {
    m_MultiplierText->text = "x" + std::to_string(engine::RoundToInt(float(_Data.multiplier) * currentMultiplier));
    m_RVMultiplierButtonFill->color = ToVec(_Data.color);
    m_MultiplierText->fontSize = engine::RoundToInt(_Data.fontsize);
    m_MultiplierText->autoSizeMax = m_MultiplierText->fontSize;
    engine::Transform* t = m_MultiplierText->transform();
    engine::TweenManager::Get().KillByTarget(t);
    t->SetLocalScale(glm::vec3(1.f));
    engine::DOScale(t, 1.2f, 0.32f).SetLoops(-1, engine::LoopType::Yoyo);
}

void RVMultiplierButton::InitGauge(uint32_t myColor) {
    m_RVMultiplierButtonFill->color = ToVec(engine::ToColor(engine::Unpack(myColor)));
    m_RVMultiplierButtonFill->fillAmount = 1;
    m_MultiplierText->fontSize = 70;
    m_MultiplierText->autoSizeMax = 70;
}

void RVMultiplierButton::SetText(const std::string& text) { m_MultiplierText->text = text; }

void RVMultiplierButton::DecreaseFill(float time) {
    engine::Image* fill = m_RVMultiplierButtonFill;
    fill->fillAmount = 1;
    engine::DOTo([fill] { return fill->fillAmount; }, [fill](float v) { fill->fillAmount = v; }, 0.f, time)
        .SetEase(engine::Ease::Linear)
        .SetTarget(fill)
        .SetLink(fill->AliveFlag());
}

void RVMultiplierButton::HideButtonInstant() {
    engine::TweenManager::Get().KillByTarget(m_MultiplierText->transform());
    engine::TweenManager::Get().KillByTarget(m_RVMultiplierButtonFill);
    gameObject()->SetActive(false);
}

// ---- the screen ----

bool SuccessView::FirstWin() const {
    // The level-complete step has already advanced the level: 2 means the first level was won.
    GameManager* gm = GameManager::Instance();
    return gm && gm->currentLevel == 2;
}

float SuccessView::GaugeMultiplierAt(float a) {
    if ((a > 57.5f && a <= 100.f) || (a > 260.f && a <= 302.5f)) return 2.f;
    if ((a > 20.f && a <= 57.5f) || (a > 302.5f && a <= 340.f)) return 3.f;
    return 5.f;
}

void SuccessView::Show() {
    PhaseView::Show();
    engine::Transform* t = transform();
    engine::TweenManager::Get().KillByTarget(t);
    t->SetLocalScale({0.f, 0.f, 1.f});
    engine::DOScaleX(t, 1.f, 0.5f).SetEase(engine::Ease::OutBounce);
    engine::DOScaleY(t, 1.f, 0.5f).SetEase(engine::Ease::OutBounce);
    m_RVMultiplierButton->gameObject()->SetActive(false);
    m_NoThanksButton->SetActive(false);
    m_WaitingForVideo = false;
    m_OfferOpen = false;
    m_AutoplayReadyAt = -1;
    if (SoundManager* sound = SoundManager::Instance(); sound && m_ShowSound) sound->PlaySoundOneShot(m_ShowSound, false, 0.8f, 1.f);

    GameManager* gm = GameManager::Instance();
    if (!m_RVsMultiplierDatas.empty()) {
        // Small scores draw any offer; a rich run always gets the designers' last (smallest) one.
        if (gm && gm->currentCoins < 1000)
            m_CurrentRVMultiplierData = m_RVsMultiplierDatas[size_t(engine::Random::Range(0, int(m_RVsMultiplierDatas.size())))];
        else
            m_CurrentRVMultiplierData = m_RVsMultiplierDatas.back();
    }
    if (gm && gm->currentLevel >= 3) {
        engine::GameObject* noThanks = m_NoThanksButton;
        engine::DelayedCall(3.f, [noThanks] { noThanks->SetActive(true); }, true)
            .SetId(kRevealTimerId)
            .SetLink(noThanks->AliveFlag());
    }
}

void SuccessView::ShowLevelComplete(float currentMultiplier, int totalCoins, int currentCoins) {
    m_MultiplierLabel->text = "x" + engine::FormatGeneral(currentMultiplier);
    m_MultiplierLabel->transform()->SetLocalScale(glm::vec3(1.f));
    m_CurrentCoinsLabel->text = std::to_string(currentCoins);
    m_CollectableIcon->SetActive(true);
    m_CurrencyIcon->SetActive(true);
    m_TotalCoins = totalCoins;
    m_CurrentMultiplier = currentMultiplier;
    m_CurrentCoins = float(currentCoins);
    if (m_TotalCoinsLabel) m_TotalCoinsLabel->text = std::to_string(totalCoins);
    m_OfferOpen = true;
    const bool gauge = ABTestingManager::CurrentConfig.RvsConfig.UseRVGauge;
    if (m_RVCoinIcon) m_RVCoinIcon->SetActive(gauge);

    engine::Ref<SuccessView> self(this);
    if (FirstWin()) {
        m_RVVideoIcon->SetActive(false);
        m_RVMultiplierButton->gameObject()->SetActive(true);
    } else if (!Brinekit::IsRewardedVideoAvailable()) {
        Kill(kRevealTimerId);
        m_NoThanksButton->SetActive(false);
        engine::DelayedCall(0.5f, [self] {
            if (SuccessView* v = self.Get()) v->OnNoThanksClicked();
        }, true).SetLink(AliveFlag());
        return;
    } else {
        m_RVVideoIcon->SetActive(true);
        m_RVMultiplierButton->gameObject()->SetActive(true);
        Brinekit::OnRewardedVideoButtonShown(RewardedOffer::kEndLevelMultiplierButton);
    }

    if (!gauge) {
        m_RVMultiplierButton->Init(m_CurrentRVMultiplierData, currentMultiplier);
        if (FirstWin()) m_RVMultiplierButton->SetText(OfferVerb() + m_RVMultiplierButton->m_MultiplierText->text);
        m_RVMultiplierButton->DecreaseFill(m_CurrentRVMultiplierData.waitTime);
        engine::DelayedCall(m_CurrentRVMultiplierData.waitTime, [self] {
            if (SuccessView* v = self.Get()) v->OnNoThanksClicked();
        }, true).SetId(kOfferTimeoutId).SetLink(AliveFlag());
    } else {
        m_RVGaugeObject->SetActive(true);
        engine::Transform* needle = m_RVGaugeNeedle->transform();
        needle->SetLocalEulerAngles({0.f, 0.f, 90.f});
        // Through 0 (the x5 centre) to the far x2 edge and back, until the press freezes it.
        engine::DOLocalRotate(needle, {0.f, 0.f, -90.f}, 1.f, engine::RotateMode::FastBeyond360)
            .SetEase(engine::Ease::InOutQuad)
            .SetLoops(-1, engine::LoopType::Yoyo)
            .SetId(kNeedleTweenId)
            .SetUpdate(true);
        m_RVMultiplierButton->InitGauge(engine::Pack(engine::ToColor32(m_RVGaugeButtonColor)));
    }
}

void SuccessView::Update() {
    PhaseView::Update();
    if (m_RVGaugeObject->activeInHierarchy()) {
        float a = std::fmod(m_RVGaugeNeedle->transform()->localEulerAngles().z, 360.f);
        if (a < 0) a += 360.f;
        m_GaugeMultiplier = GaugeMultiplierAt(a);
        m_RVMultiplierButton->SetText(OfferVerb() +
                                      std::to_string(engine::RoundToInt(m_CurrentMultiplier * m_GaugeMultiplier * m_CurrentCoins)));
    }
    if (ScreenAutoplay::Enabled()) AutoplayStep();
}

void SuccessView::OnNoThanksClicked() {
    if (!m_OfferOpen) return;
    m_OfferOpen = false;
    Kill(kRevealTimerId);
    Kill(kOfferTimeoutId);
    Kill(kNeedleTweenId);
    m_RVMultiplierButton->gameObject()->SetActive(false);
    m_NoThanksButton->SetActive(false);
    m_RVGaugeObject->SetActive(false);
    ProcessCoinAnimation(m_CurrentCoins * m_CurrentMultiplier);
}

void SuccessView::OnMultiplierButtonClicked() {
    if (!m_OfferOpen || m_WaitingForVideo) return;
    Kill(kOfferTimeoutId);
    Kill(kNeedleTweenId);
    PlayButtonSound();
    if (!FirstWin()) {
        m_WaitingForVideo = true;
        engine::Ref<SuccessView> self(this);
        Brinekit::ShowRewardedVideo(
            [self](bool earned) {
                if (SuccessView* v = self.Get()) {
                    v->m_WaitingForVideo = false;
                    v->DecideOffer(earned);
                }
            },
            AdPlacement::kBonusGauge);
        return;
    }
    DecideOffer(true);
}

void SuccessView::DecideOffer(bool earned) {
    if (!m_OfferOpen) return;
    m_OfferOpen = false;
    Kill(kRevealTimerId);
    m_RVMultiplierButton->HideButtonInstant();
    m_NoThanksButton->SetActive(false);
    m_RVGaugeObject->SetActive(false);
    if (earned) {
        bool gauge = ABTestingManager::CurrentConfig.RvsConfig.UseRVGauge;
        m_CurrentMultiplier *= gauge ? m_GaugeMultiplier : float(m_CurrentRVMultiplierData.multiplier);
        // Analytics hear the chosen offer's factor in both designs; dashboards read it that way.
        if (GameManager* gm = GameManager::Instance()) gm->GameFinishEventMultiplierRV = float(m_CurrentRVMultiplierData.multiplier);
    }
    m_MultiplierLabel->text = "x" + std::to_string(engine::RoundToInt(m_CurrentMultiplier));
    engine::DOScale(m_MultiplierLabel->transform(), {1.3f, 1.3f, 1.f}, 0.5f)
        .SetEase(engine::Ease::OutBounce)
        .SetLoops(2, engine::LoopType::Yoyo);
    ProcessCoinAnimation(m_CurrentCoins * m_CurrentMultiplier);
}

void SuccessView::ProcessCoinAnimation(float endCoinAmount) {
    // The won level's reward, multiplied as the offer went, replaces the base saved at the win.
    GameManager* gm = GameManager::Instance();
    if (gm) gm->SettleReward(engine::TruncToInt(endCoinAmount));
    else engine::SaveStore::Save<int>(SaveKeys::Coins, engine::SaturatingAdd(m_TotalCoins, engine::TruncToInt(endCoinAmount)));
    if (gm && SoundManager::Instance()) SoundManager::Instance()->PlaySoundOneShot(gm->sound_cashpickup, false, 0.8f, 1.f);

    engine::Ref<SuccessView> self(this);
    engine::DOTo([self] { return self ? self->m_CurrentCoins : 0.f; },
                 [self](float v) {
                     if (SuccessView* s = self.Get()) {
                         s->m_CurrentCoins = v;
                         s->m_CurrentCoinsLabel->text = std::to_string(engine::RoundToInt(v));
                     }
                 },
                 endCoinAmount, 1.f)
        .SetLink(AliveFlag())
        .OnComplete([self] {
            SuccessView* s = self.Get();
            if (!s) return;
            s->m_CurrentCoinsLabel->text = std::to_string(engine::RoundToInt(s->m_CurrentCoins));
            engine::DelayedCall(0.5f, [self] {
                if (SuccessView* v = self.Get()) v->TransferCollectables();
            }).SetLink(s->AliveFlag());
        });
}

void SuccessView::TransferCollectables() {
    engine::DOScale(m_MultiplierLabel->transform(), {0.f, 0.f, 1.f}, 0.5f).SetEase(engine::Ease::OutBounce);

    engine::Transform* space = transform();
    glm::vec2 from = CentreIn(m_CurrentCoinsLabel->gameObject(), space);
    glm::vec2 to = CentreIn(m_CurrencyIcon, space);
    GameManager* gm = GameManager::Instance();
    const int startBalance = m_TotalCoins;
    const int endBalance = gm ? gm->totalCoins : m_TotalCoins;

    struct Flight {
        float angle, wait1, scale;
        glm::vec2 burst;
        float wait2;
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
    if (inTime == 0 && m_TotalCoinsLabel) m_TotalCoinsLabel->text = std::to_string(endBalance);
    auto landed = std::make_shared<int>(0);
    for (const Flight& f : flights) {
        engine::GameObject* icon = engine::Instantiate(m_CollectableIconTemplate, space);
        icon->tag = "Icon";
        auto* rect = icon->GetComponent<engine::RectTransform>();
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->anchoredPosition = from;
        icon->transform()->SetLocalEulerAngles({0.f, 0.f, f.angle});
        icon->SetActive(true);

        engine::Transform* t = icon->transform();
        engine::Ref<SuccessView> self(this);
        const bool counts = f.Landing() <= kNextStepDelay;
        engine::NewSequence()
            .AppendInterval(f.wait1)
            .Append(engine::DOScale(t, f.scale, 0.35f).SetEase(engine::Ease::OutQuart))
            .Join(MoveAnchored(rect, f.burst, 0.35f).SetEase(engine::Ease::OutQuart))
            .AppendInterval(f.wait2)
            .Append(MoveAnchored(rect, to, 0.5f).SetEase(engine::Ease::OutQuart))
            .Join(engine::DOScale(t, 0.f, 0.6f).SetEase(engine::Ease::OutQuart))
            .InsertCallback(f.Landing(),
                            [self, landed, startBalance, endBalance, counts, inTime] {
                                SuccessView* v = self.Get();
                                if (!v || !v->m_TotalCoinsLabel || !counts) return;
                                int n = ++*landed;
                                v->m_TotalCoinsLabel->text = std::to_string(
                                    startBalance + (static_cast<long long>(endBalance) - startBalance) * n / inTime);
                                if (n == 1)
                                    if (GameManager* g = GameManager::Instance(); g && SoundManager::Instance())
                                        SoundManager::Instance()->PlaySoundOneShot(g->sound_cashpickup, false, 0.5f, 1.2f);
                            })
            .SetTarget(t)
            .SetLink(icon->AliveFlag());
    }
    ContinueAfterCoins();
}

void SuccessView::ContinueAfterCoins() {
    GameManager* gm = GameManager::Instance();
    const CookieConfig& cookie = RemoteConfigLoader::CookieConfig;
    auto next = [] {
        engine::DelayedCall(kNextStepDelay, [] {
            GameManager* g = GameManager::Instance();
            LockedItemSource* shop = FindPort<LockedItemSource>();
            if (ABTestingManager::CurrentConfig.ShopConfig.UseCharactersShop && shop && shop->GetFirstLockedItemID() >= 0) {
                if (FSMManager* fsm = FSMManager::Instance()) fsm->ChangePhase(GamePhase::GRADUAL_UNLOCK);
            } else if (g) {
                g->ContinueGame();
            }
        });
    };
    if (gm && cookie.Enabled && cookie.ShowRate != 0 && gm->currentLevel % cookie.ShowRate == 0)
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
    if (gm && SoundManager::Instance()) SoundManager::Instance()->PlaySoundOneShot(gm->sound_button, false, 0.7f, 1.f);
}

void SuccessView::AutoplayStep() {
    if (!IsInteractive() || !m_OfferOpen || m_WaitingForVideo) {
        m_AutoplayReadyAt = -1;
        return;
    }
    float now = engine::Time::unscaledTime();
    if (m_AutoplayReadyAt < 0) m_AutoplayReadyAt = now + m_AutoplayThinkTime;
    if (now < m_AutoplayReadyAt) return;
    engine::GameObject* bonus = m_RVMultiplierButton->gameObject();
    bool pressed = false;
    if (bonus->activeInHierarchy() && (FirstWin() || ScreenAutoplay::AdvertsEarned())) pressed = ScreenAutoplay::Press(bonus);
    else if (m_NoThanksButton->activeInHierarchy()) pressed = ScreenAutoplay::Press(m_NoThanksButton);
    // Otherwise the offer closes by itself. After a tap, give it time to land.
    if (pressed) m_AutoplayReadyAt = now + m_AutoplayThinkTime;
}

// ---- layout ----

namespace {

// One zone of the dial: the part of a disc between two needle angles (degrees, counter-clockwise
// from straight up).
void DialZone(engine::Transform* dial, const std::string& name, float from, float to, glm::vec4 color) {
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
    glm::vec2 at = glm::vec2(-engine::maths::Sin(r), engine::maths::Cos(r)) * 205.f;
    ui_style::Label(dial, "Zone" + text, Anchors::Center(), at, {120, 70}, text, 50, ui_style::kInk);
}

}  // namespace

SuccessView* SuccessView::Build(engine::Transform* canvasRoot, const UiSettings& settings) {
    using namespace ui_style;
    engine::RectTransform* rect = engine::UI::MakeRect(canvasRoot, "SuccessView", Anchors::Stretch(), {0, 0}, {0, 0});
    engine::GameObject* g = rect->gameObject();
    g->SetActive(false);
    auto* group = g->AddComponent<engine::CanvasGroup>();
    engine::Transform* root = rect->transform();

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
    engine::GameObject* gauge = engine::UI::MakeRect(root, "Gauge", Anchors::Center(), {0, -150}, {560, 300})->gameObject();
    engine::RectTransform* dial = engine::UI::MakeRect(gauge->transform(), "Dial", Anchors::Center(), {0, -130}, {540, 540});
    engine::Image* rim = Plate(dial->transform(), "Rim", Anchors::Center(), {0, 0}, {580, 580}, kInk, "circle");
    rim->type = engine::ImageType::Filled;
    rim->fillMethod = engine::FillMethod::Radial360;
    rim->fillOrigin = 3;
    rim->fillAmount = 0.5f;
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
    offerText->autoSize = true;
    offerText->autoSizeMin = 40;
    // The gauge offers coins, so its number gets a coin beside it.
    engine::GameObject* offerCoin =
        Plate(offer->transform(), "CoinIcon", Anchors::Right(), {-60, 6}, {96, 96}, kGold, "icon_coin")->gameObject();
    auto* offerButton = offer->gameObject()->AddComponent<RVMultiplierButton>();
    offerButton->m_MultiplierText = offerText;
    offerButton->m_RVMultiplierButtonFill = offerFill;
    offer->gameObject()->SetActive(false);

    engine::Button* noThanks = Button(root, "NoThanksButton", Anchors::Center(), {0, -640}, {460, 130}, Rgb(120, 116, 150),
                                      Tr("UI.NoThanks", "No thanks"), 56);
    noThanks->gameObject()->SetActive(false);

    engine::Image* iconTemplate = Plate(root, "FlyingCoin", Anchors::Center(), {0, 0}, {110, 110}, kGold, "icon_coin");
    iconTemplate->gameObject()->tag = "Icon";
    iconTemplate->gameObject()->SetActive(false);
    iconTemplate->gameObject()->AddComponent<CollectableIcon>();

    SuccessView* view = g->AddComponent<SuccessView>();
    view->m_Group = group;
    view->m_FadeInDuration = settings.success.fadeIn;
    view->m_FadeOutDuration = settings.success.fadeOut;
    view->m_RVsMultiplierDatas = settings.multiplierOffers;
    view->m_NoThanksButton = noThanks->gameObject();
    view->m_RVMultiplierButton = offerButton;
    view->m_RVVideoIcon = video;
    view->m_MultiplierLabel = multiplier;
    view->m_CurrentCoinsLabel = coins;
    view->m_CollectableIcon = coinIcon;
    view->m_CollectableIconTemplate = iconTemplate->gameObject();
    view->m_CurrencyIcon = currency;
    view->m_RVGaugeObject = gauge;
    view->m_RVGaugeNeedle = needle->gameObject();
    view->m_RVGaugeButtonColor = settings.gaugeButtonColor;
    view->m_TotalCoinsLabel = balance;
    view->m_RVCoinIcon = offerCoin;
    view->m_AutoplayThinkTime = settings.autoplayThinkTime;
    view->m_ShowSound = engine::AudioClips::Register(settings.successSound, 0.f);
    engine::Ref<SuccessView> self(view);
    offer->onClick.AddListener(view, &SuccessView::OnMultiplierButtonClicked);
    noThanks->onClick.AddListener([self] {
        if (SuccessView* v = self.Get()) {
            v->PlayButtonSound();
            v->OnNoThanksClicked();
        }
    });
    g->SetActive(true);
    return view;
}

}  // namespace game
