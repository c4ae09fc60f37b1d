/*
 * Parses links that open the game and hands the token of a redeem link to SurveyManager. Awake
 * subscribes to the engine's link event, then feeds the launch link through the same handler, so
 * both routes get the same checks. OnDestroy removes that subscription.
 */
#include "game/meta/deeplink_manager.h"

#include <algorithm>
#include <cctype>

#include "engine/platform.h"
#include "game/meta/survey_manager.h"

namespace game {

std::optional<DeepLink> ParseDeepLink(std::string_view url) {
    const std::string_view scheme = DeeplinkManager::kScheme;
    // The lower bound matters too: std::equal below reads scheme.size() characters from the url
    // without checking its end.
    if (url.size() > DeeplinkManager::kMaxLinkLength || url.size() < scheme.size()) return std::nullopt;
    // Schemes are case-insensitive; everything after it is compared exactly.
    if (!std::equal(scheme.begin(), scheme.end(), url.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        return std::nullopt;
    // The matched scheme holds no "?", so question is at least scheme.size() and the subtraction
    // below cannot wrap.
    const size_t question = url.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    const std::string_view query = url.substr(question + 1);
    const size_t equals = query.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view token = query.substr(equals + 1);
    // "redeem?t=AB=CD" gives "AB"; with neither character present, npos keeps the whole value. An
    // empty value still yields a link.
    token = token.substr(0, token.find_first_of("?="));
    return DeepLink{std::string(url.substr(scheme.size(), question - scheme.size())), std::string(token)};
}

void DeeplinkManager::Awake() {
    SingletonMB::Awake();
    engine::Ref<DeeplinkManager> self(this);
    m_listener = engine::Application::OnDeepLinkActivated([self](const std::string& url) {
        if (DeeplinkManager* d = self.Get()) d->OnDeepLinkActivated(url);
    });
    const std::string& launch = engine::Application::absoluteUrl();
    if (!launch.empty()) OnDeepLinkActivated(launch);
    else deeplinkUrl = "[none]";
}

void DeeplinkManager::OnDestroy() {
    engine::Application::RemoveDeepLinkListener(m_listener);
    SingletonMB::OnDestroy();
}

void DeeplinkManager::OnDeepLinkActivated(const std::string& url) {
    deeplinkUrl = url.substr(0, kMaxLinkLength);
    std::optional<DeepLink> link = ParseDeepLink(url);
    if (!link || link->host != kRedeemHost) return;
    if (SurveyManager* survey = SurveyManager::Instance()) survey->ReceivedToken(link->token);
}

}  // namespace game
