/*
 * Loads the hazard tuning from a JSON resource, checks it and keeps one copy for the whole game.
 * Get fills the cache on first use by way of FromJson, which reads the file through the tables in
 * Fields on top of Defaults. Any standard exception on that path is logged and the built-in values
 * are cached instead, so callers of Get needn't handle bad data. Reload only empties the cache,
 * and the next Get does the reading.
 */
#include "game/track/hazard_settings.h"

#include <optional>

#include "engine/log.h"
#include "engine/resources.h"
#include "game/services/field_table.h"

namespace game {

namespace {

const char* kResource = "settings/hazards";

// An empty optional means nothing has been loaded yet. Get and Reload both go through this one
// static.
std::optional<HazardSettings>& Cache() {
    static std::optional<HazardSettings> cache;
    return cache;
}

}  // namespace

// Most values come from the member initialisers in the header. Only the two lists start empty
// there, and both must be filled here to meet the rules in Fields: at least one layout and exactly
// three offers.
HazardSettings HazardSettings::Defaults() {
    HazardSettings s;
    // Offsets are spread evenly over the bridge: on a length of 14, Zigzag has its middles at
    // -1.1, 1.1 and -1.1 for z = 0, 7 and 14. With planks 1.8 wide it reaches x = ±2.
    s.bridge.layouts = {{"Deck", 4.f, {0.f}}, {"Zigzag", 1.8f, {-1.1f, 1.1f, -1.1f}}, {"Swerve", 2.f, {1.f, -1.f}}};
    s.dispenser.offers = {{40, 2, false}, {120, 5, false}, {0, 8, true}};
    return s;
}

// Each table ties JSON keys to members, with a rule for a single value where one is needed; the
// trailing lambdas check values against each other. The tables are static, and the nested ones
// must be declared before the table that uses them. A new setting needs an entry here to be read
// from the file.
const FieldTable<HazardSettings>& HazardSettings::Fields() {
    using C = CarSettings;
    static const FieldTable<C> cars(
        {
            {"moveZ", &C::moveZ},
            {"moveTimeMin", &C::moveTimeMin, Positive()},
            {"moveTimeMax", &C::moveTimeMax, Positive()},
            {"startZ", &C::startZ},
            {"endZ", &C::endZ},
            {"car1Depth", &C::car1Depth},
            {"car2Depth", &C::car2Depth},
            {"roadWidth", &C::roadWidth, Positive()},
            {"car1Color", &C::car1Color},
            {"car2Color", &C::car2Color},
        },
        [](const FieldReader& r, const C& c) {
            // Equal times pass, which leaves a single possible duration.
            if (c.moveTimeMax < c.moveTimeMin) r.Fail("moveTimeMax", "expected at least moveTimeMin");
            // Equal ends are refused too, since the band would be empty; the built-in 6 and -6
            // pass.
            if (c.endZ >= c.startZ) r.Fail("endZ", "expected below startZ (the band the cars show in)");
        });
    using J = JumpSettings;
    static const FieldTable<J> jump(
        {
            {"padCount", &J::padCount, AtLeast(1, "expected at least one pad")},
            {"padSpacing", &J::padSpacing, Positive()},
            {"padWidth", &J::padWidth, Positive()},
            {"padDepth", &J::padDepth, Positive()},
            {"runway", &J::runway, Positive()},
            {"landing", &J::landing, Positive()},
            {"minX", &J::minX},
            {"maxX", &J::maxX},
            {"moveTimeMin", &J::moveTimeMin, Positive()},
            {"moveTimeMax", &J::moveTimeMax, Positive()},
            {"pitch", &J::pitch, Positive()},
        },
        [](const FieldReader& r, const J& j) {
            if (j.maxX < j.minX) r.Fail("maxX", "expected at least minX");
            if (j.moveTimeMax < j.moveTimeMin) r.Fail("moveTimeMax", "expected at least moveTimeMin");
        });
    using L = BridgeLayoutSettings;
    static const FieldTable<L> layout{
        {"name", &L::name, kRequired},
        {"plankWidth", &L::plankWidth, Positive()},
        {"path", &L::path, NonEmpty("expected at least one offset")},
    };
    using B = BridgeSettings;
    static const FieldTable<B> bridge(
        {
            {"length", &B::length, Positive()},
            {"plankDepth", &B::plankDepth, Positive()},
            {"plankGap", &B::plankGap, NotNegative()},
            {"buttonDistance", &B::buttonDistance, Positive()},
            {"layouts", &B::layouts, layout},
        },
        [](const FieldReader& r, const B& b) {
            if (b.layouts.empty()) r.Fail("layouts", "expected at least one plank layout");
        });
    using R = RedZoneSettings;
    static const FieldTable<R> redZone{
        {"length", &R::length, Positive()},
        {"barrierScale", &R::barrierScale, Positive()},
        {"slowColor", &R::slowColor},
        {"fastColor", &R::fastColor},
    };
    using A = AtmSettings;
    static const FieldTable<A> atm{
        {"rvTime", &A::rvTime, Positive()},
        {"progressbarFilledScale", &A::progressbarFilledScale, Positive()},
        {"bulbColorEnd", &A::bulbColorEnd},
        {"bodyColor", &A::bodyColor},
    };
    using O = DispenserOffer;
    static const FieldTable<O> offer{
        {"price", &O::price, NotNegative()},
        {"years", &O::years, NotNegative()},
        {"isAd", &O::isAd},
    };
    using D = DispenserSettings;
    static const FieldTable<D> dispenser(
        {
            {"offers", &D::offers, offer},
            {"bodyColor", &D::bodyColor},
        },
        [](const FieldReader& r, const D& d) {
            // The count is exact: two or four offers are refused as well as none.
            if (d.offers.size() != 3) r.Fail("offers", "expected three offers (Item1, Item2, Item3)");
        });
    static const FieldTable<HazardSettings> fields{
        {"cars", &HazardSettings::cars, cars},
        {"jump", &HazardSettings::jump, jump},
        {"bridge", &HazardSettings::bridge, bridge},
        {"redZone", &HazardSettings::redZone, redZone},
        {"atm", &HazardSettings::atm, atm},
        {"itemDispenser", &HazardSettings::dispenser, dispenser},
    };
    return fields;
}

HazardSettings HazardSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root, Defaults()); }

const HazardSettings& HazardSettings::Get() {
    auto& cache = Cache();
    if (!cache) {
        try {
            // Opening sits inside the try as well, so a failure there ends in the defaults just
            // like a bad field.
            cache = FromJson(engine::Resources::Open(kResource));
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("hazard settings: ") + e.what() + "; using built-in values");
            // Caching the defaults means a broken file is logged once, not on every call; it is
            // tried again only after Reload.
            cache = Defaults();
        }
    }
    return *cache;
}

// This destroys the cached value, so a reference obtained from Get earlier must not be used
// afterwards; call Get again.
void HazardSettings::Reload() { Cache().reset(); }

}  // namespace game
