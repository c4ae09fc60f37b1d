#pragma once
// Screen UI: canvases, rectangles with anchors, groups, images, text, buttons and toggles, and the
// event step that turns touches into clicks. Layout is in canvas units against a portrait reference
// of 1080×1920; the canvas scales that to the screen. Canvas units and screen pixels both have the
// origin at the bottom-left and y up, like touch positions.
//
// Draw order (also the order of hit tests, reversed): canvases by sortingOrder, ties by creation
// order; inside a canvas, hierarchy order depth first, so children draw over their parent and later
// siblings over earlier ones.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/draw_list.h"
#include "engine/event.h"
#include "engine/input.h"
#include "engine/object.h"

namespace engine {

class Canvas;
class Scene;

struct UiRect {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};
    glm::vec2 size() const { return max - min; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// How a canvas maps its units to pixels. ScaleWithScreenSize blends the width and height ratios
// in log space: scale = 2^((1 − match)·log2(screenW / refW) + match·log2(screenH / refH)), so
// match 0 fits the width, 1 fits the height and 0.5 splits the difference evenly. With the Expand
// screen match the scale is the smaller ratio instead, so the whole reference rectangle always
// fits: a taller screen gets more canvas height, a wider one more width.
struct CanvasScaler {
    enum class Mode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatch { MatchWidthOrHeight, Expand };
    Mode mode = Mode::ScaleWithScreenSize;
    ScreenMatch screenMatch = ScreenMatch::MatchWidthOrHeight;
    glm::vec2 referenceResolution{1080.f, 1920.f};
    float matchWidthOrHeight = 0.5f;
    float constantScale = 1.f;  // for ConstantPixelSize
};

namespace detail {
// Tells the draw order that what it was built from may have changed.
void UiChanged();
// A member of graphics and canvases: making, copying or freeing one is such a change, whether
// or not its scene runs hooks for it.
struct UiChangeMark {
    UiChangeMark() { UiChanged(); }
    UiChangeMark(const UiChangeMark&) { UiChanged(); }
    UiChangeMark& operator=(const UiChangeMark&) { return *this; }
    ~UiChangeMark() { UiChanged(); }
};
}  // namespace detail

// A canvas setting that decides the draw order: it reads like its value, and writing a new value
// has the order sorted again.
template <class T>
class OrderField {
public:
    OrderField() = default;
    OrderField(const T& v) : m_value(v) {}
    OrderField(const OrderField&) = default;
    OrderField& operator=(const T& v) {
        if (m_value != v) {
            m_value = v;
            detail::UiChanged();
        }
        return *this;
    }
    OrderField& operator=(const OrderField& o) { return *this = o.m_value; }
    operator const T&() const { return m_value; }

private:
    T m_value{};
};

class Canvas : public ComponentT<Canvas>, public DrawList<Canvas> {
public:
    OrderField<int> sortingOrder = 0;
    // A canvas inside another canvas normally draws as part of it; with this it sorts on its own.
    OrderField<bool> overrideSorting = false;
    CanvasScaler scaler;

    float ScaleFactor() const;  // screen pixels per canvas unit
    glm::vec2 Size() const;     // the whole screen in canvas units
    bool IsRoot() const;        // no canvas above it

    // Switching on or off changes what is drawn.
    void OnEnable() final { detail::UiChanged(); }
    void OnDisable() final { detail::UiChanged(); }

private:
    detail::UiChangeMark m_changeMark;
};

// The rectangle of a UI element relative to its parent's rectangle. The object's Transform supplies
// scale and rotation (about the pivot); its local x/y position adds to anchoredPosition, so code that
// moves an element by its local position works as expected.
class RectTransform : public ComponentT<RectTransform> {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.f};
    glm::vec2 sizeDelta{100.f, 100.f};
    float pressScale = 1;  // transient shrink while a button on this object is held

    UiRect rect() const;  // in the element's own units, origin at the pivot
    // From the element's own units to canvas units (2D affine).
    glm::mat3 LocalToCanvas() const;
    UiRect CanvasRect() const;  // bounding box in canvas units
    UiRect ScreenRect() const;  // bounding box in screen pixels
    bool ContainsScreenPoint(glm::vec2 pixel) const;  // exact for rotated elements
    Canvas* canvas() const;
};

// Layout of any object under a canvas (objects without a RectTransform take their parent's
// rectangle). False when the object is under no canvas.
struct UiLayoutResult {
    glm::mat3 localToCanvas{1.f};
    UiRect localRect;
    Canvas* canvas = nullptr;
};
bool ComputeUiLayout(const GameObject* obj, UiLayoutResult* out);

struct CanvasGroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// One alpha and two input switches for a whole branch. Effective values multiply (alpha) and AND
// (flags) up the chain of enabled groups, stopping after a group that ignores its parents.
class CanvasGroup : public ComponentT<CanvasGroup> {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static CanvasGroupState EffectiveFor(const GameObject* obj);
};

// Something drawn on a canvas.
class Graphic : public Component {
public:
    glm::vec4 color{1.f};
    bool raycastTarget = true;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    float EffectiveAlpha() const;  // colour alpha × group alpha
    bool ContainsScreenPoint(glm::vec2 pixel) const;

