#pragma once
// The grave ending of one cohort: a straight run-out with a row of multiplier sections on the floor
// (each raises the level's multiplier as the runner passes it), one random line of cash, guiding
// arrows, the wheel of fortune from the third level on and, at the far end, a flying gate. A
// runner that dies of old age on it is buried in a grave that rises in front of it: the body is
// laid in the coffin, the lid drops, the coffin sinks and the tombstone shows the years of birth and
// death. One that reaches the gate flies off into the sky, where it is buried in the end.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/core/flow_ports.h"
#include "game/level_end/end_platform.h"

namespace game {

class Character;

class Grave : public engine::ComponentT<Grave> {
public:
    engine::Ptr<engine::GameObject> m_coffinObject;
    engine::Ptr<engine::GameObject> m_coffinLid;
    engine::Ptr<engine::GameObject> m_grass;
    engine::Ptr<engine::GameObject> m_tombstoneObject;
    engine::Ptr<engine::TextLabel> m_tombstoneYearFrom;
    engine::Ptr<engine::TextLabel> m_tombstoneYearTo;
    engine::Ptr<engine::GameObject> m_lidDustParticles;
    engine::Ptr<engine::GameObject> m_graveDustParticles;
    engine::Ptr<engine::Transform> m_bodyLocation;  // where the runner's body lies in the coffin

    static constexpr float kGrowTime = 0.75f;
    static constexpr float kSequenceLength = 4.65f;  // the burial's timeline, first lid to last dust

    // Rises out of the ground.
    void Awake() override;

    void SetTombstoneYears(int yearFrom, int yearTo);
    // The burial: the lid drops on, the camera turns to the tombstone, the coffin shakes and
    // sinks, the grass settles, the tombstone rises and its years show.
    void GraveSequence();

private:
    engine::Routine SoundRoutine();
};

// The years a runner's tombstone shows (written at the fly gate, or when it is buried before it).
class Tombstone : public engine::ComponentT<Tombstone> {
public:
    int32_t yearFrom = 0;
    int32_t yearTo = 0;
};

class EndPlatformAlt : public engine::ComponentT<EndPlatformAlt>, public GravePlatformPort {
public:
    engine::Ptr<engine::GameObject> m_wof;
    engine::Ptr<engine::GameObject> m_endSectionTemplate;
    engine::Ptr<engine::GameObject> m_multipliersObject;
    int32_t m_multipliersCount = 0;
    float m_multipliersPosStart = 0;
    float m_multipliersPosIncrement = 0;
    std::vector<engine::MaterialPtr> m_multiplierMats;
    std::vector<engine::Ptr<engine::GameObject>> m_cashLines;
    engine::Ptr<engine::GameObject> m_arrows;
    std::vector<engine::Ptr<EndSection>> m_endSections;
    engine::Ptr<engine::GameObject> m_graveTemplate;
    bool m_gateEntered = false;  // a runner has flown through the flying gate

    static constexpr float kArrowsDepth = 11.5f;
    static constexpr float kArrowsTime = 0.4f;
    static constexpr float kFirstSectionHeight = 0.25f;
    static constexpr float kGraveHeight = -0.48f;  // the grave's origin under the floor
    static constexpr int kTombstoneLifespan = 80;  // years after birth, plus the DEATHAGE upgrade level

    // Lays the sections, shows one cash line and sets the arrows moving.
    void Awake() override;

    // Rewrites every section's multiplier and material from the MULTIPLIER upgrade's base.
    void RefreshMultiplierSections() override;
    void ActivateWheelOfFortune(bool active) override;
    // The runner enters the flying gate (a relay on the template calls it).
    void SwitchToFlyCam();
    void SwitchOffCash();
    void SwitchOffMultipliers();
    // Hides the level's environment: beyond the gate there is only sky.
    void EnterPortal();
    // A copy of the grave under this platform, at a world position, turned as the template is.
    Grave* PlaceGrave(glm::vec3 worldPosition);

    // The years the tombstone shows: born `age` years before `currentYear` (the years label's
    // number, which counts months below 151 months), dead 80 years on plus the DEATHAGE level.
    static int TombstoneAge(int yearsLabelValue, int ageMonths);
    struct Years {
        int from, to;
    };
    static Years TombstoneYears(int yearsLabelValue, int ageMonths, int currentYear, int deathAgeLevel);
    static void WriteTombstoneYears(Character& runner, int currentYear, int deathAgeLevel);
};

// A lone runner past its death age on the grave ending lies down: the grave rises one step ahead
// on the path, the camera turns to it and the level completes. With runners behind it, it dies
// and the next one takes the lead.
void StartDieGrave(Character& runner);

}  // namespace game
