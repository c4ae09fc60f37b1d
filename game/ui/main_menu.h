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
#include "game/core/screen_autoplay.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view.h"

namespace engine {
class JsonReader;
}

namespace game {

class GenderButton;
class SaveNotice;
class UpgradeButton;
class UISlideToMove;
class UILevelsProgress;
class UiDropdown;
class UiInputField;
class UiColorPicker;

// What the menu asks of the character shop for its new-items badge.
class MenuShopPort {
public:
    virtual ~MenuShopPort() = default;
    virtual int BuyPrice() const = 0;             // the shop's m_buyPrice
    virtual bool HasLockedCharacter() const = 0;  // a character is left to buy
};

// The designers' values of the menu, from data/settings/menu.json.
struct MenuSettings {
    FadeSettings fades;
    engine::Color32 shopCamBgColor{120, 190, 255, 255};
    engine::Color32 buttonDisabledColor{150, 150, 160, 255};
    engine::Color32 playButtonColor{52, 199, 89, 255};
    engine::Color32 startYoungerColor{255, 149, 0, 255};
    engine::Color32 upgradeCardColor{255, 255, 255, 255};
    engine::Color32 upgradeCoinTabColor{255, 184, 0, 255};
    engine::Color32 upgradeVideoTabColor{52, 199, 89, 255};
    engine::Color32 maleColor{90, 160, 250, 255};
    engine::Color32 femaleColor{255, 120, 170, 255};

    static const FieldTable<MenuSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static MenuSettings FromJson(const engine::JsonReader& root);
    // data/settings/menu.json, or the values above with an error line when it is missing or bad.
    static MenuSettings Load(const std::string& resource = "settings/menu");
};

class MainMenuView : public PhaseView<MainMenuView, "MainMenuView">, public MainMenuPort {
public:
    // The start-younger offer takes this much off and stays offered above this age (months).
    static constexpr int kStartYoungerMonths = 400;
    static constexpr int kStartYoungerMinAge = 75;

    engine::Ptr<GenderButton> m_genderButton;
    engine::Ptr<engine::GameObject> m_startYoungerButton;
    engine::Ptr<UpgradeButton> m_upgradeTimeButton;
    engine::Ptr<UpgradeButton> m_upgradeMultiplierButton;
    engine::Ptr<UpgradeButton> m_upgradeStairsButton;
    engine::Ptr<UpgradeButton> m_upgradeDeathAgeButton;
    engine::Ptr<UpgradeButton> m_secondaryUpgradeMultiplierButton;
    engine::Ptr<UpgradeButton> m_secondaryUpgradeStairsButton;
    engine::Ptr<UpgradeButton> m_secondaryUpgradeDeathAgeButton;
    engine::Ptr<engine::Text> m_dollarAmountLabel;  // its parent is the balance panel
    engine::Ptr<engine::GameObject> m_shopButton;
    engine::Ptr<engine::GameObject> m_shopNewIcon;
    engine::Color m_shopCamBgColor;
    engine::Color m_buttonDisabledColor;
    engine::Color m_ogUpgradeRvButtonColor;
    engine::Color m_ogStartYoungerRvButtonColor;
    engine::Ptr<UISlideToMove> m_uiSlideToMove;
    engine::Ptr<UILevelsProgress> m_levelsProgress;
    bool m_startYoungerButtonDisabled = false;
    bool m_upgradeMultiplierButtonDisabled = false;
    bool m_upgradeStairsButtonDisabled = false;
    bool m_upgradeTimeButtonDisabled = false;
    bool m_upgradeDeathAgeButtonDisabled = false;
    // The shop was opened since the app started. The game scene lives as long as the app, so the
    // menu's own field lasts exactly that long; it is never saved.
    bool m_clickedShop = false;

    // Development panel.
    engine::Ptr<engine::GameObject> debugButton;
    engine::Ptr<engine::GameObject> mainButtons;
    engine::Ptr<engine::GameObject> colorSettingsMenu;
    engine::Ptr<engine::GameObject> cameraSettingsMenu;
    engine::Ptr<engine::GameObject> debugMenu;
    engine::Ptr<UiDropdown> dropdown;
    engine::Ptr<UiDropdown> dropdownColors;
    engine::Ptr<engine::Text> startAgeLabel;
    engine::Ptr<UiColorPicker> fcpSky;
    engine::Ptr<UiColorPicker> fcpGround;
    engine::Ptr<UiColorPicker> fcpWater;
    engine::Ptr<engine::GameObject> colorEditor;
    engine::Ptr<engine::Toggle> colorWaterToggle;
    engine::Ptr<UiInputField> adCamPosX;
    engine::Ptr<UiInputField> adCamPosY;
    engine::Ptr<UiInputField> adCamPosZ;
    engine::Ptr<UiInputField> adCamRotX;
    engine::Ptr<UiInputField> adCamRotY;
    engine::Ptr<UiInputField> adCamRotZ;
    engine::Ptr<engine::Text> restartText;
    // Where the panel's switches go: the game manager, found on first use.
    PortRef<DevelopmentControlsPort> m_developmentControls;

    engine::Ptr<engine::GameObject> m_playButton;
    engine::Ptr<SaveNotice> m_saveNotice;
    float m_autoplayThinkTime = 0.8f;

    int Gender() const;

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
    void EditColor(UiColorPicker* picker, UiColorPicker* other1, UiColorPicker* other2, int channel);
    void OnStartYoungerVideo(bool earned);
    void AutoplayStep();
    // The buying bot's purchase for this menu (--autoplay-buys): the button it taps, or none.
    engine::GameObject* AutoplayPurchase() const;
    void PlayButtonSound() const;
    static void BuildDebugPanel(MainMenuView* view, engine::Transform* root);
    DevelopmentControlsPort* Dev();

    bool m_waitingForVideo = false;
    AutoplayPause m_autoplayPause;
};

}  // namespace game
