/*
 * Builds the development panel out of rows of small controls and carries out what its buttons and
 * switches ask for. The build starts by creating three overlapping pages and wiring each control
 * to a handler; the handlers then either set values on the game manager directly or pass them to
 * the development controls port. When a page opens, current values flow the other way, into the
 * controls, through setters that raise no event, so showing a value does not apply it again. The
 * last colour scheme in the manager's list is the editable one, and the colour editor, pickers and
 * water switch all work on it.
 */
#include "game/ui/main_menu_debug.h"

#include <algorithm>

#include "engine/numbers.h"
#include "engine/scene.h"
#include "game/camera/main_camera.h"
#include "game/core/game_manager.h"
#include "game/services/brinekit.h"
#include "game/ui/main_canvas_view.h"
#include "game/ui/main_menu.h"

namespace game {

using engine::Anchors;

// ---- controls ----

void UiDropdown::SetValue(int v) {
    // An index outside the list is pulled to its nearest end: with five options, 7 becomes 4 and
    // -1 becomes 0. An empty list gives 0, since clamp needs a lower bound no greater than the
    // upper.
    v = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    if (v == m_value) return;
    // The value and caption are updated before the event goes out, so a listener that reads
    // value() sees the new choice. Choosing the current option again returns above and raises
    // nothing.
    m_value = v;
    Show();
    onValueChanged.Invoke(v);
}

// For mirroring a state that already holds: listeners such as SetCohort would otherwise act as if
// the tester had tapped the control.
void UiDropdown::SetValueWithoutNotify(int v) {
    m_value = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    Show();
}

void UiDropdown::Show() {
    // With no options the caption keeps its old text, because even index 0 is out of range.
    if (captionText && size_t(m_value) < options.size()) captionText->text = options[size_t(m_value)];
}

void UiInputField::SetTextWithoutNotify(const std::string& t) {
    text = t;
    if (textComponent) textComponent->text = t;
}

void UiInputField::Step(int direction) {
    // Text that does not parse counts as 0. With a step of 12, one minus press on "0" gives -12,
    // and no limit is applied in either direction.
    const float v = engine::ParseFloat(text).value_or(0.f) + step * float(direction);
    SetTextWithoutNotify(engine::FormatGeneral(v));
    onEndEdit.Invoke(text);
}

void UiColorPicker::SetColor(const engine::Color& c) {
    color = c;
    // The preview is drawn opaque whatever the alpha, while `color` keeps the alpha it was given.
    if (preview) preview->color = {c.r, c.g, c.b, 1.f};
}

namespace dev_panel {

// `y` is negative going down the page. The row stretches with its parent, 80 units narrower, and
// its label takes the left side so that controls can be anchored to the right.
engine::Transform* Row(engine::Transform* parent, const std::string& name, float y, const std::string& label) {
    engine::RectTransform* row = engine::Ui::MakeRect(parent, name, Anchors::TopStretch(), {0, y}, {-80, 104});
    ui_style::Label(row->transform(), "Label", Anchors::Left(), {0, 0}, {520, 90}, label, 40, ui_style::kWhite,
                    engine::TextAnchor::MiddleLeft);
    return row->transform();
}

engine::Toggle* RowToggle(engine::Transform* row, const std::string& name, bool isOn) {
    return engine::Ui::MakeToggle(row, name, Anchors::Right(), {0, 0}, {100, 100}, isOn, ui_style::kWhite, ui_style::kGreen);
}

// `x` is the distance inward from the row's right edge, hence the minus sign below. Buttons
// sharing a row are spaced by it: widths of 300 at 0, 320 and 640 leave gaps of 20.
engine::Button* RowButton(engine::Transform* row, const std::string& name, const std::string& label, float x, float width) {
    return ui_style::Button(row, name, Anchors::Right(), {-x, 0}, {width, 100}, ui_style::kOrange, label, 40);
}

UiDropdown* RowDropdown(engine::Transform* row, const std::string& name, std::vector<std::string> options) {
    engine::Button* b = ui_style::Button(row, name, Anchors::Right(), {0, 0}, {420, 100}, ui_style::Rgb(90, 200, 250), "", 38);
    auto* d = b->gameObject()->AddComponent<UiDropdown>();
    d->options = std::move(options);
    d->captionText = ui_style::Label(b->transform(), "Caption", Anchors::Stretch(), {0, 4}, {-20, 0}, "", 38);
    // Comes after the options and caption are set, since it draws the first option into the
    // caption. No listener is attached yet, and none would be told anyway.
    d->SetValueWithoutNotify(0);
    b->onClick.AddListener(d, &UiDropdown::Next);
    return d;
}

UiInputField* RowField(engine::Transform* row, const std::string& name, float step) {
    engine::RectTransform* box = engine::Ui::MakeRect(row, name, Anchors::Right(), {0, 0}, {420, 100});
    auto* f = box->gameObject()->AddComponent<UiInputField>();
    f->step = step;
    // The plate and text are 200 wide in the middle of a 420 box, which leaves 110 on each side
    // for a 100 wide button.
    ui_style::Plate(box->transform(), "Back", Anchors::Center(), {0, 0}, {200, 84}, ui_style::kShadow, "pill");
    f->textComponent = ui_style::Label(box->transform(), "Text", Anchors::Center(), {0, 2}, {200, 84}, "0", 40);
    engine::Ref<UiInputField> self(f);
    for (int dir : {-1, 1}) {
        engine::Button* b = ui_style::Button(box->transform(), name + (dir < 0 ? "Minus" : "Plus"), dir < 0 ? Anchors::Left() : Anchors::Right(),
                                             {0, 0}, {100, 100}, ui_style::kGrey, dir < 0 ? "-" : "+", 48);
        // The listener holds a Ref and looks the field up at each press, so a press after the
        // field is gone does nothing.
        b->onClick.AddListener([self, dir] {
            if (UiInputField* ff = self.Get()) ff->Step(dir);
        });
    }
    return f;
}

UiColorPicker* ColorPicker(engine::Transform* parent, const std::string& name, glm::vec2 pos) {
    engine::RectTransform* box = engine::Ui::MakeRect(parent, name, Anchors::Top(), pos, {920, 300});
    auto* picker = box->gameObject()->AddComponent<UiColorPicker>();
    ui_style::Plate(box->transform(), "Back", Anchors::Stretch(), {0, 0}, {0, 0}, ui_style::kShadow, "rounded");
    picker->preview = ui_style::Plate(box->transform(), "Preview", Anchors::Left(), {20, 0}, {150, 260}, ui_style::kWhite, "rounded");
    engine::Ref<UiColorPicker> self(picker);
    // Two rows of hues, bright above and deep below, plus greys at the row ends.
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 7; ++k) {
            // The first six columns divide the hue circle into sixths, 0 to 5/6. A seventh step
            // would reach 1, the same hue as 0, so that column holds white above and a dark grey
            // below.
            const engine::Color c = k == 6 ? (row == 0 ? engine::Color::kWhite : engine::Color{0.15f, 0.15f, 0.18f, 1})
                                            : engine::HsvToRgb(float(k) / 6.f, row == 0 ? 0.55f : 0.9f, row == 0 ? 1.f : 0.6f, false);
            // Swatches are numbered across both rows: 0 to 6 above, 7 to 13 below.
            engine::Button* swatch = engine::Ui::MakeButton(box->transform(), "Swatch" + std::to_string(row * 7 + k), Anchors::Left(),
                                                            {196.f + 100.f * float(k), row == 0 ? 66.f : -66.f}, {100, 116},
                                                            {c.r, c.g, c.b, 1.f}, "");
            swatch->onClick.AddListener([self, c] {
                if (UiColorPicker* p = self.Get()) p->SetColor(c);
            });
        }
    return picker;
}

}  // namespace dev_panel

