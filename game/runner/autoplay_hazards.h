#pragma once
// The autoplay bot's way round what blocks the road, as a player would take it: the stretches
// across the road that elements block now (BotSpan, from their rows of the sight table) and, once
// the bot has to move, the hazards it keeps a margin from. A stretch the runner is already beside
// cannot be slid through; soft stretches are kept from unless the others leave no place.
#include "game/runner/track_ahead.h"

namespace game::autoplay_hazards {

// `x`, or the nearest place within [lo, hi] off every blocked stretch.
float Dodge(const BotView& v, float x, float lo, float hi);

}  // namespace game::autoplay_hazards
