#pragma once
// The main menu: the screen of MAIN_MENU, up whenever a level is built and waits for the player.
// It carries the play button ("PlayButton", as QA scripts tap it), the upgrade cards, the
// start-younger offer (a rewarded video that takes 400 months off the runner before the run), the
// shop button with its new-items badge, the boy/girl switch of games without the shop, the
// five-level strip, the swipe hint and the development panel of debug builds.
//
// Every Show recomputes what is visible from the level, the cohort's flags and the balance; every
// frame the video offers turn grey while no rewarded video is to be had.
#include <string>

#include "engine/color.h"
#include "engine/ui.h"
#include "game/core/flow_ports.h"
#include "game/ui/screen_autoplay.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view.h"

namespace engine {
class JsonReader;
}

namespace game {

class GenderButton;
class UpgradeButton;
class UISlideToMove;
class UILevelsProgress;
class UIDropdown;
class UIInputField;
class UIColorPicker;

// What the menu asks of the character shop for its new-items badge.
class MenuShopPort {
public:
    virtual ~MenuShopPort() = default;
    virtual int BuyPrice() const = 0;             // the shop's m_BuyPrice
    virtual bool HasLockedCharacter() const = 0;  // a character is left to buy
};

// The designers' values of the menu, from data/settings/menu.json.
struct MenuSettings {
    FadeSettings fades;
    engine::Color32 shopCamBGColor{120, 190, 255, 255};
    engine::Color32 buttonDisabledColor{150, 150, 160, 255};
    engine::Color32 playButtonColor{52, 199, 89, 255};
    engine::Color32 startYoungerColor{255, 149, 0, 255};
    engine::Color32 upgradeCardColor{255, 255, 255, 255};
    engine::Color32 upgradeCoinTabColor{255, 184, 0, 255};
    engine::Color32 upgradeVideoTabColor{52, 199, 89, 255};
    engine::Color32 maleColor{90, 160, 250, 255};
    engine::Color32 femaleColor{255, 120, 170, 255};

    // Throws engine::DataError naming the file and the field.
    static MenuSettings FromJson(const engine::JsonReader& root);
    // data/settings/menu.json, or the values above with an error line when it is missing or bad.
    static MenuSettings Load(const std::string& resource = "settings/menu");
};

class MainMenuView : public PhaseView<MainMenuView, PhaseScreenSlot::MainMenu>, public MainMenuPort {
public:
    // The start-younger offer takes this much off and stays offered above this age (months).
    static constexpr int kStartYoungerMonths = 400;
    static constexpr int kStartYoungerMinAge = 75;

    GenderButton* m_GenderButton = nullptr;
    engine::GameObject* m_StartYoungerButton = nullptr;
    UpgradeButton* m_UpgradeTimeButton = nullptr;
    UpgradeButton* m_UpgradeMultiplierButton = nullptr;
    UpgradeButton* m_UpgradeStairsButton = nullptr;
    UpgradeButton* m_UpgradeDeathAgeButton = nullptr;
    UpgradeButton* m_SecondaryUpgradeMultiplierButton = nullptr;
    UpgradeButton* m_SecondaryUpgradeStairsButton = nullptr;
    UpgradeButton* m_SecondaryUpgradeDeathAgeButton = nullptr;
    engine::Text* m_DollarAmountLabel = nullptr;  // its parent is the balance panel
    engine::GameObject* m_ShopButton = nullptr;
    engine::GameObject* m_ShopNewIcon = nullptr;
    engine::Color m_ShopCamBGColor;
    engine::Color m_ButtonDisabledColor;
    engine::Color m_OGUpgradeRVButtonColor;
    engine::Color m_OGStartYoungerRVButtonColor;
    UISlideToMove* m_UISlideToMove = nullptr;
    UILevelsProgress* m_LevelsProgress = nullptr;
    bool m_StartYoungerButtonDisabled = false;
    bool m_UpgradeMultiplierButtonDisabled = false;
    bool m_UpgradeStairsButtonDisabled = false;
    bool m_UpgradeTimeButtonDisabled = false;
    bool m_UpgradeDeathAgeButtonDisabled = false;
    // The shop was opened since the app started. The game scene lives as long as the app, so the
    // menu's own field lasts exactly that long; it is never saved.
    bool m_ClickedShop = false;