// ---- the menu's panel operations ----

DevelopmentControlsPort* MainMenuView::Dev() { return m_developmentControls.Get(); }

namespace {
// Returns a pointer into the manager's vector: use it at once and don't keep it, as a change to
// the list can move the schemes. Null when there is no manager or no scheme.
ColorScheme* EditableScheme() {
    GameManager* gm = GameManager::Instance();
    return gm && !gm->colorSchemes.empty() ? &gm->colorSchemes.back() : nullptr;
}
// Looked up in the active scene at each call instead of being stored, so a scene change leaves no
// stale pointer here.
MainCamera* Camera() {
    engine::Scene* scene = engine::Scene::Active();
    return scene ? scene->FindObjectOfType<MainCamera>() : nullptr;
}
// This overload and the next accept null, so the page operations still work when some part of the
// panel was not built.
void SetActive(engine::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}
void SetActive(engine::Component* c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}
// Tests only the object's own switch: it stays true for a picker left open on a page that has
// since been hidden.
bool IsActive(const engine::Component* c) { return c && c->gameObject()->activeSelf(); }
}  // namespace

void MainMenuView::OpenDebugMenu() {
    SetActive(debugMenu, true);
    SetActive(debugButton, false);
    SetActive(mainButtons, true);
    const std::optional<std::string> cohort = Brinekit::GetPlayerCohort();
    const std::string name = cohort.value_or("");
    // The indexes must match the order of the options given to the cohort drop-down in
    // BuildDebugPanel. No cohort counts as the empty name and selects 0; a name not listed here
    // leaves the drop-down as it was.
    const std::pair<const char*, int> known[] = {
        {"", 0}, {"RVIncremental", 1}, {"LifeChoices", 2}, {"CharacterShop", 3}, {"ControlV1.1", 4}};
    // Set without notifying, because SetCohort would write the cohort back and show the restart
    // message just for opening the panel.
    for (const auto& [n, index] : known)
        if (name == n && dropdown) dropdown->SetValueWithoutNotify(index);
}

