#pragma once
// Links that open the game: "agesprint://redeem?<name>=<token>" brings a player back from the
// survey with a reward token. A link is outside input: it is parsed strictly, anything that is
// not this exact shape is ignored, and neither the link nor its token is logged.
//
// Links come from the engine (engine::Application): the one that launched the app, handled when
// the manager is created, and every link that arrives while it runs.
#include <optional>
#include <string>
#include <string_view>

#include "engine/singleton.h"

namespace game {

struct DeepLink {
    std::string host;   // "redeem"
    std::string token;  // the value of the first parameter, up to a further "?" or "="
};

// The host and token of an "agesprint://" link; none for another scheme, a link over
// kMaxLinkLength characters, or one without "?" or without "=" after it.
std::optional<DeepLink> ParseDeepLink(std::string_view url);

class DeeplinkManager : public engine::SingletonMB<DeeplinkManager> {
public:
    static constexpr const char* kScheme = "agesprint://";
    static constexpr const char* kRedeemHost = "redeem";
    static constexpr size_t kMaxLinkLength = 8192;

    // The last link received, or "[none]".
    std::string deeplinkUrl = "[none]";

    void Awake() override;
    void OnDestroy() override;

    void OnDeepLinkActivated(const std::string& url);

private:
    int m_listener = 0;
};

}  // namespace game
