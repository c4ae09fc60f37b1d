#pragma once
// The game's sounds, made at start by code: each clip name has its own little recipe of tones,
// sweeps and filtered noise with soft attacks and releases (no clicks), levelled so that no clip
// peaks above -3 dBFS at full volume. Unknown names get a short pleasant blip whose pitch depends
// on the name, so two unknown sounds still differ (a test makes sure the game plays none).
//
// Clip lengths: a clip registered with a length keeps it (the sound is cut with a fade or padded
// with silence); a clip registered without one takes the recipe's own length. Looped clips (the
// gate's tick) end in silence, so they repeat without a click.
#include <string>
#include <vector>

#include "engine/audio.h"

namespace render {

void SynthesiseClip(engine::AudioClip& clip);

// The recipe's samples at this rate (mono, -1..1), before any length fitting.
std::vector<float> SynthesiseSamples(const std::string& name, int sampleRate);

// The names with their own recipe.
const std::vector<std::string>& KnownSoundNames();

}  // namespace render
