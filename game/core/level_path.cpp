#include "game/core/level_path.h"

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

}  // namespace game
