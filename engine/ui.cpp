// UI layout, groups, graphics, widgets and the code builders. Event processing: ui_events.cpp.
#include "engine/ui.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/maths.h"

namespace engine {

// ---- canvas ----

float Canvas::ScaleFactor() const {
    if (scaler.mode == CanvasScaler::Mode::ConstantPixelSize) return scaler.constantScale;
    // Clamping the reference to at least 1 keeps a zero or negative resolution from being used as
    // a divisor below.
    glm::vec2 ref = glm::max(scaler.referenceResolution, glm::vec2(1.f));
    // Expand takes the smaller ratio: a 1080×2400 screen against 1080×1920 gives min(1, 1.25) = 1,
    // so Size() becomes 1080×2400 and the extra height goes to the canvas.
    if (scaler.screenMatch == CanvasScaler::ScreenMatch::Expand)
        return std::min(static_cast<float>(Screen::width()) / ref.x, static_cast<float>(Screen::height()) / ref.y);
    // Blending logarithms makes doubling one side cancel halving the other. A 2160×1920 screen
    // against 1080×1920 has logs 1 and 0; match 0.5 gives 2^0.5, about 1.41, where a plain average
    // would give 1.5.
    float logW = maths::Log2(static_cast<float>(Screen::width()) / ref.x);
    float logH = maths::Log2(static_cast<float>(Screen::height()) / ref.y);
    float m = std::clamp(scaler.matchWidthOrHeight, 0.f, 1.f);
    return maths::Exp2(logW + (logH - logW) * m);
}

glm::vec2 Canvas::Size() const {
    float s = ScaleFactor();
    // constantScale is returned unchecked by ScaleFactor(), so a zero or negative one is replaced
    // here before the division.
    if (s <= 0) s = 1;
    return glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / s;
}

bool Canvas::IsRoot() const {
    // The walk starts at the parent, so the canvas's own object never counts against it. It does
    // not test whether a canvas above is enabled.
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

// ---- layout ----

bool ComputeUiLayout(const GameObject* g, UiLayoutResult* out) {
    // Recurses up to the root canvas, then composes matrices on the way back down. Nothing is
    // cached, so each call costs a walk of the ancestors and sees current values. On false, `out`
    // is left untouched.
    if (!g) return false;
    Canvas* canvas = g->GetComponent<Canvas>();
    // The recursion ends here. A root canvas gets the whole screen with its origin at the
    // bottom-left, and its own transform and anchors are not read; a nested canvas continues below
    // like any other element.
    if (canvas && canvas->IsRoot()) {
        out->localToCanvas = glm::mat3(1.f);
        out->localRect = {glm::vec2(0.f), canvas->Size()};
        out->canvas = canvas;
        return true;
    }
    const Transform* t = g->transform();
    if (!t->parent()) return false;
    UiLayoutResult parent;
    if (!ComputeUiLayout(t->parent()->gameObject(), &parent)) return false;

    glm::vec2 localPos(t->localPosition());
    glm::vec2 scale(t->localScale());
    // The rotation's projection on the screen plane: exact for turns about z, and a flip about
    // y or x narrows the element as it would look from the front.
    glm::mat3 r3 = glm::mat3_cast(t->localRotation());
    glm::mat2 rot(r3[0][0], r3[0][1], r3[1][0], r3[1][1]);
    glm::vec2 pivotPos;
    UiRect local;
    if (const RectTransform* rt = g->GetComponent<RectTransform>()) {
        glm::vec2 psize = parent.localRect.size();
        glm::vec2 amin = parent.localRect.min + rt->anchorMin * psize;
        glm::vec2 amax = parent.localRect.min + rt->anchorMax * psize;
        // sizeDelta adds to the span between the anchors. In a parent 1080 wide, anchors 0 and 1
        // with sizeDelta -40 give 1040; with pivot 0.5 the pivot lands at 540 and the local
        // rectangle runs from -520 to 520, leaving 20 on each side. Equal anchors have no span, so
        // sizeDelta is then the size itself.
        glm::vec2 size = amax - amin + rt->sizeDelta;
        pivotPos = amin + (amax - amin) * rt->pivot + rt->anchoredPosition + localPos;
        local = {-rt->pivot * size, (glm::vec2(1.f) - rt->pivot) * size};
        // pressScale enters the matrix, not the rectangle, so children shrink along with the
        // element, about its pivot.
        scale *= rt->pressScale;
    } else {
        pivotPos = localPos;
        // Subtracting the position cancels the translation in the matrix. With localPos.x 10 and a
        // parent spanning 0 to 100, the local span is -10 to 90, which maps back to 0 to 100 when
        // there is no rotation or scale.
        local = {parent.localRect.min - localPos, parent.localRect.max - localPos};
    }
    // Scale applies first, then rotation, so a non-uniform scale follows the element's own axes.
    glm::mat2 rs = rot * glm::mat2(scale.x, 0.f, 0.f, scale.y);
    glm::mat3 m(1.f);
    m[0] = glm::vec3(rs[0], 0.f);
    m[1] = glm::vec3(rs[1], 0.f);
    m[2] = glm::vec3(pivotPos, 1.f);
    out->localToCanvas = parent.localToCanvas * m;
    out->localRect = local;
    out->canvas = canvas ? canvas : parent.canvas;
    return true;
}

namespace {

UiRect Bounds(const glm::mat3& m, const UiRect& r) {
    glm::vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    // The box starts inverted, so the first corner replaces both ends. All four corners are needed
    // because a rotation or a negative scale can make any of them the extreme: a 100×100 square
    // turned by 45 degrees has bounds about 141 wide.
    UiRect out{glm::vec2(1e30f), glm::vec2(-1e30f)};
    for (auto c : corners) {
        glm::vec2 p(m * glm::vec3(c, 1.f));
        out.min = glm::min(out.min, p);
        out.max = glm::max(out.max, p);
    }
    return out;
}

bool ContainsPixel(const GameObject* g, glm::vec2 pixel) {
    UiLayoutResult l;
    if (!ComputeUiLayout(g, &l) || !l.canvas) return false;
    float s = l.canvas->ScaleFactor();
    // A scale of 0 on either axis collapses the element and leaves no inverse to take, so it
    // counts as not hit.
    if (s <= 0 || std::abs(glm::determinant(l.localToCanvas)) < 1e-12f) return false;
    // The point is brought into the element's own units instead of testing a bounding box, which
    // keeps the test exact under rotation.
    glm::vec2 local(glm::inverse(l.localToCanvas) * glm::vec3(pixel / s, 1.f));
    return l.localRect.Contains(local);
}

}  // namespace

UiRect RectTransform::rect() const {
    UiLayoutResult l;
    // Without a canvas there is no parent rectangle to resolve anchors against, so sizeDelta
    // stands in for the size.
    return ComputeUiLayout(gameObject(), &l) ? l.localRect : UiRect{-pivot * sizeDelta, (glm::vec2(1.f) - pivot) * sizeDelta};
}

glm::mat3 RectTransform::LocalToCanvas() const {
    UiLayoutResult l;
    return ComputeUiLayout(gameObject(), &l) ? l.localToCanvas : glm::mat3(1.f);
}

UiRect RectTransform::CanvasRect() const {
    UiLayoutResult l;
    // An element under no canvas yields a zero rectangle at the origin.
    if (!ComputeUiLayout(gameObject(), &l)) return {};
    return Bounds(l.localToCanvas, l.localRect);
}

UiRect RectTransform::ScreenRect() const {
    UiLayoutResult l;
    if (!ComputeUiLayout(gameObject(), &l) || !l.canvas) return {};
    UiRect r = Bounds(l.localToCanvas, l.localRect);
    float s = l.canvas->ScaleFactor();
    return {r.min * s, r.max * s};
}

bool RectTransform::ContainsScreenPoint(glm::vec2 pixel) const { return ContainsPixel(gameObject(), pixel); }

Canvas* RectTransform::canvas() const {
    UiLayoutResult l;
    return ComputeUiLayout(gameObject(), &l) ? l.canvas : nullptr;
}

// ---- groups and graphics ----

CanvasGroupState CanvasGroup::EffectiveFor(const GameObject* obj) {
    CanvasGroupState s;
    // A null object skips the loop and gets the defaults: alpha 1 and both flags true.
    for (const Transform* t = obj ? obj->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            // A disabled group is skipped whole, including its ignoreParentGroups. Enabled ones
            // multiply, so two nested groups at 0.5 give 0.25.
            if (!g->enabled()) continue;
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Breaking after the inner loop lets every enabled group on this object count, even those
        // beside the one that ignores its parents.
        if (stop) break;
    }
    return s;
}

float Graphic::EffectiveAlpha() const { return color.w * CanvasGroup::EffectiveFor(gameObject()).alpha; }
bool Graphic::ContainsScreenPoint(glm::vec2 pixel) const { return ContainsPixel(gameObject(), pixel); }

std::string Text::DisplayText() const {
    if (!upperCase && !lowerCase) return text;
    std::string out = text;
    for (char& c : out) {
        // std::toupper and std::tolower need a value in the unsigned char range; a plain char may
        // be negative for bytes from 0x80 up.
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) continue;  // leave UTF-8 sequences alone
        // upperCase wins when both flags are set.
        c = static_cast<char>(upperCase ? std::toupper(u) : std::tolower(u));
    }
    return out;
}

// ---- widgets ----

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    CanvasGroupState g = CanvasGroup::EffectiveFor(gameObject());
    return g.interactable && g.blocksRaycasts;
}

