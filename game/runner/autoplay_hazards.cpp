#include "game/runner/autoplay_hazards.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/core/character.h"
#include "game/runner/runner_settings.h"

namespace game::autoplay_hazards {

namespace {

constexpr float kXStep = 0.05f;  // the places across the road the bot weighs

bool Blocked(const std::vector<BotSpan>& spans, float x, bool hardOnly = false) {
    return std::any_of(spans.begin(), spans.end(), [x, hardOnly](const BotSpan& s) { return (!hardOnly || !s.soft) && s.Holds(x); });
}

}  // namespace

float Dodge(const BotView& v, float x, float lo, float hi) {
    const TrackSights& sights = TrackSights::Get();
    const std::vector<TrackSight>& kinds = sights.Rows();
    std::vector<BotSpan> spans;
    for (int k : sights.Blocking())
        for (engine::Component* c : v.sight.kinds[size_t(k)]) kinds[size_t(k)].block(v, *c, &spans);
    const float here = v.runner.rotateY ? v.runner.rotateY->localPosition().x : x;
    // How far the runner can slide either way before a stretch it is beside stands in the way.
    float reachLo = lo, reachHi = hi;
    bool trapped = false;
    for (const BotSpan& s : spans) {
        if (!s.wall) continue;
        if (s.Holds(here)) trapped = true;
        else if (s.hi <= here) reachLo = std::max(reachLo, s.hi);
        else reachHi = std::min(reachHi, s.lo);
    }
    auto reachable = [&](float c) { return trapped || (c >= reachLo && c <= reachHi); };
    if (!Blocked(spans, x) && reachable(x)) return x;
    // Hazards count too once the bot has to move.
    for (int k : sights.Hazards()) {
        for (engine::Component* c : v.sight.kinds[size_t(k)]) {
            const std::optional<glm::vec3> at = kinds[size_t(k)].hazard(*c);
            if (!at) continue;
            const glm::vec3 rel = v.Relative(*at);
            if (rel.z > -0.2f && rel.z <= v.settings.lookAhead)
                spans.push_back({rel.x - v.settings.hazardMargin, rel.x + v.settings.hazardMargin, false, true});
        }
    }
    // The free place nearest the aim; out of a blocked stretch by the shortest slide when already
    // in it. The finger stops within its dead zone of the aim, so a place that leaves that much to
    // spare comes first.
    const float from = trapped ? here : x;
    for (bool hardOnly : {false, true})
        for (float spare : {v.settings.deadZone + 0.02f, 0.f}) {
            float best = here, bestOff = 1e30f;
            for (float c = lo; c <= hi + 1e-4f; c += kXStep)
                if (reachable(c) && !Blocked(spans, c - spare, hardOnly) && !Blocked(spans, c, hardOnly) &&
                    !Blocked(spans, c + spare, hardOnly) && std::fabs(c - from) < bestOff) {
                    best = c;
                    bestOff = std::fabs(c - from);
                }
            if (bestOff < 1e30f) return best;
        }
    return here;
}

}  // namespace game::autoplay_hazards
