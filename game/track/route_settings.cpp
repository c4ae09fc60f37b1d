/*
 * Reads the route settings from a JSON resource once and hands out the same copy until Reload
 * drops it. Field tables tie each JSON key to a member, some with a range check, and the outer
 * table nests one table per group. Get fills the cache on first use through FromJson, and falls
 * back to default-built settings when reading throws.
 */
#include "game/track/route_settings.h"

#include <optional>

#include "engine/log.h"
#include "engine/resources.h"
#include "game/services/field_table.h"

namespace game {

namespace {

const char* kResource = "settings/routes";

// An empty optional means not read yet. Being local to the function, it is constructed on first
// use, even when that comes from another static's initialiser.
std::optional<RouteSettings>& Cache() {
    static std::optional<RouteSettings> cache;
    return cache;
}

}  // namespace

// The keys are the JSON spelling and can differ from the member, as "m_Speed" does from m_speed,
// so renaming a member must leave its key alone. The group tables come first because the outer one
// is built from them.
const FieldTable<RouteSettings>& RouteSettings::Fields() {
    using F = ForkSettings;
    static const FieldTable<F> fork{
        {"splitLength", &F::splitLength, Positive()},
        {"signHeight", &F::signHeight, Positive()},
        {"switcherGap", &F::switcherGap, NotNegative()},
    };
    using S = SideTrackSettings;
    static const FieldTable<S> sideTrack{
        {"offset", &S::offset, Positive()},
        {"bendLength", &S::bendLength, Positive()},
        {"straightLength", &S::straightLength, Positive()},
        {"laneOffset", &S::laneOffset},
        {"bulbColorEnd", &S::bulbColorEnd},
        {"bulbColor", &S::bulbColor},
        {"buttonColor", &S::buttonColor},
    };
    using E = EscalatorSettings;
    static const FieldTable<E> escalator{
        {"m_Speed", &E::m_speed, Positive()},
        {"m_SpeedReversed", &E::m_speedReversed, Positive()},
        {"width", &E::width, Positive()},
        {"deckLength", &E::deckLength, Positive()},
        {"stairSpacing", &E::stairSpacing, Positive()},
        {"edgeMargin", &E::edgeMargin, NotNegative()},
        {"sound_escalator", &E::soundEscalator},
        {"frameColor", &E::frameColor},
        {"stepColor", &E::stepColor},
        {"railColor", &E::railColor},
    };
    using B = StepsSettings;
    static const FieldTable<B> steps{
        {"color", &B::color},
        {"popColor", &B::popColor},
    };
    static const FieldTable<RouteSettings> fields{
        {"fork", &RouteSettings::fork, fork},
        {"sideTrack", &RouteSettings::sideTrack, sideTrack},
        {"escalator", &RouteSettings::escalator, escalator},
        {"steps", &RouteSettings::steps, steps},
    };
    return fields;
}

RouteSettings RouteSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root, RouteSettings{}); }

const RouteSettings& RouteSettings::Get() {
    auto& cache = Cache();
    if (!cache) {
        try {
            cache = FromJson(engine::Resources::Open(kResource));
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("route settings: ") + e.what() + "; using built-in values");
            // The defaults are cached as well, so a bad file is logged once and not read again on
            // each call.
            cache = RouteSettings{};
        }
    }
    return *cache;
}

// This destroys the object that references from Get point to, so callers must not keep one across
// a reload. The next Get reads the resource again.
void RouteSettings::Reload() { Cache().reset(); }

}  // namespace game