void Selectable::SetPressedVisual(bool pressed) { m_pressed = pressed; }

void Button::OnPointerClick() {
    if (!IsInteractable()) return;
    // Counted before the events, so listeners reading clicksTaken() see this tap included.
    ++m_clicks;
    onAnyTap.Invoke(this);  // before the handler, so listeners can tell what the handler did
    onClick.Invoke();
}

void Button::SetPressedVisual(bool pressed) {
    Selectable::SetPressedVisual(pressed);
    // The shrink also reaches hit tests through ComputeUiLayout. UiEvents::Process clears it
    // before the final test on release, so that test uses the full-size rectangle.
    if (RectTransform* rt = GetComponent<RectTransform>()) rt->pressScale = pressed ? pressedScale : 1.f;
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    // Membership is stored on the toggles, so each call scans the scene's objects. Disabled
    // toggles are not filtered out, and a group without a scene has no members.
    Scene* s = gameObject() ? gameObject()->scene() : nullptr;
    if (!s) return out;
    for (auto& o : s->Objects())
        for (Toggle* t : o->GetComponents<Toggle>())
            if (t->group == this) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : Toggles())
        if (t->isOn()) return true;
    return false;
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    // Setting the current value again does nothing: no event, no graphic update and no change to
    // the group.
    if (m_isOn == on) return;
    if (group && !on && !group->allowSwitchOff) {
        bool otherOn = false;
        for (Toggle* t : group->Toggles()) otherOn = otherOn || (t != this && t->m_isOn);
        if (!otherOn) return;  // the group needs one toggle on
    }
    // The flag must be set before the others are switched off, because their own Set(false) is
    // refused unless another toggle is on. With A on and B tapped, B turns on first, then A finds
    // B on and may go off. Listeners hear A's false before B's true.
    m_isOn = on;
    if (group && on)
        for (Toggle* t : group->Toggles())
            if (t != this && t->m_isOn) t->Set(false, notify);
    // The check mark is updated before the event, so listeners see it matching the new value.
    UpdateGraphic();
    if (notify) onValueChanged.Invoke(m_isOn);
}

