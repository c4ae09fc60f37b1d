/*
 * Offers the player a survey, opens its web page and pays coins when a valid token comes back.
 * Build assembles the pop-ups, their canvas and the managers; ShowSurveyPopUp decides whether an
 * offer is due, and accepting it opens the address from GetUrl. A returning token enters through
 * ReceivedToken and waits in m_pendingTokens until ReadyToRedeem holds, then Redeem checks it
 * against this player's id. Two saved prefs carry the state between sessions: the game count of
 * the last offer and the mark that the reward was paid.
 */
#include "game/meta/survey_manager.h"

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/config/remote_config_loader.h"
#include "game/core/game_manager.h"
#include "game/meta/deeplink_manager.h"
#include "game/meta/encryption_manager.h"
#include "game/services/analytics_wrapper.h"
#include "game/ui/main_canvas_view.h"
#include "game/core/screen_autoplay.h"

namespace game {

using engine::Anchors;

// ---- settings ----

namespace {
// Error text may quote what the file held (a parser shows what it last read): cut it there, so a
// key can never reach the log through a message.
std::string WithoutQuotedText(const std::string& message) { return message.substr(0, message.find_first_of("'\"")); }

// The range 0x21 to 0x7e leaves out the space as well as control characters. Reading as unsigned
// char keeps bytes above 127 from turning negative where char is signed. An empty string passes,
// so callers check the length themselves.
bool PrintableAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}
}  // namespace

SurveySettings SurveySettings::FromJson(const engine::JsonReader& root) {
    root.RejectUnknown({"liveSurveyUrl", "testSurveyUrl", "liveTokenKey", "testTokenKey"});
    SurveySettings s;
    // The pointers lead into the local s, so the loop below fills its four fields by name. A new
    // setting needs an entry here and in the RejectUnknown list, or a file that has it is refused.
    const std::pair<const char*, std::string*> fields[] = {{"liveSurveyUrl", &s.liveSurveyUrl},
                                                           {"testSurveyUrl", &s.testSurveyUrl},
                                                           {"liveTokenKey", &s.liveTokenKey},
                                                           {"testTokenKey", &s.testTokenKey}};
    for (auto [name, field] : fields) *field = root.Get<std::string>(name);
    for (const char* name : {"liveSurveyUrl", "testSurveyUrl"}) {
        // The first letter alone picks the field: "l" for live, anything else for test. The same
        // trick serves the keys below, so a name added to either list must keep to it.
        const std::string& url = name[0] == 'l' ? s.liveSurveyUrl : s.testSurveyUrl;
        const std::string tail = "?playerid=";
        if (url.rfind("https://", 0) != 0 || url.size() < tail.size() ||
            url.compare(url.size() - tail.size(), tail.size(), tail) != 0 || !PrintableAscii(url))
            root.Child(name).Fail("expected an https address ending in ?playerid=");
    }
    for (const char* name : {"liveTokenKey", "testTokenKey"}) {
        const std::string& key = name[0] == 'l' ? s.liveTokenKey : s.testTokenKey;
        if (key.size() != EncryptionManager::kKeyLength || !PrintableAscii(key))
            root.Child(name).Fail("expected 32 printable ASCII characters");
    }
    return s;
}

std::optional<SurveySettings> SurveySettings::Load(const std::string& resource) {
    // A build that offers no survey (the browser's) ships no survey file, and so no keys.
    if (!engine::Resources::Exists(resource)) {
        engine::Log::Info("No player survey in this build (no " + resource + ".json)");
        return std::nullopt;
    }
    // Any standard exception from opening, parsing or validating ends as no settings, so a bad
    // file turns off the survey and the game still starts.
    try {
        return FromJson(engine::Resources::Open(resource));
    } catch (const std::exception& e) {
        engine::Log::Error(WithoutQuotedText(e.what()) + "; the player survey is off");
        return std::nullopt;
    }
}

// ---- analytics ----

const ProviderList& SurveyAnalytics::analyticsProvider() { return AnalyticsWrapper::providers(); }
void SurveyAnalytics::SendClicked(int gameCount) { AnalyticsWrapper::SendTraitsModuleClicked(gameCount); }
void SurveyAnalytics::SendCompleted(int gameCount) { AnalyticsWrapper::SendTraitsModuleCompleted(gameCount); }

// ---- the pop-ups ----

namespace {
// The bot answers a pop-up the way most players do, after a look at it.
constexpr float kAutoplayThinkTime = 0.8f;
}  // namespace

template <class T>
void SurveyPanelView<T>::Awake() {
    View<T>::Awake();
    if (m_rewardText) m_rewardText->text = std::to_string(RemoteConfigLoader::surveyConfig.reward);
}

