/*
 * Loads the runner settings once, on first use, and serves them from a cache until it is emptied.
 * Field tables tie each JSON key to a struct member, with parsers for the enumerations and checks
 * on some values. Reading starts from the built-in defaults, and any standard exception on the way
 * puts those defaults in the cache instead. Get and Reload share that cache, while FindLook
 * searches whichever settings object it is called on.
 */
#include "game/runner/runner_settings.h"

#include <initializer_list>
#include <optional>

#include "engine/log.h"
#include "engine/resources.h"
#include "game/services/field_table.h"

namespace game {

namespace {

const char* kResource = "settings/runner";

// An empty optional means "not loaded yet", which Get tests and Reload restores.
std::optional<RunnerSettings>& Cache() {
    static std::optional<RunnerSettings> cache;
    return cache;
}

engine::EndOfPath ParseEnd(const engine::JsonReader& r) {
    const std::string s = r.As<std::string>();
    if (s == "Loop") return engine::EndOfPath::Loop;
    if (s == "Reverse") return engine::EndOfPath::Reverse;
    if (s == "Stop") return engine::EndOfPath::Stop;
    // No value is returned after this call, so it has to leave by throwing. Matching is exact, so
    // "loop" also ends up here.
    r.Fail("expected \"Loop\", \"Reverse\" or \"Stop\", got \"" + s + "\"");
}

// One of the names, in the order of the enumeration; anything else names the field and the choices.
template <class E>
E ReadChoice(const engine::JsonReader& r, std::initializer_list<const char*> names) {
    const std::string s = r.As<std::string>();
    int i = 0;
    std::string list;
    for (const char* n : names) {
        // The position in the list becomes the enumerator's value, so names and enumerators must
        // stay in step. For Headwear, "cap" is at index 2 and gives Headwear::Cap; inserting a
        // name in the middle of only one of them would shift every later choice.
        if (s == n) return static_cast<E>(i);
        list += (i ? ", \"" : "\"") + std::string(n) + "\"";
        ++i;
    }
    r.Fail("expected one of " + list + ", got \"" + s + "\"");
}

HairStyle ParseHairStyle(const engine::JsonReader& r) {
    return ReadChoice<HairStyle>(r, {"default", "short", "ponytail", "long", "mohawk", "afro", "spiky", "bun"});
}
// "teenCap" comes before "none" because TeenCap is the enumeration's zero value and the default
// look.
Headwear ParseHeadwear(const engine::JsonReader& r) {
    return ReadChoice<Headwear>(r, {"teenCap", "none", "cap", "crown", "headphones", "headband", "beanie", "topHat"});
}
BodyExtra ParseExtra(const engine::JsonReader& r) {
    return ReadChoice<BodyExtra>(r, {"none", "backpack", "cape", "bowTie", "sunglasses"});
}
}  // namespace

// The character list has no initialiser in the struct, so it is filled here. Without this the
// fallback settings would offer no runner to register.
RunnerSettings RunnerSettings::Defaults() {
    RunnerSettings s;
    RunnerLook boy;
    boy.name = "RunnerBoy";
    RunnerLook girl;
    girl.name = "RunnerGirl";
    girl.female = true;
    girl.shirt = {235, 80, 140, 255};
    girl.trousers = {70, 60, 120, 255};
    girl.hair = {150, 80, 40, 255};
    // The boy keeps the colours RunnerLook declares; only the girl overrides some of them.
    s.characters = {boy, girl};
    return s;
}

const FieldTable<RunnerSettings>& RunnerSettings::Fields() {
    using L = RunnerLook;
    // The nested tables are built before the main one, which refers to them for "characters" and
    // "autoplay". Being static, each is built once and outlives the reference this function
    // returns.
    static const FieldTable<L> look{
        {"name", &L::name, kRequired, NonEmpty("expected a template name")},
        {"female", &L::female},
        {"shirt", &L::shirt},
        {"trousers", &L::trousers},
        {"hair", &L::hair},
        {"skin", &L::skin},
        {"shoes", &L::shoes},
        {"accent", &L::accent},
        {"hairStyle", &L::hairStyle, ParseHairStyle},
        {"headwear", &L::headwear, ParseHeadwear},
        {"extra", &L::extra, ParseExtra},
    };
    using A = AutoplaySettings;
    static const FieldTable<A> autoplay{
        {"lookAhead", &A::lookAhead, Positive()},
        {"dragPixelsPerUnit", &A::dragPixelsPerUnit},
        {"maxStepPixels", &A::maxStepPixels, Positive()},
        {"deadZone", &A::deadZone},
        {"hazardMargin", &A::hazardMargin},
    };
    using S = RunnerSettings;
    static const FieldTable<S> fields(
        {
            {"maxAge", &S::maxAge},
            {"edgeValueMin", &S::edgeValueMin},
            {"edgeValueMax", &S::edgeValueMax},
            {"end", &S::end, ParseEnd},
            {"blendTime", &S::blendTime, Positive()},
            {"blendNoiseFreq", &S::blendNoiseFreq},
            {"noiseScaleMax", &S::noiseScaleMax},
            {"useMatHandler", &S::useMatHandler},
            {"substitudeTexture", &S::substitudeTexture},
            {"substitudeNormalMap", &S::substitudeNormalMap},
            {"ageColors", &S::ageColors},
            {"isFevered", &S::isFevered},
            {"deathsound", &S::deathsound},
            {"fallsound", &S::fallsound},
            {"labelFontSize", &S::labelFontSize},
            {"labelMaxFontSizeYears", &S::labelMaxFontSizeYears},
            {"stairsYOffset", &S::stairsYOffset},
            {"multiplierBase", &S::multiplierBase},
            {"characters", &S::characters, look, NonEmpty("expected at least one character")},
            {"autoplay", &S::autoplay, autoplay},
        },
        [](const FieldReader& r, const S& s) {
            // This rule spans two fields, so it is a check on the whole struct rather than on one
            // row. Equal edges pass; a minimum of 1 with a maximum of 0.5 fails and is reported
            // against edgeValueMax.
            if (s.edgeValueMax < s.edgeValueMin) r.Fail("edgeValueMax", "expected at least edgeValueMin");
        });
    return fields;
}

RunnerSettings RunnerSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root, Defaults()); }

// The result is cached whether loading succeeds or not, so a bad file is logged once and not read
// again until Reload.
const RunnerSettings& RunnerSettings::Get() {
    auto& cache = Cache();
    if (!cache) {
        try {
            cache = FromJson(engine::Resources::Open(kResource));
        } catch (const std::exception& e) {
            engine::Log::Error(std::string(e.what()) + "; the runners use their built-in values");
            // The assignment in the try block did not complete, so the cache is still empty here
            // and must be filled before it is dereferenced below.
            cache = Defaults();
        }
    }
    return *cache;
}

// Only empties the cache; the file is read at the next Get. References from an earlier Get, and
// FindLook pointers into those settings, must not be used afterwards.
void RunnerSettings::Reload() { Cache().reset(); }

// The comparison is exact and the first match wins if two characters share a name. The pointer
// refers into this object's vector and lives no longer than its contents.
const RunnerLook* RunnerSettings::FindLook(const std::string& name) const {
    for (const RunnerLook& l : characters)
        if (l.name == name) return &l;
    return nullptr;
}

}  // namespace game
