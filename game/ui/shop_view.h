#pragma once
// The character shop: the screen of SHOP, opened from the main menu. A grid of character buttons
// (list index = character id; id 0 is owned from the start), the selected character in 3D in front
// of the camera, a random purchase for a fixed coin price with a short highlight spin over the
// locked buttons, and 1000 coins for a rewarded video. Owned characters are chosen by a tap.
//
// The shop is also what the menu's new-items badge and the success screen ask whether a character
// is left to unlock (the states of the buttons' last refresh).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/routine.h"
#include "engine/ui.h"
#include "game/ui/main_menu.h"
#include "game/ui/success_view.h"
#include "game/ui/view.h"

namespace engine {
class JsonReader;
}

namespace game {

template <class T>
class FieldTable;

class ShopView;
class CharacterPortrait;

// The designers' values of the shop, from data/settings/shop.json.
struct ShopSettings {
    FadeSettings fades;
    int buyPrice = 1000;
    // The 3D display's pose relative to the camera (degrees).
    glm::vec3 itemDisplayPosition{0.f, 0.95f, 8.3f};
    glm::vec3 itemDisplayRotation{0.f, 180.f, 0.f};
    engine::Color32 buttonColor{238, 234, 252, 255};
    engine::Color32 selectedColor{255, 204, 0, 255};
    engine::Color32 highlightedColor{255, 204, 0, 255};
    engine::Color32 buttonDisabledColor{150, 150, 160, 255};
    engine::Color32 buyButtonColor{52, 199, 89, 255};
    engine::Color32 rvButtonColor{255, 149, 0, 255};

    // Throws engine::DataError naming the file and the field.
    static ShopSettings FromJson(const engine::JsonReader& root);
    static const FieldTable<ShopSettings>& Fields();
    // data/settings/shop.json, or the values above with an error line when it is missing or bad.
    static ShopSettings Load(const std::string& resource = "settings/shop");
};

class ShopItemButton : public engine::ComponentT<ShopItemButton> {
public:
    enum class ButtonState { LOCKED = 0, UNLOCKED = 1, SELECTED = 2 };

    int itemId = 0;
    engine::Ptr<engine::GameObject> m_questionMark;
    engine::Ptr<engine::GameObject> m_unlockedIcon;
    engine::Color m_selectedColor;
    engine::Color m_highlightedColor;
    engine::Ptr<engine::Image> m_buttonOutline;
    engine::Ptr<engine::Image> m_button;
    engine::Color m_buttonColorOg;
    ButtonState m_state = ButtonState::LOCKED;

    // Takes the image's colour, then refreshes.
    void Start() override;
    void Refresh();
    // A locked button does nothing; otherwise the character is chosen and the shop redrawn.
    void OnButtonClicked();
    void SetHighlightColor(bool highlight);
};

class ShopView : public PhaseView<ShopView, "ShopView">, public LockedItemSource, public MenuShopPort {
public:
    static constexpr int kVideoCoins = 1000;
    static constexpr float kSunburstPeriod = 15.f;
    static constexpr float kAutoplayThinkTime = 0.8f;

    std::vector<engine::Ptr<ShopItemButton>> m_itemButtons;
    engine::Ptr<engine::GameObject> m_sunburst;
    glm::vec3 itemDisplayPosition{0.f};
    glm::vec3 itemDisplayRotation{0.f};
    std::vector<engine::Ptr<engine::GameObject>> itemDisplayTemplates;
    engine::Ptr<engine::Text> m_dollarAmountLabel;
    engine::Ptr<engine::GameObject> m_buyButton;
    engine::Ptr<engine::GameObject> m_rvButton;
    engine::Color m_buttonDisabledColor;
    int m_buyPrice = 1000;
    engine::Color m_ogBuyButtonColor;
    engine::Color m_ogRvButtonColor;
    bool m_rvButtonDisabled = false;
    engine::Ref<engine::GameObject> displayedItem;
    glm::vec3 m_ogBuyButtonScale{1.f};

    // Takes the character buttons among its children, in child order, and both buttons' looks.
    void Awake() override;
    void Show() override;
    void Update() override;

    void Refresh();
    void RefreshButtons();
    int GetFirstLockedItemID() const override;
    void OnCloseButtonClicked();
    void OnWatchRVButtonClicked();
    void OnBuyRandomClicked();
    bool IsBuying() const { return m_buying.IsRunning(); }

    int BuyPrice() const override { return m_buyPrice; }
    bool HasLockedCharacter() const override { return GetFirstLockedItemID() >= 0; }

    static ShopView* Build(engine::Transform* canvasRoot, const ShopSettings& settings);

    // The highlight's stops for a random buy that picked `choice` among the `locked` ids: 12 (one
    // when a single character is left), each a locked id other than the one before, the last
    // being the choice.
    static std::vector<int> SpinStops(const std::vector<int>& locked, int choice);

private:
    engine::Routine RandomBuyRoutine(std::vector<int> stops);
    void PlaySound(bool cash) const;
    void PulseBuyButtonScale(engine::GameObject* target);
    // The buying bot (--autoplay-buys) in the shop: a random character while it can pay, then out.
    void AutoplayStep();
    void PlaceDisplay();

    engine::RoutineHandle m_buying;
    AutoplayPause m_autoplayPause;
    bool m_waitingForVideo = false;
};

// Soft rays behind a reward, and their slow endless turn about the screen's axis (the shop and
// the gradual unlock share them).
engine::GameObject* BuildSunburst(engine::Transform* parent, glm::vec2 pos, float size, glm::vec4 color);
void SpinSunburst(engine::GameObject* sunburst, float period);

// Turns the shop's 3D display slowly so the whole outfit shows.
class ShopDisplaySpin : public engine::ComponentT<ShopDisplaySpin> {
public:
    float degreesPerSecond = 30.f;
    void Update() override;
};

}  // namespace game
