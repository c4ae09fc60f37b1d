/*
 * Runs the cookie screen from first tap to closing, and builds its scene in code. A tap on the
 * free cookie goes to the manager, which draws the boosts and hands them back to ShowAnimation;
 * PredictionRoutine then reveals them one by one on a timer. The get-more button leads through an
 * advert to RewardAction and a second, two-boost reveal that closes the screen, while no thanks
 * closes it directly. CookieCrack and UiBurst supply the motion: one follows the animator's state,
 * the other restarts whenever its object is switched on. The card counter and the advert flag last
 * for the whole screen and are not reset.
 */
#include "game/meta/cookie_screen.h"

#include <cmath>

#include "engine/maths.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "game/config/remote_config_loader.h"
#include "game/core/game_manager.h"
#include "game/core/ads_wrapper.h"
#include "game/services/analytics_wrapper.h"
#include "game/services/brinekit.h"
#include "game/services/sound_manager.h"
#include "game/ui/main_canvas_view.h"
#include "game/core/screen_autoplay.h"
#include "game/ui/ui_manager.h"

namespace game {

using engine::Anchors;

namespace {
void SetActive(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}
// Off and on again, so whatever the object does when it is switched on starts over.
void Restart(engine::GameObject* g) {
    if (!g) return;
    g->SetActive(false);
    g->SetActive(true);
}
const char* IconOf(CookieType type) {
    switch (type) {
        case CookieType::Baby: return "icon_baby";
        case CookieType::StartYounger: return "icon_clock";
        case CookieType::MoneyBoost: return "icon_coin";
        case CookieType::MaxAge: return "icon_heart";
    }
    return "icon_star";
}
// The clip's name lives on the GameManager, so without one there is no sound.
void PlayButtonSound() {
    GameManager* gm = GameManager::Instance();
    if (gm && SoundManager::Instance()) SoundManager::Instance()->PlaySoundOneShot(gm->soundButton, false, 0.75f, 1.f);
}
}  // namespace

void CookieBoostItem::Fill(const CookieBoost& boost) {
    if (m_descriptionText) m_descriptionText->text = boost.GetDescription();
    if (m_icon) m_icon->sprite = IconOf(boost.cookieType);
}

// ---- the screen ----

void CookieScreen::Start() {
    // Registering comes first because the manager reaches the screen only through this reference:
    // until then OpenFreeCookieCallBack and OpenCookie do nothing. The free-cookie button is left
    // visible as the one way to begin.
    if (ChineseCookieManager* m = ChineseCookieManager::Instance()) m->Register(this);
    for (CookieBoostItem* item : m_boostItems)
        if (item) item->gameObject()->SetActive(false);
    SetActive(m_getMoreButton, false);
    SetActive(m_noThanksButton, false);
}

void CookieScreen::Update() {
    if (ScreenAutoplay::Enabled()) AutoplayStep();
}

void CookieScreen::OpenFreeCookie() {
    // Hidden at once so that a second tap cannot draw another free boost.
    SetActive(m_freeCookieButton, false);
    if (ChineseCookieManager* m = ChineseCookieManager::Instance()) m->OpenFreeCookieCallBack();
}

// ShowAnimation only starts the reveal and does not wait for it, so both timers run side by side:
// the offer appears at 1 s and no thanks at 3 s. The null callback keeps the screen open after the
// free boost.
engine::Routine CookieScreen::FreeCookieRoutine() {
    if (ChineseCookieManager* m = ChineseCookieManager::Instance()) ShowAnimation(nullptr, m->GetBoosts(1));
    co_await engine::WaitForSeconds(1.0);
    SetActive(m_getMoreButton, true);
    co_await engine::WaitForSeconds(2.0);
    SetActive(m_noThanksButton, true);
}

void CookieScreen::ShowAnimation(std::function<void()> onFinished, std::vector<CookieBoost> boostsGiven) {
    // Starting at time 0 matters for the second cookie, when the animator may already be in the
    // open state and would otherwise stay at its end.
    if (m_cookieAnim) m_cookieAnim->Play(kOpenState, 0, 0.f);
    StartCoroutine(PredictionRoutine(std::move(onFinished), std::move(boostsGiven)));
}

// The arguments are taken by value so that the coroutine owns them across its waits. Two boosts
// appear at 1.0 s and 2.5 s and onFinished runs at 5.0 s; with an empty list it still runs, after
// 2.0 s.
engine::Routine CookieScreen::PredictionRoutine(std::function<void()> onFinished, std::vector<CookieBoost> boosts) {
    co_await engine::WaitForSeconds(1.0);
    for (const CookieBoost& boost : boosts) {
        // The slip and the sparks are switched off and on for each boost, so the burst plays again
        // for the second one.
        Restart(m_predictionParent);
        m_prediction->text = boost.prediction;
        Restart(m_particleAnim);
        // boostCount carries over between cookies: the free boost fills card 0, the next two fill
        // cards 1 and 2. With no card left, the fortune is still shown and reported.
        if (size_t(boostCount) < m_boostItems.size() && m_boostItems[size_t(boostCount)]) {
            CookieBoostItem* item = m_boostItems[size_t(boostCount)];
            item->Fill(boost);
            item->gameObject()->SetActive(true);
        }
        boostCount += 1;
        AnalyticsWrapper::SendChineseCookie(boost.GetDescription());
        co_await engine::WaitForSeconds(1.5);
    }
    co_await engine::WaitForSeconds(1.0);
    // Must stay the last step: for the second cookie this is RefuseCookie, which unloads the scene
    // this screen lives in.
    if (onFinished) onFinished();
}

void CookieScreen::CloseOffers() {
    SetActive(m_getMoreButton, false);
    SetActive(m_noThanksButton, false);
    // Without this, a tap on get more between 1 s and 3 s would leave FreeCookieRoutine running,
    // and it would bring no thanks back during the second reveal.
    StopAllCoroutines();
}

void CookieScreen::RewardAction() {
    // Has to come before OpenCookie, since it stops every routine on the screen and would
    // otherwise stop the new reveal too.
    CloseOffers();
    if (ChineseCookieManager* m = ChineseCookieManager::Instance()) m->OpenCookie();
}

// Chooses the advert by config and falls back when the first choice is not available. With useFs
// and tryFsFirst the interstitial is tried before the rewarded video, with useFs alone the order
// is reversed, and without useFs only the rewarded video is tried. If none is available the flag
// stays false, so the player can press again.
void CookieScreen::OnOpenClick() {
    if (m_askedForAdvert) return;
    const CookieConfig& config = RemoteConfigLoader::cookieConfig;
    engine::Ref<CookieScreen> self(this);
    auto interstitial = [&]() {
        if (!Brinekit::IsInterstitialAvailable()) return false;
        // Set before the advert is shown, so that further taps and autoplay cannot ask for a
        // second one.
        m_askedForAdvert = true;
        Brinekit::ShowInterstitial(
            [self] {
                // An interstitial reports no earned result, so its callback grants the boosts
                // outright. The Ref covers the screen having been closed in the meantime.
                if (CookieScreen* s = self.Get()) s->RewardAction();
            },
            true, std::string(ad_placement::kChineseCookie));
        return true;
    };
    auto rewarded = [&]() {
        if (!Brinekit::IsRewardedVideoAvailable()) return false;
        m_askedForAdvert = true;
        Brinekit::ShowRewardedVideo(
            [self](bool earned) {
                CookieScreen* s = self.Get();
                if (!s) return;
                // A video that was not earned counts as a refusal and closes the screen, rather
                // than returning to the offers.
                if (earned) s->RewardAction();
                else s->OnRefuseClick();
            },
            ad_placement::kChineseCookie);
        return true;
    };
    if (config.useFs && config.tryFsFirst) {
        if (!interstitial()) rewarded();
    } else if (config.useFs) {
        if (!rewarded()) interstitial();
    } else {
        rewarded();
    }
}

void CookieScreen::OnRefuseClick() {
    CloseOffers();
    if (ChineseCookieManager* m = ChineseCookieManager::Instance()) m->RefuseCookie();
}

// Picks one button in order of preference: the free cookie, get more if adverts count as earned,
// then no thanks. After an advert was asked for, neither offer is a target, so autoplay waits for
// the advert's callback.
void CookieScreen::AutoplayStep() {
    engine::GameObject* target = nullptr;
    if (m_freeCookieButton && m_freeCookieButton->activeInHierarchy()) target = m_freeCookieButton;
    else if (!m_askedForAdvert && m_getMoreButton && m_getMoreButton->activeInHierarchy() && ScreenAutoplay::AdvertsEarned())
        target = m_getMoreButton;
    else if (!m_askedForAdvert && m_noThanksButton && m_noThanksButton->activeInHierarchy()) target = m_noThanksButton;
    // Called on frames without a target as well, so the pause is told when there is nothing to
    // press.
    if (m_autoplayPause.Ready(target != nullptr, m_autoplayThinkTime)) ScreenAutoplay::Press(target);
}

// ---- the cookie's motion ----

void CookieCrack::LateUpdate() {
    // Computes the whole pose afresh each frame from the animator's state and progress, so nothing
    // accumulates, and replaying the state puts the halves back together by itself.
    if (!animator || !leftHalf || !rightHalf) return;
    const engine::AnimatorStateInfo s = animator->GetCurrentState(0);
    const bool open = s.IsName(CookieScreen::kOpenState);
    // Capped at 1 so that the halves stay where they landed if the state's time runs on past its
    // end.
    const float t = open ? std::min(1.f, s.normalizedTime) : 0.f;
    // A shake before the crack, then the halves fall apart.
    const float shake = open && t < 0.4f ? engine::maths::Sin(t * 90.f) * 6.f : 0.f;
    // Stays 0 for the first 40 % of the state, then rises to 1. At t = 0.7 it is 0.5, which puts
    // the left half at (-60, -15) turned by 14 degrees.
    const float apart = open ? std::max(0.f, (t - 0.4f) / 0.6f) : 0.f;
    // The idle sway uses unscaled time, so it goes on while game time is slowed or stopped. It
    // drops to zero once the cookie opens.
    const float wobble = open ? 0.f : engine::maths::Sin(engine::Time::unscaledTime() * 2.5f) * 4.f;
    leftHalf->SetLocalPosition({-apart * 120.f, -apart * 30.f, 0.f});
    leftHalf->SetLocalEulerAngles({0.f, 0.f, shake + wobble + apart * 28.f});
    rightHalf->SetLocalPosition({apart * 120.f, -apart * 30.f, 0.f});
    rightHalf->SetLocalEulerAngles({0.f, 0.f, shake + wobble - apart * 28.f});
}

// Spreads the children evenly on a circle: with 12 sparks they are 30 degrees apart, and spark 3
// flies straight up to (0, 380). A child lacking either component is skipped but still counts in
// n, which leaves a gap in the ring.
void UiBurst::OnEnable() {
    engine::Transform* t = transform();
    const size_t n = t->childCount();
    for (size_t i = 0; i < n; ++i) {
        engine::Transform* spark = t->GetChild(i);
        auto* rect = spark->gameObject()->GetComponent<engine::RectTransform>();
        auto* image = spark->gameObject()->GetComponent<engine::Image>();
        if (!rect || !image) continue;
        const float a = 6.2831853f * float(i) / float(n);
        const glm::vec2 to = glm::vec2(engine::maths::Cos(a), engine::maths::Sin(a)) * distance;
        // Tweens from an earlier burst would fight the reset below. The fade is targeted at the
        // rect as well, so this one call stops both the move and the fade.
        engine::TweenManager::Get().KillByTarget(rect);
        rect->anchoredPosition = {0, 0};
        // The previous burst faded the spark to 0, so without this it would be invisible the
        // second time.
        image->color.w = 1;
        // The link to the alive flag matters because the lambdas hold raw pointers and the scene
        // can be unloaded while sparks are still flying.
        engine::DoTo([rect] { return rect->anchoredPosition; }, [rect](glm::vec2 p) { rect->anchoredPosition = p; }, to, seconds)
            .SetEase(engine::Ease::OutCubic)
            .SetTarget(rect)
            .SetLink(rect->AliveFlag());
        engine::DoTo([image] { return image->color.w; }, [image](float v) { image->color.w = v; }, 0.f, seconds)
            .SetEase(engine::Ease::InQuad)
            .SetTarget(rect)
            .SetLink(rect->AliveFlag());
    }
}

// ---- the scene ----

void CookieScreen::BuildScene(engine::Scene& scene) {
    using namespace ui_style;
    (void)scene;
    const UiSettings ui = UiSettings::Load();
    engine::Canvas* canvas = engine::Ui::MakeCanvas("CookieCanvas", 50);
    engine::Transform* root = canvas->transform();
    Plate(root, "Backdrop", Anchors::Stretch(), {0, 0}, {0, 0}, Rgb(40, 14, 30, 225), "white");
    Title(root, "Title", Anchors::Center(), {0, 800}, {900, 150}, Tr("UI.FortuneCookie", "Fortune cookie"), 96, kGold);

    // The cookie: two halves of one disc, with the fortune between them.
    engine::RectTransform* cookie = engine::Ui::MakeRect(root, "Cookie", Anchors::Center(), {0, 430}, {420, 420});
    Plate(cookie->transform(), "Glow", Anchors::Center(), {0, 0}, {640, 640}, glm::vec4(1.f, 0.8f, 0.3f, 0.25f), "soft");
    // Each half is the full cookie picture with only one side filled, inside a pivot of its own.
    // Both pivots share one centre, so at rest the halves meet as a whole disc, and CookieCrack
    // moves the pivots without touching the pictures.
    auto half = [&](const std::string& name, int origin) {
        engine::RectTransform* pivot = engine::Ui::MakeRect(cookie->transform(), name, Anchors::Center(), {0, 0}, {420, 420});
        engine::Image* img = Plate(pivot->transform(), "Face", Anchors::Center(), {0, 0}, {420, 420}, kWhite, "icon_cookie");
        img->type = engine::ImageType::Filled;
        img->fillMethod = engine::FillMethod::Horizontal;
        img->fillOrigin = origin;
        img->fillAmount = 0.5f;
        return pivot->transform();
    };
    engine::Transform* left = half("LeftHalf", 0);
    engine::Transform* right = half("RightHalf", 1);
    auto* anim = cookie->gameObject()->AddComponent<engine::Animator>();
    anim->AddState("Idle", 2.f, true);
    // Lasts 1 s, the same as PredictionRoutine's first wait, so the fortune appears just as the
    // halves reach their final place.
    anim->AddState(kOpenState, 1.f, false);
    auto* crack = cookie->gameObject()->AddComponent<CookieCrack>();
    crack->animator = anim;
    crack->leftHalf = left;
    crack->rightHalf = right;

    engine::RectTransform* burst = engine::Ui::MakeRect(root, "ParticleAnim", Anchors::Center(), {0, 430}, {10, 10});
    // The sparks have to be direct children of the burst, since UiBurst walks only those.
    for (int i = 0; i < 12; ++i)
        Plate(burst->transform(), "Spark", Anchors::Center(), {0, 0}, {46, 46}, i % 2 ? kGold : kWhite, "icon_star");
    burst->gameObject()->AddComponent<UiBurst>();
    // Left off until PredictionRoutine restarts it, as switching it on is what launches the
    // sparks.
    burst->gameObject()->SetActive(false);

    engine::Image* slip = Plate(root, "PredictionParent", Anchors::Center(), {0, 90}, {940, 170}, Rgb(252, 248, 236), "rounded");
    engine::Text* prediction = Label(slip->transform(), "Prediction", Anchors::Stretch(), {0, 0}, {-60, -20}, "", 52, kInk);
    prediction->autoSize = true;
    prediction->autoSizeMin = 30;
    prediction->autoSizeMax = 52;
    slip->gameObject()->SetActive(false);

    auto* screen = scene.CreateObject("CookieScreen", root)->AddComponent<CookieScreen>();
    // Three cards match one free boost plus two more. They sit at y -110, -270 and -430, with a
    // gap of 20 between them. The free-cookie button overlaps the lower two, which works because
    // it is hidden before any card is shown.
    for (int i = 0; i < 3; ++i) {
        engine::Image* card = Plate(root, "BoostItem" + std::to_string(i), Anchors::Center(), {0, -110 - 160 * float(i)}, {900, 140},
                                    kPanel, "pill");
        // The star is only a starting sprite; Fill replaces it with the icon of the boost's kind.
        engine::Image* icon = Plate(card->transform(), "Icon", Anchors::Left(), {24, 0}, {100, 100}, kWhite, "icon_star");
        engine::Text* text = Label(card->transform(), "Description", Anchors::Stretch(), {70, 0}, {-200, -10}, "", 50, kWhite);
        text->autoSize = true;
        text->autoSizeMin = 28;
        text->autoSizeMax = 50;
        auto* item = card->gameObject()->AddComponent<CookieBoostItem>();
        item->m_descriptionText = text;
        item->m_icon = icon;
        screen->m_boostItems.emplace_back(item);
    }

    engine::Button* free = Button(root, "FreeCookieButton", Anchors::Center(), {0, -330}, {640, 200}, kGreen, "", 74);
    Plate(free->transform(), "Icon", Anchors::Left(), {50, 8}, {120, 120}, kWhite, "icon_cookie");
    Label(free->transform(), "Label", Anchors::Stretch(), {70, 8}, {-190, 0}, Tr("UI.OpenCookie", "Open it!"), 74);
    engine::Button* more = Button(root, "GetMoreButton", Anchors::Center(), {0, -640}, {700, 190}, kOrange, "", 62);
    Plate(more->transform(), "Icon", Anchors::Left(), {46, 8}, {110, 110}, kWhite, "icon_video");
    Label(more->transform(), "Label", Anchors::Stretch(), {70, 8}, {-190, 0}, Tr("UI.TwoMoreCookies", "2 more boosts"), 62);
    engine::Button* noThanks = Button(root, "NoThanksButton", Anchors::Center(), {0, -830}, {460, 130}, Rgb(120, 116, 150),
                                      Tr("UI.NoThanks", "No thanks"), 56);

    // Start hides the offers through these pointers and skips null ones, so they must be set
    // before it runs or the offers would be visible from the beginning.
    screen->m_cookieAnim = anim;
    screen->m_prediction = prediction;
    screen->m_predictionParent = slip->gameObject();
    screen->m_getMoreButton = more->gameObject();
    screen->m_noThanksButton = noThanks->gameObject();
    screen->m_freeCookieButton = free->gameObject();
    screen->m_particleAnim = burst->gameObject();
    screen->m_autoplayThinkTime = ui.autoplayThinkTime;
    engine::Ref<CookieScreen> self(screen);
    // The listener copies the Ref and the handler because it outlives this function. The handler
    // comes last since OnRefuseClick can unload the scene that holds the button.
    auto bind = [self](engine::Button* b, void (CookieScreen::*handler)()) {
        b->onClick.AddListener([self, handler] {
            if (CookieScreen* s = self.Get()) {
                PlayButtonSound();
                (s->*handler)();
            }
        });
    };
    bind(free, &CookieScreen::OpenFreeCookie);
    bind(more, &CookieScreen::OnOpenClick);
    bind(noThanks, &CookieScreen::OnRefuseClick);
}

}  // namespace game
