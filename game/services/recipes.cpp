/*
 * Reads the sound and particle recipes through static tables of fields, where each entry ties a
 * JSON name to a member and, where needed, to a reader or a rule. Small tables nest in larger
 * ones, so one Read covers a whole file, and a broken rule throws. The two kinds differ in
 * delivery: Install pushes the sounds to the engine, while particle recipes are read on the first
 * Get and cached until Reload. Both catch a failure, log it and go on, with no sound recipes or
 * with silent effects.
 */
#include "game/services/recipes.h"

#include <map>
#include <optional>
#include <set>

#include "engine/log.h"
#include "engine/resources.h"
#include "game/services/field_table.h"

namespace game {

namespace {

const char* kSoundsResource = "settings/sounds";
// From decibels: 10^(-3/20) is about 0.7079. The rule on "peak" compares with <=, so this very
// value passes.
constexpr float kMostPeak = 0.7079f;  // -3 dBFS

// A pitch: Hz, or a note name.
engine::SoundPitch ReadPitch(const engine::JsonReader& r) {
    engine::SoundPitch pitch;
    if (r.Value().is_number()) {
        pitch.hz = r.As<float>();
        // Written as a negation so that a NaN would be refused along with zero and negative
        // numbers.
        if (!(pitch.hz > 0)) r.Fail("expected a positive number of Hz");
        return pitch;
    }
    pitch.note = true;
    if (!r.Value().is_string() || !NoteSemitones(r.As<std::string>(), pitch.semitones))
        r.Fail("expected a pitch (Hz, or a note such as \"C5\" or \"F#4\"), got " + r.Describe());
    return pitch;
}

std::vector<engine::SoundPitch> ReadPitches(const engine::JsonReader& r) {
    // A single pitch and a list are both accepted: "C5" becomes a list of one, while an empty list
    // is refused below.
    if (!r.IsArray()) return {ReadPitch(r)};
    std::vector<engine::SoundPitch> pitches;
    for (const engine::JsonReader& item : r.Items()) pitches.push_back(ReadPitch(item));
    if (pitches.empty()) r.Fail("expected at least one pitch");
    return pitches;
}

template <class E>
E ReadName(const engine::JsonReader& r, const std::map<std::string, E>& names) {
    const std::string text = r.Value().is_string() ? r.As<std::string>() : "";
    const auto it = names.find(text);
    if (it != names.end()) return it->second;
    std::string list;
    for (const auto& [name, value] : names) list += (list.empty() ? "" : ", ") + name;
    // There is no default to fall back on. The message lists the accepted names, which std::map
    // keeps in alphabetical order, such as "hum, noise, tone".
    r.Fail("expected one of " + list + ", got " + r.Describe());
}


const char* kParticlesResource = "settings/particles";

std::optional<ParticleRecipes>& Cache() {
    static std::optional<ParticleRecipes> cache;
    return cache;
}

// Colours are 8-bit RGBA in the data, each channel divided by 255 when used.
glm::vec4 ReadColour(const engine::JsonReader& r) {
    const engine::Color32 c = r.As<engine::Color32>();
    // A channel of 255 becomes 1 and one of 51 becomes 0.2.
    return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
}

// Every effect silent: what a broken file leaves.
ParticleRecipes Silent() {
    engine::ParticleRecipe none;
    none.emissionRate = 0;
    // One entry per member of ParticleRecipes, in order. A member added there needs one here, or
    // it would be left a default recipe without the zero rate.
    return {none, none, none, none, none, none, none, none, none, none};
}

}  // namespace

// Adds the letter's offset, the accidental and twelve for each octave away from 4: "C5" is -9 + 12
// = 3, "F#4" is -4 + 1 = -3, "Bb3" is 2 - 1 - 12 = -11. Letters must be upper case, and semitones
// is left untouched when the result is false.
bool NoteSemitones(std::string_view note, int& semitones) {
    // Semitones from A of the letter's octave.
    static const std::map<char, int> kLetters = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4}, {'G', -2}, {'A', 0}, {'B', 2}};
    if (note.size() < 2 || !kLetters.count(note[0])) return false;
    int s = kLetters.at(note[0]);
    size_t at = 1;
    if (note[at] == '#') ++s, ++at;
    else if (note[at] == 'b') --s, ++at;
    // Exactly one character, a digit, must remain, so "C10" is refused. The length is tested
    // first: for "C#" the position already equals the size, and no character is read there.
    if (at + 1 != note.size() || note[at] < '0' || note[at] > '9') return false;
    semitones = s + 12 * (note[at] - '4');
    return true;
}

