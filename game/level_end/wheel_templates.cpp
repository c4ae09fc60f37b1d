/*
 * Turns the wheel's settings into a working wheel: it reads and checks the data, bakes one
 * animation clip per spin, builds the stand, disc and pointer, and fills in the WheelOfFortune
 * component that runs them. The slot angles tie the parts together, since the wedges, the pegs and
 * the clips' end angles all derive from the same even division of the circle.
 * RegisterWheelOfFortune has to run before PlaceWheelOfFortune, which puts an instance of the
 * template and a contact volume under a holder that starts switched off.
 */
#include "game/level_end/wheel_templates.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/maths.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "game/services/field_table.h"
#include "game/services/recipes.h"
#include "game/services/settings_cache.h"
#include "game/services/translator.h"
#include "game/track/track_art.h"

namespace game {

using engine::GameObject;
using namespace track_art;

namespace {

const char* kResource = "settings/wheel";
constexpr const char* kTemplate = "WheelOfFortune";
constexpr float kWindUp = 6.f;          // degrees the wheel rocks back before it goes
constexpr float kWindUpShare = 0.08f;   // of the clip's length
constexpr float kVolumeDepth = 0.4f;

glm::vec4 Col(engine::Color32 c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

// A looping shower of sparks rising from the wheel's foot while it spins.
GameObject* Fountain(GameObject& parent, const std::string& name, glm::vec3 pos) {
    // Starts switched off; StartSpin turns both fountains on and SpinRoutine turns them off after
    // the result.
    GameObject* g = Child(parent, name, pos);
    g->transform()->SetLocalEulerAngles({-90.f, 0.f, 0.f});  // emit upwards
    g->AddComponent<engine::ParticleEffect>()->SetRecipe(ParticleRecipes::Get().wheelFountain);
    g->SetActive(false);
    return g;
}

// A wedge of the disc, lying in the wheel's face, from `from` to `to` degrees clockwise from the top.
engine::MeshRenderer* Wedge(GameObject& disc, const std::string& name, float radius, float from, float to,
                            const engine::MaterialPtr& material) {
    // The builder lays sectors in the xz plane from +z; a quarter turn about x stands them up
    // facing the runner, +z becoming the top.
    const glm::mat4 up = engine::maths::Rotate(glm::mat4(1.f), glm::radians(-90.f), glm::vec3(1.f, 0.f, 0.f));
    engine::MeshPtr mesh = engine::mesh_builder::Transformed(*engine::mesh_builder::Sector(radius, from, to, 0.06f, 12), up);
    GameObject* g = Child(disc, name, {0.f, 0.f, -0.03f});
    return g->AddComponent<engine::MeshRenderer>(std::move(mesh), material);
}

glm::vec3 OnFace(float radius, float degrees, float z) {
    // Degrees run clockwise from the top as the runner sees it: 0 gives (0, radius) and 90 gives
    // (radius, 0). A negative z lies nearer the runner.
    const float a = glm::radians(degrees);
    return {radius * engine::maths::Sin(a), radius * engine::maths::Cos(a), z};
}

}  // namespace

// ---- settings ----

WheelSettings::WheelSettings() {
    // One spin per slot; the pick lists give each outcome its share.
    const int first[] = {9, 15, 9, 24, 9, 15, 9, 10}, respin[] = {10, 15, 10, 10, 10, 15, 10, 20};
    // Each default list adds up to 100, so a weight reads as a percentage: slot 7 has 10 on the
    // first spin and 20 on the respin. The two arrays hold eight numbers, so the default slot list
    // must not grow past eight without them.
    for (int s = 0; s < int(slots.size()); ++s) {
        const std::string name = "Spin" + std::to_string(s);
        spins.push_back({name, s, 1.f});
        pickRates.push_back({name, first[s]});
        respinPickRates.push_back({name, respin[s]});
    }
}

float WheelSettings::SlotAngle(int slot) const {
    // The angle of the slot's centre, with slot 0 at the top: with 8 slots each takes 45 degrees
    // and slot 3 sits at 135. The lower bound of 1 avoids a division by zero on an empty list.
    const float w = 360.f / float(std::max(1, SlotCount()));
    return w * float(slot);
}

WheelOfFortunePickRateData WheelSettings::PickRates(const std::vector<WheelPickData>& list) const {
    WheelOfFortunePickRateData out;
    // Joins each pick to its spin by name and turns the spin's slot into that slot's outcome. A
    // pick that names no spin is left out, and of two spins with one name the first is taken;
    // Fields() rejects both cases in the data. The slot must be a valid index, which is checked
    // there too.
    for (const WheelPickData& p : list)
        for (const WheelSpinData& spin : spins)
            if (spin.name == p.spin) {
                out.m_wheelOfFortunePickRates.push_back({{spin.name, spin.speed, slots[size_t(spin.slot)]}, p.pickChance});
                break;
            }
    return out;
}

const FieldTable<WheelSettings>& WheelSettings::Fields() {
    using S = WheelSettings;
    static const FieldTable<WheelSpinData> spinFields{
        {"name", &WheelSpinData::name, kRequired, NonEmpty("expected a clip name")},
        {"slot", &WheelSpinData::slot, kRequired, NotNegative()},
        {"speed", &WheelSpinData::speed, Positive()},
    };
    static const FieldTable<WheelPickData> pickFields{
        {"spin", &WheelPickData::spin, kRequired},
        {"pickChance", &WheelPickData::pickChance, kRequired, NotNegative()},
    };
    // The messages and screen tables point at members of the settings struct itself, so the data
    // is nested while the struct stays flat.
    static const FieldTable<S> messages{
        {"cash", &S::cashMessages, NonEmpty("expected at least one message key")},
        {"smallHeal", &S::smallHealMessages, NonEmpty("expected at least one message key")},
        {"bigHeal", &S::bigHealMessages, NonEmpty("expected at least one message key")},
        {"age", &S::ageMessages, NonEmpty("expected at least one message key")},
    };
    static const FieldTable<S> screen{
        {"respinButtonTime", &S::respinButtonTime, Positive()},
        {"fadeIn", &S::fadeIn, NotNegative()},
        {"fadeOut", &S::fadeOut, NotNegative()},
    };
    static const FieldTable<S> fields(
        {
            {"slots", &S::slots, NonEmpty("expected at least one slot")},
            {"outcomeLabels", &S::outcomeLabels},
            {"outcomeUnits", &S::outcomeUnits},
            {"outcomeColors", &S::outcomeColors},
            {"turns", &S::turns, AtLeast(1, "expected at least one whole turn")},
            {"spinLength", &S::spinLength, Positive()},
            {"spins", &S::spins, spinFields},
            {"pickRates", &S::pickRates, pickFields},
            {"respinPickRates", &S::respinPickRates, pickFields},
            {"messages", messages},
            {"spinSound", &S::spinSound},
            {"endSound", &S::endSound},
            {"radius", &S::radius, Positive()},
            {"hubHeight", &S::hubHeight, Positive()},
            {"stopDistance", &S::stopDistance, Positive()},
            {"screen", screen},
        },
        [](const FieldReader& r, const S& s) {
            // BuildWheelOfFortune uses each outcome as an index into the labels, units and
            // colours, so a value outside 0 to 3 must not get through.
            for (size_t i = 0; i < s.slots.size(); ++i)
                if (s.slots[i] < 0 || s.slots[i] >= kOutcomes)
                    r.Fail("slots[" + std::to_string(i) + "]", "expected an outcome from 0 to 3");
            // The builder draws a coin for "coins" and a months label for anything else, so a
            // misspelt unit would otherwise turn into months unnoticed.
            for (size_t i = 0; i < s.outcomeUnits.size(); ++i)
                if (s.outcomeUnits[i] != "coins" && s.outcomeUnits[i] != "months")
                    r.Fail("outcomeUnits[" + std::to_string(i) + "]", "expected \"coins\" or \"months\"");
            if (s.radius >= s.hubHeight) r.Fail("radius", "expected a wheel that clears the floor (radius below hubHeight)");
            for (size_t i = 0; i < s.spins.size(); ++i) {
                if (s.spins[i].slot >= s.SlotCount())
                    r.Fail("spins[" + std::to_string(i) + "].slot", "expected one of the " + std::to_string(s.SlotCount()) + " slots");
                // Names must be unique because clips are played, and picks matched, by name.
                // Comparing with earlier entries alone reports the later one of a pair.
                for (size_t j = 0; j < i; ++j)
                    if (s.spins[j].name == s.spins[i].name) r.Fail("spins[" + std::to_string(i) + "].name", "used twice");
            }
            // Both lists need a positive total, as StartSpin refuses to spin at all when either
            // has none.
            for (const char* key : {"pickRates", "respinPickRates"}) {
                const auto& list = std::string(key) == "pickRates" ? s.pickRates : s.respinPickRates;
                int total = 0;
                for (size_t i = 0; i < list.size(); ++i) {
                    total += list[i].pickChance;
                    const bool known = std::any_of(s.spins.begin(), s.spins.end(), [&](const WheelSpinData& d) { return d.name == list[i].spin; });
                    if (!known) r.Fail(std::string(key) + "[" + std::to_string(i) + "].spin", "no spin named \"" + list[i].spin + "\"");
                }
                if (total <= 0) r.Fail(key, "expected a positive total weight");
            }
        });
    return fields;
}

WheelSettings WheelSettings::FromJson(const engine::JsonReader& r) { return Fields().Read(r); }

const WheelSettings& WheelSettings::Get() {
    return SettingsCache<WheelSettings>::Get(kResource, "wheel settings");
}

void WheelSettings::Reload() { SettingsCache<WheelSettings>::Reload(); }

// ---- clips ----

engine::AnimationClip SpinClip(const WheelSettings& s, const WheelSpinData& spin) {
    const float w = 360.f / float(std::max(1, s.SlotCount()));
    // A little off the slot's centre, differently for neighbouring spins.
    const float offset = w * 0.25f * float(spin.slot % 3 - 1);
    // A turn of plus the slot's angle brings that slot to the top, and taking off whole turns
    // makes the wheel run clockwise to the same place. With 8 slots and 5 turns, slot 2 ends at 90
    // + 11.25 - 1800 = -1698.75. The offset is at most a quarter of a slot, so the stop stays
    // inside its edges at half a slot.
    const float end = s.SlotAngle(spin.slot) + offset - 360.f * float(s.turns);
    const float length = s.spinLength;
    engine::AnimationClip clip;
    clip.name = spin.name;
    // The wind-up angle is positive and the end angle negative, so the wheel first rocks against
    // its spin. The keys must be in place before the loop below samples the clip.
    clip.keys = {{0.f, glm::vec3(0.f)},
                 {length * kWindUpShare, {0.f, 0.f, kWindUp}, engine::Ease::InOutSine},
                 {length, {0.f, 0.f, end}, engine::Ease::OutQuart}};
    // The pointer rests on the slot whose edges lie half a slot either side of its centre: a peg
    // passes it whenever the angle crosses one of those edges.
    auto edge = [w](float angle) { return int(std::floor((angle - w * 0.5f) / w)); };
    // The eased clip is sampled at 600 even steps, so the peg events slow down with the wheel.
    // With 45 degree slots, angle 0 gives edge number -1 and -23 gives -2, so one event is added
    // between them. Several edges crossed within one step still make a single event.
    const int steps = 600;
    int last = edge(0.f);
    for (int i = 1; i <= steps; ++i) {
        const float t = length * float(i) / float(steps);
        const int now = edge(clip.Sample(t).z);
        if (now != last) clip.events.push_back({t, "Peg"});
        last = now;
    }
    return clip;
}

// ---- the template ----

void BuildWheelOfFortune(GameObject& root, const WheelSettings& s) {
    auto* wheel = root.AddComponent<WheelOfFortune>();
    const float r = s.radius, h = s.hubHeight;
    auto frame = Shared("WheelFrame", Rgb(70, 60, 110));
    auto gold = Shared("WheelGold", Rgb(255, 204, 0));

    // The stand behind the wheel.
    GameObject* stand = Child(root, "Stand");
    Box(*stand, "Foot", {0.f, 0.06f, 0.1f}, {1.1f, 0.12f, 0.6f}, frame);
    Cylinder(*stand, "Pole", {0.f, h * 0.5f, 0.12f}, {0.16f, h, 0.16f}, frame);

    // The hub stands still and the disc turns inside it. Slots, labels and pegs belong on the
    // disc, while the particle bursts hang on the hub so that they don't spin along.
    GameObject* hub = Child(root, "Hub", {0.f, h, 0.f});
    GameObject* disc = Child(*hub, "Disc");
    GameObject* back = Child(*disc, "Rim");
    // The cylinder's axis is y; this quarter turn points it along z, so the ring lies flat in the
    // wheel's face. Its diameter leaves a border of 0.08 beyond the wedges.
    back->transform()->SetLocalEulerAngles({90.f, 0.f, 0.f});
    Cylinder(*back, "Ring", {0.f, 0.02f, 0.f}, {2.f * r + 0.16f, 0.1f, 2.f * r + 0.16f}, frame);
    const int n = s.SlotCount();
    // Needs at least one slot, which the settings check ensures for loaded data.
    const float w = 360.f / float(n);
    for (int i = 0; i < n; ++i) {
        const int outcome = s.slots[size_t(i)];
        const float centre = s.SlotAngle(i);
        // Neighbouring wedges of the same outcome never touch, but the shade alternates anyway so
        // every slot reads on its own.
        glm::vec4 c = Col(s.outcomeColors[size_t(outcome)]);
        // Darkens the colour but keeps its alpha. The material name below gets "Dark" added, so
        // the two shades of one outcome don't share a name.
        if (i % 2) c = glm::vec4(glm::vec3(c) * 0.88f, c.w);
        Wedge(*disc, "Slot" + std::to_string(i), r, centre - w * 0.5f, centre + w * 0.5f,
              Shared("WheelSlot" + std::to_string(outcome) + (i % 2 ? "Dark" : ""), c));
        // The amount near the rim, what it is counted in nearer the hub, both read along the slot.
        engine::TextLabel* label = Label(*disc, "Label" + std::to_string(i), OnFace(r * 0.73f, centre, -0.08f), r * 0.2f,
                                         glm::vec4(1.f), s.outcomeLabels[size_t(outcome)]);
        // The label must not turn to the camera, as it has to rotate with the disc. The turn by
        // -centre points its top away from the hub.
        label->faceCamera = false;
        label->keepClear = true;
        label->transform()->SetLocalEulerAngles({0.f, 0.f, -centre});
        if (s.outcomeUnits[size_t(outcome)] == "coins") {
            GameObject* coin = Child(*disc, "Coin" + std::to_string(i), OnFace(r * 0.42f, centre, -0.07f));
            coin->transform()->SetLocalEulerAngles({90.f, 0.f, 0.f});
            Cylinder(*coin, "Face", glm::vec3(0.f), {r * 0.2f, 0.03f, r * 0.2f}, gold);
            // After the coin's quarter turn its local +y points away from the runner, so the shift
            // of 0.01 sets the wider rim slightly behind the face.
            Cylinder(*coin, "Rim", {0.f, 0.01f, 0.f}, {r * 0.24f, 0.02f, r * 0.24f}, Shared("WheelCoinRim", Rgb(215, 150, 20)));
        } else {
            engine::TextLabel* unit = Label(*disc, "Unit" + std::to_string(i), OnFace(r * 0.49f, centre, -0.08f), r * 0.125f,
                                            glm::vec4(1.f), "Unit.Months");
            unit->faceCamera = false;
            unit->keepClear = true;
            unit->transform()->SetLocalEulerAngles({0.f, 0.f, -centre});
            unit->gameObject()->AddComponent<Translator>()->key = "Unit.Months";
        }
        // Pegs sit on the borders between slots, half a slot past each centre: with 8 slots, peg 0
        // is at 22.5 degrees. SpinClip times its "Peg" events by these same borders, so moving the
        // pegs means changing the edge formula there too.
        Sphere(*disc, "Peg" + std::to_string(i), OnFace(r - 0.05f, centre + w * 0.5f, -0.08f), glm::vec3(0.07f), gold);
    }
    Cylinder(*disc, "Cap", {0.f, 0.f, -0.08f}, {0.26f, 0.08f, 0.26f}, gold)->transform()->SetLocalEulerAngles({90.f, 0.f, 0.f});

    // The pointer hangs over the top of the wheel from a pivot it flicks about.
    GameObject* pointer = Child(root, "Pointer", {0.f, h + r + 0.16f, -0.12f});
    GameObject* tip = Child(*pointer, "Tip", {0.f, 0.f, 0.f});
    // Half a turn makes the cone point down at the wheel. It is set on the tip, leaving the
    // pivot's own rotation at zero, the angle each flick eases back to.
    tip->transform()->SetLocalEulerAngles({0.f, 0.f, 180.f});
    tip->AddComponent<engine::MeshRenderer>(engine::mesh_builder::UnitCone(), Shared("WheelPointer", Rgb(255, 69, 58)));
    tip->transform()->SetLocalScale({0.2f, 0.28f, 0.12f});
    Sphere(*pointer, "Pin", glm::vec3(0.f), glm::vec3(0.1f), gold);

    wheel->m_fountain1 = Fountain(root, "Fountain1", {-(r + 0.35f), 0.1f, -0.2f});
    wheel->m_fountain2 = Fountain(root, "Fountain2", {r + 0.35f, 0.1f, -0.2f});
    wheel->m_wofCashParticles = Burst(*hub, "CashParticles", {0.f, 0.f, -0.3f}, Rgb(130, 255, 90), 40, 4.f, 0.14f)->gameObject();
    wheel->m_wofHealthParticles = Burst(*hub, "HealthParticles", {0.f, 0.f, -0.3f}, Rgb(255, 255, 255), 40, 3.5f, 0.14f)->gameObject();

    auto* clips = root.AddComponent<engine::ClipPlayer>();
    // The clips turn the disc alone, although the player sits on the root.
    clips->target = disc->transform();
    for (const WheelSpinData& spin : s.spins) {
        clips->AddClip(SpinClip(s, spin));
        clips->SetSpeed(spin.name, spin.speed);
    }
    wheel->m_animation = clips;
    wheel->m_pointer = pointer->transform();
    wheel->m_pickRateData = s.PickRates(s.pickRates);
    wheel->m_respinPickRateData = s.PickRates(s.respinPickRates);
    wheel->wheelCashMsgs = s.cashMessages;
    wheel->wheelSmallHealMsgs = s.smallHealMessages;
    wheel->wheelBigHealMsgs = s.bigHealMessages;
    wheel->wheelAgeMsgs = s.ageMessages;
    wheel->m_wheelSpin = engine::AudioClips::Register(s.spinSound, 0.f);
    wheel->m_wheelEnd = engine::AudioClips::Register(s.endSound, 0.f);
}

GameObject* PlaceWheelOfFortune(GameObject& platform, glm::vec3 place, float trackWidth) {
    const WheelSettings& s = WheelSettings::Get();
    GameObject* wof = Child(platform, "WOF", place);
    // Without the registered template the holder gets only its contact volume.
    if (GameObject* tmpl = engine::Templates::Get(kTemplate)) platform.scene()->Instantiate(tmpl, wof->transform());
    // Across the whole track, wherever the wheel stands on it.
    GameObject* volume = Child(*wof, "WheelVolume", {-place.x, 1.5f, -s.stopDistance});
    // The tag has to match the "Wheel" contact row registered in
    // WheelOfFortune::RegisterBehaviours.
    volume->tag = "Wheel";
    auto* box = volume->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    // One unit wider than the track on either side, so a runner at the very edge still meets it; a
    // track of 6 gives 8.
    box->size = {trackWidth + 2.f, 3.f, kVolumeDepth};
    // Both the wheel and its volume are off until the caller activates the returned holder, so a
    // platform can carry a wheel that takes no part in the level.
    wof->SetActive(false);
    return wof;
}

void RegisterWheelOfFortune() {
    // The settings are fetched when the builder runs, not when it is registered.
    engine::Templates::Register(kTemplate, [](GameObject& root) { BuildWheelOfFortune(root, WheelSettings::Get()); });
}

}  // namespace game
