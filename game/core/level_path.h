#pragma once
// One curved path of a level, as a scene component: the curve is kept in the local space of its
// object, so a level placed or moved anywhere carries its paths along. Runners and track elements
// ask it for world points and headings by distance.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/object.h"
#include "engine/path.h"

namespace game {

class LevelPath : public engine::ComponentT<LevelPath> {
public:
    engine::Path path;  // local space of this object
    // Where rows the player reads to choose a lane stand along this path, in order.
    std::vector<float> choiceDistances;

    // The distance from `distance` to the next such row ahead (a row up to `behind` metres back
    // still counts, at a negative distance); +infinity when there is none.
    float NextChoiceAhead(float distance, float behind) const;


    float length() const { return path.length(); }
    glm::vec3 PointAtDistance(float d, engine::EndOfPath end = engine::EndOfPath::Stop) const;
    glm::quat RotationAtDistance(float d, engine::EndOfPath end = engine::EndOfPath::Stop) const;
    glm::vec3 DirectionAtDistance(float d, engine::EndOfPath end = engine::EndOfPath::Stop) const;
    // Distance along the path of the point closest to a world position.
    float ClosestDistance(glm::vec3 worldPoint) const;
};

}  // namespace game
