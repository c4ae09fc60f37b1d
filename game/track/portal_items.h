#pragma once
// The little models a portal shows: apple, burger, water, soda, sport, sofa, sleep, all-nighter,
// salad, cigarette, book and phone, each about one unit across and centred on its object.
#include <string>

#include "engine/object.h"

namespace game {

// Builds the named model under `parent`; an unknown name gives a plain grey cube, so a typo in
// the tuning file shows up on screen rather than as an empty portal.
engine::GameObject* BuildPortalItem(engine::GameObject& parent, const std::string& model);

}  // namespace game
