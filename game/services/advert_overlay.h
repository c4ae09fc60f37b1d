#pragma once
// The simulated advert on screen: a canvas above everything (dark backdrop, "Advert" title, a
// countdown and a close button). Built the same way headless, where nobody sees it, so tests and
// QA scripts can find and press the close button like a player would.
#include <functional>
#include <string>

#include "engine/object.h"

namespace game {

class AdvertOverlay {
public:
    static constexpr int kSortingOrder = 32000;  // above every screen of the game
    static constexpr const char* kCloseButtonName = "AdvertCloseButton";

    // Builds the overlay in the active scene (kept across scene loads while it shows).
    void Show(bool rewarded, const std::string& placement, double length, std::function<void()> onClose);
    void SetRemaining(double seconds);
    void Hide();

    bool IsShown() const { return bool(m_root); }
    const std::string& countdownText() const { return m_countdown; }
    engine::GameObject* root() const { return m_root.Get(); }

private:
    engine::Ref<engine::GameObject> m_root;
    engine::Ref<engine::GameObject> m_countdownObject;
    bool m_rewarded = false;
    std::string m_countdown;
};

}  // namespace game