void MainMenuView::CloseDebugMenu() {
    SetActive(debugMenu, false);
    SetActive(debugButton, true);
    SetActive(mainButtons, true);
}

void MainMenuView::OpenColorSettingsMenu() {
    SetActive(mainButtons, false);
    // The schemes are the game manager's, which comes to life after the menu is built.
    if (GameManager* gm = GameManager::Instance(); gm && dropdownColors && dropdownColors->options.empty()) {
        // The list is filled on the first opening that finds schemes, then kept. A scheme without
        // a name is called by its position counted from 1, so index 2 becomes "Scheme 3".
        for (size_t i = 0; i < gm->colorSchemes.size(); ++i)
            dropdownColors->options.push_back(gm->colorSchemes[i].name.empty() ? "Scheme " + std::to_string(i + 1)
                                                                               : gm->colorSchemes[i].name);
        // Sets the same index again just to draw its caption, which could not be shown while the
        // list was empty.
        dropdownColors->SetValueWithoutNotify(dropdownColors->value());
    }
    SetActive(colorSettingsMenu, true);
}

void MainMenuView::OpenCamSettingsMenu() {
    SetActive(mainButtons, false);
    // The fields take the camera's present values each time the page opens. The two arrays pair up
    // by index, so their order must agree. Without a camera the fields keep their last text.
    if (MainCamera* cam = Camera()) {
        UiInputField* fields[] = {adCamPosX, adCamPosY, adCamPosZ, adCamRotX, adCamRotY, adCamRotZ};
        const float values[] = {cam->m_adCamPos.x, cam->m_adCamPos.y, cam->m_adCamPos.z,
                                cam->m_adCamRot.x, cam->m_adCamRot.y, cam->m_adCamRot.z};
        for (int i = 0; i < 6; ++i)
            if (fields[i]) fields[i]->SetTextWithoutNotify(engine::FormatGeneral(values[i]));
    }
    SetActive(cameraSettingsMenu, true);
}

// Leaves the debug menu itself open; only the pages inside it change places.
void MainMenuView::BackToMainMenu() {
    SetActive(mainButtons, true);
    SetActive(cameraSettingsMenu, false);
    SetActive(colorSettingsMenu, false);
}

void MainMenuView::SetCohort(int cohort) {
    if (GameManager* gm = GameManager::Instance()) gm->SetCohort(cohort);
    // Nothing in the panel switches this message off again once a cohort has been picked.
    if (restartText) restartText->SetEnabled(true);
}

void MainMenuView::ToggleColorOverride(bool toggle) {
    // The port gets the chosen scheme along with the switch, so turning the override on needs no
    // second tap on the drop-down.
    if (DevelopmentControlsPort* dev = Dev()) dev->ToggleColorOverride(toggle, dropdownColors ? dropdownColors->value() : 0);
}

