#include "game/runner/runner_settings.h"

#include <initializer_list>
#include <optional>

#include "engine/log.h"
#include "engine/resources.h"

namespace game {

namespace {

const char* kResource = "settings/runner";

std::optional<RunnerSettings>& Cache() {
    static std::optional<RunnerSettings> cache;
    return cache;
}

engine::EndOfPath ParseEnd(const engine::JsonReader& r) {
    const std::string s = r.As<std::string>();
    if (s == "Loop") return engine::EndOfPath::Loop;
    if (s == "Reverse") return engine::EndOfPath::Reverse;
    if (s == "Stop") return engine::EndOfPath::Stop;
    r.Fail("expected \"Loop\", \"Reverse\" or \"Stop\", got \"" + s + "\"");
}

// One of the names, in the order of the enumeration; anything else names the field and the choices.
template <class E>
E ReadChoice(const engine::JsonReader& r, std::initializer_list<const char*> names) {
    const std::string s = r.As<std::string>();
    int i = 0;
    std::string list;
    for (const char* n : names) {
        if (s == n) return static_cast<E>(i);
        list += (i ? ", \"" : "\"") + std::string(n) + "\"";
        ++i;
    }
    r.Fail("expected one of " + list + ", got \"" + s + "\"");
}

RunnerLook ReadLook(const engine::JsonReader& r) {
    r.RejectUnknown({"name", "female", "shirt", "trousers", "hair", "skin", "shoes", "accent", "hairStyle", "headwear", "extra"});
    RunnerLook l;
    l.name = r.Get<std::string>("name");
    if (l.name.empty()) r.Child("name").Fail("expected a template name");
    l.female = r.Get<bool>("female", l.female);
    l.shirt = r.Get<engine::Color32>("shirt", l.shirt);
    l.trousers = r.Get<engine::Color32>("trousers", l.trousers);
    l.hair = r.Get<engine::Color32>("hair", l.hair);
    l.skin = r.Get<engine::Color32>("skin", l.skin);
    l.shoes = r.Get<engine::Color32>("shoes", l.shoes);
    l.accent = r.Get<engine::Color32>("accent", l.accent);
    if (r.Has("hairStyle"))
        l.hairStyle = ReadChoice<HairStyle>(r.Child("hairStyle"),
                                            {"default", "short", "ponytail", "long", "mohawk", "afro", "spiky", "bun"});
    if (r.Has("headwear"))
        l.headwear = ReadChoice<Headwear>(
            r.Child("headwear"), {"teenCap", "none", "cap", "crown", "headphones", "headband", "beanie", "topHat"});
    if (r.Has("extra"))
        l.extra = ReadChoice<BodyExtra>(r.Child("extra"), {"none", "backpack", "cape", "bowTie", "sunglasses"});
    return l;
}

void ReadAutoplay(const engine::JsonReader& r, AutoplaySettings& a) {
    r.RejectUnknown({"lookAhead", "dragPixelsPerUnit", "maxStepPixels", "deadZone", "hazardMargin"});
    a.lookAhead = r.Get<float>("lookAhead", a.lookAhead);
    a.dragPixelsPerUnit = r.Get<float>("dragPixelsPerUnit", a.dragPixelsPerUnit);
    a.maxStepPixels = r.Get<float>("maxStepPixels", a.maxStepPixels);
    a.deadZone = r.Get<float>("deadZone", a.deadZone);
    a.hazardMargin = r.Get<float>("hazardMargin", a.hazardMargin);
    if (!(a.lookAhead > 0)) r.Child("lookAhead").Fail("expected a positive number");
    if (!(a.maxStepPixels > 0)) r.Child("maxStepPixels").Fail("expected a positive number");
}

}  // namespace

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
    s.characters = {boy, girl};
    return s;
}

RunnerSettings RunnerSettings::FromJson(const engine::JsonReader& root) {
    RunnerSettings s = Defaults();
    root.RejectUnknown({"maxAge", "edgeValueMin", "edgeValueMax", "end", "blendTime", "blendNoiseFreq", "noiseScaleMax",
                        "useMatHandler", "substitudeTexture", "substitudeNormalMap", "ageColors", "isFevered", "deathsound",
                        "fallsound", "labelFontSize", "labelMaxFontSizeYears", "stairsYOffset", "multiplierBase",
                        "characters", "autoplay"});
    s.maxAge = root.Get<int>("maxAge", s.maxAge);
    s.edgeValueMin = root.Get<float>("edgeValueMin", s.edgeValueMin);
    s.edgeValueMax = root.Get<float>("edgeValueMax", s.edgeValueMax);
    if (s.edgeValueMax < s.edgeValueMin) root.Child("edgeValueMax").Fail("expected at least edgeValueMin");
    if (root.Has("end")) s.end = ParseEnd(root.Child("end"));
    s.blendTime = root.Get<float>("blendTime", s.blendTime);
    if (!(s.blendTime > 0)) root.Child("blendTime").Fail("expected a positive number");
    s.blendNoiseFreq = root.Get<float>("blendNoiseFreq", s.blendNoiseFreq);
    s.noiseScaleMax = root.Get<float>("noiseScaleMax", s.noiseScaleMax);
    s.useMatHandler = root.Get<bool>("useMatHandler", s.useMatHandler);
    s.substitudeTexture = root.Get<std::string>("substitudeTexture", s.substitudeTexture);
    s.substitudeNormalMap = root.Get<std::string>("substitudeNormalMap", s.substitudeNormalMap);
    if (root.Has("ageColors")) {
        engine::JsonReader colors = root.Child("ageColors");
        if (colors.Size() != 6) colors.Fail("expected the 6 stage colours, got " + std::to_string(colors.Size()));
        for (size_t i = 0; i < 6; ++i) s.ageColors[i] = colors.Index(i).As<engine::Color32>();
    }
    s.isFevered = root.Get<bool>("isFevered", s.isFevered);
    s.deathsound = root.Get<std::string>("deathsound", s.deathsound);
    s.fallsound = root.Get<std::string>("fallsound", s.fallsound);
    s.labelFontSize = root.Get<float>("labelFontSize", s.labelFontSize);
    s.labelMaxFontSizeYears = root.Get<float>("labelMaxFontSizeYears", s.labelMaxFontSizeYears);
    s.stairsYOffset = root.Get<float>("stairsYOffset", s.stairsYOffset);
    s.multiplierBase = root.Get<float>("multiplierBase", s.multiplierBase);
    if (root.Has("characters")) {
        s.characters.clear();
        for (const engine::JsonReader& c : root.Child("characters").Items()) s.characters.push_back(ReadLook(c));
        if (s.characters.empty()) root.Child("characters").Fail("expected at least one character");
    }
    if (root.Has("autoplay")) ReadAutoplay(root.Child("autoplay"), s.autoplay);
    return s;
}

const RunnerSettings& RunnerSettings::Get() {
    auto& cache = Cache();
    if (!cache) {
        try {
            cache = FromJson(engine::Resources::Open(kResource));
        } catch (const std::exception& e) {
            engine::Log::Error(std::string(e.what()) + "; the runners use their built-in values");
            cache = Defaults();
        }
    }
    return *cache;
}

void RunnerSettings::Reload() { Cache().reset(); }

const RunnerLook* RunnerSettings::FindLook(const std::string& name) const {
    for (const RunnerLook& l : characters)
        if (l.name == name) return &l;
    return nullptr;
}

}  // namespace game
