/*
 * Works out how large texts are and where they land, for text in UI rectangles and for labels
 * standing in the world. Sizes come from a TextMeasure, either the installed one or a built-in
 * estimate, so the same layout code runs with or without real glyph data. ShownTexts ties the
 * parts together: UI text is fitted to its layout rectangle, moved to canvas space and scaled to
 * the screen, while world labels are filtered, placed as four corners and projected through the
 * main camera. Vertical coordinates grow upward, so a block's top is its larger y.
 */
#include "engine/text_layout.h"

#include <algorithm>

#include "engine/graphics.h"
#include "engine/scene.h"

namespace engine {

namespace {

// Not owned: an installed measure must outlive its use here, or be replaced through Install first.
// Null selects the estimate.
TextMeasure* g_installed = nullptr;

// Headless: about half a line per Latin character, a whole one per CJK character.
class EstimatedMeasure : public TextMeasure {
public:
    // Widths add up in units of the font size and are scaled at the end: "Hi" at size 20 is 2 x
    // 0.55 x 20 = 22 wide and 20 high. Only newlines break lines; style.wrapWidth plays no part.
    TextBlock Measure(std::string_view s, const TextStyle& style) override {
        float width = 0, line = 0;
        int lines = 1;
        for (size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            // The lead byte gives the length of the UTF-8 sequence. The step is at least one, so
            // the loop ends even on malformed bytes.
            const size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (c == '\n') {
                ++lines;
                line = 0;
            } else {
                line += len >= 3 ? 1.f : 0.55f;  // three-byte UTF-8 is mostly CJK here
            }
            width = std::max(width, line);
            i += len;
        }
        // The first line counts in full and later ones by the spacing: three lines at size 10 and
        // spacing 1.2 are (1 + 2 x 1.2) x 10 = 34 high. Empty text still has the height of one
        // line.
        return {{width * style.size, (1.f + float(lines - 1) * style.lineSpacing) * style.size}, 0};
    }
};

// All four corners are transformed because a rotation can make any of them the outermost: a 4 by 2
// rectangle turned by 90 degrees has bounds of 2 by 4.
UiRect Bounds(const glm::mat3& m, const UiRect& r) {
    UiRect out{glm::vec2(1e30f), glm::vec2(-1e30f)};
    for (glm::vec2 p : {r.min, glm::vec2(r.max.x, r.min.y), r.max, glm::vec2(r.min.x, r.max.y)}) {
        glm::vec2 q(m * glm::vec3(p, 1.f));
        out.min = glm::min(out.min, q);
        out.max = glm::max(out.max, q);
    }
    return out;
}

}  // namespace

TextMeasure* TextMeasure::Installed() { return g_installed; }
void TextMeasure::Install(TextMeasure* measure) { g_installed = measure; }
// Chooses anew at each call, so a reference taken before Install keeps pointing at the earlier
// measure.
TextMeasure& TextMeasure::Current() {
    static EstimatedMeasure estimate;
    return g_installed ? *g_installed : estimate;
}

namespace {
TextStyle::Align AlignOf(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft: return TextStyle::Align::Left;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight: return TextStyle::Align::Right;
        // Covers the three centre anchors. The vertical half of the anchor is handled in
        // FitUiText.
        default: return TextStyle::Align::Center;
    }
}
}  // namespace