void Toggle::OnPointerClick() {
    if (!IsInteractable()) return;
    const bool was = m_isOn;
    onAnyTap.Invoke(this);
    SetIsOn(!m_isOn);
    if (m_isOn != was) ++m_clicks;  // the last toggle of a group that must keep one on takes no tap
}

void Toggle::UpdateGraphic() {
    if (graphic) graphic->SetEnabled(m_isOn);
}

// ---- builders ----

namespace {

Scene* SceneFor(Transform* parent) {
    // A parent that has no scene falls back to the active scene. With no scene at all the result
    // is null, and the builders return null in turn.
    Scene* s = parent && parent->gameObject()->scene() ? parent->gameObject()->scene() : Scene::Active();
    return s;
}

}  // namespace

Canvas* Ui::MakeCanvas(const std::string& name, int sortingOrder, Transform* parent) {
    Scene* s = SceneFor(parent);
    if (!s) return nullptr;
    GameObject* g = s->CreateObject(name, parent);
    RectTransform* rt = g->AddComponent<RectTransform>();
    // These anchors make a nested canvas fill its parent.
    rt->anchorMin = glm::vec2(0.f);
    rt->anchorMax = glm::vec2(1.f);
    rt->sizeDelta = glm::vec2(0.f);
    Canvas* c = g->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    return c;
}

