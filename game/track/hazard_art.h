#pragma once
// The procedural art of the road's hazards and machines: a road across the track between tunnel
// mouths, water channels under gaps, bridge rails and push buttons, planks, the red zone's lanes,
// and the floating advert and out-of-order signs. Shapes only; the elements' behaviour is elsewhere.
#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/object.h"

namespace game::hazard_art {

glm::vec4 Paint(engine::Color32 c);

// Asphalt with kerb lines, a dashed middle, a zebra crossing over the track and a tunnel mouth at
// each end, at ±`reach` along the road (the road's local z); `width` across its two lanes.
void RoadAcross(engine::GameObject& road, float width, float reach);
// Water below a gap from local z 0 to `length`, with walls on both sides and cliffs at both ends.
void Channel(engine::GameObject& parent, float length, float trackWidth);
// Posts at both ends of a bridge with rope rails between them.
void BridgeRails(engine::GameObject& parent, float length, float trackWidth);
// A big push button on a base plate; returns the button itself (what presses down), carrying a
// trigger volume with `tag`.
engine::GameObject* PushButton(engine::GameObject& parent, glm::vec3 at, const char* tag);
// The wooden look of a plank of `size` whose top lies at the plank's origin.
void Plank(engine::GameObject& plank, glm::vec3 size);
// The red zone's two lane surfaces, the striped divider, the entrance posts, the clocks painted on
// the slow lane and the arrows on the fast lane (on the right when `fastSide` is +1).
void RedZoneRoad(engine::GameObject& zone, float length, float width, float fastSide, glm::vec4 slowColor, glm::vec4 fastColor);
// A floating board with a play symbol: an advert can be watched here.
engine::GameObject* AdvertIcon(engine::GameObject& parent, glm::vec3 at);
// A floating red board with a cross: out of order.
engine::GameObject* OutOfOrderIcon(engine::GameObject& parent, glm::vec3 at);

}  // namespace game::hazard_art
