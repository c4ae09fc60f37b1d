/*
 * Reads the track settings from JSON and keeps one copy for the process. Fields ties JSON keys to
 * struct members through nested tables that also check the values, and FromJson reads a file
 * through them, starting from Defaults. Get does this on first use and falls back to the complete
 * defaults if anything throws. Reload empties the cache, so the next Get reads the file again.
 */
#include "game/track/track_settings.h"

#include <cmath>
#include <optional>

#include "engine/log.h"
#include "engine/resources.h"
#include "game/services/field_table.h"

namespace game {

namespace {

const char* kResource = "settings/track";

// The order matters, as DefaultPairs refers to these entries by position: 0 is apple, 11 is phone.
// Add new items at the end. The two flags are noRotation, then doBobbing.
std::vector<PortalItemSettings> DefaultItems() {
    return {{"apple", "Portal.Apple", false, true},       {"burger", "Portal.Burger", false, true},
            {"water", "Portal.Water", false, false},      {"soda", "Portal.Soda", false, false},
            {"sport", "Portal.Sport", false, true},       {"sofa", "Portal.Sofa", true, false},
            {"sleep", "Portal.Sleep", true, true},        {"allnighter", "Portal.AllNighter", false, false},
            {"salad", "Portal.Salad", false, true},       {"cigarette", "Portal.Cigarette", false, false},
            {"book", "Portal.Book", false, true},         {"phone", "Portal.Phone", false, false}};
}

// Each entry holds two positions in DefaultItems, so {8, 1} is salad with burger. The fallback in
// Get uses this list without the portal check, so its indices must stay below the item count by
// hand.
std::vector<glm::ivec2> DefaultPairs() {
    return {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {8, 1}, {2, 9}, {0, 3}, {4, 11}, {6, 5}, {10, 7}};
}

// Pairs are item indices; the portal check holds them against the item list.
glm::ivec2 ReadPair(const engine::JsonReader& r) {
    // Read as floats so that a fraction can be noticed: 2.5 becomes 2 in the cast, no longer
    // matches and fails. A negative whole number passes here and is refused by the portal check.
    const glm::vec2 v = r.As<glm::vec2>();
    // Far beyond any item list; casting such a float to int would be undefined.
    if (std::abs(v.x) > 1e6f || std::abs(v.y) > 1e6f) r.Fail("expected two item indices");
    const glm::ivec2 iv(int(v.x), int(v.y));
    if (glm::vec2(iv) != v) r.Fail("expected two item indices");
    return iv;
}

// A static inside a function is built on first use, so it is ready even for a caller that runs
// during static initialisation. Get and Reload share it.
std::optional<TrackSettings>& Cache() {
    static std::optional<TrackSettings> cache;
    return cache;
}

}  // namespace

// The struct has no built-in items or pairs, so a plain TrackSettings has empty lists, which the
// portal check would refuse.
TrackSettings TrackSettings::Defaults() {
    TrackSettings s;
    s.portal.items = DefaultItems();
    s.portal.pairs = DefaultPairs();
    return s;
}

const FieldTable<TrackSettings>& TrackSettings::Fields() {
    using G = GateSettings;
    // The tables are built on the first call and kept; each nested table comes before the one that
    // refers to it.
    static const FieldTable<G> gate(
        {
            {"tickTime", &G::tickTime, Positive()},
            {"defaultClockTickTime", &G::defaultClockTickTime, Positive()},
            {"stairsDepth", &G::stairsDepth},
            {"minStepCount", &G::minStepCount},
            {"maxStepCount", &G::maxStepCount},
            {"stepsConvertMultiplier", &G::stepsConvertMultiplier, Positive()},
            {"stairStepHeight", &G::stairStepHeight},
            {"levelColors", &G::levelColors},
            {"clockFaceHighlight", &G::clockFaceHighlight},
            {"clockFaceNormal", &G::clockFaceNormal},
            {"clockBodyHighlight", &G::clockBodyHighlight},
            {"clockBodyNormal", &G::clockBodyNormal},
            {"clockHandsHighlight", &G::clockHandsHighlight},
            {"clockHandsNormal", &G::clockHandsNormal},
            {"sound_ticking", &G::soundTicking},
            {"sound_destroy", &G::soundDestroy},
            {"sound_verticaldestroy", &G::soundVerticalDestroy},
            {"trackWidth", &G::trackWidth},
            {"wallThickness", &G::wallThickness},
            {"labelSize", &G::labelSize},
        },
        [](const FieldReader& r, const G& g) {
            // Compares two fields, which no check on a single field can do. With a minimum of 6, a
            // maximum of 5 fails and 6 passes.
            if (g.minStepCount < 1 || g.maxStepCount < g.minStepCount)
                r.Fail("maxStepCount", "expected at least minStepCount (and minStepCount at least 1)");
        });
    using I = PortalItemSettings;
    // An item has no default model or caption, so both are required; the flags stay false when
    // left out.
    static const FieldTable<I> item{
        {"model", &I::model, kRequired},
        {"text", &I::text, kRequired},
        {"noRotation", &I::noRotation},
        {"doBobbing", &I::doBobbing},
    };
    using P = PortalSettings;
    static const FieldTable<P> portal(
        {
            {"ageAmount", &P::ageAmount},
            {"rightColor", &P::rightColor},
            {"wrongColor", &P::wrongColor},
            {"guessColor", &P::guessColor},
            {"items", &P::items, item},
            {"pairs", &P::pairs, [](const engine::JsonReader& r) {
                 std::vector<glm::ivec2> pairs;
                 for (const engine::JsonReader& pair : r.Items()) pairs.push_back(ReadPair(pair));
                 return pairs;
             }},
            {"sound_destroy", &P::soundDestroy},
            {"sound_correct", &P::soundCorrect},
            {"sound_wrong", &P::soundWrong},
        },
        [](const FieldReader& r, const P& p) {
            if (p.pairs.empty()) r.Fail("pairs", "expected at least one pair");
            // Runs on the finished struct, since pairs can only be judged against the items read
            // with them. With 12 items {4, 11} passes and {4, 12} fails. With no items, any pair
            // fails. The message gives the pair's position, counted from 0.
            for (size_t i = 0; i < p.pairs.size(); ++i) {
                const glm::ivec2 iv = p.pairs[i];
                if (iv.x < 0 || iv.y < 0 || size_t(iv.x) >= p.items.size() || size_t(iv.y) >= p.items.size())
                    r.Fail("pairs[" + std::to_string(i) + "]", "expected two item indices below " + std::to_string(p.items.size()));
            }
        });
    using K = PickupSettings;
    static const FieldTable<K> pickups{
        {"pillAmount", &K::pillAmount},
        {"pillAmountConstantAgeing", &K::pillAmountConstantAgeing},
        {"heartAmountConstantAgeing", &K::heartAmountConstantAgeing},
        {"scrollSpeed", &K::scrollSpeed},
    };
    static const FieldTable<TrackSettings> fields{
        {"gate", &TrackSettings::gate, gate},
        {"portal", &TrackSettings::portal, portal},
        {"pickups", &TrackSettings::pickups, pickups},
    };
    return fields;
}

// Errors pass through to the caller; only Get turns them into the defaults.
TrackSettings TrackSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root, Defaults()); }

const TrackSettings& TrackSettings::Get() {
    auto& cache = Cache();
    if (!cache) {
        try {
            // The cache is assigned only once the whole file has been read, so an exception leaves
            // no half-filled settings behind.
            cache = FromJson(engine::Resources::Open(kResource));
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("track settings: ") + e.what() + "; using built-in values");
            // The fallback is cached as well, so a bad file is logged once and not tried again
            // until Reload.
            cache = Defaults();
        }
    }
    return *cache;
}

// Destroys the cached value. A reference obtained from Get before this is no longer valid and has
// to be fetched again.
void TrackSettings::Reload() { Cache().reset(); }

}  // namespace game
