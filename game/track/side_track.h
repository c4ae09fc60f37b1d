#pragma once
// The advert-gated side track: a bend off the road with a push button, a swinging sign, a
// nudging arrow and a blinking light-bulb sign (SideTrackBend), and the switch that offers it only
// while a rewarded video could be shown and puts the partner on it (SideTrackRewardSwitcher). The
// entry is a PathSwitcher behind an advert; the partner waiting on the side track is a LOLPickup.
#include <vector>

#include "engine/color.h"
#include "engine/object.h"

namespace game {

class PathSwitcher;

class SideTrackBend : public engine::ComponentT<SideTrackBend> {
public:
    engine::Ptr<engine::GameObject> button;  // the push button on the track
    engine::Ptr<engine::GameObject> sign;
    engine::Ptr<engine::GameObject> building;
    engine::Ptr<engine::GameObject> pickup;
    engine::Ptr<engine::GameObject> track;
    engine::Ptr<engine::GameObject> arrow;
    engine::Ptr<engine::GameObject> pathSwitcherEnter;
    engine::Ptr<engine::GameObject> lightBulbSign;  // its renderer's third material blinks
    engine::Color32 bulbColorEnd{255, 255, 255, 255};
    bool clicked = false;

    static constexpr int kBulbTweenId = 901;

    void Awake() override;
    // The runner pressed the button on its way into the side track.
    void ButtonClicked();
};

class SideTrackRewardSwitcher : public engine::ComponentT<SideTrackRewardSwitcher> {
public:
    engine::Ptr<SideTrackBend> m_sideTrackBend;
    engine::Ptr<PathSwitcher> m_pathSwitcher;  // the side track's entry
    std::vector<engine::Ptr<engine::GameObject>> m_healthObject;
    std::vector<engine::Ptr<engine::GameObject>> m_loveOfLifeObject;
    bool m_isLoveOfLife = false;
    engine::Ptr<engine::GameObject> m_femaleLover;
    engine::Ptr<engine::GameObject> m_maleLover;

    static constexpr const char* kPlacement = "love_of_your_life";

    void Awake() override;
    void Update() override;

private:
    void ShowLover();
    bool ButtonShown() const;
};

}  // namespace game