RectTransform* Ui::MakeRect(Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size) {
    Scene* s = SceneFor(parent);
    if (!s) return nullptr;
    GameObject* g = s->CreateObject(name, parent);
    RectTransform* rt = g->AddComponent<RectTransform>();
    rt->anchorMin = anchors.min;
    rt->anchorMax = anchors.max;
    rt->pivot = anchors.pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

Image* Ui::MakeImage(Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size,
                     glm::vec4 color, const std::string& sprite) {
    RectTransform* rt = MakeRect(parent, name, anchors, pos, size);
    if (!rt) return nullptr;
    Image* img = rt->gameObject()->AddComponent<Image>();
    img->color = color;
    img->sprite = sprite;
    return img;
}

Text* Ui::MakeText(Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size,
                   const std::string& text, int fontSize, glm::vec4 color, TextAnchor alignment) {
    RectTransform* rt = MakeRect(parent, name, anchors, pos, size);
    if (!rt) return nullptr;
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = alignment;
    t->raycastTarget = false;
    // If autoSize is switched on later, the text shrinks from the requested size rather than from
    // the default maximum of 40.
    t->autoSizeMax = fontSize;
    return t;
}

Button* Ui::MakeButton(Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size,
                       glm::vec4 color, const std::string& label, int fontSize, glm::vec4 labelColor) {
    Image* img = MakeImage(parent, name, anchors, pos, size, color, "rounded");
    if (!img) return nullptr;
    Button* b = img->gameObject()->AddComponent<Button>();
    b->targetGraphic = img;
    if (!label.empty())
        MakeText(img->transform(), "Label", Anchors::Stretch(), glm::vec2(0.f), glm::vec2(0.f), label, fontSize, labelColor);
    return b;
}

Toggle* Ui::MakeToggle(Transform* parent, const std::string& name, Anchors anchors, glm::vec2 pos, glm::vec2 size,
                       bool isOn, glm::vec4 background, glm::vec4 check) {
    Image* bg = MakeImage(parent, name, anchors, pos, size, background, "rounded");
    if (!bg) return nullptr;
    // A negative sizeDelta on stretched anchors insets the mark: a 100×100 toggle gets 100 - 40 =
    // 60 on each side, centred.
    Image* mark = MakeImage(bg->transform(), "Checkmark", Anchors::Stretch(), glm::vec2(0.f), -size * 0.4f, check, "rounded");
    mark->raycastTarget = false;
    Toggle* t = bg->gameObject()->AddComponent<Toggle>();
    t->targetGraphic = bg;
    t->graphic = mark;
    t->SetIsOnWithoutNotify(isOn);
    // A new toggle starts on, so asking for true makes Set return early without touching the
    // graphic; this line sets the mark in both cases.
    mark->SetEnabled(isOn);
    return t;
}

// Clicks happen after touches are derived and before the frame hooks of the same frame. Installed
// here, next to the widgets, so any program that has buttons also gets the event step.
[[maybe_unused]] static const bool kUiHookInstalled = [] {
    Scene::AddStageHook(Scene::FrameStage::BeforeUpdate, [](Scene& scene) {
        // Touches must be derived first, since Process reads them. Process skips a repeat call for
        // the same scene and frame count.
        Input::BeginFrame();
        UiEvents::Process(scene);
    });
    // The value only gives the static an initialiser, which is what runs the registration.
    return true;
}();

}  // namespace engine
