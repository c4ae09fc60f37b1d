/*
 * Assembles the canvas the game's screens live on and supplies the widget helpers their builders
 * share. BuildMainCanvas creates the canvas, then the backdrop, the portrait column, the screens
 * inside it, a separate loading canvas and finally the UI manager, which is wired to objects made
 * in the earlier steps, so the order matters. MainCanvasView switches the whole canvas through its
 * group, and PortraitColumn keeps adjusting the column's width to the window.
 */
#include "game/ui/main_canvas_view.h"

#include "engine/scene.h"
#include "game/level_end/wheel_templates.h"
#include "game/services/localization.h"
#include "game/services/translator.h"
#include "game/ui/failure_view.h"
#include "game/ui/in_game_view.h"
#include "game/ui/success_view.h"
#include "game/ui/ui_manager.h"
#include "game/ui/wheel_of_fortune_view.h"

namespace game {

using engine::Anchors;

void MainCanvasView::Awake() {
    SingletonMB::Awake();
    // The group is used unchecked by Hide and Show, so it has to be on the object before this
    // component wakes; BuildMainCanvas adds it first.
    m_group = GetComponent<engine::CanvasGroup>();
}

// Only the group changes: the object stays active and the screens keep their own states, so Show
// brings back exactly what was there. The loading overlay has its own canvas and is not affected.
void MainCanvasView::Hide() {
    m_group->interactable = false;
    m_group->blocksRaycasts = false;
    m_group->alpha = 0;
}

void MainCanvasView::Show() {
    m_group->interactable = true;
    m_group->blocksRaycasts = true;
    m_group->alpha = 1;
}

void PortraitColumn::Fit() {
    auto* rect = GetComponent<engine::RectTransform>();
    engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
    // Without a canvas there is no size to fit to; as Update calls this again each frame, the fit
    // happens once one is found.
    if (!canvas) return;
    const glm::vec2 size = canvas->Size();
    // The width beyond the allowed aspect. A canvas of 2560 by 1920 allows 1440, so 1120 is taken
    // off; one of 1080 by 1920 is narrower than its limit, and the maximum with 0 keeps the column
    // at full width.
    const float extra = std::max(0.f, size.x - size.y * maxAspect);
    // The column is stretched to its parent, so a negative size delta narrows it. Comparing first
    // means an unchanged window causes no write, although this runs every frame.
    if (rect->sizeDelta.x != -extra || rect->sizeDelta.y != 0.f) rect->sizeDelta = {-extra, 0.f};
}

namespace ui_style {

engine::Text* Label(engine::Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size,
                    const std::string& text, int fontSize, glm::vec4 color, engine::TextAnchor alignment) {
    engine::Text* t = engine::Ui::MakeText(parent, name, anchors, pos, size, text, fontSize, color, alignment);
    t->bold = true;
    return t;
}

engine::Text* Title(engine::Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size,
                    const std::string& text, int fontSize, glm::vec4 color) {
    // Made first so that it lies beneath the front label. It is a separate text and is not
    // returned, so changing the front label later does not change the shadow.
    Label(parent, name + "Shadow", anchors, pos + glm::vec2(0, -8), size, text, fontSize, kShadow);
    return Label(parent, name, anchors, pos, size, text, fontSize, color);
}

engine::Image* Plate(engine::Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size,
                     glm::vec4 color, const std::string& sprite) {
    engine::Image* img = engine::Ui::MakeImage(parent, name, anchors, pos, size, color, sprite);
    // Plates are decoration, often laid over a button; as raycast targets they would take the taps
    // meant for what lies below.
    img->raycastTarget = false;
    return img;
}

engine::Button* Button(engine::Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size,
                       glm::vec4 color, const std::string& label, int fontSize) {
    // The button's own image is the darker bevel; the face sits on it, raised by 12 units.
    glm::vec4 dark(glm::vec3(color) * 0.68f, 1.f);
    // Created with an empty label because the face added next would cover it; the visible label is
    // added after the face.
    engine::Button* b = engine::Ui::MakeButton(parent, name, anchors, pos, size, dark, "", fontSize);
    b->GetComponent<engine::Image>()->sprite = "pill";
    // The face is 12 units shorter than the button and shifted up by 6, so the top edges meet and
    // the bevel shows as a 12-unit strip at the bottom.
    Plate(b->transform(), "Face", Anchors::Stretch(), {0, 6}, {0, -12}, color, "pill");
    if (!label.empty()) Label(b->transform(), "Label", Anchors::Stretch(), {0, 4}, {-24, 0}, label, fontSize);
    return b;
}

// Finds the label by the child name that Button gives it, so the two must stay in step. The result
// is null for a null button or one without such a child.
engine::Text* ButtonLabel(engine::Button* button) {
    engine::Transform* t = button ? button->transform()->Find("Label") : nullptr;
    return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
}

std::string Tr(const std::string& key, const std::string& fallback) {
    std::string text = Localization::instance().GetTranslation(key);
    // A lookup that returns the key itself is taken to mean no entry. A translation spelled
    // exactly like its key therefore also yields the fallback.
    return text == key ? fallback : text;
}

engine::Text* Keyed(engine::Text* label, const std::string& key) {
    if (!label) return label;
    auto* tr = label->gameObject()->AddComponent<Translator>();
    // The key must be set before Translate is called. That call fills in the text now; atEnable
    // covers later showings.
    tr->key = key;
    tr->atEnable = true;
    tr->Translate();
    return label;
}

engine::CanvasGroup* HiddenGroup(engine::GameObject* object) {
    // A new group is added on every call, so call this once per object.
    auto* group = object->AddComponent<engine::CanvasGroup>();
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
    return group;
}

}  // namespace ui_style

ScreenRoot MakeScreenRoot(engine::Transform* column, const std::string& name) {
    engine::RectTransform* rect = engine::Ui::MakeRect(column, name, Anchors::Stretch(), {0, 0}, {0, 0});
    ScreenRoot out;
    out.object = rect->gameObject();
    // Switched off before the group or any screen component is added, so nothing wakes on a
    // half-built screen.
    out.object->SetActive(false);
    out.transform = rect->transform();
    out.group = ui_style::HiddenGroup(out.object);
    return out;
}

MainCanvas BuildMainCanvas(engine::Scene& scene, const UiSettings& settings) {
    MainCanvas out;
    out.canvas = engine::Ui::MakeCanvas("MainCanvas", 10);
    out.canvas->scaler.screenMatch = engine::CanvasScaler::ScreenMatch::Expand;
    // Goes on before MainCanvasView, whose Awake fetches it.
    out.canvas->gameObject()->AddComponent<engine::CanvasGroup>();
    out.canvas->gameObject()->AddComponent<MainCanvasView>();

    // The level-end dim sits under every screen; it stays from the end of a run to the next build.
    engine::GameObject* panel = ui_style::Plate(out.canvas->transform(), "Panel", Anchors::Stretch(), {0, 0}, {0, 0},
                                                ui_style::kBackdrop, "white")
                                    ->gameObject();
    // The backdrop is a child of the canvas, not of the column below, which is why it can dim the
    // full window width.
    panel->SetActive(false);
    engine::RectTransform* column = engine::Ui::MakeRect(out.canvas->transform(), "Screens", Anchors::Stretch(), {0, 0}, {0, 0});
    column->gameObject()->AddComponent<PortraitColumn>();
    out.root = column->transform();

    // Screens made later lie over earlier ones, so the wheel comes after the HUD it is shown on
    // top of.
    out.hud = InGameView::Build(out.root, settings);
    WheelOfFortuneView::Build(out.root, WheelSettings::Get(), settings.autoplayThinkTime);
    out.success = SuccessView::Build(out.root, settings);
    out.failure = FailureView::Build(out.root, settings);

    // The loading overlay sits above every screen and swallows taps while a level is built. It is
    // up from the start: the scene's first frame is drawn before the first build has begun, and
    // the window would otherwise flash the bare sky between the start-up bar and the overlay.
    engine::Canvas* loadingCanvas = engine::Ui::MakeCanvas("LoadingCanvas", 1000);
    loadingCanvas->scaler.screenMatch = engine::CanvasScaler::ScreenMatch::Expand;
    // Uses MakeImage directly: Plate would switch off the raycast target, and taps would pass
    // through the overlay.
    engine::GameObject* overlay = engine::Ui::MakeImage(loadingCanvas->transform(), "LoadingScreen", Anchors::Stretch(), {0, 0},
                                                        {0, 0}, ui_style::Rgb(40, 32, 84))
                                      ->gameObject();
    ui_style::Title(overlay->transform(), "LoadingTitle", Anchors::Center(), {0, 120}, {1000, 200}, "AGE SPRINT", 150,
                    ui_style::kGold);
    ui_style::Label(overlay->transform(), "LoadingText", Anchors::Center(), {0, -80}, {800, 100}, "...", 80);
    out.loadingScreen = overlay;

    engine::GameObject* managerObject = scene.CreateObject("UIManager");
    // Kept inactive while its fields are assigned, so the manager wakes only once all its
    // references are in place.
    managerObject->SetActive(false);
    UIManager* ui = managerObject->AddComponent<UIManager>();
    ui->loadingScreen = overlay;
    ui->panel = panel;
    // The manager borrows the success screen's coin label and the HUD's fever bar, so both screens
    // must be built before this point.
    ui->collectableText = out.success->m_totalCoinsLabel;
    ui->feverBar = out.hud->m_feverBar;
    ui->feverBarFill = out.hud->m_feverBarFill;
    ui->feverBarFillingColor = engine::Pack(settings.feverBarFillingColor);
    ui->feverBarFullColor = engine::Pack(settings.feverBarFullColor);
    managerObject->SetActive(true);
    out.uiManager = ui;
    return out;
}

}  // namespace game
