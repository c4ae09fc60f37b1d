/*
 * Builds the settings pop-up and runs its rows. The gear button makes the pop-up from a registered
 * template when it wakes and shows it on a tap; showing switches the content on, which enables the
 * handlers, and each Refresh then copies the stored setting into its widget. Taps travel the other
 * way, from the widget's event through the handler to the sound, vibration or consent service. The
 * content is switched off again once the fade is over, and the next opening depends on that to
 * refresh the rows. Colours are read from the theme files when the tinted images wake.
 */
#include "game/ui/settings_panel.h"

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/services/brinekit.h"
#include "game/services/field_table.h"
#include "game/services/sound_manager.h"
#include "game/services/vibration_manager.h"
#include "game/ui/main_canvas_view.h"

namespace game::quillon::visual::ui {

using engine::Anchors;

// ---- handlers ----

void SettingsHandler::SetIsActive(bool active) {
    // The wish is stored even if no row is found, so IsActive reports what was asked for and not
    // what is on screen.
    m_isActive = active;
    // The search up the hierarchy runs once per handler and a miss is remembered too, so a
    // ListSubElement added after the first call is not picked up.
    if (!m_searchedRow) {
        m_searchedRow = true;
        m_subElement = GetComponentInParent<ListSubElement>();
    }
    if (ListSubElement* row = m_subElement.Get()) row->gameObject()->SetActive(active);
    else engine::Log::Warning("A settingsHandler requires a listSubElement to use IsActive");
}

// Without a Button on the same object the handler stays unwired: m_button is null and taps do not
// reach it.
void ButtonHandler::Initialize() {
    m_button = GetComponent<engine::Button>();
    if (!m_button) return;
    // The listener holds a Ref and looks the handler up at each click, so a click that comes after
    // the handler is destroyed does nothing instead of using a dead pointer.
    engine::Ref<ButtonHandler> self(this);
    m_button->onClick.AddListener([self] {
        if (ButtonHandler* h = self.Get()) h->OnButtonClicked();
    });
}

// Works like the button version, but passes on the toggle's new value. Only changes that raise
// onValueChanged arrive here, which is why the Refresh methods can set the toggle silently.
void ToggleHandler::Initialize() {
    m_toggle = GetComponent<engine::Toggle>();
    if (!m_toggle) return;
    engine::Ref<ToggleHandler> self(this);
    m_toggle->onValueChanged.AddListener([self](bool on) {
        if (ToggleHandler* h = self.Get()) h->OnButtonClicked(on);
    });
}

// ---- rows ----

void SettingsButton::Awake() {
    // This Awake replaces the base one, which would have called Initialize, so the click has to be
    // wired here, before the early return below.
    Initialize();
    engine::Scene* scene = engine::Scene::Active();
    if (!scene || scene->FindObjectOfType<PopUpSettings>(true) || !m_settingsCanvasTemplate) return;
    engine::GameObject* canvas = engine::Instantiate(m_settingsCanvasTemplate);
    m_popUpSettings = canvas->GetComponentInChildren<PopUpSettings>(true);
}

void SettingsButton::OnButtonClicked() {
    if (m_popUpSettings) m_popUpSettings->Show();
}

void CloseSettingsButton::OnButtonClicked() {
    if (PopUpSettings* popUp = PopUpSettings::Instance()) popUp->Hide();
}

// Setting the toggle without notifying keeps a mere refresh from coming back through
// OnButtonClicked and storing the value again. The manager keeps an "off" flag, hence the
// negation; with no sound manager the switch shows on.
void SoundToggle::Refresh() {
    SetIsActive(true);
    SoundManager* sound = SoundManager::Instance();
    if (m_toggle) m_toggle->SetIsOnWithoutNotify(!(sound && sound->SoundOff()));
}

void SoundToggle::OnButtonClicked(bool isSelected) {
    if (SoundManager* sound = SoundManager::Instance()) sound->OnSoundChanged(isSelected);
}

// The stored flag means "off" here as well, so it is negated for the toggle and set without
// raising the change event.
void HapticToggle::Refresh() {
    SetIsActive(true);
    if (m_toggle) m_toggle->SetIsOnWithoutNotify(!VibrationManager::VibrateOff());
}

void HapticToggle::OnButtonClicked(bool isSelected) { VibrationManager::OnVibrationChange(isSelected); }

// Replaces the button base's Refresh, which would show the row at once: here the row is left as it
// is until the services layer answers. The answer may come after the pop-up is gone, so the
// callback goes through a Ref.
void WithdrawConsentButton::Refresh() {
    engine::Ref<WithdrawConsentButton> self(this);
    Brinekit::RequestGdprApplicability([self](bool applies) {
        if (WithdrawConsentButton* b = self.Get()) b->SetIsActive(applies);
    });
}

// The cross-promotion is taken down before the consent screen opens and put back from that
// screen's callback, except in the China app. The pop-up is hidden at once and not faded.
void WithdrawConsentButton::OnButtonClicked() {
    Brinekit::HideCrossPromo();
    Brinekit::ShowGDPRSettings([] {
        if (!Brinekit::IsChinaApp()) Brinekit::ShowCrossPromo();
    });
    if (PopUpSettings* popUp = PopUpSettings::Instance()) popUp->HideInstant();
}

// ---- the pop-up ----

void PopUpSettings::Show() {
    // Switching the content on comes first because it enables the rows, and their OnEnable loads
    // the stored values before the view starts to appear.
    if (m_content) m_content->SetActive(true);
    View::Show();
}

void PopUpSettings::Update() {
    View::Update();
    // Put away once faded out, so the next opening enables (and refreshes) every row again.
    if (!m_visible && !m_inTransition && m_content && m_content->activeSelf()) m_content->SetActive(false);
}

// ---- theme colours ----

const FieldTable<SettingsThemeData>& SettingsThemeData::Fields() {
    using T = SettingsThemeData;
    // The table is built on the first call and shared from then on; each entry ties a JSON field
    // name to the member it fills.
    static const FieldTable<T> fields{
        {"m_MainColor", &T::m_mainColor},
        {"m_SecondaryColor", &T::m_secondaryColor},
    };
    return fields;
}

SettingsThemeData SettingsThemeData::FromJson(const engine::JsonReader& root) { return Fields().Read(root); }

std::vector<SettingsThemeData> SettingsThemeData::LoadAll() {
    std::vector<SettingsThemeData> out;
    // The try block sits inside the loop, so one unreadable theme costs only itself: with three
    // files and a bad second one, the first and third are returned.
    for (const std::string& name : engine::Resources::List("ThemeData")) {
        try {
            out.push_back(FromJson(engine::Resources::Open("ThemeData/" + name)));
        } catch (const std::exception& e) {
            engine::Log::Error(std::string(e.what()) + "; that theme is left out");
        }
    }
    return out;
}

// Each colour component loads the themes for itself, so one pop-up reads the folder four times:
// once for the panel and once for each of its three rows. The first theme in the list wins; with
// an empty list SetColor does nothing.
void SettingsColor::Initialize() {
    m_themesData = SettingsThemeData::LoadAll();
    if (m_themesData.empty()) engine::Log::Error("ThemeData: no settings theme found; the pop-up keeps its built colours");
    else m_themeData = m_themesData.front();
}

namespace {
// Maps byte channels to the 0 to 1 range the images use, so 48 becomes about 0.19 and 255 becomes
// 1.
glm::vec4 Vec(engine::Color32 c) { return glm::vec4(c.r, c.g, c.b, c.a) / 255.f; }
}  // namespace

void MainSettingsColor::Initialize() {
    SettingsColor::Initialize();
    m_image = GetComponent<engine::Image>();
}
void MainSettingsColor::SetColor() {
    if (m_image && !m_themesData.empty()) m_image->color = Vec(m_themeData.m_mainColor);
}

// Anchors and pivot move together to one end of the track, so the offset of 10 is a margin from
// that end whatever the track's width. The state drawn is kept in m_shown for LateUpdate to
// compare.
void SwitchLook::Refresh() {
    const bool isOn = toggle && toggle->isOn();
    if (engine::RectTransform* k = knob) {
        k->anchorMin = k->anchorMax = k->pivot = {isOn ? 1.f : 0.f, 0.5f};
        k->anchoredPosition = {isOn ? -10.f : 10.f, 0.f};
    }
    if (engine::Text* t = on) t->gameObject()->SetActive(isOn);
    if (engine::Text* t = off) t->gameObject()->SetActive(!isOn);
    m_shown = isOn;
}

// The state is polled because SetIsOnWithoutNotify raises no event; a listener would miss the
// rows' own refreshes and leave the knob on the wrong side.
void SwitchLook::LateUpdate() {
    if (toggle && toggle->isOn() != m_shown) Refresh();
}

void SecondarySettingsColor::Initialize() {
    SettingsColor::Initialize();
    m_image = GetComponent<engine::Image>();
}
void SecondarySettingsColor::SetColor() {
    if (m_image && !m_themesData.empty()) m_image->color = Vec(m_themeData.m_secondaryColor);
}

// ---- building ----

namespace {

// A switch: a grey track with its knob on the left and "OFF" beside it, or green with the knob on
// the right and "ON"; one knob, so off never looks like on in another colour.
engine::Toggle* Switch(engine::Transform* parent, const std::string& name, glm::vec2 pos) {
    using namespace ui_style;
    engine::Toggle* t = engine::Ui::MakeToggle(parent, name, Anchors::Right(), pos, {220, 110}, true, kGrey, kGreen);
    engine::Image* track = t->GetComponent<engine::Image>();
    track->sprite = "pill";
    auto* look = t->gameObject()->AddComponent<SwitchLook>();
    look->toggle = t;
    if (engine::Transform* check = t->transform()->Find("Checkmark")) {
        auto* rect = check->gameObject()->GetComponent<engine::RectTransform>();
        // Anchored to both corners with no extra size, the checkmark covers the whole track, so it
        // serves as the green "on" face over the grey one.
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->anchoredPosition = {0, 0};
        rect->sizeDelta = {0, 0};
        if (auto* img = check->gameObject()->GetComponent<engine::Image>()) img->sprite = "pill";
    }
    look->on = Keyed(Label(t->transform(), "OnLabel", Anchors::Left(), {16, 2}, {110, 80}, "", 38, kWhite), "UI.On");
    look->off = Keyed(Label(t->transform(), "OffLabel", Anchors::Right(), {-16, 2}, {110, 80}, "", 38, kInk), "UI.Off");
    for (engine::Text* word : {look->on.Get(), look->off.Get()}) {
        word->autoSize = true;
        word->autoSizeMin = 20;
        word->autoSizeMax = 38;
    }
    look->knob = Plate(t->transform(), "Knob", Anchors::Left(), {10, 0}, {90, 90}, kWhite, "circle")->GetComponent<engine::RectTransform>();
    // Drawn once here so that the knob, the words and m_shown agree with the toggle from the
    // start.
    look->Refresh();
    return t;
}

// Makes a row without its control. The ListSubElement is what a handler added below the row finds
// when it searches upwards, and so what SetIsActive shows or hides. Rows are 150 high and their
// callers place them 170 apart, which leaves gaps of 20.
engine::Transform* Row(engine::Transform* list, const std::string& name, float y, const std::string& icon, const std::string& key) {
    using namespace ui_style;
    engine::Image* row = Plate(list, name, Anchors::Top(), {0, y}, {760, 150}, kPanel, "rounded");
    row->gameObject()->AddComponent<ListSubElement>();
    row->gameObject()->AddComponent<SecondarySettingsColor>();
    Plate(row->transform(), "Icon", Anchors::Left(), {30, 0}, {96, 96}, kWhite, icon);
    engine::Text* label = Label(row->transform(), "Label", Anchors::Left(), {150, 0}, {340, 110}, "", 56, kWhite, engine::TextAnchor::MiddleLeft);
    label->autoSize = true;
    label->autoSizeMin = 30;
    label->autoSizeMax = 56;
    Keyed(label, key);
    return row->transform();
}

void BuildSettingsCanvas(engine::GameObject& root) {
    using namespace ui_style;
    engine::Canvas* canvas = engine::Ui::MakeCanvas("SettingsCanvas", 60, root.transform());
    engine::RectTransform* popRect = engine::Ui::MakeRect(canvas->transform(), "PopUpSettings", Anchors::Stretch(), {0, 0}, {0, 0});
    engine::GameObject* pop = popRect->gameObject();
    auto* group = pop->AddComponent<engine::CanvasGroup>();
    // The pop-up starts invisible and lets taps through to the menu until it is shown.
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
    engine::RectTransform* content = engine::Ui::MakeRect(popRect->transform(), "Content", Anchors::Stretch(), {0, 0}, {0, 0});
    // The dim takes the taps meant for the menu below while the pop-up is open.
    engine::Ui::MakeImage(content->transform(), "Dim", Anchors::Stretch(), {0, 0}, {0, 0}, kBackdrop, "white");
    engine::Image* panel = Plate(content->transform(), "Panel", Anchors::Center(), {0, 60}, {860, 980}, Rgb(48, 40, 96), "rounded");
    panel->raycastTarget = true;
    panel->gameObject()->AddComponent<MainSettingsColor>();
    engine::Transform* p = panel->transform();
    engine::Text* title = Title(p, "Title", Anchors::Top(), {0, -50}, {700, 130}, "", 84, kWhite);
    Keyed(title, "UI.Settings");
    // The title's shadow is a text of its own, so it needs the same key or it would stay blank
    // behind the title.
    if (engine::Transform* shadow = p->Find("TitleShadow")) Keyed(shadow->gameObject()->GetComponent<engine::Text>(), "UI.Settings");

    engine::Transform* sound = Row(p, "SoundRow", -200, "icon_sound", "UI.Sound");
    Switch(sound, "SoundToggle", {-30, 0})->gameObject()->AddComponent<SoundToggle>();
    engine::Transform* haptics = Row(p, "HapticRow", -370, "icon_vibrate", "UI.Haptics");
    Switch(haptics, "HapticToggle", {-30, 0})->gameObject()->AddComponent<HapticToggle>();
    engine::Transform* consent = Row(p, "ConsentRow", -540, "icon_gear", "UI.Privacy");
    engine::Button* withdraw = Button(consent, "WithdrawConsentButton", Anchors::Right(), {-30, 0}, {260, 110}, kOrange, " ", 48);
    Keyed(ButtonLabel(withdraw), "UI.Manage");
    withdraw->gameObject()->AddComponent<WithdrawConsentButton>();

    engine::Button* close = Button(p, "CloseSettingsButton", Anchors::Bottom(), {0, 50}, {420, 130}, kGreen, " ", 60);
    Keyed(ButtonLabel(close), "UI.Close");
    // The close button is in no row, so it carries its own marker; without one its Refresh would
    // find nothing above it and log a warning.
    close->gameObject()->AddComponent<ListSubElement>();
    close->gameObject()->AddComponent<CloseSettingsButton>();

    auto* view = pop->AddComponent<PopUpSettings>();
    view->m_group = group;
    view->m_content = content->gameObject();
    // Built closed: the first Show then switches the content on, and that change is what enables
    // the rows.
    content->gameObject()->SetActive(false);
}

}  // namespace

void RegisterSettingsCanvas() { engine::Templates::Register(kSettingsCanvasTemplate, BuildSettingsCanvas); }

SettingsButton* BuildSettingsButton(engine::Transform* parent, engine::Anchors anchors, glm::vec2 pos, float size) {
    using namespace ui_style;
    // Registering on demand lets the gear be built without an earlier call to
    // RegisterSettingsCanvas, and the check keeps a second gear from registering the template
    // again.
    if (!engine::Templates::Has(kSettingsCanvasTemplate)) RegisterSettingsCanvas();
    engine::Button* b = engine::Ui::MakeButton(parent, "SettingsButton", anchors, pos, {size, size}, kShadow, "");
    b->GetComponent<engine::Image>()->sprite = "circle";
    Plate(b->transform(), "Icon", Anchors::Center(), {0, 0}, {size * 0.66f, size * 0.66f}, kWhite, "icon_gear");
    // The template is set before the button wakes: it makes the pop-up when it is created.
    engine::GameObject* g = b->gameObject();
    const bool wasActive = g->activeSelf();
    g->SetActive(false);
    g->AddComponent<ListSubElement>();  // the gear is a row of its own
    auto* button = g->AddComponent<SettingsButton>();
    button->m_settingsCanvasTemplate = engine::Templates::Get(kSettingsCanvasTemplate);
    g->SetActive(wasActive);
    return button;
}

}  // namespace game::Quillon::Visual::UI
