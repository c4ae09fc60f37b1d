#pragma once
// Where text lands on the screen, for code that must know without drawing: the QA state dump lists
// every shown text with its screen rectangle, and floating labels keep on the screen and clear of
// the numbers a player reads. The fonts are the renderer's, which installs a TextMeasure while it
// runs; without one (headless) widths are estimated from the character count and no character
// counts as missing.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui.h"

namespace engine {

class Camera;
class Scene;
class TextLabel;

struct TextStyle {
    float size = 1;          // line height
    bool bold = false;
    float lineSpacing = 1;
    float wrapWidth = 0;     // > 0: lines break at spaces to stay within this width
    enum class Align { Left, Center, Right } align = Align::Center;  // of the lines inside the block
};

struct TextBlock {
    glm::vec2 size{0.f};    // width of the widest line, height of all lines, in the caller's units
    int missingGlyphs = 0;  // characters no font can draw (shown as '?')
};

class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // The block `utf8` makes in this style.
    virtual TextBlock Measure(std::string_view utf8, const TextStyle& style) = 0;

    // The renderer's while it runs; nullptr headless. Install(nullptr) removes it.
    static TextMeasure* Installed();
    static void Install(TextMeasure* measure);
    // The installed one, else the estimate.
    static TextMeasure& Current();
};

// How a canvas text sits in its rectangle, as the renderer draws it: the line size after best fit,
// the wrap width, and the block in the element's own units.
struct UiTextFit {
    TextStyle style;  // the size is the one best fit chose
    UiRect block;
    int missingGlyphs = 0;
};
UiTextFit FitUiText(const Text& text, const UiRect& rect, TextMeasure& measure);

// Where a 3D label's text goes for this camera: a point of the block laid out one line high (top-
// left corner at the origin, lines going down) lands at anchor + ax·x + ay·y, with the block's
// top-left corner at `origin`.
struct WorldLabelFrame {
    glm::vec3 anchor{0.f}, ax{0.f}, ay{0.f};
    glm::vec2 origin{0.f};
    glm::vec3 At(glm::vec2 p) const { return anchor + ax * p.x + ay * p.y; }
};
WorldLabelFrame FrameWorldLabel(const TextLabel& label, const Camera& camera, glm::vec2 blockSize);
// A 3D label is laid out one line high, then stretched by its size and scale.
TextStyle LabelStyle(const TextLabel& label);

// A 3D label's block: its corners in world space (top-left, top-right, bottom-right, bottom-left).
struct WorldTextBlock {
    glm::vec3 corners[4];
    int missingGlyphs = 0;
    // The bounding box in screen pixels; false when a corner is behind the camera.
    bool ScreenRect(const Camera& camera, UiRect* out) const;
};
WorldTextBlock PlaceWorldLabel(const TextLabel& label, const Camera& camera, TextMeasure& measure = TextMeasure::Current());

// Whether the renderer draws this label for this camera (shown, in range, not see-through).
bool WorldLabelDrawn(const TextLabel& label, const Camera& camera);

// One text a player can see now, as drawn.
struct ShownText {
    std::string text;
    UiRect screen;                   // bounding box in screen pixels (origin bottom-left, y up)
    const Component* source = nullptr;  // the Text or TextLabel
    bool world = false;              // a label in the 3D scene, else on a canvas
    int missingGlyphs = 0;
};
// Canvas texts in draw order, then the 3D labels of the main camera.
std::vector<ShownText> ShownTexts(const Scene& scene, TextMeasure& measure = TextMeasure::Current());

}  // namespace engine
