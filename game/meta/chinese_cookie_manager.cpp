/*
 * Draws random boosts for a fortune cookie and answers the game's questions from those drawn.
 * Three lists carry the state: all boosts, those still drawable on this screen, and those in
 * effect. ShowCookieScreen refills the second, empties the third and loads the cookie scene, whose
 * CookieScreen registers itself and calls back through OpenFreeCookieCallBack, OpenCookie and
 * RefuseCookie. GetBoosts puts a boost into effect as it is drawn, before its animation shows it.
 * RefuseCookie is the way out for every path, and Build has to run first because it registers the
 * scene's builder.
 */
#include "game/meta/chinese_cookie_manager.h"

#include <algorithm>
#include <set>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "game/config/remote_config_loader.h"
#include "game/meta/cookie_screen.h"
#include "game/services/brinekit.h"
#include "game/services/field_table.h"
#include "game/services/localization.h"
#include "game/ui/main_canvas_view.h"

namespace game {

// These names are also the spellings the data file must use, since ParseCookieType compares
// against them.
const char* CookieTypeName(CookieType type) {
    switch (type) {
        case CookieType::Baby: return "Baby";
        case CookieType::StartYounger: return "StartYounger";
        case CookieType::MoneyBoost: return "MoneyBoost";
        case CookieType::MaxAge: return "MaxAge";
    }
    return "";
}

// Only the number is filled in: strength 25 gives "25", so a percent sign has to be part of the
// description text.
std::string CookieBoost::GetDescription() const { return FillPlaceholder(description, std::to_string(strength)); }

// ---- data ----

namespace {
game::CookieType ParseCookieType(const engine::JsonReader& r) {
    const std::string type = r.As<std::string>();
    for (CookieType t : {CookieType::Baby, CookieType::StartYounger, CookieType::MoneyBoost, CookieType::MaxAge})
        if (type == CookieTypeName(t)) return t;
    // Fail must not return, because there is no type to give back after it.
    r.Fail("expected \"Baby\", \"StartYounger\", \"MoneyBoost\" or \"MaxAge\", got \"" + type + "\"");
}
}  // namespace

const FieldTable<CookieSettings>& CookieSettings::Fields() {
    using B = CookieBoost;
    // Declared before `fields`, which uses it to read each entry of the boosts list.
    static const FieldTable<B> boost(
        {
            {"ID", &B::id},
            {"CookieType", &B::cookieType, ParseCookieType},
            {"Prediction", &B::prediction},
            {"Desciption", &B::description},
            {"Strength", &B::strength},
        },
        [](const FieldReader& r, const B& b) {
            // A younger start beyond 100 % would start below zero months.
            const int maxStrength = b.cookieType == CookieType::StartYounger ? 100 : 1000;
            if (b.strength < 0 || b.strength > maxStrength)
                r.Fail("Strength", "expected a percentage from 0 to " + std::to_string(maxStrength));
        });
    using S = CookieSettings;
    static const FieldTable<S> fields(
        {
            {"sceneName", &S::sceneName, NonEmpty("expected the cookie scene's name")},
            {"boosts", &S::boosts, boost},
        },
        [](const FieldReader& r, const S& s) {
            // Counts distinct kinds rather than entries: five Baby boosts still count as one.
            // Three are needed because a screen draws one boost and then two, and every draw uses
            // up a kind.
            std::set<CookieType> kinds;
            for (const CookieBoost& b : s.boosts) kinds.insert(b.cookieType);
            if (kinds.size() < 3) r.Fail("boosts", "expected boosts of at least three kinds, got " + std::to_string(kinds.size()));
        });
    return fields;
}

CookieSettings CookieSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root); }

// A failed read still yields usable settings: the default scene name and an empty list. GetBoosts
// then returns nothing and every question stays neutral.
CookieSettings CookieSettings::Load(const std::string& resource) {
    try {
        return FromJson(engine::Resources::Open(resource));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(e.what()) + "; the fortune cookie has no boosts to give");
        return CookieSettings{};
    }
}

// ---- the game's questions ----

const CookieBoost* ChineseCookieManager::Activated(game::CookieType type) const {
    if (!RemoteConfigLoader::cookieConfig.enabled) return nullptr;
    // The first match is enough, as GetBoosts lets each kind in once per screen. The pointer goes
    // into m_activatedBoosts, so it must not be kept across a later draw or ShowCookieScreen.
    for (const CookieBoost& b : m_activatedBoosts)
        if (b.cookieType == type) return &b;
    return nullptr;
}

