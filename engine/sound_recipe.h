#pragma once
// A clip's sound as data: parts drawn one after another into one mono buffer, which is then
// levelled so that its loudest sample is `peak`. A tone glides between two pitches with a soft
// attack and an exponential decay; noise runs through a low-pass whose cutoff glides; a hum is a
// steady sum of harmonics with no envelope (it loops without a seam). A part may repeat, `every`
// seconds apart, with one pitch of `pitches` each: a melody is one tone part with a pitch per
// note. The game keeps its recipes in data/settings/sounds.json; the renderer's synthesiser
// plays them (render/synth.h), and a headless run never does.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class SoundPartKind { Tone, Noise, Hum };
enum class SoundWave { Sine, Triangle, Soft, Bell };

// A pitch in Hz, or a note counted in semitones from A4 (the synthesiser tunes it, A4 = 440 Hz).
struct SoundPitch {
    float hz = 0;
    int semitones = 0;
    bool note = false;
};

struct SoundPart {
    SoundPartKind kind = SoundPartKind::Tone;
    float at = 0;  // seconds into the clip of the first repetition
    float duration = 0.1f;
    float amp = 0.5f;
    float decay = 0;              // time constant of the exponential decay in seconds; 0 sustains
    std::optional<float> attack;  // seconds to full level; a tone takes 6 ms and noise 4 ms by default

    // Tones and hums: the start pitch, one per repetition (a single one serves them all).
    std::vector<SoundPitch> pitches;
    float pitchScale = 1;          // multiplies the start pitch
    float pitchSpread = 0;         // adds up to this many Hz to it, drawn anew for each repetition
    std::optional<SoundPitch> to;  // the pitch a tone glides to (exponentially); without it, start × glide
    float glide = 1;
    SoundWave wave = SoundWave::Sine;
    float vibrato = 0;  // depth of a 5.5 Hz wobble, as a share of the pitch

    // Noise: the cutoff glides from `cutoff` to `toCutoff` Hz (without it, it stays); `highpass`
    // takes out what lies below it.
    float cutoff = 1000;
    std::optional<float> toCutoff;
    float highpass = 0;

    // A hum's harmonics: the level of each multiple of the pitch, the fundamental first.
    std::vector<float> harmonics;

    // Repetitions: `count` of them (0: one per pitch), `every` seconds apart. The gap is counted
    // from `at` (i × every) unless it grows by `everyGrowth` after each one; `jitter` moves each
    // start by up to ± that many seconds at random.
    int count = 0;
    float every = 0;
    float everyGrowth = 1;
    float jitter = 0;

    int Repetitions() const { return count > 0 ? count : std::max<int>(1, static_cast<int>(pitches.size())); }
};

struct SoundRecipe {
    float peak = 0.5f;  // of the loudest sample, full scale being 1
    std::vector<SoundPart> parts;
};

// The recipes the synthesiser plays, by clip name. They are set before the synthesiser is
// (engine::AudioClips::SetSynthesiser): a clip made already keeps its samples.
class SoundRecipes {
public:
    static void Set(std::map<std::string, SoundRecipe> recipes);
    static const SoundRecipe* Find(const std::string& clip);
    static const std::vector<std::string>& Names();  // sorted; valid until the next Set
};

}  // namespace engine