template <class T>
void SurveyPanelView<T>::Update() {
    View<T>::Update();
    if (!ScreenAutoplay::Enabled() || !this->IsInteractive()) {
        m_autoplayAt = -1;
        return;
    }
    const float now = engine::Time::unscaledTime();
    if (m_autoplayAt < 0) m_autoplayAt = now + kAutoplayThinkTime;
    if (now < m_autoplayAt) return;
    m_autoplayAt = -1;
    AutoplayAnswer();
}

// The template's method bodies are in this source file, so the two views that use them are
// instantiated here; another view type needs its own line or it will not link.
template class SurveyPanelView<OpeningPanelView>;
template class SurveyPanelView<SurveyRewardPanelView>;

void OpeningPanelView::AcceptSurvey() {
    SurveyAnalytics::SendClicked(AnalyticsStorageHelper::GetGameCount());
    Hide();
    if (SurveyManager* survey = SurveyManager::Instance()) engine::Application::OpenUrl(survey->GetUrl());
}

void OpeningPanelView::CancelSurvey() { Hide(); }

void SurveyRewardPanelView::TakeReward() { Hide(); }

void SurveyCanvas::Start() {
    // The backdrop goes once a pop-up has faded out and no other one is up.
    engine::Ref<SurveyCanvas> self(this);
    auto hidden = [self] {
        if (SurveyCanvas* c = self.Get()) c->HideBackgroundOnceHidden();
    };
    if (m_askSurveyPopUp) m_askSurveyPopUp->onTransitionFinished.AddListener(hidden);
    if (m_comeBackSurveyPopUp) m_comeBackSurveyPopUp->onTransitionFinished.AddListener(hidden);
}

template <class P>
void SurveyCanvas::ShowPanel(P* panel) {
    // Without a panel the backdrop must stay off too: it is hidden again only when a panel's
    // transition finishes, and IsOpen reads it as an open pop-up.
    if (!panel) return;
    panel->Show();
    if (m_background) m_background->SetActive(true);
}

void SurveyCanvas::ShowSurveyPopUp() { ShowPanel(m_askSurveyPopUp.Get()); }
void SurveyCanvas::ShowRewardPopUp() { ShowPanel(m_comeBackSurveyPopUp.Get()); }

// Looks at the state of both pop-ups rather than trusting the event, so the end of one panel's
// fade leaves the backdrop up while the other is still visible.
void SurveyCanvas::HideBackgroundOnceHidden() {
    const bool askUp = m_askSurveyPopUp && m_askSurveyPopUp->visible();
    const bool rewardUp = m_comeBackSurveyPopUp && m_comeBackSurveyPopUp->visible();
    if (!askUp && !rewardUp && m_background) m_background->SetActive(false);
}

// ---- the survey ----

EncryptionManager* SurveyManager::Crypto() const { return GetComponent<EncryptionManager>(); }

void SurveyManager::ShowSurveyPopUp() {
    const SurveyConfig& config = RemoteConfigLoader::surveyConfig;
    if (!config.enabled || !m_settings || !EncryptionManager::Available()) return;
    // With gameCount 5 the offer comes at 5 finished games and 5 is stored, so coming back with
    // the count still at 5 shows nothing. Counts 6 to 9 fail the remainder test and 10 offers
    // again, until the completed mark is set.
    const int n = AnalyticsStorageHelper::GetGameCount();
    if (n <= 0 || engine::Prefs::GetInt(kPlayerPrefsCompleted, 0) != 0) return;
    // A count of 0 would divide by zero: such a record never offers the survey.
    if (config.gameCount == 0 || n % config.gameCount != 0 || n == engine::Prefs::GetInt(kPlayerPrefsLastShown, 0)) return;
    if (SurveyCanvas* canvas = SurveyCanvas::Instance()) canvas->ShowSurveyPopUp();
    engine::Prefs::SetInt(kPlayerPrefsLastShown, n);
}

bool SurveyManager::IsPopUpOpen() const {
    SurveyCanvas* canvas = SurveyCanvas::Instance();
    return canvas && canvas->IsOpen();
}

// The page already ends in "?playerid=", so appending the id completes the address, and its
// hexadecimal digits need no escaping. Without settings or the crypto component the result is
// empty.
std::string SurveyManager::GetUrl() const {
    if (!m_settings || !Crypto()) return {};
    // Redeem picks its key by the same testMode switch, so page and key have to change together.
    const std::string& page = RemoteConfigLoader::surveyConfig.testMode ? m_settings->testSurveyUrl : m_settings->liveSurveyUrl;
    return page + Crypto()->GetEncryptedPlayerID();
}

