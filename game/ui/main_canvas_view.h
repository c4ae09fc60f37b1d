#pragma once
// The main canvas every screen of the game sits on, and its switch: the fortune-cookie scene hides
// the whole canvas while it is open and shows it again when the player refuses the cookie.
//
// BuildMainCanvas makes the canvas with the level-end backdrop, the HUD, the success and failure
// screens, the UI manager and the loading overlay. Further screens (main menu, shop, ...) are
// added under `root` by their own builders before the phase machine is created; each starts from
// MakeScreenRoot.
//
// `ui_style` is the look those builders share: one palette, bold labels, buttons with a bevel.
#include <string>

#include <glm/glm.hpp>

#include "engine/singleton.h"
#include "engine/ui.h"

namespace engine {
class Scene;
}

namespace game {

struct UiSettings;
class UIManager;
class InGameView;
class SuccessView;
class FailureView;

class MainCanvasView : public engine::SingletonMB<MainCanvasView> {
public:
    engine::Ptr<engine::CanvasGroup> m_group;

    // Takes the group of its own object.
    void Awake() override;

    // At once: invisible and deaf to taps.
    void Hide();
    void Show();
};

// Any window shape: the screens are laid out for a 1080×1920 portrait phone, and the main canvas
// scales that reference so it always fits whole (taller phones get more height, tablets more
// width). On anything wider than a 3:4 tablet — a landscape desktop window, a 5:4 monitor — the
// screens keep the tablet's shape in a centred column, letterboxed by the game's own world on both
// sides, rather than spreading their corners across a wide screen. The level-end dim and the
// loading overlay still cover the whole window.
class PortraitColumn : public engine::ComponentT<PortraitColumn> {
public:
    float maxAspect = 0.75f;  // width / height

    void Awake() override { Fit(); }
    void Update() override { Fit(); }
    void Fit();
};

struct MainCanvas {
    engine::Canvas* canvas = nullptr;
    engine::Transform* root = nullptr;  // the portrait column every screen is built in
    UIManager* uiManager = nullptr;
    InGameView* hud = nullptr;
    SuccessView* success = nullptr;
    FailureView* failure = nullptr;
    engine::GameObject* loadingScreen = nullptr;
};

MainCanvas BuildMainCanvas(engine::Scene& scene, const UiSettings& settings);

// The root object of a full screen, stretched over the portrait column: inactive, so its builder
// fills it before anything wakes (the builder activates it last), and hidden from the start —
// transparent and deaf to taps — because a freshly loaded scene is drawn once before any start
// step has run, and a screen must not show before its phase shows it.
struct ScreenRoot {
    engine::GameObject* object = nullptr;
    engine::Transform* transform = nullptr;
    engine::CanvasGroup* group = nullptr;
};
ScreenRoot MakeScreenRoot(engine::Transform* column, const std::string& name);

namespace ui_style {

constexpr glm::vec4 Rgb(int r, int g, int b, int a = 255) { return glm::vec4(r, g, b, a) / 255.f; }

inline constexpr glm::vec4 kWhite = Rgb(255, 255, 255);
inline constexpr glm::vec4 kInk = Rgb(34, 30, 56);            // dark text on light art
inline constexpr glm::vec4 kShadow = Rgb(20, 16, 40, 150);    // under labels and buttons
// Plates behind numbers are nearly opaque: through a lighter one, clouds and buildings behind show
// as faint bars across the number.
inline constexpr glm::vec4 kPanel = Rgb(26, 22, 52, 240);
inline constexpr glm::vec4 kBackdrop = Rgb(14, 10, 34, 170);  // level-end dim
inline constexpr glm::vec4 kGold = Rgb(255, 204, 0);
inline constexpr glm::vec4 kGreen = Rgb(52, 199, 89);
inline constexpr glm::vec4 kOrange = Rgb(255, 149, 0);
inline constexpr glm::vec4 kRed = Rgb(255, 69, 58);
inline constexpr glm::vec4 kGrey = Rgb(142, 142, 160);

// A bold label that ignores taps.
engine::Text* Label(engine::Transform* parent, const std::string& name, engine::Anchors anchors, glm::vec2 pos,
                    glm::vec2 size, const std::string& text, int fontSize, glm::vec4 color = kWhite,
                    engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter);
// A label with a soft dark copy under it, for titles over the 3D scene; returns the front label.
engine::Text* Title(engine::Transform* parent, const std::string& name, engine::Anchors anchors, glm::vec2 pos,
                    glm::vec2 size, const std::string& text, int fontSize, glm::vec4 color = kWhite);
// A plate that ignores taps.
engine::Image* Plate(engine::Transform* parent, const std::string& name, engine::Anchors anchors, glm::vec2 pos,
                     glm::vec2 size, glm::vec4 color = kPanel, const std::string& sprite = "pill");
// A see-through group on `object` that lets taps through to the road: plates fade in by its alpha.
engine::CanvasGroup* HiddenGroup(engine::GameObject* object);
// A pill button with a darker bevel along its bottom edge and a bold label.
engine::Button* Button(engine::Transform* parent, const std::string& name, engine::Anchors anchors, glm::vec2 pos,
                       glm::vec2 size, glm::vec4 color, const std::string& label, int fontSize);
// The label of a button made by Button.
engine::Text* ButtonLabel(engine::Button* button);
// A looked-up text, or `fallback` while the table has no entry for the key.
std::string Tr(const std::string& key, const std::string& fallback);
// Has the label translate `key` whenever it is shown, for labels of templates that outlive a
// change of language; returns it.
engine::Text* Keyed(engine::Text* label, const std::string& key);

}  // namespace ui_style

}  // namespace game
