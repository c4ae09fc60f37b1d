/*
 * Builds each sound as mono float samples by adding tones, filtered noise and hums into one
 * growing buffer, then scaling the whole to a peak. A clip's name leads to a recipe or, failing
 * that, to a two-note blip; each recipe part is drawn once per repetition, and the result is cut
 * or padded when the clip has a length. One random state, seeded by the name, runs through all
 * parts of a sound, so changing the order or number of draws changes the noise that follows.
 * Levelling has to come after the last part, since it measures the finished mix.
 */
#include "render/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/sound_recipe.h"

namespace render {

namespace {
constexpr float kTau = 6.28318530718f;

using Wave = engine::SoundWave;

// A mono sample buffer with a few instruments that add into it.
struct Track {
    int rate;
    std::vector<float> s;
    // State of the xorshift generator in Random. It must not be zero, because zero would then
    // repeat for good; Start guards against that.
    uint32_t seed = 0x9E3779B9u;

    explicit Track(int r) : rate(r) {}
    // Turns seconds into a whole number of samples, rounding down, for both starts and durations.
    // A start pushed below zero by jitter lands on the first sample.
    size_t At(float t) const { return static_cast<size_t>(std::max(0.f, t) * rate); }
    // Only ever grows the buffer, so parts may overlap or come in any order. Each instrument calls
    // it before its loop, which writes by index without a check.
    void Ensure(size_t n) {
        if (s.size() < n) s.resize(n, 0.f);
    }
    float Random() {  // deterministic white noise in -1..1
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        return static_cast<float>(seed) / 2147483648.f - 1.f;
    }

    // A tone gliding from f0 to f1 (exponentially), with a short attack and an exponential decay
    // of time constant `decay` (0 = sustain), always ending in a 12 ms release.
    void Tone(float t0, float dur, float f0, float f1, float amp, Wave w = Wave::Sine, float decay = 0, float attack = 0.006f,
              float vibrato = 0) {
        size_t a = At(t0), n = At(dur);
        Ensure(a + n);
        // The phase is summed step by step because the frequency changes along the way;
        // multiplying the current frequency by the time would bend the glide.
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / rate;
            float k = n > 1 ? static_cast<float>(i) / (n - 1) : 0.f;
            // Equal times cover equal musical intervals: from 200 to 800 Hz the midpoint is 400,
            // not 500. f0 must not be zero, as the ratio divides by it.
            float f = f0 * std::pow(f1 / f0, k);
            if (vibrato > 0) f *= 1.f + vibrato * std::sin(kTau * 5.5f * t);
            phase += f / rate;
            float p = static_cast<float>(phase - std::floor(phase));
            float v = 0;
            switch (w) {
                case Wave::Sine: v = std::sin(kTau * p); break;
                // Runs from -1 at p = 0 through 0 at 0.25 to 1 at 0.5, and back.
                case Wave::Triangle: v = 1.f - 4.f * std::abs(p - 0.5f); break;
                case Wave::Soft:  // a few odd harmonics: reedy but never harsh
                    v = std::sin(kTau * p) + 0.3f * std::sin(3 * kTau * p) + 0.12f * std::sin(5 * kTau * p);
                    v *= 0.7f;
                    break;
                case Wave::Bell:  // inharmonic partials that die faster than the fundamental
                    v = std::sin(kTau * p) + 0.5f * std::sin(kTau * p * 2.76f) * std::exp(-t * 9) +
                        0.25f * std::sin(kTau * p * 5.4f) * std::exp(-t * 16);
                    v *= 0.6f;
                    break;
            }
            float env = std::min(1.f, t / std::max(attack, 1e-4f));
            if (decay > 0) env *= std::exp(-t / decay);
            // The release multiplies the other envelopes, so a tone shorter than 12 ms never
            // reaches full level: one of 6 ms is already at half or below.
            float left = dur - t;
            if (left < 0.012f) env *= std::max(0.f, left / 0.012f);
            s[a + i] += amp * env * v;
        }
    }

