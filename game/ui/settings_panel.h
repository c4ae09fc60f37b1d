#pragma once
// The settings pop-up: one row per setting (sound on/off, haptics on/off, the consent settings of
// the publisher services), opened by the gear on the main menu and closed by its own button. The
// rows are handlers on two bases, a button row and a toggle row; a row can hide itself (the consent
// row where consent rules do not apply). The switches are saved and obeyed at once by the sound
// manager and the vibration manager. The pop-up's colours come from the first theme found in the
// data folder "ThemeData".
//
// Every handler runs Initialize once when it is created and Refresh every time it is enabled; the
// pop-up enables its rows each time it opens, so a reopened pop-up shows the stored switches.
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/ui.h"
#include "game/ui/view.h"

namespace engine {
class JsonReader;
}

namespace game {
template <class T>
class FieldTable;
}  // namespace game

namespace game::quillon::visual::ui {

class ListSubElement;
class PopUpSettings;

class SettingsHandler : public engine::Component {
public:
    engine::Ref<ListSubElement> m_subElement;
    bool m_isActive = true;

    bool IsActive() const { return m_isActive; }
    // Shows or hides the handler's row (the nearest ListSubElement on its object or above).
    void SetIsActive(bool active);

    virtual void Initialize() {}
    virtual void Refresh() {}

    void Awake() override { Initialize(); }
    void OnEnable() override { Refresh(); }

private:
    bool m_searchedRow = false;
};

class ButtonHandler : public SettingsHandler {
public:
    engine::Ptr<engine::Button> m_button;

    void Initialize() override;
    void Refresh() override { SetIsActive(true); }
    virtual void OnButtonClicked() = 0;
};

class ToggleHandler : public SettingsHandler {
public:
    engine::Ptr<engine::Toggle> m_toggle;

    void Initialize() override;
    void Refresh() override { SetIsActive(true); }
    virtual void OnButtonClicked(bool isSelected) = 0;
};

// Marks one row of the settings list.
class ListSubElement : public engine::ComponentT<ListSubElement> {};

// How a settings switch shows its state: the knob on the right with "ON" while on, on the left with
// "OFF" while off; it follows the toggle however it was set.
class SwitchLook : public engine::ComponentT<SwitchLook> {
public:
    engine::Ptr<engine::Toggle> toggle;
    engine::Ptr<engine::RectTransform> knob;
    engine::Ptr<engine::Text> on, off;

    void Refresh();
    void LateUpdate() override;

private:
    bool m_shown = true;
};

class PopUpSettings : public View<PopUpSettings> {
public:
    engine::Ptr<engine::GameObject> m_content;  // the rows, switched on while the pop-up shows

    void Show() override;
    void Update() override;
};

class SettingsButton : public engine::ComponentT<SettingsButton, ButtonHandler> {
public:
    engine::Ptr<engine::GameObject> m_settingsCanvasTemplate;
    engine::Ptr<PopUpSettings> m_popUpSettings;

    // Makes the pop-up from the template unless the scene has one already.
    void Awake() override;
    void OnButtonClicked() override;
};

class CloseSettingsButton : public engine::ComponentT<CloseSettingsButton, ButtonHandler> {
public:
    void OnButtonClicked() override;
};

class SoundToggle : public engine::ComponentT<SoundToggle, ToggleHandler> {
public:
    void Refresh() override;
    void OnButtonClicked(bool isSelected) override;
};

class HapticToggle : public engine::ComponentT<HapticToggle, ToggleHandler> {
public:
    void Refresh() override;
    void OnButtonClicked(bool isSelected) override;
};

// Opens the services layer's consent screen; hidden where consent rules do not apply.
class WithdrawConsentButton : public engine::ComponentT<WithdrawConsentButton, ButtonHandler> {
public:
    void Refresh() override;
    void OnButtonClicked() override;
};

// A theme of the pop-up: data/ThemeData/<name>.json with "m_MainColor" and "m_SecondaryColor".
struct SettingsThemeData {
    engine::Color32 m_mainColor{48, 40, 96, 255};
    engine::Color32 m_secondaryColor{72, 62, 136, 255};

    // Throws engine::DataError naming the file and the field.
    static SettingsThemeData FromJson(const engine::JsonReader& root);
    static const FieldTable<SettingsThemeData>& Fields();
    // Every theme in "ThemeData", in name order; a bad one is logged and left out.
    static std::vector<SettingsThemeData> LoadAll();
};

class SettingsColor : public engine::Component {
public:
    std::vector<SettingsThemeData> m_themesData;
    SettingsThemeData m_themeData;

    void Awake() override {
        Initialize();
        SetColor();
    }
    virtual void Initialize();
    virtual void SetColor() = 0;
};

class MainSettingsColor : public engine::ComponentT<MainSettingsColor, SettingsColor> {
public:
    engine::Ptr<engine::Image> m_image;
    void Initialize() override;
    void SetColor() override;
};

class SecondarySettingsColor : public engine::ComponentT<SecondarySettingsColor, SettingsColor> {
public:
    engine::Ptr<engine::Image> m_image;
    void Initialize() override;
    void SetColor() override;
};

// The template the settings button copies, registered as "SettingsCanvas".
inline constexpr const char* kSettingsCanvasTemplate = "SettingsCanvas";
void RegisterSettingsCanvas();
// The gear that opens the pop-up, under `parent`.
SettingsButton* BuildSettingsButton(engine::Transform* parent, engine::Anchors anchors, glm::vec2 pos, float size);

}  // namespace game::Quillon::Visual::UI
