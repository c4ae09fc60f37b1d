#include "game/track/track_settings.h"

#include <optional>

#include "engine/log.h"
#include "engine/resources.h"

namespace game {

namespace {

const char* kResource = "settings/track";

std::vector<PortalItemSettings> DefaultItems() {
    return {{"apple", "Portal.Apple", false, true},       {"burger", "Portal.Burger", false, true},
            {"water", "Portal.Water", false, false},      {"soda", "Portal.Soda", false, false},
            {"sport", "Portal.Sport", false, true},       {"sofa", "Portal.Sofa", true, false},
            {"sleep", "Portal.Sleep", true, true},        {"allnighter", "Portal.AllNighter", false, false},
            {"salad", "Portal.Salad", false, true},       {"cigarette", "Portal.Cigarette", false, false},
            {"book", "Portal.Book", false, true},         {"phone", "Portal.Phone", false, false}};
}

std::vector<glm::ivec2> DefaultPairs() {
    return {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {8, 1}, {2, 9}, {0, 3}, {4, 11}, {6, 5}, {10, 7}};
}

void ReadGate(const engine::JsonReader& r, GateSettings& g) {
    r.RejectUnknown({"tickTime", "defaultClockTickTime", "stairsDepth", "minStepCount", "maxStepCount",
                     "stepsConvertMultiplier", "stairStepHeight", "levelColors", "clockFaceHighlight", "clockFaceNormal",
                     "clockBodyHighlight", "clockBodyNormal", "clockHandsHighlight", "clockHandsNormal", "sound_ticking",
                     "sound_destroy", "sound_verticaldestroy", "trackWidth", "wallThickness", "labelSize"});
    g.tickTime = r.Get<float>("tickTime", g.tickTime);
    g.defaultClockTickTime = r.Get<float>("defaultClockTickTime", g.defaultClockTickTime);
    g.stairsDepth = r.Get<float>("stairsDepth", g.stairsDepth);
    g.minStepCount = r.Get<int>("minStepCount", g.minStepCount);
    g.maxStepCount = r.Get<int>("maxStepCount", g.maxStepCount);
    g.stepsConvertMultiplier = r.Get<float>("stepsConvertMultiplier", g.stepsConvertMultiplier);
    g.stairStepHeight = r.Get<float>("stairStepHeight", g.stairStepHeight);
    if (r.Has("levelColors")) {
        engine::JsonReader colors = r.Child("levelColors");
        if (colors.Size() != 7) colors.Fail("expected the 7 band colours, got " + std::to_string(colors.Size()));
        for (size_t i = 0; i < 7; ++i) g.levelColors[i] = colors.Index(i).As<engine::Color32>();
    }
    g.clockFaceHighlight = r.Get<engine::Color32>("clockFaceHighlight", g.clockFaceHighlight);
    g.clockFaceNormal = r.Get<engine::Color32>("clockFaceNormal", g.clockFaceNormal);
    g.clockBodyHighlight = r.Get<engine::Color32>("clockBodyHighlight", g.clockBodyHighlight);
    g.clockBodyNormal = r.Get<engine::Color32>("clockBodyNormal", g.clockBodyNormal);
    g.clockHandsHighlight = r.Get<engine::Color32>("clockHandsHighlight", g.clockHandsHighlight);
    g.clockHandsNormal = r.Get<engine::Color32>("clockHandsNormal", g.clockHandsNormal);
    g.sound_ticking = r.Get<std::string>("sound_ticking", g.sound_ticking);
    g.sound_destroy = r.Get<std::string>("sound_destroy", g.sound_destroy);
    g.sound_verticaldestroy = r.Get<std::string>("sound_verticaldestroy", g.sound_verticaldestroy);
    g.trackWidth = r.Get<float>("trackWidth", g.trackWidth);
    g.wallThickness = r.Get<float>("wallThickness", g.wallThickness);
    g.labelSize = r.Get<float>("labelSize", g.labelSize);
    if (g.minStepCount < 1 || g.maxStepCount < g.minStepCount) r.Child("maxStepCount").Fail("expected at least minStepCount (and minStepCount at least 1)");
    if (!(g.stepsConvertMultiplier > 0)) r.Child("stepsConvertMultiplier").Fail("expected a positive number");
    if (!(g.tickTime > 0)) r.Child("tickTime").Fail("expected a positive number");
    if (!(g.defaultClockTickTime > 0)) r.Child("defaultClockTickTime").Fail("expected a positive number");
}

void ReadPortal(const engine::JsonReader& r, PortalSettings& p) {
    r.RejectUnknown({"ageAmount", "rightColor", "wrongColor", "guessColor", "items", "pairs", "sound_destroy",
                     "sound_correct", "sound_wrong"});
    p.ageAmount = r.Get<int>("ageAmount", p.ageAmount);
    p.rightColor = r.Get<engine::Color32>("rightColor", p.rightColor);
    p.wrongColor = r.Get<engine::Color32>("wrongColor", p.wrongColor);
    p.guessColor = r.Get<engine::Color32>("guessColor", p.guessColor);
    p.sound_destroy = r.Get<std::string>("sound_destroy", p.sound_destroy);
    p.sound_correct = r.Get<std::string>("sound_correct", p.sound_correct);
    p.sound_wrong = r.Get<std::string>("sound_wrong", p.sound_wrong);
    if (r.Has("items")) {
        p.items.clear();
        for (const engine::JsonReader& item : r.Child("items").Items()) {
            item.RejectUnknown({"model", "text", "noRotation", "doBobbing"});
            p.items.push_back({item.Get<std::string>("model"), item.Get<std::string>("text"),
                               item.Get<bool>("noRotation", false), item.Get<bool>("doBobbing", false)});
        }
    }
    if (r.Has("pairs")) {
        p.pairs.clear();
        for (const engine::JsonReader& pair : r.Child("pairs").Items()) {
            const glm::vec2 v = pair.As<glm::vec2>();
            const glm::ivec2 iv(int(v.x), int(v.y));
            if (glm::vec2(iv) != v || iv.x < 0 || iv.y < 0 || size_t(iv.x) >= p.items.size() ||
                size_t(iv.y) >= p.items.size())
                pair.Fail("expected two item indices below " + std::to_string(p.items.size()));
            p.pairs.push_back(iv);
        }
    }
    if (p.pairs.empty()) r.Fail("pairs: expected at least one pair");
}

void ReadPickups(const engine::JsonReader& r, PickupSettings& p) {
    r.RejectUnknown({"pillAmount", "pillAmountConstantAgeing", "heartAmountConstantAgeing", "scrollSpeed"});
    p.pillAmount = r.Get<int>("pillAmount", p.pillAmount);
    p.pillAmountConstantAgeing = r.Get<int>("pillAmountConstantAgeing", p.pillAmountConstantAgeing);
    p.heartAmountConstantAgeing = r.Get<int>("heartAmountConstantAgeing", p.heartAmountConstantAgeing);
    p.scrollSpeed = r.Get<float>("scrollSpeed", p.scrollSpeed);
}

std::optional<TrackSettings>& Cache() {
    static std::optional<TrackSettings> cache;
    return cache;
}

}  // namespace

TrackSettings TrackSettings::Defaults() {
    TrackSettings s;
    s.portal.items = DefaultItems();
    s.portal.pairs = DefaultPairs();
    return s;
}

TrackSettings TrackSettings::FromJson(const engine::JsonReader& root) {
    TrackSettings s = Defaults();
    root.RejectUnknown({"gate", "portal", "pickups"});
    if (root.Has("gate")) ReadGate(root.Child("gate"), s.gate);
    if (root.Has("portal")) ReadPortal(root.Child("portal"), s.portal);
    if (root.Has("pickups")) ReadPickups(root.Child("pickups"), s.pickups);
    return s;
}

const TrackSettings& TrackSettings::Get() {
    auto& cache = Cache();
    if (!cache) {
        try {
            cache = FromJson(engine::Resources::Open(kResource));
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("track settings: ") + e.what() + "; using built-in values");
            cache = Defaults();
        }
    }
    return *cache;
}

void TrackSettings::Reload() { Cache().reset(); }

}  // namespace game