    // Switching on or off changes what is drawn.
    void OnEnable() final { detail::UiChanged(); }
    void OnDisable() final { detail::UiChanged(); }

private:
    detail::UiChangeMark m_changeMark;
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// Sprites are names the renderer draws procedurally: "white", "rounded", "circle", "ring",
// "icon_coin", ... Filled images show `fillAmount` (0..1, clamped when drawn) from `fillOrigin`:
// horizontal 0 left / 1 right; vertical 0 bottom / 1 top; radial 0 bottom, 1 right, 2 top, 3 left.
class Image : public ComponentT<Image, Graphic> {
public:
    std::string sprite = "white";
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Text : public ComponentT<Text, Graphic> {
public:
    std::string text;
    int fontSize = 40;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    bool upperCase = false;
    bool lowerCase = false;
    float lineSpacing = 1;
    // Best fit: the renderer shrinks the text between these sizes to fit the rectangle.
    bool autoSize = false;
    int autoSizeMin = 10;
    int autoSizeMax = 40;

    std::string DisplayText() const;  // with the case flag applied (ASCII letters)
};

// Base of tappable widgets.
class Selectable : public Component {
public:
    bool interactable = true;
    Ptr<Graphic> targetGraphic;

    // Taps reach it only while this holds: object active, component enabled, interactable, and the
    // effective group interactable and blocking raycasts.
    bool IsInteractable() const;
    bool isPressed() const { return m_pressed; }
    // A tap it took: the button fired or the toggle changed. Counts every one since creation.
    uint64_t clicksTaken() const { return m_clicks; }
    // Raised by every tap a button or toggle takes, just before it acts on it.
    static inline Event<Selectable*> onAnyTap;
    virtual void OnPointerClick() = 0;
    // Pressed feedback while a finger that began on the widget is over it.
    virtual void SetPressedVisual(bool pressed);

    void OnDisable() override { SetPressedVisual(false); }

protected:
    bool m_pressed = false;
    uint64_t m_clicks = 0;
};

class Button : public ComponentT<Button, Selectable> {
public:
    Event<> onClick;
    float pressedScale = 0.94f;  // the button's rectangle shrinks to this while held

    void OnPointerClick() override;
    void SetPressedVisual(bool pressed) override;
};

class Toggle;

// At most one toggle of a group is on; without allowSwitchOff, tapping the one that is on keeps it on.
class ToggleGroup : public ComponentT<ToggleGroup> {
public:
    bool allowSwitchOff = false;
    std::vector<Toggle*> Toggles() const;  // toggles of this group in the same scene
    bool AnyTogglesOn() const;
};

class Toggle : public ComponentT<Toggle, Selectable> {
public:
    Event<bool> onValueChanged;
    Ptr<Graphic> graphic;  // the check mark: enabled while on
    Ptr<ToggleGroup> group;