bool SurveyManager::ReadyToRedeem() {
    // The coins must land on the loaded balance, and the test-mode switch must be the remote one.
    GameManager* gm = GameManager::Instance();
    RemoteConfigLoader* loader = RemoteConfigLoader::Instance();
    // A scene without a loader counts as ready, since no fetch would ever come. With a loader, at
    // least one fetch must have been counted.
    return gm && gm->HasLoadedProgress() && (!loader || loader->fetchCount() > 0);
}

void SurveyManager::ReceivedToken(const std::string& token) {
    // While older tokens wait, a new one joins the queue even if redeeming is possible by now, so
    // tokens are handled in the order they arrived.
    if (ReadyToRedeem() && m_pendingTokens.empty()) {
        Redeem(token);
        return;
    }
    // The queue holds four tokens; a fifth that arrives before Update drains it is dropped.
    if (m_pendingTokens.size() < kMaxPendingTokens) m_pendingTokens.push_back(token);
}

void SurveyManager::Update() {
    if (m_pendingTokens.empty() || !ReadyToRedeem()) return;
    // The queue is emptied before the loop, so a token arriving during Redeem cannot invalidate
    // the iteration, and none is redeemed again on the next frame.
    std::vector<std::string> tokens = std::move(m_pendingTokens);
    m_pendingTokens.clear();
    for (const std::string& t : tokens) Redeem(t);
}

// Checks a token and pays for it at most once. The steps run from settings through the remote
// switch and the token's match to the paid mark, and each failure returns before anything is sent,
// saved or shown. A rejected token is not put back in the queue.
void SurveyManager::Redeem(const std::string& token) {
    EncryptionManager* crypto = Crypto();
    if (!m_settings || !crypto) return;
    // A switched-off survey offers nothing, so a link (an old one, or one passed around) pays nothing.
    if (!RemoteConfigLoader::surveyConfig.enabled) {
        engine::Log::Info("Survey: a redeem link was ignored (the survey is switched off)");
        return;
    }
    const std::string& key = RemoteConfigLoader::surveyConfig.testMode ? m_settings->testTokenKey : m_settings->liveTokenKey;
    const std::string playerId = crypto->GetEncryptedPlayerID();
    // A valid token decrypts to the player id itself. Its 64 characters fill four 16-byte AES
    // blocks, so the token needs at least 128 hexadecimal digits.
    const std::optional<std::string> text = crypto->GetDecryptedToken(token, EncryptionManager::kPlayerIdLength, key);
    if (!text || !EncryptionManager::SameText(*text, playerId)) {
        engine::Log::Info("Survey: a redeem link was ignored (its token does not name this player)");
        return;
    }
    if (engine::Prefs::GetInt(kPlayerPrefsCompleted, 0) != 0) {
        engine::Log::Info("Survey: the reward was paid before");
        return;
    }
    // Placed after the paid check, so a link opened again after payment sends no second completion
    // event.
    SurveyAnalytics::SendCompleted(AnalyticsStorageHelper::GetGameCount());
    {
        // The paid mark and the coins land together: neither a second payment nor none at all.
        engine::SaveBatch reward("survey reward");
        engine::Prefs::SetInt(kPlayerPrefsCompleted, 1);
        if (SurveyCanvas* canvas = SurveyCanvas::Instance()) canvas->ShowRewardPopUp();
        // Both callers pass ReadyToRedeem first, which requires a GameManager with loaded
        // progress. A new caller must do the same, or the completed mark could be saved without
        // any coins.
        if (GameManager* gm = GameManager::Instance()) gm->ChangeCoins(kRewardCoins);
    }
    engine::Log::Info("Survey: reward paid");
}

// ---- building ----

