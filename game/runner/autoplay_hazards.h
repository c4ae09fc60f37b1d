#pragma once
// The autoplay bot's reading of the road's hazards and machines, as a player would play them: it
// steps up to a cash machine that shows its advert board and to a vending machine that has
// something for it (and steers round either otherwise), runs over bridge buttons, takes the red
// zone's fast lane while its advert board shows (else the slow one), lands on the next pad of a
// jump section, keeps to a bridge's planks, and picks its place across a road so that neither car
// is there when it crosses that car's lane.
#include <functional>

#include <glm/glm.hpp>

#include "game/runner/autoplay.h"
#include "game/runner/track_ahead.h"

namespace game {

class Character;

namespace autoplay_hazards {

// The runner's frame: x to the right of its path, z ahead.
struct View {
    const Character& runner;
    const AutoplaySettings& settings;
    glm::mat4 toRunner;
    const TrackInSight& sight;
    glm::vec3 Relative(glm::vec3 world) const { return glm::vec3(toRunner * glm::vec4(world, 1.f)); }
};

// Machines to use, bridge buttons and red-zone lanes, offered like any other element: `consider`
// takes the element's place (for how far ahead it is) and the sideways aim it asks for.
void Aims(const View& v, const std::function<void(glm::vec3 rel, float x)>& consider);
// Where the road leaves no choice (the next pad, the plank ahead), the aim is replaced; true then.
bool Forced(const View& v, AutoplayAim* aim);
// `x`, or the nearest place within [lo, hi] off the paths of the cars about to cross and clear of
// the machines passed by (and of skulls, as the bot already keeps from them).
float Dodge(const View& v, float x, float lo, float hi);

}  // namespace autoplay_hazards
}  // namespace game