// The returned block is in the same space as r and may be larger than r when the text does not
// fit.
UiTextFit FitUiText(const Text& text, const UiRect& r, TextMeasure& measure) {
    const std::string shown = text.DisplayText();
    UiTextFit fit;
    TextStyle& style = fit.style;
    style.size = static_cast<float>(text.fontSize);
    style.bold = text.bold;
    style.lineSpacing = text.lineSpacing;
    style.align = AlignOf(text.alignment);
    // Wrap inside the rectangle, unless it is too narrow for even one character.
    style.wrapWidth = r.width() >= style.size ? r.width() : 0;
    TextBlock block = measure.Measure(shown, style);
    if (text.autoSize) {
        // Best fit: the largest size between min and max whose block fits the rectangle. The last
        // measure is at the size chosen, so a measure that keeps its layout has the one drawn.
        int lo = std::max(1, text.autoSizeMin), hi = std::max(lo, text.autoSizeMax);
        // Each probe overwrites both style.size and block. The half unit of slack keeps rounding
        // in a measure from rejecting a size that just fits.
        auto fits = [&](int size) {
            style.size = static_cast<float>(size);
            block = measure.Measure(shown, style);
            return block.size.x <= r.width() + 0.5f && block.size.y <= r.height() + 0.5f;
        };
        // If no size fits, the minimum stays chosen and the text overflows.
        int best = lo;
        // The search relies on larger sizes not fitting once a smaller one fails. With a range of
        // 10 to 20 and 13 the largest fit, it probes 15, 12, 13 and 14. The last probe failed,
        // which is why the chosen size is measured once more afterwards.
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (fits(mid)) best = mid, lo = mid + 1;
            else hi = mid - 1;
        }
        fits(best);
    }
    const glm::vec2 size = block.size;
    float x = style.align == TextStyle::Align::Left    ? r.min.x
              : style.align == TextStyle::Align::Right ? r.max.x - size.x
                                                       : r.center().x - size.x * 0.5f;
    // The starting value serves the middle anchors, which centre the block vertically; the switch
    // replaces it for the upper and lower ones.
    float top = r.center().y + size.y * 0.5f;
    switch (text.alignment) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight: top = r.max.y; break;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight: top = r.min.y + size.y; break;
        default: break;
    }
    fit.block = {{x, top - size.y}, {x + size.x, top}};
    fit.missingGlyphs = block.missingGlyphs;
    return fit;
}

// Leaves the size at TextStyle's default. The label's fontSize enters through the axes in
// FrameWorldLabel, so setting it here as well would apply it twice.
TextStyle LabelStyle(const TextLabel& label) {
    TextStyle style;
    style.bold = label.bold;
    style.align = label.alignment == TextAlignment::Left    ? TextStyle::Align::Left
                  : label.alignment == TextAlignment::Right ? TextStyle::Align::Right
                                                            : TextStyle::Align::Center;
    return style;
}

WorldLabelFrame FrameWorldLabel(const TextLabel& label, const Camera& camera, glm::vec2 block) {
    const Transform* t = label.transform();
    WorldLabelFrame f;
    f.anchor = t->position();
    // The origin is the block's top left corner relative to the anchor, before scaling. A centred,
    // middle-aligned block of 4 by 2 starts at (-2, 1).
    f.origin = {label.alignment == TextAlignment::Left ? 0.f : label.alignment == TextAlignment::Center ? -block.x * 0.5f : -block.x,
                label.verticalAlignment == TextVerticalAlignment::Top      ? 0.f
                : label.verticalAlignment == TextVerticalAlignment::Middle ? block.y * 0.5f
                                                                           : block.y};
    if (label.faceCamera) {
        // The axes come from the camera, so the label's own rotation has no effect, and the
        // absolute scale keeps a mirrored parent from flipping the text.
        const glm::vec3 scale = glm::abs(t->lossyScale()) * label.fontSize;
        f.ax = camera.transform()->right() * scale.x;
        f.ay = camera.transform()->up() * scale.y;
    } else {
        // The first two matrix columns are the label's local x and y axes in the world, with
        // rotation, scale and any mirroring included.
        const glm::mat4& m = t->localToWorldMatrix();
        f.ax = glm::vec3(m[0]) * label.fontSize;
        f.ay = glm::vec3(m[1]) * label.fontSize;
    }
    return f;
}

WorldTextBlock PlaceWorldLabel(const TextLabel& label, const Camera& camera, TextMeasure& measure) {
    const TextBlock block = measure.Measure(label.DisplayText(), LabelStyle(label));
    const WorldLabelFrame f = FrameWorldLabel(label, camera, block.size);
    WorldTextBlock out;
    // Lines run downward while y grows upward, so the height is subtracted. The corners go from
    // top left through top right and bottom right to bottom left.
    const glm::vec2 a = f.origin, b = f.origin + glm::vec2(block.size.x, -block.size.y);
    out.corners[0] = f.At({a.x, a.y});
    out.corners[1] = f.At({b.x, a.y});
    out.corners[2] = f.At({b.x, b.y});
    out.corners[3] = f.At({a.x, b.y});
    out.missingGlyphs = block.missingGlyphs;
    return out;
}

