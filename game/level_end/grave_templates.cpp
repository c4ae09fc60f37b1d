/*
 * Makes the whole grave run-out and the grave itself out of primitives, with places and colours
 * taken from one settings struct. RegisterGraveEnd hands both builders over; when one runs it
 * fetches the settings, which Fields() has read and checked, so the builders test none of those
 * numbers again. BuildEndPlatformAlt adds the platform component before anything else, because its
 * helpers write their objects into it and tie the relays to its methods. BuildGrave likewise fills
 * the pointers that the burial later animates, and leaves the lid, the tombstone and the grave
 * dust hidden.
 */
#include "game/level_end/grave_templates.h"

#include <cmath>

#include "engine/maths.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/core/element_registry.h"
#include "game/level_end/grave_platform.h"
#include "game/level_end/wheel_templates.h"
#include "game/services/field_table.h"
#include "game/services/recipes.h"
#include "game/services/settings_cache.h"
#include "game/track/collider_caller.h"
#include "game/track/track_art.h"

namespace game {

using engine::GameObject;
using namespace track_art;

namespace {

const char* kResource = "settings/grave_platform";

// Bytes to the 0..1 range: {255, 128, 0, 255} becomes about {1, 0.5, 0, 1}.
glm::vec4 Col(engine::Color32 c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

// A material shared by every copy, recoloured on each build so an edited settings file shows.
engine::MaterialPtr Paint(const std::string& name, engine::Color32 c, engine::ShaderKind shader = engine::ShaderKind::Lit) {
    engine::MaterialPtr m = Shared(name, Col(c), shader);
    // Shared may return a material made by an earlier build, still in its old colour. Since the
    // name picks the material, one name must go with one colour throughout.
    m->SetColor(Col(c));
    return m;
}

// A relay across the track that calls one of the platform's operations when the runner crosses it.
void Relay(GameObject& root, EndPlatformAlt& platform, const std::string& name, float z, float width,
           void (EndPlatformAlt::*operation)()) {
    GameObject* g = Child(root, name, {0.f, 0.f, z});
    auto* box = g->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    // Reaches a metre past each edge of the floor and from the ground up to 3, so a runner hugging
    // the side still crosses it. With a width of 6 it covers x from -4 to 4.
    box->size = {width + 2.f, 3.f, 0.5f};
    box->center = {0.f, 1.5f, 0.f};
    // The listener keeps the platform's address. The relay hangs under the same root that carries
    // the platform.
    g->AddComponent<ColliderCaller>()->m_callback.AddListener(&platform, operation);
}

// Flat chevrons pointing down the run-out.
GameObject* Arrows(GameObject& root, const GravePlatformSettings& s) {
    // The rest depth sits on the parent alone, so moving this one object carries all three
    // chevrons along.
    GameObject* arrows = Child(root, "Arrows", {0.f, 0.03f, s.arrowsDepth});
    auto paint = Paint("GraveArrow", s.arrowColor, engine::ShaderKind::Unlit);
    for (int i = 0; i < 3; ++i) {
        // Chevrons stand at x -1.7, 0 and 1.7.
        GameObject* chevron = Child(*arrows, "Arrow" + std::to_string(i), {(float(i) - 1.f) * 1.7f, 0.f, 0.f});
        for (float side : {-1.f, 1.f}) {
            GameObject* arm = Box(*chevron, side < 0 ? "Left" : "Right", {side * 0.22f, 0.f, 0.f}, {0.14f, 0.02f, 0.7f}, paint)->gameObject();
            // Opposite yaws, 45 on the left and -45 on the right, close the arms to a point. Half
            // an arm, 0.35, covers about 0.247 sideways at that angle, a little more than the 0.22
            // its middle is off centre, so the tips overlap without a gap.
            arm->transform()->SetLocalEulerAngles({0.f, -side * 45.f, 0.f});
        }
    }
    return arrows;
}

// The pillars, wings, arch and ring are only for show and hang under the gate object. The three
// relays hang under the root instead, because their distances are measured from the platform's
// origin and not from the gate.
void Gate(GameObject& root, EndPlatformAlt& platform, const GravePlatformSettings& s) {
    GameObject* gate = Child(root, "FlyingGate", {0.f, 0.f, s.gateDistance});
    auto gold = Paint("GraveGate", s.gateColor);
    // Keeps the pillars just inside the floor's edge: a width of 6 puts their middles at 2.7
    // either side.
    const float x = s.width * 0.5f - 0.3f;
    for (float side : {-1.f, 1.f}) {
        Cylinder(*gate, side < 0 ? "PillarLeft" : "PillarRight", {side * x, 2.1f, 0.f}, {0.5f, 4.2f, 0.5f}, gold);
        Sphere(*gate, side < 0 ? "WingLeft" : "WingRight", {side * (x + 0.35f), 3.4f, 0.1f}, {0.5f, 1.4f, 0.2f},
               Paint("GraveWing", s.cloudColor, engine::ShaderKind::Unlit));
    }
    Box(*gate, "Arch", {0.f, 4.3f, 0.f}, {s.width, 0.4f, 0.5f}, gold);
    // A ring of light the runner flies through.
    auto glow = Paint("GravePortal", s.portalColor, engine::ShaderKind::Unlit);
    const int beads = 20;
    for (int i = 0; i < beads; ++i) {
        // Twenty beads share the full turn, 18 degrees apart. Bead 0 is at the top (x 0, y 3.9)
        // and bead 5 a quarter turn on (x 1.8, y 2.1), so the ring runs from 0.3 to 3.9 in height
        // and its lowest bead stays over the floor.
        const float a = 6.2831853f * float(i) / float(beads);
        Sphere(*gate, "Bead" + std::to_string(i), {engine::maths::Sin(a) * 1.8f, 2.1f + engine::maths::Cos(a) * 1.8f, 0.f}, glm::vec3(0.32f), glow);
    }
    // The settings check puts the two other relays past this one but sets no order between them.
    // The defaults are 35 for the gate, 36 for the portal and 38 for the multipliers.
    Relay(root, platform, "FlyGateRelay", s.gateDistance, s.width, &EndPlatformAlt::SwitchToFlyCam);
    Relay(root, platform, "PortalRelay", s.portalDistance, s.width, &EndPlatformAlt::EnterPortal);
    Relay(root, platform, "MultipliersOffRelay", s.multipliersOffDistance, s.width, &EndPlatformAlt::SwitchOffMultipliers);
}

void Floor(GameObject& root, const GravePlatformSettings& s) {
    // The solid floor stops exactly at the gate, where the clouds take over; a change to
    // gateDistance moves both.
    const float solid = s.gateDistance;
    // A box is placed by its middle, hence half the length in z. Its top comes to -0.27 + 0.25 =
    // -0.02, slightly under the platform's zero height, so flat things laid at zero don't flicker
    // against it.
    Box(root, "Floor", {0.f, -0.27f, solid * 0.5f}, {s.width, 0.5f, solid}, Paint("GraveFloor", s.floorColor));
    // Set in by half the trim's own width, so its outer side is flush with the floor's: 2.9 + 0.1
    // = 3 for a width of 6.
    for (float side : {-1.f, 1.f})
        Box(root, side < 0 ? "TrimLeft" : "TrimRight", {side * (s.width * 0.5f - 0.1f), 0.04f, solid * 0.5f},
            {0.2f, 0.12f, solid}, Paint("GraveTrim", s.trimColor));
    // Past the gate the runner flies over clouds: a soft floor and puffs either side.
    auto cloud = Paint("GraveCloud", s.cloudColor, engine::ShaderKind::Unlit);
    // From here on z counts from the gate, not from the platform's origin.
    GameObject* clouds = Child(root, "Clouds", {0.f, 0.f, solid});
    Box(*clouds, "CloudFloor", {0.f, -0.3f, s.cloudLength * 0.5f}, {s.width + 4.f, 0.5f, s.cloudLength}, cloud);
    for (int i = 0; i < 8; ++i) {
        // The integer half of i numbers the pairs and its parity picks the side. With a cloud
        // length of 14 the pairs stand at z 1, 4.5, 8 and 11.5.
        const float side = i % 2 ? 1.f : -1.f, z = 1.f + float(i / 2) * s.cloudLength / 4.f;
        // The size cycles in threes (2, 2.6, 3.2) while the sides alternate in twos, so the two
        // puffs of a pair never match.
        const float size = 2.f + float(i % 3) * 0.6f;
        Sphere(*clouds, "Puff" + std::to_string(i), {side * (s.width * 0.5f + 1.5f), -0.2f, z}, {size * 1.5f, size * 0.6f, size}, cloud);
    }
}

// Every line is built in full and then hidden, so that showing one is a matter of switching a
// single object on.
void CashLines(GameObject& root, EndPlatformAlt& platform, const GravePlatformSettings& s) {
    // May be null. The lines are then still made, but empty, so the platform's list keeps one
    // entry for each configured line.
    GameObject* tmpl = engine::Templates::Get("Cash");
    for (size_t line = 0; line < s.cashLines.size(); ++line) {
        GameObject* g = Child(root, "CashLine" + std::to_string(line), {s.cashLines[line], 0.f, 0.f});
        if (tmpl)
            for (int i = 0; i < s.cashCount; ++i) {
                GameObject* c = root.scene()->Instantiate(tmpl, g->transform());
                c->name = "Cash" + std::to_string(i);
                // Only the depth varies here, since the line object already holds the sideways
                // place. The defaults run from 14 to 14 + 2 * 7 = 28.
                c->transform()->SetLocalPosition({0.f, 0.f, s.cashFrom + s.cashSpacing * float(i)});
            }
        g->SetActive(false);
        platform.m_cashLines.push_back(g);
    }
}

}  // namespace

// ---- settings ----

const FieldTable<GravePlatformSettings>& GravePlatformSettings::Fields() {
    using S = GravePlatformSettings;
    // Built on the first call and kept. The table's own rules look at one field at a time; the
    // function after it compares fields with each other.
    static const FieldTable<S> fields(
        {
            {"width", &S::width, Positive()},
            {"multipliersCount", &S::multipliersCount, AtLeast(1, "expected at least one section")},
            {"multipliersPosStart", &S::multipliersPosStart, Positive()},
            {"multipliersPosIncrement", &S::multipliersPosIncrement, Positive()},
            {"sectionColors", &S::sectionColors, NonEmpty("expected at least one colour")},
            {"cashLines", &S::cashLines, NonEmpty("expected at least one line")},
            {"cashFrom", &S::cashFrom, NotNegative()},
            {"cashSpacing", &S::cashSpacing, Positive()},
            {"cashCount", &S::cashCount, NotNegative()},
            {"arrowsDepth", &S::arrowsDepth, NotNegative()},
            {"gateDistance", &S::gateDistance, Positive()},
            {"portalDistance", &S::portalDistance, Positive()},
            {"multipliersOffDistance", &S::multipliersOffDistance, Positive()},
            {"cloudLength", &S::cloudLength, Positive()},
            {"wheelPlace", &S::wheelPlace},
            {"floorColor", &S::floorColor},
            {"trimColor", &S::trimColor},
            {"arrowColor", &S::arrowColor},
            {"gateColor", &S::gateColor},
            {"portalColor", &S::portalColor},
            {"cloudColor", &S::cloudColor},
            {"woodColor", &S::woodColor},
            {"grassColor", &S::grassColor},
            {"dirtColor", &S::dirtColor},
            {"dustColor", &S::dustColor},
            {"stoneColor", &S::stoneColor},
            {"yearColor", &S::yearColor},
        },
        [](const FieldReader& r, const S& s) {
            // The defaults give 13 + 2 * 9 + 1 = 32, short of the gate at 35. The extra 1 is half
            // a section's length, so it is the last tile's far edge that counts and not its
            // middle.
            if (s.SectionsEnd() >= s.gateDistance) r.Fail("gateDistance", "expected the gate past the last section");
            // With a count of zero the max keeps the last index from going negative, and cashFrom
            // itself is then what must lie before the gate.
            if (s.cashFrom + s.cashSpacing * float(std::max(0, s.cashCount - 1)) >= s.gateDistance)
                r.Fail("cashCount", "expected the cash to end before the gate");
            if (s.portalDistance <= s.gateDistance) r.Fail("portalDistance", "expected the portal relay past the gate");
            if (s.multipliersOffDistance <= s.gateDistance) r.Fail("multipliersOffDistance", "expected a relay past the gate");
            // Resting at 11.5 or beyond would leave the arrows no way forward to bob; the default
            // 10.9 leaves them 0.6.
            if (s.arrowsDepth >= EndPlatformAlt::kArrowsDepth || s.arrowsDepth >= s.multipliersPosStart)
                r.Fail("arrowsDepth", "expected the arrows to rest before 11.5 and before the first section");
            // A line exactly on the edge passes: with a width of 6, 3 is accepted and 3.1 is not.
            for (size_t i = 0; i < s.cashLines.size(); ++i)
                if (std::abs(s.cashLines[i]) > s.width * 0.5f) r.Fail("cashLines[" + std::to_string(i) + "]", "expected a line on the platform");
        });
    return fields;
}

GravePlatformSettings GravePlatformSettings::FromJson(const engine::JsonReader& r) { return Fields().Read(r); }

const GravePlatformSettings& GravePlatformSettings::Get() {
    return SettingsCache<GravePlatformSettings>::Get(kResource, "grave platform settings");
}

// Platforms already standing keep the sizes they were built with; only later builds take new ones.
void GravePlatformSettings::Reload() { SettingsCache<GravePlatformSettings>::Reload(); }

// ---- templates ----

void BuildEndPlatformAlt(GameObject& root, const GravePlatformSettings& s) {
    // Has to come first, as the helpers below store objects in it.
    auto* platform = root.AddComponent<EndPlatformAlt>();
    Floor(root, s);
    platform->m_wof = PlaceWheelOfFortune(root, s.wheelPlace, s.width);
    platform->m_arrows = Arrows(root, s);
    platform->m_multipliersObject = Child(root, "Multipliers");
    // No section is laid here. The platform only receives the template, count, start, step and
    // materials it needs to lay the row itself when it wakes.
    platform->m_endSectionTemplate = engine::Templates::Get("EndSection");
    platform->m_multipliersCount = s.multipliersCount;
    platform->m_multipliersPosStart = s.multipliersPosStart;
    platform->m_multipliersPosIncrement = s.multipliersPosIncrement;
    // The materials keep the order of the colours in the settings, one for each colour and not one
    // for each section.
    for (size_t i = 0; i < s.sectionColors.size(); ++i)
        platform->m_multiplierMats.push_back(Paint("GraveSection" + std::to_string(i), s.sectionColors[i]));
    CashLines(root, *platform, s);
    Gate(root, *platform, s);
    platform->m_graveTemplate = engine::Templates::Get("Grave");
}

void BuildGrave(GameObject& root, const GravePlatformSettings& s) {
    auto* grave = root.AddComponent<Grave>();
    // Must stay the opposite of EndPlatformAlt::kGraveHeight (-0.48). If only one changes, the
    // pit, turf and coffin float over the floor or sink into it.
    constexpr float kFloor = 0.48f;  // the floor's height over the grave's origin
    auto wood = Paint("GraveWood", s.woodColor);
    auto dirt = Paint("GraveDirt", s.dirtColor);

    // A dark pit in the floor, framed by turf that settles as the coffin goes down.
    Box(root, "Pit", {0.f, kFloor + 0.005f, 0.7f}, {0.95f, 0.01f, 2.15f}, Paint("GravePit", {24, 18, 14, 255}, engine::ShaderKind::Unlit));
    // A parent of its own, so the turf and the mound settle together. The strips overlap the pit's
    // rim by a hair (inner edge 0.47 against 0.475), and the head end has none because the
    // tombstone rises there.
    GameObject* grass = Child(root, "Grass");
    auto turf = Paint("GraveGrass", s.grassColor);
    Box(*grass, "Left", {-0.62f, kFloor + 0.03f, 0.7f}, {0.3f, 0.06f, 2.75f}, turf);
    Box(*grass, "Right", {0.62f, kFloor + 0.03f, 0.7f}, {0.3f, 0.06f, 2.75f}, turf);
    Box(*grass, "Foot", {0.f, kFloor + 0.03f, -0.53f}, {0.95f, 0.06f, 0.3f}, turf);
    Sphere(*grass, "Mound", {0.95f, kFloor + 0.05f, -0.2f}, {0.7f, 0.35f, 0.9f}, dirt);
    grave->m_grass = grass;

    // An open box, so the body shows in it until the lid drops.
    GameObject* coffin = Child(root, "Coffin", {0.f, kFloor, 0.7f});
    Box(*coffin, "Bottom", {0.f, 0.03f, 0.f}, {0.8f, 0.06f, 2.f}, wood);
    Box(*coffin, "Lining", {0.f, 0.065f, 0.f}, {0.68f, 0.01f, 1.88f}, Paint("GraveLining", {235, 225, 240, 255}));
    // One loop for two pairs of walls: side moves the long ones in x and the short ones in z, with
    // -1 as the foot. Their outer faces meet the bottom's edges, at 0.4 and 1.
    for (float side : {-1.f, 1.f}) {
        Box(*coffin, side < 0 ? "SideLeft" : "SideRight", {side * 0.37f, 0.18f, 0.f}, {0.06f, 0.36f, 2.f}, wood);
        Box(*coffin, side < 0 ? "Foot" : "Head", {0.f, 0.18f, side * 0.97f}, {0.8f, 0.36f, 0.06f}, wood);
    }
    grave->m_coffinObject = coffin;
    // A fallen body lies at its hips' height over its feet (an old runner's, about 0.9 up): the
    // feet go under the coffin so the body lies in it.
    GameObject* body = Child(*coffin, "BodyLocation", {0.f, -0.92f, -0.85f});
    body->transform()->SetLocalEulerAngles({0.f, 180.f, 0.f});  // the head towards the tombstone
    grave->m_bodyLocation = body->transform();
    // A child of the coffin, so once dropped it sinks along with it. It waits at 1.4 while the
    // walls end at 0.36, which leaves it about a metre to fall.
    GameObject* lid = Child(*coffin, "Lid", {0.f, 1.4f, 0.f});
    Box(*lid, "Board", {0.f, 0.03f, 0.f}, {0.86f, 0.06f, 2.06f}, Paint("GraveLid", {150, 92, 52, 255}));
    auto brass = Paint("GraveBrass", {230, 190, 90, 255});
    Box(*lid, "CrossLong", {0.f, 0.07f, 0.35f}, {0.1f, 0.02f, 0.8f}, brass);
    Box(*lid, "CrossShort", {0.f, 0.07f, 0.5f}, {0.45f, 0.02f, 0.1f}, brass);
    lid->SetActive(false);
    grave->m_coffinLid = lid;
    engine::ParticleEffect* lidDust = Burst(*coffin, "LidDust", {0.f, 0.4f, 0.f}, Col(s.dustColor), 24, 1.2f, 0.06f);
    // Dust springs from the whole opening, 0.8 by 2 like the coffin, just over the top of the
    // walls.
    lidDust->shape = engine::ParticleShape::Box;
    lidDust->boxSize = {0.8f, 0.1f, 2.f};
    grave->m_lidDustParticles = lidDust->gameObject();

    // The tombstone at the head end, facing the camera that looks down the run-out.
    GameObject* stone = Child(root, "Tombstone", {0.f, -1.2f, 2.05f});
    // At its starting height of -1.2 the stone's highest point, the rounded head, is at -1.2 + 1.1
    // + 0.475 = 0.375, under the floor at 0.48. A taller stone has to start lower or it would poke
    // through.
    auto grey = Paint("GraveStone", s.stoneColor);
    Box(*stone, "Slab", {0.f, 0.55f, 0.f}, {0.95f, 1.1f, 0.2f}, grey);
    // Tipped over, the cylinder's axis runs through the stone: its 0.2 height becomes the slab's
    // thickness and its 0.95 diameter the slab's width, which rounds off the top.
    Cylinder(*stone, "Top", {0.f, 1.1f, 0.f}, {0.95f, 0.2f, 0.95f}, grey)->transform()->SetLocalEulerAngles({90.f, 0.f, 0.f});
    Box(*stone, "Base", {0.f, 0.08f, -0.05f}, {1.2f, 0.16f, 0.4f}, grey);
    // Both years lie 0.02 in front of the slab's face at -0.1 and keep to the stone instead of
    // turning to the camera. Transparent at first, they need their alpha raised as well as the
    // stone shown.
    auto year = [&](const std::string& name, float y) {
        engine::TextLabel* label = Label(*stone, name, {0.f, y, -0.12f}, 0.2f, Col(s.yearColor));
        label->faceCamera = false;
        label->outlineWidth = 0.f;
        label->SetAlpha(0.f);  // engraved as the burial goes on
        return label;
    };
    grave->m_tombstoneYearFrom = year("YearFrom", 1.02f);
    // Halfway between the years, (1.02 + 0.7) / 2 = 0.86. It has no fade of its own and appears
    // with the stone.
    Box(*stone, "Dash", {0.f, 0.86f, -0.11f}, {0.22f, 0.03f, 0.01f}, Paint("GraveEngraving", s.yearColor));
    grave->m_tombstoneYearTo = year("YearTo", 0.7f);
    stone->SetActive(false);
    grave->m_tombstoneObject = stone;

    GameObject* dust = Child(root, "GraveDust", {0.f, kFloor, 0.7f});
    auto* fx = dust->AddComponent<engine::ParticleEffect>();
    // The recipe goes in before the colour, so that a colour in the recipe can't replace the one
    // from the settings.
    fx->SetRecipe(ParticleRecipes::Get().graveDust);
    fx->transform()->SetLocalEulerAngles({-90.f, 0.f, 0.f});
    fx->startColor = Col(s.dustColor);
    dust->SetActive(false);
    grave->m_graveDustParticles = dust;

    // All measures above are for the full-grown grave. Until it has grown they shrink with the
    // root: the floor height of 0.48 is only 0.024 at this scale.
    root.transform()->SetLocalScale(glm::vec3(0.05f));  // it grows out of the ground
}

// Each lambda fetches the settings for itself, so every run of a builder uses what the cache holds
// at that moment.
void RegisterGraveEnd() {
    engine::Templates::Register("Grave", [](GameObject& root) { BuildGrave(root, GravePlatformSettings::Get()); });
    ElementSpec element;
    element.name = "EndPlatformAlt";
    element.kind = ElementKind::EndPlatform;
    element.build = [](GameObject& root) { BuildEndPlatformAlt(root, GravePlatformSettings::Get()); };
    ElementRegistry::Register(std::move(element));
}

}  // namespace game