// The tables are function statics, built once on the first call, and each is declared before the
// one that nests it: part, then sound, then the whole file.
const FieldTable<SoundSettings>& SoundSettings::Fields() {
    using P = engine::SoundPart;
    static const auto kind = [](const engine::JsonReader& r) {
        return ReadName<engine::SoundPartKind>(
            r, {{"tone", engine::SoundPartKind::Tone}, {"noise", engine::SoundPartKind::Noise}, {"hum", engine::SoundPartKind::Hum}});
    };
    static const auto wave = [](const engine::JsonReader& r) {
        return ReadName<engine::SoundWave>(r, {{"sine", engine::SoundWave::Sine},
                                               {"triangle", engine::SoundWave::Triangle},
                                               {"soft", engine::SoundWave::Soft},
                                               {"bell", engine::SoundWave::Bell}});
    };
    static const auto optionalPitch = [](const engine::JsonReader& r) { return std::optional<engine::SoundPitch>(ReadPitch(r)); };
    static const auto optionalSeconds = [](const engine::JsonReader& r) {
        const float v = r.As<float>();
        // Zero is allowed here, unlike in optionalHz below.
        if (v < 0) r.Fail("must not be negative");
        return std::optional<float>(v);
    };
    static const auto optionalHz = [](const engine::JsonReader& r) {
        const float v = r.As<float>();
        if (!(v > 0)) r.Fail("expected a positive number");
        return std::optional<float>(v);
    };
    static const FieldTable<P> part(
        {
            {"kind", &P::kind, kRequired, kind},
            {"at", &P::at, NotNegative()},
            {"count", &P::count, AtLeast(1, "expected at least one repetition")},
            {"every", &P::every, NotNegative()},
            {"everyGrowth", &P::everyGrowth, Positive()},
            {"jitter", &P::jitter, NotNegative()},
            {"duration", &P::duration, kRequired, Positive()},
            {"pitch", &P::pitches, ReadPitches},
            {"pitchScale", &P::pitchScale, Positive()},
            {"pitchSpread", &P::pitchSpread, NotNegative()},
            {"to", &P::to, optionalPitch},
            {"glide", &P::glide, Positive()},
            {"cutoff", &P::cutoff, Positive()},
            {"toCutoff", &P::toCutoff, optionalHz},
            {"amp", &P::amp, kRequired, Positive()},
            {"wave", &P::wave, wave},
            {"decay", &P::decay, NotNegative()},
            {"attack", &P::attack, optionalSeconds},
            {"vibrato", &P::vibrato, NotNegative()},
            {"highpass", &P::highpass, NotNegative()},
            {"harmonics", &P::harmonics},
        },
        [](const FieldReader& r, const P& p) {
            // From here on come the rules that span several fields of one part. Noise is the one
            // kind that can do without a pitch.
            if (p.kind != engine::SoundPartKind::Noise && p.pitches.empty()) r.Fail("pitch", "missing field");
            if (p.kind == engine::SoundPartKind::Hum && p.harmonics.empty()) r.Fail("harmonics", "expected at least one harmonic");
            // Three pitches with a count of 2 fail; a count of 0 is not compared.
            if (p.pitches.size() > 1 && p.count > 0 && static_cast<size_t>(p.count) != p.pitches.size())
                r.Fail("count", "expected one repetition per pitch (" + std::to_string(p.pitches.size()) + ")");
            // One pitch repeated with no gap fails; with two or more pitches a gap of 0 passes.
            if (p.Repetitions() > 1 && p.every == 0 && p.pitches.size() < 2)
                r.Fail("every", "expected a gap between the repetitions of one pitch");
        });
    using S = NamedSoundRecipe;
    // The loudness rule refuses 0, which in the struct stands for having none, so a file has to
    // leave the field out instead.
    static const FieldTable<S> sound(
        {
            {"name", &S::name, kRequired, NonEmpty("expected a clip name")},
            {"about", &S::about},
            {"peak", &S::peak, kRequired,
             Rule{[](float v) { return v > 0 && v <= kMostPeak; }, "expected a level above 0 and at most 0.7079 (-3 dBFS)"}},
            {"parts", &S::parts, kRequired, part},
            {"loudness", &S::loudness, Rule{[](float v) { return v < 0; }, "expected a level below 0 dBFS"}},
        },
        [](const FieldReader& r, const S& s) {
            if (s.parts.empty()) r.Fail("parts", "expected at least one part");
        });
    static const FieldTable<SoundSettings> fields(
        {
            {"sounds", &SoundSettings::sounds, kRequired, sound},
        },
        [](const FieldReader& r, const SoundSettings& s) {
            // Install stores recipes under their names, so a second one of the same name would
            // silently replace the first. The error points at the later entry.
            std::set<std::string> seen;
            for (size_t i = 0; i < s.sounds.size(); ++i)
                if (!seen.insert(s.sounds[i].name).second)
                    r.Fail("sounds[" + std::to_string(i) + "].name", "\"" + s.sounds[i].name + "\" has a recipe already");
        });
    return fields;
}