namespace {

// What differs between the two pop-ups. Build fills it by position, so the order of the fields is
// part of its use.
struct PanelLook {
    const char* icon;
    glm::vec4 iconColor;
    std::string title;
    std::string message;
};

// A card with its icon, title, message and the coin amount row, fading as one group; the reward
// label gets the record's amount when the panel wakes.
template <class V>
V* BuildPanel(engine::Transform* parent, const std::string& name, const PanelLook& look) {
    using namespace ui_style;
    engine::RectTransform* rect = engine::Ui::MakeRect(parent, name, Anchors::Center(), {0, 60}, {940, 1000});
    auto* group = rect->gameObject()->AddComponent<engine::CanvasGroup>();
    // A panel starts invisible and deaf to input, so building it at scene setup neither shows it
    // nor blocks taps on what lies beneath.
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
    engine::Transform* t = rect->transform();
    Plate(t, "Card", Anchors::Stretch(), {0, 0}, {0, 0}, kWhite, "rounded");
    Plate(t, "Icon", Anchors::Top(), {0, -40}, {180, 180}, look.iconColor, look.icon);
    Label(t, "Title", Anchors::Top(), {0, -235}, {860, 100}, look.title, 66, kInk);
    Label(t, "Message", Anchors::Top(), {0, -345}, {820, 130}, look.message, 44, Rgb(90, 86, 120))->lineSpacing = 0.95f;
    engine::Image* pill = Plate(t, "Reward", Anchors::Top(), {0, -495}, {460, 140}, Rgb(255, 244, 214), "pill");
    Plate(pill->transform(), "CoinIcon", Anchors::Left(), {28, 0}, {110, 110}, kWhite, "icon_coin");
    engine::Text* amount = Label(pill->transform(), "RewardText", Anchors::Right(), {-40, 2}, {280, 130}, "1000", 84, kInk,
                                 engine::TextAnchor::MiddleRight);
    V* view = rect->gameObject()->AddComponent<V>();
    view->m_group = group;
    view->m_rewardText = amount;
    return view;
}

}  // namespace

SurveyManager* SurveyManager::Build(engine::Scene& scene, std::optional<SurveySettings> settings) {
    using namespace ui_style;
    engine::Canvas* canvas = engine::Ui::MakeCanvas("SurveyCanvas", SurveyCanvas::kSortingOrder);
    engine::Transform* root = canvas->transform();
    engine::Image* back = engine::Ui::MakeImage(root, "SurveyBackground", Anchors::Stretch(), {0, 0}, {0, 0}, kBackdrop);
    // Off from the start, because IsOpen takes an active backdrop to mean that a pop-up is up.
    back->gameObject()->SetActive(false);

    OpeningPanelView* ask = BuildPanel<OpeningPanelView>(
        root, "OpeningPanelView",
        {"icon_gift", kOrange, Tr("Survey.Title", "Tell us about you!"), Tr("Survey.Message", "Answer a short questionnaire and earn coins.")});
    engine::Button* accept = Button(ask->transform(), OpeningPanelView::kAcceptButtonName, Anchors::Bottom(), {0, 175}, {600, 150},
                                    kGreen, Tr("Survey.Accept", "Let's go!"), 60);
    engine::Button* cancel = Button(ask->transform(), OpeningPanelView::kCancelButtonName, Anchors::Bottom(), {0, 40}, {420, 110},
                                    kGrey, Tr("Survey.Cancel", "No thanks"), 44);

    SurveyRewardPanelView* reward = BuildPanel<SurveyRewardPanelView>(
        root, "SurveyRewardPanelView",
        {"icon_star", kGold, Tr("Survey.ThanksTitle", "Thank you!"),
         Tr("Survey.ThanksMessage", "Thanks for answering. Here is your reward.")});
    engine::Button* take = Button(reward->transform(), SurveyRewardPanelView::kTakeRewardButtonName, Anchors::Bottom(), {0, 110},
                                  {600, 150}, kGreen, Tr("Survey.Collect", "Collect"), 60);

    auto* surveyCanvas = canvas->gameObject()->AddComponent<SurveyCanvas>();
    // These fields must be set before Start runs, since it attaches the fade listeners only to
    // pop-ups it finds here.
    surveyCanvas->m_background = back->gameObject();
    surveyCanvas->m_askSurveyPopUp = ask;
    surveyCanvas->m_comeBackSurveyPopUp = reward;
    // The button callbacks hold a Ref and test it on every click, so a click after the view is
    // gone does nothing.
    engine::Ref<OpeningPanelView> askRef(ask);
    accept->onClick.AddListener([askRef] {
        if (OpeningPanelView* v = askRef.Get()) v->AcceptSurvey();
    });
    cancel->onClick.AddListener([askRef] {
        if (OpeningPanelView* v = askRef.Get()) v->CancelSurvey();
    });
    take->onClick.AddListener([rewardRef = engine::Ref<SurveyRewardPanelView>(reward)] {
        if (SurveyRewardPanelView* v = rewardRef.Get()) v->TakeReward();
    });

    engine::GameObject* managers = scene.CreateObject("SurveyManager");
    // Kept inactive while it is put together, so that waking waits for the settings.
    // DeeplinkManager handles the launch link as it wakes, and Redeem discards a token when there
    // are no settings or no EncryptionManager beside it.
    managers->SetActive(false);
    managers->AddComponent<EncryptionManager>();
    SurveyManager* survey = managers->AddComponent<SurveyManager>();
    survey->SetSettings(std::move(settings));
    managers->AddComponent<DeeplinkManager>();  // last: a launch link reaches a manager that is set up
    managers->SetActive(true);
    return survey;
}

}  // namespace game
