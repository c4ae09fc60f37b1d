/*
 * Answers path queries in world space by converting to and from the object's local space, where
 * the curve is kept.
 */
#include "game/core/level_path.h"

#include <algorithm>
#include <limits>

namespace game {

glm::vec3 LevelPath::PointAtDistance(float d, engine::EndOfPath end) const {
    return transform()->TransformPoint(path.PointAtDistance(d, end));
}

glm::quat LevelPath::RotationAtDistance(float d, engine::EndOfPath end) const {
    return transform()->rotation() * path.RotationAtDistance(d, end);
}

glm::vec3 LevelPath::DirectionAtDistance(float d, engine::EndOfPath end) const {
    return glm::normalize(transform()->TransformDirection(path.DirectionAtDistance(d, end)));
}

float LevelPath::ClosestDistance(glm::vec3 worldPoint) const {
    return path.ClosestDistance(transform()->InverseTransformPoint(worldPoint));
}

float LevelPath::NextChoiceAhead(float distance, float behind) const {
    // The binary search needs the list in ascending order. With rows at 10 and 40, distance 12 and
    // behind 3, it searches from 9 and returns -2.
    auto it = std::lower_bound(choiceDistances.begin(), choiceDistances.end(), distance - behind);
    return it == choiceDistances.end() ? std::numeric_limits<float>::infinity() : *it - distance;
}

}  // namespace game
