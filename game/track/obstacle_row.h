#pragma once
// A row of age gates across the track: gives each gate its number, marks the cheapest, may leave
// lanes open, shows a help arrow on the first levels and, in the climbing presentations, can keep
// the numbers rising and falling. Once the runner has taken one lane the others grey out.
#include <cstdint>
#include <vector>

#include "engine/object.h"

namespace game {

class Obstacle;

// Where the moving numbers of a four-gate row start and where they head.
struct MovingNumbersPlan {
    int base = 0;  // b: the low number
    int high = 0;  // h = b + 3 × step
    std::vector<int> start;
    std::vector<int> target;
};

class ObstacleRow : public engine::ComponentT<ObstacleRow> {
public:
    std::vector<engine::Ptr<Obstacle>> obstacles;
    std::vector<bool> activeObstacles;
    std::vector<int32_t> timeAmounts;
    bool invisibleOff = false;
    bool showHelpArrow = false;
    bool alreadyDeactivated = false;
    engine::Ptr<engine::GameObject> transparencyCollider;
    bool dynamicHeight = false;

    static constexpr const char* kTransparentTag = "ObstacleTransparent";

    void Start() override;

    void DeactivateBarriers();

    // Index of the lowest number (the first on ties; numbers of 10000 and more never count as
    // lower than the starting 10000, so such a row marks gate 0).
    static int LowestIndex(const std::vector<int32_t>& amounts);
    // Pattern 0 (staircase), 1 (outer against inner) or 2 (alternating) for lowest number L and step s.
    static MovingNumbersPlan PlanMovingNumbers(int lowest, int step, int pattern, int gateCount);
};

}  // namespace game