    // Noise through a low-pass whose cutoff glides from c0 to c1 Hz; `highpass` removes rumble.
    void Noise(float t0, float dur, float amp, float c0, float c1, float decay = 0, float attack = 0.004f, float highpass = 0) {
        size_t a = At(t0), n = At(dur);
        Ensure(a + n);
        float lp = 0, lp2 = 0, hp = 0;
        for (size_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / rate;
            float k = n > 1 ? static_cast<float>(i) / (n - 1) : 0.f;
            float cut = c0 * std::pow(c1 / c0, k);
            // One-pole filter coefficient for this cutoff, between 0 and 1: 1000 Hz at 44100
            // samples a second gives about 0.13. Two such filters in series make the slope
            // steeper.
            float alpha = 1.f - std::exp(-kTau * cut / rate);
            lp += alpha * (Random() - lp);
            lp2 += alpha * (lp - lp2);
            float v = lp2 * 2.5f;
            if (highpass > 0) {
                float ha = 1.f - std::exp(-kTau * highpass / rate);
                // hp follows only the slow part of the signal; subtracting it leaves what lies
                // above the high-pass frequency.
                hp += ha * (v - hp);
                v -= hp;
            }
            float env = std::min(1.f, t / std::max(attack, 1e-4f));
            if (decay > 0) env *= std::exp(-t / decay);
            float left = dur - t;
            if (left < 0.01f) env *= std::max(0.f, left / 0.01f);
            s[a + i] += amp * env * v;
        }
    }

    // A steady sum of harmonics of `f` from the part's start, with no envelope at all: a clip
    // holding whole cycles of it loops without a seam.
    void Hum(float t0, float dur, float f, float amp, const std::vector<float>& harmonics) {
        size_t a = At(t0), n = At(dur);
        Ensure(a + n);
        for (size_t i = 0; i < n; ++i) {
            const float x = kTau * f * static_cast<float>(i) / rate;
            float v = 0;
            // Entry k is the strength of the multiple k + 1 of f, so {1, 0, 0.5} sounds f in full
            // and 3f at half.
            for (size_t k = 0; k < harmonics.size(); ++k) v += harmonics[k] * std::sin(static_cast<float>(k + 1) * x);
            s[a + i] += amp * v;
        }
    }

    void Finish(float target) {
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        // A silent buffer is left alone, since its peak would be a division by zero.
        if (peak > 1e-6f) {
            float g = target / peak;
            for (float& v : s) v *= g;
        }
        // Guard against clicks at the very ends whatever the recipe did.
        size_t fade = std::min(s.size() / 2, static_cast<size_t>(rate * 0.003f));
        for (size_t i = 0; i < fade; ++i) {
            float g = static_cast<float>(i) / fade;
            s[i] *= g;
            s[s.size() - 1 - i] *= g;
        }
    }
};

constexpr float kBlipPeak = 0.5f;

// Equal temperament: 12 semitones double the frequency, and 3 give C5, about 523 Hz.
float Note(int semitonesFromA4) { return 440.f * std::pow(2.f, semitonesFromA4 / 12.f); }
float Hz(const engine::SoundPitch& pitch) { return pitch.note ? Note(pitch.semitones) : pitch.hz; }
constexpr int kC5 = 3;

// Each repetition of a part, in order; a pitch spread is drawn before a start's jitter.
void DrawPart(Track& t, const engine::SoundPart& p) {
    const int n = p.Repetitions();
    float start = p.at, gap = p.every;
    for (int i = 0; i < n; ++i) {
        // With growth, the gaps multiply: every 0.1 and growth 2 start at 0, 0.1 and 0.3 after the
        // part's start.
        float at = p.everyGrowth != 1 ? start : p.at + static_cast<float>(i) * p.every;
        // Pitches are taken in turn and wrap around when there are more repetitions than pitches.
        float f0 = p.pitches.empty() ? 0.f : Hz(p.pitches[static_cast<size_t>(i) % p.pitches.size()]) * p.pitchScale;
        // The spread only raises the pitch, by 0 to pitchSpread Hz, while jitter moves the start
        // either way. A part using neither draws no number here.
        if (p.pitchSpread != 0) f0 = f0 + p.pitchSpread * (0.5f + 0.5f * t.Random());
        if (p.jitter != 0) at = at + p.jitter * t.Random();
        switch (p.kind) {
            case engine::SoundPartKind::Tone:
                // A fixed target pitch wins over glide, which scales each repetition's own pitch.
                t.Tone(at, p.duration, f0, p.to ? Hz(*p.to) : f0 * p.glide, p.amp, p.wave, p.decay, p.attack.value_or(0.006f),
                       p.vibrato);
                break;
            case engine::SoundPartKind::Noise:
                t.Noise(at, p.duration, p.amp, p.cutoff, p.toCutoff.value_or(p.cutoff), p.decay, p.attack.value_or(0.004f),
                        p.highpass);
                break;
            case engine::SoundPartKind::Hum: t.Hum(at, p.duration, f0, p.amp, p.harmonics); break;
        }
        start += gap;
        gap *= p.everyGrowth;
    }
}

Track Start(const std::string& name, int sampleRate) {
    Track t(sampleRate > 0 ? sampleRate : 44100);
    for (char c : name) t.seed = t.seed * 31u + static_cast<unsigned char>(c);
    if (!t.seed) t.seed = 1;
    return t;
}

}  // namespace