void MainMenuView::SetColorScheme(int scheme) {
    GameManager* gm = GameManager::Instance();
    // Only the last scheme can be edited. With four schemes, index 3 opens the editor and 0 to 2
    // close it; without a manager or schemes it is closed as well.
    if (gm && !gm->colorSchemes.empty() && scheme == int(gm->colorSchemes.size()) - 1) {
        SetActive(colorEditor, true);
        if (colorWaterToggle) colorWaterToggle->SetIsOn(gm->colorSchemes.back().colorWater);
    } else {
        SetActive(colorEditor, false);
    }
    if (DevelopmentControlsPort* dev = Dev()) dev->SetColorScheme(scheme);
}

void MainMenuView::ApplyColors() {
    // Once the pickers are hidden, CopyPickerColors no longer takes any colour from them.
    SetActive(fcpSky, false);
    SetActive(fcpGround, false);
    SetActive(fcpWater, false);
    if (DevelopmentControlsPort* dev = Dev()) dev->ApplyColors();
}

// Works as a switch for one picker: the other two are closed first, so at most one is open, and a
// second press on the same button closes it.
void MainMenuView::EditColor(UiColorPicker* picker, UiColorPicker* other1, UiColorPicker* other2, int channel) {
    SetActive(other1, false);
    SetActive(other2, false);
    if (!picker) return;
    if (IsActive(picker)) {
        SetActive(picker, false);
        return;
    }
    // The picker takes the scheme's colour before it is shown. CopyPickerColors copies from
    // visible pickers, so opening first could let an old choice overwrite the scheme.
    if (const ColorScheme* s = EditableScheme())
        picker->SetColor(engine::ToColor(channel == 0 ? s->skyColor : channel == 1 ? s->groundColor : s->waterColor));
    SetActive(picker, true);
}

void MainMenuView::EditSkyColor() { EditColor(fcpSky, fcpGround, fcpWater, 0); }
void MainMenuView::EditGroundColor() { EditColor(fcpGround, fcpSky, fcpWater, 1); }
void MainMenuView::EditWaterColor() { EditColor(fcpWater, fcpSky, fcpGround, 2); }

void MainMenuView::CopyPickerColors() {
    ColorScheme* s = EditableScheme();
    if (!s) return;
    // IsActive comes first because it also guards against a null picker. The second test adds the
    // parents' state: a picker left open when Back hides the page is still active in itself but
    // must not write to the scheme.
    if (IsActive(fcpSky) && fcpSky->gameObject()->activeInHierarchy()) s->skyColor = engine::ToColor32(fcpSky->color);
    if (IsActive(fcpGround) && fcpGround->gameObject()->activeInHierarchy()) s->groundColor = engine::ToColor32(fcpGround->color);
    if (IsActive(fcpWater) && fcpWater->gameObject()->activeInHierarchy()) s->waterColor = engine::ToColor32(fcpWater->color);
}

namespace {
// The copies show the editable scheme's water switch from before the copy, as the panel always has.
void ShowEditableWater(engine::Toggle* toggle) {
    if (const ColorScheme* s = EditableScheme(); s && toggle) toggle->SetIsOn(s->colorWater);
}
}  // namespace

void MainMenuView::CopyColors1() {
    ShowEditableWater(colorWaterToggle);
    if (DevelopmentControlsPort* dev = Dev()) dev->CopyColors1();
}
void MainMenuView::CopyColors2() {
    ShowEditableWater(colorWaterToggle);
    if (DevelopmentControlsPort* dev = Dev()) dev->CopyColors2();
}
void MainMenuView::CopyColors3() {
    ShowEditableWater(colorWaterToggle);
    if (DevelopmentControlsPort* dev = Dev()) dev->CopyColors3();
}

void MainMenuView::SetAdStartAge(float age) {
    // The label is the age field's own text, so the number shown is the one that was parsed and
    // stored.
    if (startAgeLabel) startAgeLabel->text = engine::FormatGeneral(age);
    if (GameManager* gm = GameManager::Instance()) gm->startAge = age;
}

void MainMenuView::ResetAdCam() {
    if (DevelopmentControlsPort* dev = Dev()) dev->ResetAdCam();
    // Opening the page again after the reset makes the fields read the camera's values afresh; in
    // the other order they would show those from before it.
    OpenCamSettingsMenu();
}

// Each use defines a handler that passes its value unchanged to the port method of the same name,
// so a new switch needs that name in both classes. Without a port the call does nothing.
#define FORWARD(Name, Type)                                                   \
    void MainMenuView::Name(Type value) {                                     \
        if (DevelopmentControlsPort* dev = Dev()) dev->Name(value);           \
    }
