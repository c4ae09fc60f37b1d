#pragma once
// The player survey: every few games the main menu invites the player to an external
// questionnaire. Accepting opens the survey page in the browser with the pseudonymous player id;
// the survey service sends the player back with a "redeem" deep link whose token, decrypted,
// must name this player, and the reward (1000 coins) is paid once with a thank-you pop-up.
//
// Switched and tuned by the remote record SurveyConfig. The survey pages and the two token keys
// are shared with the survey service and live in data/settings/survey.json; the keys are secrets
// and never reach the log.
#include <optional>
#include <string>
#include <vector>

#include "engine/singleton.h"
#include "engine/ui.h"
#include "game/core/flow_ports.h"
#include "game/core/saved_state.h"
#include "game/services/brinekit.h"
#include "game/ui/view.h"

namespace engine {
class JsonReader;
class Scene;
}

namespace game {

class EncryptionManager;

// data/settings/survey.json. Both pages end in "?playerid=" (the player id follows); both keys
// are 32 printable ASCII characters (AES-256).
struct SurveySettings {
    std::string liveSurveyUrl;
    std::string testSurveyUrl;
    std::string liveTokenKey;
    std::string testTokenKey;

    // Throws engine::DataError naming the file and the field, never a key's value.
    static SurveySettings FromJson(const engine::JsonReader& root);
    // The settings file; none (the survey then never runs) with an error line when it is missing
    // or malformed.
    static std::optional<SurveySettings> Load(const std::string& resource = "settings/survey");
};

// The survey's analytics: both events go to these five providers, in this order.
struct SurveyAnalytics {
    static const ProviderList& analyticsProvider();
    static void SendClicked(int gameCount);
    static void SendCompleted(int gameCount);
};

// A survey pop-up: writes the record's Reward into its label once, when created; the autoplay
// bot answers it after a look.
template <class T>
class SurveyPanelView : public View<T> {
public:
    engine::Ptr<engine::Text> m_rewardText;

    void Awake() override;
    void Update() override;

protected:
    virtual void AutoplayAnswer() = 0;

private:
    float m_autoplayAt = -1;
};

class OpeningPanelView : public SurveyPanelView<OpeningPanelView> {
public:
    static constexpr const char* kAcceptButtonName = "SurveyAcceptButton";
    static constexpr const char* kCancelButtonName = "SurveyCancelButton";

    void AcceptSurvey();
    void CancelSurvey();

protected:
    void AutoplayAnswer() override { CancelSurvey(); }
};

class SurveyRewardPanelView : public SurveyPanelView<SurveyRewardPanelView> {
public:
    static constexpr const char* kTakeRewardButtonName = "SurveyRewardButton";

    void TakeReward();

protected:
    void AutoplayAnswer() override { TakeReward(); }
};

// The backdrop and the two pop-ups.
class SurveyCanvas : public engine::SingletonMB<SurveyCanvas> {
public:
    static constexpr int kSortingOrder = 20000;  // over the screens, under the offline gate

    engine::Ptr<engine::GameObject> m_background;
    engine::Ptr<OpeningPanelView> m_askSurveyPopUp;
    engine::Ptr<SurveyRewardPanelView> m_comeBackSurveyPopUp;

    void Start() override;
    void ShowSurveyPopUp();
    void ShowRewardPopUp();
    // A pop-up is up (or still fading); the menu's bot waits for it.
    bool IsOpen() const { return m_background && m_background->activeSelf(); }

private:
    template <class P>
    void ShowPanel(P* panel);
    void HideBackgroundOnceHidden();
};

class SurveyManager : public engine::SingletonMB<SurveyManager>, public SurveyPort {
public:
    static constexpr const char* kPlayerPrefsCompleted = pref_keys::kSurveyCompleted;
    static constexpr const char* kPlayerPrefsLastShown = pref_keys::kSurveyLastShown;
    static constexpr int kRewardCoins = 1000;  // paid whatever the record's Reward shows
    static constexpr size_t kMaxPendingTokens = 4;

    // Offers the survey on the first main-menu entry after every gameCount-th game.
    void ShowSurveyPopUp() override;
    bool IsPopUpOpen() const override;
    std::string GetUrl() const;
    // A "redeem" link's token. Handled once the saved progress and the remote records are in:
    // a link that launched the app arrives before either.
    void ReceivedToken(const std::string& token);

    void Update() override;

    void SetSettings(std::optional<SurveySettings> settings) { m_settings = std::move(settings); }
    const std::optional<SurveySettings>& settings() const { return m_settings; }

    // Builds the survey objects (manager, crypto, deep links, canvas and pop-ups) in `scene`.
    static SurveyManager* Build(engine::Scene& scene, std::optional<SurveySettings> settings);

private:
    static bool ReadyToRedeem();
    void Redeem(const std::string& token);
    EncryptionManager* Crypto() const;

    std::optional<SurveySettings> m_settings;
    std::vector<std::string> m_pendingTokens;
};

}  // namespace game