    bool isOn() const { return m_isOn; }
    void SetIsOn(bool on);  // notifies listeners when the value changes
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick() override;
    void OnEnable() override { UpdateGraphic(); }

private:
    void Set(bool on, bool notify);
    void UpdateGraphic();
    bool m_isOn = true;
};

// Turns touches into clicks. Runs once per frame from the scene, after touches are derived and
// before the frame hooks. A Button or Toggle fires when a touch began and ended on it (it may
// wander off and come back in between), with the topmost raycast target under the finger deciding
// which widget that is: the nearest enabled widget on that element or above it in the hierarchy.
// Elements whose effective group does not block raycasts are invisible to taps; anything else on
// top hides what is below, even when it is not tappable itself.
class UiEvents {
public:
    static void Process();  // on the active scene
    static void Process(Scene& scene);

    static Graphic* Raycast(glm::vec2 pixel);                // topmost target under a point
    static std::vector<Graphic*> RaycastAll(glm::vec2 pixel);  // every target under it, top first
    static Selectable* HandlerFor(Graphic* hit);
    // Taps that land on UI must not also act on the game world.
    static bool IsPointerOverUi(glm::vec2 pixel);
    static bool IsPointerOverUi(const Touch& touch);
    static bool IsPointerOverUi(int fingerId);
    static Selectable* PressedBy(int fingerId);
    static void ResetForTests();
};

// Anchor presets for building widgets by code.
struct Anchors {
    glm::vec2 min{0.5f};
    glm::vec2 max{0.5f};
    glm::vec2 pivot{0.5f};
    static Anchors Center() { return {}; }
    static Anchors Stretch() { return {{0, 0}, {1, 1}, {0.5f, 0.5f}}; }
    static Anchors Top() { return {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}}; }
    static Anchors Bottom() { return {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}}; }
    static Anchors Left() { return {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}}; }
    static Anchors Right() { return {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}}; }
    static Anchors TopLeft() { return {{0, 1}, {0, 1}, {0, 1}}; }
    static Anchors TopRight() { return {{1, 1}, {1, 1}, {1, 1}}; }
    static Anchors BottomLeft() { return {{0, 0}, {0, 0}, {0, 0}}; }
    static Anchors BottomRight() { return {{1, 0}, {1, 0}, {1, 0}}; }
    static Anchors TopStretch() { return {{0, 1}, {1, 1}, {0.5f, 1}}; }
    static Anchors BottomStretch() { return {{0, 0}, {1, 0}, {0.5f, 0}}; }
    static Anchors At(glm::vec2 point, glm::vec2 pivot = {0.5f, 0.5f}) { return {point, point, pivot}; }
};

class Ui {
public:
    // Objects are made in the parent's scene (or the active scene for a canvas without parent).
    static Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0, Transform* parent = nullptr);
    static RectTransform* MakeRect(Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size);
    static Image* MakeImage(Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size,
                            glm::vec4 color = glm::vec4(1.f), const std::string& sprite = "white");
    // Labels made here are not raycast targets, so they never swallow taps meant for what is below.
    static Text* MakeText(Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size,
                          const std::string& text, int fontSize = 40, glm::vec4 color = glm::vec4(1.f),
                          TextAnchor alignment = TextAnchor::MiddleCenter);
    // A button on a rounded image, with a child label named "Label" when `label` is not empty.
    static Button* MakeButton(Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size,
                              glm::vec4 color, const std::string& label = "", int fontSize = 48,
                              glm::vec4 labelColor = glm::vec4(1.f));
    // A toggle on a background image with a check-mark child named "Checkmark".
    static Toggle* MakeToggle(Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size,
                              bool isOn, glm::vec4 background = glm::vec4(1.f), glm::vec4 check = glm::vec4(0, 0, 0, 1));
    static Transform* TransformOf(Component* c) { return c ? c->transform() : nullptr; }

    // Every graphic that can be seen, bottom first: active, enabled, on an enabled canvas. Kept
    // between calls and built again only when the UI changed; valid until it does.
    static const std::vector<Graphic*>& DrawOrder(const Scene& scene);
};

}  // namespace engine