FORWARD(ToggleAdCam, bool)
FORWARD(ToggleOverrideAge, bool)
FORWARD(ToggleSassyFemale, bool)
FORWARD(ToggleHideUI, bool)
FORWARD(ToggleColorWater, bool)
FORWARD(ToggleLevelOverride, bool)
FORWARD(ToggleNoEnvironment, bool)
FORWARD(SetGameLevel, const std::string&)
FORWARD(SetCamPosX, const std::string&)
FORWARD(SetCamPosY, const std::string&)
FORWARD(SetCamPosZ, const std::string&)
FORWARD(SetCamRotX, const std::string&)
FORWARD(SetCamRotY, const std::string&)
FORWARD(SetCamRotZ, const std::string&)
#undef FORWARD

void MainMenuView::FinishEditAge() {
    // Stepping the age field only stores the number in the game manager; this separate press is
    // what tells the development controls that editing is over.
    if (DevelopmentControlsPort* dev = Dev()) dev->FinishEditAge();
}

void MainMenuView::SetCharacter(int character) {
    // The drop-down's index is passed as it is, so 0 stands for Boy and 1 for Girl, in the order
    // of the options in BuildDebugPanel.
    if (GameManager* gm = GameManager::Instance()) gm->SetCharacter(character);
}

void MainMenuView::ToggleAgeQuicker(bool toggle) {
    // This switch and the next set a flag on the game manager itself and do not go through the
    // port.
    if (GameManager* gm = GameManager::Instance()) gm->ageQuicker = toggle;
}

void MainMenuView::ToggleHidePlayerLabel(bool toggle) {
    if (GameManager* gm = GameManager::Instance()) gm->hidePlayerLabel = toggle;
}

// ---- building ----