bool ChineseCookieManager::StartWithBaby() const { return Activated(CookieType::Baby) != nullptr; }

float ChineseCookieManager::StartingAgeModifier() const {
    const CookieBoost* b = Activated(CookieType::StartYounger);
    // Strength 25 gives 0.75, and the largest accepted value, 100, gives 0.
    return b ? 1.f - float(b->strength) / 100.f : 1.f;
}

float ChineseCookieManager::BonusCoinModification() const {
    const CookieBoost* b = Activated(CookieType::MoneyBoost);
    // Strength 50 gives 1.5; without the boost the factor is exactly 1.
    return b ? 1.f + float(b->strength) / 100.f : 1.f;
}

float ChineseCookieManager::MaxAgeModifier() const {
    const CookieBoost* b = Activated(CookieType::MaxAge);
    return b ? 1.f + float(b->strength) / 100.f : 1.f;
}

// ---- the screen ----

void ChineseCookieManager::ShowCookieScreen(std::function<void()> onClosed) {
    m_availableBoosts = m_allBoosts;
    m_activatedBoosts.clear();
    if (MainCanvasView* canvas = MainCanvasView::Instance()) canvas->Hide();
    Brinekit::HideCrossPromo();
    if (engine::Scene* scene = engine::Scene::Active()) m_scene = scene->LoadSceneAdditive(m_sceneName);
    // Stored before the check below, so that RefuseCookie can run it even when no scene was
    // loaded.
    onCompleteScreen = std::move(onClosed);
    // Without its scene the player would be stuck behind a hidden canvas: carry on at once.
    if (m_scene == 0) RefuseCookie();
}

void ChineseCookieManager::Register(CookieScreen* screen) { m_cookieScreen = screen; }

std::vector<CookieBoost> ChineseCookieManager::GetBoosts(int count) {
    std::vector<CookieBoost> out;
    for (int i = 0; i < count && !m_availableBoosts.empty(); ++i) {
        // Taken as a copy because ReduceAvailableBoosts erases the drawn element from this same
        // list. A reference would dangle, both here and inside the erase.
        CookieBoost boost = m_availableBoosts[size_t(engine::Random::Range(0, int(m_availableBoosts.size())))];
        m_activatedBoosts.push_back(boost);
        out.push_back(boost);
        ReduceAvailableBoosts(boost);
    }
    return out;
}

void ChineseCookieManager::ReduceAvailableBoosts(const CookieBoost& selectedBoost) {
    std::erase_if(m_availableBoosts, [&](const CookieBoost& b) { return b.cookieType == selectedBoost.cookieType; });
}

void ChineseCookieManager::OpenFreeCookieCallBack() {
    if (CookieScreen* screen = m_cookieScreen.Get()) screen->StartCoroutine(screen->FreeCookieRoutine());
}

// The two boosts are drawn, and so in effect, as soon as this is called; the animation only
// reveals them. The callback holds a Ref because it runs seconds later, when the manager may be
// gone.
void ChineseCookieManager::OpenCookie() {
    engine::Ref<ChineseCookieManager> self(this);
    if (CookieScreen* screen = m_cookieScreen.Get())
        screen->ShowAnimation(
            [self] {
                if (ChineseCookieManager* m = self.Get()) m->RefuseCookie();
            },
            GetBoosts(2));
}

void ChineseCookieManager::RefuseCookie() {
    if (engine::Scene* scene = engine::Scene::Active(); scene && m_scene) scene->UnloadScene(m_scene);
    m_scene = 0;
    m_cookieScreen = nullptr;
    if (MainCanvasView* canvas = MainCanvasView::Instance()) canvas->Show();
    // The callback is moved out and the member cleared before the call, with m_scene already 0. It
    // can therefore open a new cookie screen without its own callback being wiped, and a repeated
    // RefuseCookie does not run it twice.
    std::function<void()> done = std::move(onCompleteScreen);
    onCompleteScreen = nullptr;
    if (done) done();
}

ChineseCookieManager* ChineseCookieManager::Build(engine::Scene& scene, const CookieSettings& settings) {
    // The name registered here must equal m_sceneName below, since ShowCookieScreen loads the
    // scene by that name.
    engine::Scene::RegisterScene(settings.sceneName, CookieScreen::BuildScene);
    auto* m = scene.CreateObject("ChineseCookieManager")->AddComponent<ChineseCookieManager>();
    m->m_sceneName = settings.sceneName;
    m->m_allBoosts = settings.boosts;
    return m;
}

}  // namespace game