SoundSettings SoundSettings::FromJson(const engine::JsonReader& root) { return Fields().Read(root); }

void SoundSettings::Install() {
    std::map<std::string, engine::SoundRecipe> recipes;
    try {
        // The loop's range is a member of a temporary, and the reference bound to it keeps that
        // whole SoundSettings alive until the loop ends. The assignment copies the
        // engine::SoundRecipe part alone; name, about and loudness stay behind.
        for (const NamedSoundRecipe& s : FromJson(engine::Resources::Open(kSoundsResource)).sounds) recipes[s.name] = s;
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("sound recipes: ") + e.what() + "; every sound plays the stand-in blip");
        recipes.clear();
    }
    engine::SoundRecipes::Set(std::move(recipes));
}


const FieldTable<ParticleRecipes>& ParticleRecipes::Fields() {
    using B = engine::ParticleBurst;
    static const FieldTable<B> burst{
        {"time", &B::time, NotNegative()},
        {"count", &B::count, AtLeast(1, "expected at least one particle")},
    };
    static const auto shape = [](const engine::JsonReader& r) {
        return ReadName<engine::ParticleShape>(
            r, {{"point", engine::ParticleShape::Point}, {"box", engine::ParticleShape::Box}, {"sphere", engine::ParticleShape::Sphere}});
    };
    static const auto space = [](const engine::JsonReader& r) {
        return ReadName<engine::ParticleSpace>(r, {{"local", engine::ParticleSpace::Local}, {"world", engine::ParticleSpace::World}});
    };
    using R = engine::ParticleRecipe;
    static const FieldTable<R> recipe{
        {"duration", &R::duration, Positive()},
        {"loop", &R::loop},
        {"playOnAwake", &R::playOnAwake},
        {"emissionRate", &R::emissionRate, NotNegative()},
        {"bursts", &R::bursts, burst},
        {"shape", &R::shape, shape},
        {"boxSize", &R::boxSize},
        {"radius", &R::radius, NotNegative()},
        {"randomDirection", &R::randomDirection,
         Rule{[](float v) { return v >= 0 && v <= 1; }, "expected 0 (along the shape) to 1 (any direction)"}},
        {"startLifetime", &R::startLifetime, Positive()},
        {"startSpeed", &R::startSpeed},
        {"startSize", &R::startSize, NotNegative()},
        {"startColor", &R::startColor, ReadColour},
        {"variation", &R::variation, Rule{[](float v) { return v >= 0 && v <= 1; }, "expected a share from 0 to 1"}},
        {"endColor", &R::endColor, ReadColour},
        {"endSize", &R::endSize, NotNegative()},
        {"gravity", &R::gravity},
        {"simulationSpace", &R::simulationSpace, space},
        {"maxParticles", &R::maxParticles, AtLeast(1, "expected at least one particle")},
    };
    using P = ParticleRecipes;
    // Every effect is required, though the fields inside a recipe are not: leaving out "graveDust"
    // gets the whole file refused, and Get then silences all ten.
    static const FieldTable<P> fields{
        {"runnerBurst", &P::runnerBurst, kRequired, recipe},   {"trackBurst", &P::trackBurst, kRequired, recipe},
        {"elementBurst", &P::elementBurst, kRequired, recipe}, {"runnerDust", &P::runnerDust, kRequired, recipe},
        {"speedStreaks", &P::speedStreaks, kRequired, recipe}, {"babySparkles", &P::babySparkles, kRequired, recipe},
        {"wheelFountain", &P::wheelFountain, kRequired, recipe}, {"carExhaust", &P::carExhaust, kRequired, recipe},
        {"gateCrumble", &P::gateCrumble, kRequired, recipe},   {"graveDust", &P::graveDust, kRequired, recipe},
    };
    return fields;
}

ParticleRecipes ParticleRecipes::FromJson(const engine::JsonReader& root) { return Fields().Read(root); }

const ParticleRecipes& ParticleRecipes::Get() {
    auto& cache = Cache();
    if (!cache) {
        try {
            cache = FromJson(engine::Resources::Open(kParticlesResource));
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("particle recipes: ") + e.what() + "; every effect emits nothing");
            // Storing the silent set makes the failure stick: a bad file is logged once and not
            // tried again until Reload.
            cache = Silent();
        }
    }
    return *cache;
}

// Destroys the object that Get returned a reference to, so such a reference must not be kept
// across this call. The file is read at the next Get, not here.
void ParticleRecipes::Reload() { Cache().reset(); }

}  // namespace game