    // Development panel.
    engine::GameObject* debugButton = nullptr;
    engine::GameObject* mainButtons = nullptr;
    engine::GameObject* colorSettingsMenu = nullptr;
    engine::GameObject* cameraSettingsMenu = nullptr;
    engine::GameObject* debugMenu = nullptr;
    UIDropdown* dropdown = nullptr;
    UIDropdown* dropdownColors = nullptr;
    engine::Text* startAgeLabel = nullptr;
    UIColorPicker* fcpSky = nullptr;
    UIColorPicker* fcpGround = nullptr;
    UIColorPicker* fcpWater = nullptr;
    engine::GameObject* colorEditor = nullptr;
    engine::Toggle* colorWaterToggle = nullptr;
    UIInputField* adCamPosX = nullptr;
    UIInputField* adCamPosY = nullptr;
    UIInputField* adCamPosZ = nullptr;
    UIInputField* adCamRotX = nullptr;
    UIInputField* adCamRotY = nullptr;
    UIInputField* adCamRotZ = nullptr;
    engine::Text* restartText = nullptr;

    engine::GameObject* m_PlayButton = nullptr;
    float m_AutoplayThinkTime = 0.8f;

    int Gender() const;

    void RemapReferences(const engine::CloneMap& map) override;
    // Takes the place of the base view's start (the menu keeps its group as built): puts the
    // secondary upgrade cards in force when the reworked-incremental switch is on.
    void Start() override;
    // Refreshes every time. A menu that is already fully up (a purchase re-enters the phase) is
    // redrawn in place instead of fading in again from nothing.
    void Show() override;
    void Hide() override;
    void Update() override;

    void Refresh();
    void OnPlayButtonClicked();
    void OnShopButtonClicked();
    void OnStartYoungerButtonClicked();
    void HideButtonsOnRevive() override;

    // Development panel operations (main_menu_debug.cpp).
    void OpenDebugMenu();
    void CloseDebugMenu();
    void OpenColorSettingsMenu();
    void OpenCamSettingsMenu();
    void BackToMainMenu();
    void SetCohort(int cohort);
    void ToggleColorOverride(bool toggle);
    void SetColorScheme(int scheme);
    void ApplyColors();
    void EditSkyColor();
    void EditGroundColor();
    void EditWaterColor();
    void CopyColors1();
    void CopyColors2();
    void CopyColors3();
    void SetAdStartAge(float age);
    void ResetAdCam();
    void ToggleAdCam(bool toggle);
    void ToggleOverrideAge(bool toggle);
    void ToggleSassyFemale(bool toggle);
    void ToggleHideUI(bool toggle);
    void ToggleColorWater(bool toggle);
    void ToggleLevelOverride(bool toggle);
    void ToggleNoEnvironment(bool toggle);
    void SetGameLevel(const std::string& level);
    void FinishEditAge();
    void SetCamPosX(const std::string& value);
    void SetCamPosY(const std::string& value);
    void SetCamPosZ(const std::string& value);
    void SetCamRotX(const std::string& value);
    void SetCamRotY(const std::string& value);
    void SetCamRotZ(const std::string& value);
    void SetCharacter(int character);
    void ToggleAgeQuicker(bool toggle);
    void ToggleHidePlayerLabel(bool toggle);

    // Builds the menu under the main canvas (the panel too, closed).
    static MainMenuView* Build(engine::Transform* canvasRoot, const UiSettings& ui, const MenuSettings& menu);

private:
    void GreyOutVideoButtons();
    void CopyPickerColors();
    void EditColor(UIColorPicker* picker, UIColorPicker* other1, UIColorPicker* other2, int channel);
    void OnStartYoungerVideo(bool earned);
    void AutoplayStep();
    void PlayButtonSound() const;
    static void BuildDebugPanel(MainMenuView* view, engine::Transform* root);

    bool m_WaitingForVideo = false;
    AutoplayPause m_AutoplayPause;
};

}  // namespace game
