#pragma once
// The game's sounds, made at start by code from their recipes (engine/sound_recipe.h: tones,
// sweeps and filtered noise with soft attacks and releases, no clicks), each levelled to its
// recipe's peak. Unknown names get a short pleasant blip whose pitch depends on the name, so two
// unknown sounds still differ (a test makes sure the game plays none). The noise and any random
// spread of a recipe are seeded by the clip's name: a clip sounds the same on every start.
//
// Clip lengths: a clip registered with a length keeps it (the sound is cut with a fade or padded
// with silence); a clip registered without one takes the recipe's own length. Looped clips (the
// gate's tick) end in silence, so they repeat without a click.
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/sound_recipe.h"

namespace render {

// Fills the clip's samples from the recipe of its name (engine::SoundRecipes).
void SynthesiseClip(engine::AudioClip& clip);

// The recipe's samples at this rate (mono, -1..1), before any length fitting; `name` seeds its noise.
std::vector<float> SynthesiseRecipe(const engine::SoundRecipe& recipe, const std::string& name, int sampleRate);
// The samples of the recipe of this name, or of the blip when it has none.
std::vector<float> SynthesiseSamples(const std::string& name, int sampleRate);

// The names with their own recipe.
const std::vector<std::string>& KnownSoundNames();

}  // namespace render
