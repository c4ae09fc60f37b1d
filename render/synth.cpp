#include "render/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace render {

namespace {
constexpr float kTau = 6.28318530718f;

enum class Wave { Sine, Triangle, Soft, Bell };

// A mono sample buffer with a few instruments that add into it.
struct Track {
    int rate;
    std::vector<float> s;
    uint32_t seed = 0x9E3779B9u;

    explicit Track(int r) : rate(r) {}
    size_t At(float t) const { return static_cast<size_t>(std::max(0.f, t) * rate); }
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
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            float t = static_cast<float>(i) / rate;
            float k = n > 1 ? static_cast<float>(i) / (n - 1) : 0.f;
            float f = f0 * std::pow(f1 / f0, k);
            if (vibrato > 0) f *= 1.f + vibrato * std::sin(kTau * 5.5f * t);
            phase += f / rate;
            float p = static_cast<float>(phase - std::floor(phase));
            float v = 0;
            switch (w) {
                case Wave::Sine: v = std::sin(kTau * p); break;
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
            float alpha = 1.f - std::exp(-kTau * cut / rate);
            lp += alpha * (Random() - lp);
            lp2 += alpha * (lp - lp2);
            float v = lp2 * 2.5f;
            if (highpass > 0) {
                float ha = 1.f - std::exp(-kTau * highpass / rate);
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

    void Finish(float target) {
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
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

float Note(int semitonesFromA4) { return 440.f * std::pow(2.f, semitonesFromA4 / 12.f); }
// Named notes used below (semitones from A4).
constexpr int kC4 = -9, kD4 = -7, kE4 = -5, kF4 = -4, kG4 = -2, kA4 = 0, kB4 = 2, kC5 = 3, kD5 = 5, kE5 = 7, kG5 = 10, kA5 = 12,
              kB5 = 14, kC6 = 15, kE6 = 19, kG6 = 22;

// A recipe draws into a track; `peak` is the level its loudest sample is set to. Peaks stay at
// or below -3 dBFS (0.7) at full volume, and each sound's peak is chosen so that, at the volume
// the game plays it, frequent small sounds (coins, steps, ticks) sit under the events that matter
// (a won level, a death, a portal).
struct Recipe {
    std::function<void(Track&)> draw;
    float peak;
};

constexpr int kA3 = -12, kC3 = -21, kE3 = -17, kF3 = -16, kGs3 = -13, kB3 = -10, kC7 = 27;

const std::map<std::string, Recipe>& Recipes() {
    static const std::map<std::string, Recipe> recipes = {
        // ---- the interface ----
        {"sound_button", {[](Track& t) {  // a soft pop: the screens' taps, below the coins' bells
             t.Tone(0, 0.07f, 950, 480, 0.6f, Wave::Sine, 0.018f, 0.001f);
             t.Noise(0, 0.015f, 0.15f, 5000, 3000, 0.004f, 0.001f, 1500);
         }, 0.5f}},
        {"sound_buttonphysical", {[](Track& t) {  // a chunky switch in the world: press and release
             t.Noise(0, 0.015f, 0.5f, 3000, 1500, 0.004f, 0.001f, 400);
             t.Tone(0, 0.09f, 190, 95, 0.8f, Wave::Sine, 0.03f, 0.001f);
             t.Noise(0.07f, 0.012f, 0.3f, 2500, 1500, 0.003f, 0.001f, 400);
         }, 0.6f}},
        {"sound_win", {[](Track& t) {  // the level is won: a rising arpeggio into a held chord
             int notes[] = {kC5, kE5, kG5, kC6};
             for (int i = 0; i < 4; ++i) t.Tone(i * 0.11f, 0.3f, Note(notes[i]), Note(notes[i]), 0.45f, Wave::Soft, 0.2f);
             for (int n : {kC5, kE5, kG5, kC6}) t.Tone(0.48f, 0.9f, Note(n), Note(n), 0.3f, Wave::Soft, 0.45f, 0.01f, 0.004f);
             t.Tone(0.48f, 0.9f, Note(kC4), Note(kC4), 0.35f, Wave::Sine, 0.5f);
         }, 0.7f}},
        {"sound_fail", {[](Track& t) {  // the run is lost: three falling notes and a sagging last one
             int notes[] = {kG4, kF4 + 1, kF4, kE4};
             for (int i = 0; i < 3; ++i) t.Tone(i * 0.22f, 0.24f, Note(notes[i]), Note(notes[i]), 0.5f, Wave::Soft, 0.3f, 0.01f);
             t.Tone(0.66f, 0.6f, Note(kE4), Note(kE4) * 0.97f, 0.55f, Wave::Soft, 0.35f, 0.01f, 0.012f);
         }, 0.65f}},

        // ---- pickups ----
        {"sound_cashpickup", {[](Track& t) {
             t.Tone(0, 0.12f, Note(kB5), Note(kB5), 0.5f, Wave::Bell, 0.08f);
             t.Tone(0.07f, 0.35f, Note(kE6), Note(kE6), 0.6f, Wave::Bell, 0.12f);
         }, 0.45f}},  // the most frequent sound of a run: kept under the rest
        {"sound_healthpickup", {[](Track& t) {
             t.Tone(0, 0.22f, 380, 950, 0.7f, Wave::Sine, 0.12f);
             t.Tone(0.03f, 0.2f, 760, 1900, 0.18f, Wave::Sine, 0.08f);
         }, 0.5f}},
        {"sound_healthpickupglass", {[](Track& t) {
             for (float f : {2350.f, 3610.f, 5120.f}) t.Tone(0, 0.45f, f, f * 0.995f, 0.35f, Wave::Sine, 0.1f, 0.002f);
             t.Tone(0.06f, 0.35f, 2900, 2890, 0.25f, Wave::Sine, 0.08f, 0.002f);
         }, 0.45f}},
        {"sound_babypickup", {[](Track& t) {  // a cheerful "boo-ip" as a follower joins
             t.Tone(0, 0.14f, Note(kG5), Note(kG5) * 1.06f, 0.5f, Wave::Sine, 0.08f, 0.004f, 0.01f);
             t.Tone(0.12f, 0.3f, Note(kC6) * 0.94f, Note(kE6), 0.55f, Wave::Sine, 0.14f, 0.004f, 0.02f);
             t.Tone(0.12f, 0.25f, Note(kC6 + 12), Note(kE6 + 12), 0.1f, Wave::Sine, 0.08f);
         }, 0.55f}},
        {"sound_confettiflag", {[](Track& t) {  // a popper and falling sparkles: checkpoints, end steps
             t.Noise(0, 0.2f, 0.9f, 5000, 800, 0.06f, 0.001f, 200);
             t.Tone(0, 0.14f, 220, 90, 0.6f, Wave::Sine, 0.05f, 0.001f);
             for (int i = 0; i < 10; ++i) {
                 float f = 2500 + 1500 * (0.5f + 0.5f * t.Random());
                 t.Tone(0.08f + i * 0.05f + 0.02f * t.Random(), 0.14f, f, f, 0.22f, Wave::Bell, 0.05f, 0.002f);
             }
         }, 0.7f}},

        // ---- the body ----
        {"sound_morpholder", {[](Track& t) {  // growing older: a warm sag with a creak of the bones
             t.Tone(0, 0.85f, 520, 250, 0.5f, Wave::Soft, 0.45f, 0.06f, 0.02f);
             t.Tone(0, 0.85f, 130, 105, 0.35f, Wave::Sine, 0.5f, 0.06f);
             t.Noise(0.05f, 0.7f, 0.18f, 900, 250, 0.35f, 0.15f, 120);
         }, 0.5f}},
        {"sound_morphyounger", {[](Track& t) {  // growing younger: a bright lift with sparkles on top
             t.Tone(0, 0.7f, 300, 900, 0.45f, Wave::Sine, 0.4f, 0.04f, 0.01f);
             int notes[] = {kC6, kE6, kG6, kC7};
             for (int i = 0; i < 4; ++i) t.Tone(0.15f + i * 0.08f, 0.35f, Note(notes[i]), Note(notes[i]), 0.2f, Wave::Bell, 0.1f);
         }, 0.5f}},
        {"sound_poolsplash", {[](Track& t) {
             t.Noise(0, 0.5f, 0.8f, 2500, 400, 0.15f, 0.003f, 150);
             for (int i = 0; i < 5; ++i) {
                 float f = 500 + 250 * i;
                 t.Tone(0.08f + i * 0.07f, 0.08f, f, f * 1.8f, 0.22f, Wave::Sine, 0.03f);
             }
         }, 0.55f}},
        {"runner_death", {[](Track& t) {
             t.Tone(0, 0.45f, 420, 130, 0.6f, Wave::Soft, 0.2f, 0.005f, 0.02f);
             t.Tone(0, 0.12f, 150, 80, 0.4f, Wave::Sine, 0.05f, 0.002f);
         }, 0.65f}},
        {"runner_fall", {[](Track& t) {
             t.Tone(0, 0.75f, 1000, 180, 0.5f, Wave::Triangle, 0.5f, 0.02f);
             t.Noise(0, 0.75f, 0.15f, 3000, 500, 0.5f, 0.2f, 300);
         }, 0.6f}},

        // ---- the track ----
        {"gate_tick", {[](Track& t) { t.Tone(0, 0.06f, 2200, 2000, 0.6f, Wave::Triangle, 0.012f, 0.001f); }, 0.4f}},
        {"gate_burst", {[](Track& t) {
             t.Noise(0, 0.3f, 0.8f, 6000, 500, 0.07f, 0.001f, 150);
             t.Tone(0, 0.25f, 160, 60, 0.7f, Wave::Sine, 0.08f, 0.002f);
         }, 0.65f}},
        {"sound_gateopen", {[](Track& t) {
             int notes[] = {kC5, kE5, kG5};
             for (int i = 0; i < 3; ++i) t.Tone(i * 0.07f, 0.22f, Note(notes[i]), Note(notes[i]), 0.5f, Wave::Triangle, 0.1f);
         }, 0.5f}},
        {"sound_gateclose", {[](Track& t) {
             int notes[] = {kG4, kE4, kC4};
             for (int i = 0; i < 3; ++i) t.Tone(i * 0.07f, 0.2f, Note(notes[i]), Note(notes[i]), 0.5f, Wave::Triangle, 0.09f);
             t.Tone(0.16f, 0.2f, 120, 70, 0.6f, Wave::Sine, 0.06f);
         }, 0.6f}},
        {"sound_portal", {[](Track& t) {
             t.Tone(0, 0.7f, 180, 1100, 0.4f, Wave::Sine, 0.35f, 0.05f, 0.03f);
             t.Tone(0, 0.7f, 270, 1650, 0.2f, Wave::Triangle, 0.3f, 0.05f);
             t.Noise(0, 0.7f, 0.25f, 500, 5000, 0.3f, 0.08f, 400);
         }, 0.6f}},
        {"portal_out", {[](Track& t) {
             t.Tone(0, 0.5f, 1400, 250, 0.5f, Wave::Sine, 0.3f, 0.01f, 0.02f);
             t.Noise(0, 0.5f, 0.2f, 6000, 600, 0.25f, 0.01f, 500);
         }, 0.55f}},
        {"sound_step", {[](Track& t) {  // one stair: a short pitched knock that climbs with the pitch
             t.Tone(0, 0.1f, 700, 620, 0.6f, Wave::Triangle, 0.035f, 0.002f);
             t.Noise(0, 0.04f, 0.25f, 3000, 1500, 0.01f, 0.001f);
         }, 0.45f}},
        {"sound_deathskull", {[](Track& t) {  // a hollow knock and a falling minor third
             t.Tone(0, 0.55f, 320, 80, 0.7f, Wave::Soft, 0.25f, 0.004f);
             t.Noise(0, 0.15f, 0.4f, 1200, 200, 0.05f);
             t.Tone(0.12f, 0.3f, Note(kE4), Note(kE4), 0.25f, Wave::Bell, 0.12f);
             t.Tone(0.26f, 0.4f, Note(kC4 + 1), Note(kC4 + 1), 0.25f, Wave::Bell, 0.16f);
         }, 0.6f}},
        {"sound_jumppad", {[](Track& t) {  // a spring: up with a wobble
             t.Tone(0, 0.35f, 170, 640, 0.6f, Wave::Sine, 0.2f, 0.003f, 0.06f);
             t.Noise(0, 0.03f, 0.3f, 2000, 800, 0.008f, 0.001f, 200);
         }, 0.55f}},
        {"escalator", {[](Track& t) {  // a moving belt, looped while it carries: motor hum and step clacks
             // Whole cycles of the hum in the clip, so the loop closes without a seam.
             const size_t n = t.At(2.f);
             t.Ensure(n);
             for (size_t i = 0; i < n; ++i) {
                 const float x = kTau * 55.f * static_cast<float>(i) / t.rate;
                 t.s[i] += 0.22f * std::sin(x) + 0.1f * std::sin(2 * x) + 0.04f * std::sin(3 * x);
             }
             for (float at = 0.25f; at < 2.f; at += 0.5f) {
                 t.Noise(at, 0.05f, 0.25f, 1800, 600, 0.012f, 0.001f, 150);
                 t.Tone(at, 0.08f, 180, 150, 0.2f, Wave::Triangle, 0.025f, 0.002f);
             }
         }, 0.4f}},
        {"sound_atmbeeps", {[](Track& t) {  // a machine taking a card: three keypad beeps
             float f[] = {1320, 1320, 1760};
             for (int i = 0; i < 3; ++i) t.Tone(i * 0.16f, 0.09f, f[i], f[i], 0.5f, Wave::Soft, 0, 0.003f);
         }, 0.4f}},

        // ---- the level's end ----
        {"sound_heavengate", {[](Track& t) {  // the gates open: a choir chord swells, bells on top
             for (int n : {kC4, kG4, kC5, kE5, kG5})
                 t.Tone(0, 1.45f, Note(n), Note(n), 0.25f, Wave::Soft, 0.9f, 0.25f, 0.005f);
             t.Tone(0.3f, 0.9f, Note(kG6), Note(kG6), 0.2f, Wave::Bell, 0.3f);
             t.Tone(0.5f, 0.9f, Note(kC7), Note(kC7), 0.15f, Wave::Bell, 0.3f);
         }, 0.6f}},
        {"sound_flygate", {[](Track& t) {
             t.Noise(0, 0.6f, 0.6f, 400, 4000, 0.3f, 0.1f, 250);
             t.Tone(0, 0.6f, 400, 900, 0.3f, Wave::Sine, 0.3f, 0.08f);
         }, 0.6f}},
        {"sound_coffinlid", {[](Track& t) {  // a creaking hinge, then the lid drops shut
             t.Tone(0, 0.26f, 190, 150, 0.25f, Wave::Triangle, 0, 0.02f, 0.04f);
             t.Noise(0.28f, 0.2f, 0.6f, 700, 200, 0.06f, 0.002f, 60);
             t.Tone(0.28f, 0.2f, 95, 55, 0.7f, Wave::Sine, 0.07f, 0.002f);
         }, 0.6f}},
        {"sound_coffindirt", {[](Track& t) {  // three shovels of earth
             for (int i = 0; i < 3; ++i) t.Noise(i * 0.25f, 0.22f, 0.7f, 1400, 300, 0.07f, 0.004f, 80);
         }, 0.55f}},
        {"sound_tombstone", {[](Track& t) {  // a stone slab set down: deep thud and grit
             t.Tone(0, 0.6f, 70, 45, 0.8f, Wave::Sine, 0.22f, 0.002f);
             t.Noise(0, 0.5f, 0.5f, 900, 150, 0.12f, 0.002f, 60);
         }, 0.65f}},
        {"sound_funeral", {[](Track& t) {  // a slow organ: A minor, F major, E major
             const int chords[3][3] = {{kA3, kC4, kE4}, {kF3, kA3, kC4}, {kE3, kGs3, kB3}};
             for (int c = 0; c < 3; ++c)
                 for (int n : chords[c]) t.Tone(c * 1.f, 1.05f, Note(n), Note(n), 0.3f, Wave::Soft, 0, 0.08f, 0.003f);
             t.Tone(0, 3.f, Note(kC3 - 3), Note(kC3 - 3), 0.25f, Wave::Sine, 0, 0.2f);
         }, 0.45f}},

        // ---- the wheel of fortune ----
        {"sound_wheelspin", {[](Track& t) {  // the pointer's ratchet over the pegs, slowing to a stop
             float at = 0, gap = 0.045f;
             while (at < 2.7f) {
                 t.Tone(at, 0.03f, 1900, 1500, 0.5f, Wave::Triangle, 0.01f, 0.001f);
                 t.Noise(at, 0.012f, 0.12f, 6000, 3000, 0.004f, 0.001f, 1200);
                 at += gap;
                 gap *= 1.06f;
             }
         }, 0.5f}},
        {"sound_wheelend", {[](Track& t) {  // the wheel has stopped: a bright two-bell chime
             t.Tone(0, 0.5f, Note(kG5), Note(kG5), 0.45f, Wave::Bell, 0.2f);
             t.Tone(0.1f, 0.7f, Note(kC6), Note(kC6), 0.55f, Wave::Bell, 0.3f);
         }, 0.6f}},
    };
    return recipes;
}

}  // namespace

std::vector<float> SynthesiseSamples(const std::string& name, int sampleRate) {
    Track t(sampleRate > 0 ? sampleRate : 44100);
    for (char c : name) t.seed = t.seed * 31u + static_cast<unsigned char>(c);
    if (!t.seed) t.seed = 1;
    float peak = kBlipPeak;
    auto it = Recipes().find(name);
    if (it != Recipes().end()) {
        it->second.draw(t);
        peak = it->second.peak;
    } else {
        // Generic blip: two quick notes a fifth apart, pitched by the name.
        uint32_t h = 2166136261u;
        for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        float base = Note(kC5 + static_cast<int>(h % 8));
        t.Tone(0, 0.1f, base, base, 0.5f, Wave::Triangle, 0.05f);
        t.Tone(0.06f, 0.14f, base * 1.5f, base * 1.5f, 0.45f, Wave::Triangle, 0.06f);
    }
    t.Finish(peak);
    return std::move(t.s);
}

void SynthesiseClip(engine::AudioClip& clip) {
    if (clip.sampleRate <= 0) clip.sampleRate = 44100;
    std::vector<float> s = SynthesiseSamples(clip.name, clip.sampleRate);
    size_t want = clip.length > 0 ? static_cast<size_t>(std::lround(clip.length * clip.sampleRate)) : s.size();
    if (want > 0 && want != s.size()) {
        if (want < s.size()) {
            s.resize(want);
            size_t fade = std::min(want, static_cast<size_t>(clip.sampleRate * 0.02f));
            for (size_t i = 0; i < fade; ++i) s[want - 1 - i] *= static_cast<float>(i) / fade;
        } else {
            s.resize(want, 0.f);
        }
    }
    clip.samples = std::move(s);
    clip.length = static_cast<float>(clip.samples.size()) / clip.sampleRate;
}

const std::vector<std::string>& KnownSoundNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (auto& [k, v] : Recipes()) n.push_back(k);
        return n;
    }();
    return names;
}

}  // namespace render
