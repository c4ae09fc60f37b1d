#pragma once
// The first gate row a new player meets says, once, what its numbers mean: a small plate low on
// the HUD, over the road in front of the camera (the rows ahead come into view higher up, so it
// never hides a number), with a coin line and a clock line (ageing while the clock counts, or while
// climbing where the cohort's closed lanes are walls and stairs). It shows on one of the first levels as
// the front runner comes within `metresAhead` of the level's first gate row, stays `seconds` and
// fades; a saved flag keeps it from showing again for that save.
#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"

namespace game {

struct GateHintSettings {
    int lastLevel = 3;         // shown on levels 1 to this
    float metresAhead = 26.f;  // how far before the row it appears
    float seconds = 4.5f;      // how long it stays (unscaled: an advert does not eat it)
};

class GateHint : public engine::ComponentT<GateHint> {
public:
    static constexpr const char* kKeyCoins = "Hint.GateCoins";
    static constexpr const char* kKeyAgeing = "Hint.GateAgeing";
    static constexpr const char* kKeyAgeingClimb = "Hint.GateAgeingClimb";  // where closed lanes are climbed
    static constexpr float kFade = 0.25f;

    GateHintSettings settings;
    engine::Ptr<engine::CanvasGroup> m_group;
    engine::Ptr<engine::Text> m_coinsText;
    engine::Ptr<engine::Text> m_ageingText;

    void Update() override;
    bool showing() const { return m_shownAt >= 0; }

    // Builds the plate, hidden, under the HUD's root.
    static GateHint* Build(engine::Transform* hudRoot, const GateHintSettings& settings);

private:
    // Measures the level built now: where its first gate row stands on the main path (negative
    // without one), and whether this save has had the hint.
    void MeasureLevel(uint64_t levelId);
    void Show();
    void Hide();

    float m_shownAt = -1;    // unscaled time it appeared; -1 while hidden
    uint64_t m_levelId = 0;  // the level measured
    float m_firstRow = -1;
    bool m_due = false;  // not shown to this save yet
};

}  // namespace game