void MainMenuView::BuildDebugPanel(MainMenuView* view, engine::Transform* root) {
    using namespace ui_style;
    using namespace dev_panel;
    engine::Image* panel = engine::Ui::MakeImage(root, "DebugMenu", Anchors::Stretch(), {0, 0}, {0, 0}, Rgb(16, 12, 36, 235));
    view->debugMenu = panel->gameObject();
    engine::Ref<MainMenuView> self(view);
    auto onClick = [view](engine::Button* b, void (MainMenuView::*handler)()) { b->onClick.AddListener(view, handler); };
    auto onToggle = [view](engine::Toggle* t, void (MainMenuView::*handler)(bool)) { t->onValueChanged.AddListener(view, handler); };
    auto onText = [view](UiInputField* f, void (MainMenuView::*handler)(const std::string&)) { f->onEndEdit.AddListener(view, handler); };
    // Every page covers the whole panel, so the pages lie on top of each other and the open and
    // back handlers must keep just one of them visible.
    auto page = [&](const std::string& name, const std::string& title) {
        engine::Transform* t = engine::Ui::MakeRect(panel->transform(), name, Anchors::Stretch(), {0, 0}, {0, 0})->transform();
        Title(t, "Title", Anchors::Top(), {0, -70}, {1000, 110}, title, 64, kGold);
        return t;
    };
    // Row n of a page sits at -200 - 112n: -200, -312, -424 and so on. Rows are 104 high, which
    // leaves 8 units between them.
    constexpr float kTop = -200, kStep = 112;

    // The switches.
    engine::Transform* main = page("MainButtons", "Development");
    view->mainButtons = main->gameObject();
    view->restartText = Label(main, "RestartText", Anchors::Top(), {0, -140}, {1000, 60}, "Restart the game to apply the cohort", 34, kOrange);
    view->restartText->SetEnabled(false);
    // One running position shared by all three pages. The row helpers hold it by reference and
    // move it down after each row, so it has to be set back to kTop when a new page begins.
    float y = kTop;
    auto row = [&](const std::string& name, const std::string& label) {
        engine::Transform* r = Row(main, name, y, label);
        y -= kStep;
        return r;
    };
    // Keep these options in step with the table in OpenDebugMenu, which selects them by index.
    view->dropdown = RowDropdown(row("Cohort", "Cohort"), "Dropdown", {"None", "RVIncremental", "LifeChoices", "CharacterShop", "ControlV1.1"});
    view->dropdown->onValueChanged.AddListener(view, &MainMenuView::SetCohort);
    engine::Transform* levelRow = row("LevelOverride", "Play level");
    onToggle(RowToggle(levelRow, "LevelOverrideToggle", false), &MainMenuView::ToggleLevelOverride);
    UiInputField* levelField = RowField(levelRow, "GameLevel", 1.f);
    // Moves the field left to make room for the 100 wide toggle at the right end of the same row.
    levelField->transform()->SetLocalPositionX(-140.f);
    levelField->SetTextWithoutNotify("0");
    onText(levelField, &MainMenuView::SetGameLevel);
    engine::Transform* ageRow = row("StartAge", "Start age (months)");
    onToggle(RowToggle(ageRow, "OverrideStartAgeToggle", false), &MainMenuView::ToggleOverrideAge);
    // Ages are in months, so a step of 12 moves the start age by a year.
    UiInputField* ageField = RowField(ageRow, "AgeField", 12.f);
    ageField->transform()->SetLocalPositionX(-140.f);
    view->startAgeLabel = ageField->textComponent;
    // Wired by hand because SetAdStartAge takes a number while the field reports text; text that
    // does not parse becomes 0.
    ageField->onEndEdit.AddListener([self](const std::string& text) {
        if (MainMenuView* v = self.Get()) v->SetAdStartAge(engine::ParseFloat(text).value_or(0.f));
    });
    onClick(RowButton(row("FinishAge", "Start age in force"), "FinishEditAge", "Rebuild", 0, 300), &MainMenuView::FinishEditAge);
    // Each switch under its own name, so QA can find and tap it.
    struct Switch {
        const char* label;
        const char* name;
        void (MainMenuView::*handler)(bool);
    };
    const Switch toggles[] = {{"Age quicker", "AgeQuickerToggle", &MainMenuView::ToggleAgeQuicker},
                              {"Hide player label", "HidePlayerLabelToggle", &MainMenuView::ToggleHidePlayerLabel},
                              {"Hide UI", "HideUIToggle", &MainMenuView::ToggleHideUI},
                              {"No environment", "NoEnvironmentToggle", &MainMenuView::ToggleNoEnvironment},
                              {"Sassy runner", "SassyRunnerToggle", &MainMenuView::ToggleSassyFemale},
                              {"Advert camera", "AdCameraToggle", &MainMenuView::ToggleAdCam}};
    // The label also serves as the row's object name. A further switch needs only a new entry in
    // the table and a handler that takes a bool.
    for (const Switch& t : toggles) onToggle(RowToggle(row(t.label, t.label), t.name, false), t.handler);
    UiDropdown* character = RowDropdown(row("Character", "Character"), "CharacterDropdown", {"Boy", "Girl"});
    character->onValueChanged.AddListener(view, &MainMenuView::SetCharacter);
    engine::Transform* pages = row("Pages", "");
    onClick(RowButton(pages, "ColorsButton", "Colours", 640, 300), &MainMenuView::OpenColorSettingsMenu);
    onClick(RowButton(pages, "CameraButton", "Camera", 320, 300), &MainMenuView::OpenCamSettingsMenu);
    onClick(RowButton(pages, "CloseButton", "Close", 0, 300), &MainMenuView::CloseDebugMenu);

    // Colours.
    engine::Transform* colors = page("ColorSettingsMenu", "Colours");
    view->colorSettingsMenu = colors->gameObject();
    y = kTop;
    auto colorRow = [&](const std::string& name, const std::string& label) {
        engine::Transform* r = Row(colors, name, y, label);
        y -= kStep;
        return r;
    };
    onToggle(RowToggle(colorRow("Override", "Override colours"), "OverrideColorsToggle", false), &MainMenuView::ToggleColorOverride);
    // Starts empty and is filled by OpenColorSettingsMenu. Until then a tap yields index 0, which
    // is already the value, so no event is raised.
    view->dropdownColors = RowDropdown(colorRow("Scheme", "Scheme"), "DropdownColors", {});
    view->dropdownColors->onValueChanged.AddListener(view, &MainMenuView::SetColorScheme);
    engine::Transform* copies = colorRow("Copies", "Copy scheme");
    onClick(RowButton(copies, "Copy1", "1", 320, 140), &MainMenuView::CopyColors1);
    onClick(RowButton(copies, "Copy2", "2", 160, 140), &MainMenuView::CopyColors2);
    onClick(RowButton(copies, "Copy3", "3", 0, 140), &MainMenuView::CopyColors3);
    // Groups the rows and pickers that only make sense for the editable scheme, so SetColorScheme
    // can show or hide them together. It covers the whole page, so its rows can carry on with the
    // same running `y`.
    engine::Transform* editor = engine::Ui::MakeRect(colors, "ColorEditor", Anchors::Stretch(), {0, 0}, {0, 0})->transform();
    view->colorEditor = editor->gameObject();
    engine::Transform* edits = Row(editor, "Edit", y, "Edit");
    y -= kStep;
    onClick(RowButton(edits, "EditSky", "Sky", 440, 200), &MainMenuView::EditSkyColor);
    onClick(RowButton(edits, "EditGround", "Ground", 220, 200), &MainMenuView::EditGroundColor);
    onClick(RowButton(edits, "EditWater", "Water", 0, 200), &MainMenuView::EditWaterColor);
    view->colorWaterToggle = RowToggle(Row(editor, "Water", y, "Coloured water"), "ColorWaterToggle", true);
    y -= kStep;
    onToggle(view->colorWaterToggle, &MainMenuView::ToggleColorWater);
    // Three rows of the page and two of the editor bring `y` to -760, which puts the pickers at
    // -870. All three share that place, as EditColor keeps no more than one open.
    const float pickerY = y - 110;
    view->fcpSky = ColorPicker(editor, "SkyPicker", {0, pickerY});
    view->fcpGround = ColorPicker(editor, "GroundPicker", {0, pickerY});
    view->fcpWater = ColorPicker(editor, "WaterPicker", {0, pickerY});
    for (UiColorPicker* p : {view->fcpSky, view->fcpGround, view->fcpWater}) p->gameObject()->SetActive(false);
    view->colorEditor->SetActive(false);
    // Placed at a fixed height below the pickers instead of at the running `y`, so Apply and Back
    // stay put whether the editor is shown or not.
    engine::Transform* colorEnd = Row(colors, "End", -1500, "");
    onClick(RowButton(colorEnd, "ApplyColors", "Apply", 320, 300), &MainMenuView::ApplyColors);
    onClick(RowButton(colorEnd, "Back", "Back", 0, 300), &MainMenuView::BackToMainMenu);
    view->colorSettingsMenu->SetActive(false);

    // The advert camera.
    engine::Transform* camera = page("CameraSettingsMenu", "Advert camera");
    view->cameraSettingsMenu = camera->gameObject();
    y = kTop;
    // Pointers to the view's own members, so the loop can store each new field in its place. This
    // array and the three below are read with one index: 0 to 2 for position, 3 to 5 for rotation.
    engine::Ptr<UiInputField>* fields[] = {&view->adCamPosX, &view->adCamPosY, &view->adCamPosZ, &view->adCamRotX, &view->adCamRotY, &view->adCamRotZ};
    void (MainMenuView::*setters[])(const std::string&) = {&MainMenuView::SetCamPosX, &MainMenuView::SetCamPosY, &MainMenuView::SetCamPosZ,
                                                           &MainMenuView::SetCamRotX, &MainMenuView::SetCamRotY, &MainMenuView::SetCamRotZ};
    const char* labels[] = {"Position x", "Position y", "Position z", "Rotation x", "Rotation y", "Rotation z"};
    const char* names[] = {"CamPosX", "CamPosY", "CamPosZ", "CamRotX", "CamRotY", "CamRotZ"};
    for (int i = 0; i < 6; ++i) {
        *fields[i] = RowField(Row(camera, labels[i], y, labels[i]), names[i], i < 3 ? 0.25f : 1.f);
        onText(*fields[i], setters[i]);
        y -= kStep;
    }
    engine::Transform* camEnd = Row(camera, "End", y, "");
    onClick(RowButton(camEnd, "ResetAdCam", "Reset", 320, 300), &MainMenuView::ResetAdCam);
    onClick(RowButton(camEnd, "Back", "Back", 0, 300), &MainMenuView::BackToMainMenu);
    view->cameraSettingsMenu->SetActive(false);

    // The main page is left active inside the hidden panel, so it is what appears when
    // OpenDebugMenu shows the panel.
    view->debugMenu->SetActive(false);
}

}  // namespace game