std::vector<float> SynthesiseRecipe(const engine::SoundRecipe& recipe, const std::string& name, int sampleRate) {
    Track t = Start(name, sampleRate);
    for (const engine::SoundPart& part : recipe.parts) DrawPart(t, part);
    t.Finish(recipe.peak);
    // A member of a local is not moved by itself on return; without the move the buffer would be
    // copied.
    return std::move(t.s);
}

std::vector<float> SynthesiseSamples(const std::string& name, int sampleRate) {
    if (const engine::SoundRecipe* recipe = engine::SoundRecipes::Find(name)) return SynthesiseRecipe(*recipe, name, sampleRate);
    // Generic blip: two quick notes a fifth apart, pitched by the name.
    Track t = Start(name, sampleRate);
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // Picks one of eight semitones, C5 to G5.
    float base = Note(kC5 + static_cast<int>(h % 8));
    t.Tone(0, 0.1f, base, base, 0.5f, Wave::Triangle, 0.05f);
    // Starts 40 ms before the first note ends, so the two overlap.
    t.Tone(0.06f, 0.14f, base * 1.5f, base * 1.5f, 0.45f, Wave::Triangle, 0.06f);
    t.Finish(kBlipPeak);
    return std::move(t.s);
}

void SynthesiseClip(engine::AudioClip& clip) {
    if (clip.sampleRate <= 0) clip.sampleRate = 44100;
    std::vector<float> s = SynthesiseSamples(clip.name, clip.sampleRate);
    size_t want = clip.length > 0 ? static_cast<size_t>(std::lround(clip.length * clip.sampleRate)) : s.size();
    if (want > 0 && want != s.size()) {
        if (want < s.size()) {
            s.resize(want);
            // The cut removes the fade Finish made, so a new one of up to 20 ms brings the last
            // sample to zero.
            size_t fade = std::min(want, static_cast<size_t>(clip.sampleRate * 0.02f));
            for (size_t i = 0; i < fade; ++i) s[want - 1 - i] *= static_cast<float>(i) / fade;
        } else {
            // Finish left the end at zero, so the added silence joins without a step.
            s.resize(want, 0.f);
        }
    }
    clip.samples = std::move(s);
    // Taken from the real sample count, so the length matches the rounded samples and a clip
    // registered without one receives it here.
    clip.length = static_cast<float>(clip.samples.size()) / clip.sampleRate;
}

const std::vector<std::string>& KnownSoundNames() { return engine::SoundRecipes::Names(); }

}  // namespace render