bool WorldTextBlock::ScreenRect(const Camera& camera, UiRect* out) const {
    UiRect r{glm::vec2(1e30f), glm::vec2(-1e30f)};
    for (const glm::vec3& c : corners) {
        const glm::vec3 p = camera.WorldToScreenPoint(c);
        // A point at or behind the camera has no usable screen position, so one such corner
        // rejects the whole block, and out is left untouched.
        if (p.z <= 0.f) return false;
        r.min = glm::min(r.min, glm::vec2(p));
        r.max = glm::max(r.max, glm::vec2(p));
    }
    *out = r;
    return true;
}

bool WorldLabelDrawn(const TextLabel& l, const Camera& cam) {
    if (l.text.empty() || l.color.w <= 0.003f || l.fontSize <= 0 || !l.isActiveAndEnabled()) return false;
    const glm::vec3 anchor = l.transform()->position();
    // The box passed has no extent, so the anchor alone is tested, not the area the text covers.
    if (!cam.ShouldDraw(l.gameObject()->layer, {anchor, anchor})) return false;
    // Depth is measured along the view direction, not as distance: a label 4 ahead and 3 to the
    // side has depth 4, not 5.
    const float depth = glm::dot(anchor - cam.transform()->position(), cam.transform()->forward());
    return depth >= cam.nearClipPlane && depth <= cam.farClipPlane;
}

// UI texts come first in their draw order, then world labels. The source pointers refer to the
// scene's own components and are valid only while those exist.
std::vector<ShownText> ShownTexts(const Scene& scene, TextMeasure& measure) {
    std::vector<ShownText> out;
    for (Graphic* g : Ui::DrawOrder(scene)) {
        auto* text = dynamic_cast<Text*>(g);
        if (!text) continue;
        UiLayoutResult layout;
        if (!ComputeUiLayout(text->gameObject(), &layout) || !layout.canvas) continue;
        if (text->EffectiveAlpha() <= 0.002f) continue;
        const UiRect& r = layout.localRect;
        // Only a rectangle empty in both directions is skipped. With zero width alone, FitUiText
        // turns wrapping off and the text can still show.
        if (r.width() <= 0 && r.height() <= 0) continue;
        ShownText s;
        s.text = text->DisplayText();
        if (s.text.empty()) continue;
        const UiTextFit fit = FitUiText(*text, r, measure);
        const UiRect canvasRect = Bounds(layout.localToCanvas, fit.block);
        const float scale = layout.canvas->ScaleFactor();
        s.screen = {canvasRect.min * scale, canvasRect.max * scale};
        if (s.screen.width() < 0.5f || s.screen.height() < 0.5f) continue;  // shrunk away (a message between pops)
        s.source = text;
        s.missingGlyphs = fit.missingGlyphs;
        out.push_back(std::move(s));
    }
    const Camera* cam = Camera::MainIn(scene);
    // Without a main camera there is nothing to project labels with, so the result holds the UI
    // texts alone.
    if (!cam) return out;
    // The renderer draws the depth-tested labels first, then those on top.
    std::vector<const TextLabel*> labels[2];
    for (const TextLabel* l : TextLabel::In(scene).items)
        if (l && WorldLabelDrawn(*l, *cam)) labels[l->depthTest ? 0 : 1].push_back(l);
    for (auto& group : labels) {
        // Sorting by AllIndex fixes the order within each group, whatever order the scene lists
        // the labels in.
        std::sort(group.begin(), group.end(), [](const TextLabel* a, const TextLabel* b) { return a->AllIndex() < b->AllIndex(); });
        for (const TextLabel* l : group) {
            ShownText s;
            s.text = l->DisplayText();
            s.world = true;
            s.source = l;
            const WorldTextBlock block = PlaceWorldLabel(*l, *cam, measure);
            s.missingGlyphs = block.missingGlyphs;
            if (!block.ScreenRect(*cam, &s.screen)) continue;
            out.push_back(std::move(s));
        }
    }
    return out;
}

}  // namespace engine
