/*
 * Draws a runner's look as a flat figure made of UI images, which can be filled from the feet up.
 * Build creates an empty square; SetLook removes the old parts and adds new ones through AddPart,
 * each placed in fractions of that square. Later parts cover earlier ones, so the order of the
 * calls is the layering. SetFill turns one amount for the whole figure into a fill for each part,
 * using the bottom and top that AddPart stored.
 */
#include "game/ui/character_portrait.h"

#include <algorithm>

#include "engine/color.h"
#include "engine/scene.h"
#include "game/core/game_settings.h"

namespace game {

namespace {
glm::vec4 Rgba(engine::Color32 c) { return glm::vec4(c.r, c.g, c.b, c.a) / 255.f; }
constexpr glm::vec4 kEyes{0.14f, 0.13f, 0.18f, 1.f};
constexpr glm::vec4 kHatDark{0.12f, 0.12f, 0.15f, 1.f};
constexpr glm::vec4 kGoldCrown{1.f, 0.78f, 0.12f, 1.f};
}  // namespace

// The id is a position in characterTemplates, and the name found there is the key to the look. An
// id outside the list gives null, so callers have to test the result.
const RunnerLook* LookOfCharacter(int id) {
    const std::vector<std::string>& names = GameSettings::Registered().characterTemplates;
    if (id < 0 || size_t(id) >= names.size()) return nullptr;
    return RunnerSettings::Get().FindLook(names[size_t(id)]);
}

int CharacterCount() { return int(GameSettings::Registered().characterTemplates.size()); }

CharacterPortrait* CharacterPortrait::Build(engine::Transform* parent, const std::string& name, engine::Anchors anchors,
                                            glm::vec2 pos, float size, bool silhouette) {
    engine::RectTransform* rect = engine::Ui::MakeRect(parent, name, anchors, pos, {size, size});
    auto* p = rect->gameObject()->AddComponent<CharacterPortrait>();
    // Has to be set before SetLook, because AddPart picks the colour as it creates each image; a
    // later change shows only after the next SetLook.
    p->silhouette = silhouette;
    return p;
}

void CharacterPortrait::AddPart(const std::string& name, glm::vec2 min, glm::vec2 max, glm::vec4 color,
                                const std::string& sprite) {
    // The corners are anchors and the offset and size are zero, so a part scales with the
    // portrait. At size 200 the head, from 0.34 to 0.66, is 64 wide.
    engine::Image* img = engine::Ui::MakeImage(transform(), name, {min, max, {0.5f, 0.5f}}, {0, 0}, {0, 0},
                                               silhouette ? silhouetteColor : color, sprite);
    // The parts must not catch presses meant for a control that holds the portrait.
    img->raycastTarget = false;
    // Filled vertically from the bottom, as the arithmetic in SetFill expects.
    img->type = engine::ImageType::Filled;
    img->fillMethod = engine::FillMethod::Vertical;
    img->fillOrigin = 0;
    m_parts.push_back({img, min.y, max.y});
}

void CharacterPortrait::SetLook(const RunnerLook& look) {
    // The list only refers to the images, so their objects are destroyed before it is cleared;
    // otherwise the old figure would stay under the new one.
    for (Part& p : m_parts)
        if (p.image) engine::Destroy(p.image->gameObject());
    m_parts.clear();
    const glm::vec4 skin = Rgba(look.skin), shirt = Rgba(look.shirt), trousers = Rgba(look.trousers), hair = Rgba(look.hair),
                    shoes = Rgba(look.shoes), accent = Rgba(look.accent);
    // Taken once, so the pieces behind the head and those in front of it follow the same style.
    const HairStyle style = look.EffectiveHair();

    // Behind the figure.
    if (look.extra == BodyExtra::Cape) AddPart("Cape", {0.24f, 0.06f}, {0.76f, 0.5f}, accent, "rounded");
    // Wider than the head, 0.3 to 0.7 against 0.34 to 0.66, so it shows on both sides.
    if (style == HairStyle::Long) AddPart("LongHair", {0.3f, 0.4f}, {0.7f, 0.8f}, hair, "rounded");
    if (style == HairStyle::Afro) AddPart("Afro", {0.22f, 0.5f}, {0.78f, 0.98f}, hair, "circle");
    if (style == HairStyle::Ponytail) AddPart("Ponytail", {0.63f, 0.5f}, {0.75f, 0.78f}, hair, "pill");

    // Legs, body, arms.
    for (float x : {0.385f, 0.525f}) {
        AddPart("Leg", {x, 0.04f}, {x + 0.09f, 0.24f}, trousers, "pill");
        AddPart("Shoe", {x - 0.015f, 0.f}, {x + 0.105f, 0.055f}, shoes, "pill");
    }
    // Added before the torso, so the shirt covers the skirt's upper part, from 0.2 to 0.3.
    if (look.female) AddPart("Skirt", {0.32f, 0.15f}, {0.68f, 0.3f}, trousers, "rounded");
    AddPart("Torso", {0.34f, 0.2f}, {0.66f, 0.5f}, shirt, "rounded");
    for (float x : {0.255f, 0.665f}) {
        AddPart("Arm", {x, 0.22f}, {x + 0.08f, 0.49f}, shirt, "pill");
        AddPart("Hand", {x - 0.005f, 0.18f}, {x + 0.085f, 0.25f}, skin, "circle");
    }
    if (look.extra == BodyExtra::Backpack)
        for (float x : {0.37f, 0.58f}) AddPart("Strap", {x, 0.24f}, {x + 0.05f, 0.5f}, accent, "pill");
    if (look.extra == BodyExtra::BowTie) AddPart("BowTie", {0.44f, 0.45f}, {0.56f, 0.5f}, accent, "pill");

    // Head and hair.
    AddPart("Head", {0.34f, 0.48f}, {0.66f, 0.8f}, skin, "circle");
    // The base hair for these styles; an afro gets its own front piece and a mohawk only its
    // crest.
    if (style == HairStyle::Short || style == HairStyle::Ponytail || style == HairStyle::Long || style == HairStyle::Spiky ||
        style == HairStyle::Bun)
        AddPart("Hair", {0.33f, 0.68f}, {0.67f, 0.82f}, hair, "rounded");
    if (style == HairStyle::Afro) AddPart("AfroFront", {0.33f, 0.7f}, {0.67f, 0.84f}, hair, "rounded");
    if (style == HairStyle::Mohawk) AddPart("Crest", {0.45f, 0.7f}, {0.55f, 0.94f}, hair, "rounded");
    // Spikes are 0.09 wide and 0.08 apart, so neighbours overlap slightly, and they start at 0.78,
    // below the hair's top at 0.82, to leave no gap.
    if (style == HairStyle::Spiky)
        for (float x : {0.34f, 0.42f, 0.5f, 0.58f}) AddPart("Spike", {x, 0.78f}, {x + 0.09f, 0.9f}, hair, "triangle");
    if (style == HairStyle::Bun) AddPart("TopBun", {0.44f, 0.8f}, {0.56f, 0.91f}, hair, "circle");
    for (float x : {0.425f, 0.54f}) AddPart("Eye", {x, 0.615f}, {x + 0.035f, 0.65f}, kEyes, "circle");
    // Added after the eyes and larger than them, so it hides them.
    if (look.extra == BodyExtra::Sunglasses) AddPart("Shades", {0.38f, 0.59f}, {0.62f, 0.67f}, kEyes, "pill");

    // Headwear goes on last, over the hair. TeenCap adds nothing here, just like None.
    switch (look.headwear) {
        case Headwear::TeenCap:
        case Headwear::None: break;
        case Headwear::Cap:
            AddPart("Cap", {0.33f, 0.72f}, {0.67f, 0.85f}, accent, "rounded");
            AddPart("Peak", {0.5f, 0.72f}, {0.76f, 0.76f}, accent, "pill");
            break;
        case Headwear::Crown:
            AddPart("CrownBand", {0.38f, 0.78f}, {0.62f, 0.84f}, kGoldCrown, "white");
            // The points start at 0.82, inside the band that ends at 0.84, so the crown looks like
            // one piece.
            for (float x : {0.37f, 0.455f, 0.54f}) AddPart("CrownPoint", {x, 0.82f}, {x + 0.09f, 0.92f}, kGoldCrown, "triangle");
            break;
        case Headwear::Headphones:
            AddPart("Band", {0.32f, 0.79f}, {0.68f, 0.84f}, kHatDark, "pill");
            for (float x : {0.28f, 0.62f}) AddPart("Cup", {x, 0.56f}, {x + 0.1f, 0.72f}, accent, "pill");
            break;
        case Headwear::Headband: AddPart("Headband", {0.33f, 0.71f}, {0.67f, 0.75f}, accent, "white"); break;
        case Headwear::Beanie:
            AddPart("Beanie", {0.32f, 0.7f}, {0.68f, 0.86f}, accent, "rounded");
            AddPart("Pompom", {0.45f, 0.84f}, {0.55f, 0.93f}, glm::vec4(0.98f, 0.98f, 0.98f, 1.f), "circle");
            break;
        case Headwear::TopHat:
            AddPart("Brim", {0.29f, 0.77f}, {0.71f, 0.8f}, kHatDark, "pill");
            AddPart("HatCrown", {0.38f, 0.79f}, {0.62f, 0.98f}, kHatDark, "white");
            AddPart("HatBand", {0.38f, 0.8f}, {0.62f, 0.84f}, accent, "white");
            break;
    }
    // The parts are new, so the stored amount is applied again and a change of look keeps the
    // fill.
    SetFill(m_fill);
}

void CharacterPortrait::SetFill(float amount) {
    m_fill = std::clamp(amount, 0.f, 1.f);
    for (Part& p : m_parts) {
        if (!p.image) continue;
        const float h = p.top - p.bottom;
        // The share of this part that lies below the fill line. At 0.5 the torso (0.2 to 0.5) is
        // full, the head (0.48 to 0.8) gets 0.02 / 0.32, about 0.06, and the hair from 0.68 gets
        // 0. A part without height counts as full, which avoids dividing by zero.
        p.image->fillAmount = h > 0 ? std::clamp((m_fill - p.bottom) / h, 0.f, 1.f) : 1.f;
    }
}

}  // namespace game
