#pragma once
// Recipes of what the game makes at run time rather than loads, as a designer sets them, each
// read through one field table (a bad file names itself and the field in the log):
//
// - data/settings/sounds.json: one entry per clip name with its parts (engine/sound_recipe.h),
//   handed to the engine, whose synthesiser plays them where sound can be heard. Pitches are in
//   Hz or note names ("C5", "F#4", "Bb3"; A4 is 440 Hz). Every peak stays at or below -3 dBFS,
//   and each is chosen so that, at the volume the game plays it, frequent small sounds (coins,
//   steps, ticks) sit under the events that matter (a won level, a death, a portal). With a bad
//   file every clip plays the synthesiser's stand-in blip.
// - data/settings/particles.json: one recipe per kind of particle effect (what it emits and how,
//   engine::ParticleRecipe), put on an effect by engine::ParticleEffect::SetRecipe. What the
//   effect's own place decides (a burst's colour, count, speed and size; a wall's width) its
//   builder sets after the recipe. A field a recipe leaves out keeps the engine's default; with a
//   bad file every effect emits nothing.
#include <string>
#include <string_view>
#include <vector>

#include "engine/particles.h"
#include "engine/sound_recipe.h"

namespace engine {
class JsonReader;
}

namespace game {

template <class T>
class FieldTable;

struct NamedSoundRecipe : engine::SoundRecipe {
    std::string name;   // the clip's
    std::string about;  // what it should sound like, for the next designer
    // The level it should reach in the game's mix, in dBFS, which the sound capture checks: a
    // clip's loudest 25 ms as played, a music bed's median 25 ms over a round; 0 when it has none.
    float loudness = 0;
};

struct SoundSettings {
    std::vector<NamedSoundRecipe> sounds;

    static const FieldTable<SoundSettings>& Fields();
    // Throws engine::DataError naming the file and the field.
    static SoundSettings FromJson(const engine::JsonReader& root);
    // Reads the data file and hands its recipes to the engine (none, with an error line, when it
    // is missing or bad). Before any clip is synthesised.
    static void Install();
};

// The semitones from A4 of a note name such as "C5", "F#4" or "Bb3"; false when it is not one.
bool NoteSemitones(std::string_view note, int& semitones);

struct ParticleRecipes {
    engine::ParticleRecipe runnerBurst;   // the runner's one-shot bursts: pickups, splashes, hearts, paper, lid dust
    engine::ParticleRecipe trackBurst;    // the track's one-shot bursts: gates, clocks, machines
    engine::ParticleRecipe elementBurst;  // the effects a layout places ("HealParticles", "AgeParticles")
    engine::ParticleRecipe runnerDust;    // kicked up on the stairs and steps
    engine::ParticleRecipe speedStreaks;  // the wind lines of a fast run
    engine::ParticleRecipe babySparkles;  // rising from a baby spawner's glow
    engine::ParticleRecipe wheelFountain; // the sparks at the wheel of fortune's foot while it spins
    engine::ParticleRecipe carExhaust;
    engine::ParticleRecipe gateCrumble;   // the dust along a sinking gate wall's top edge
    engine::ParticleRecipe graveDust;     // earth over the open grave

    static const FieldTable<ParticleRecipes>& Fields();
    // Throws engine::DataError naming the file and the field.
    static ParticleRecipes FromJson(const engine::JsonReader& root);
    // The data file, or recipes that emit nothing with an error line when it is missing or bad. Cached.
    static const ParticleRecipes& Get();
    static void Reload();
};

}  // namespace game
