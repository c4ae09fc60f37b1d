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

    void Finish(bool loop) {
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        if (peak > 1e-6f) {
            float g = 0.8f / peak;
            for (float& v : s) v *= g;
        }
        if (loop) return;
        // Guard against clicks at the very ends whatever the recipe did.
        size_t fade = std::min(s.size() / 2, static_cast<size_t>(rate * 0.003f));
        for (size_t i = 0; i < fade; ++i) {
            float g = static_cast<float>(i) / fade;
            s[i] *= g;
            s[s.size() - 1 - i] *= g;
        }
    }
};

float Note(int semitonesFromA4) { return 440.f * std::pow(2.f, semitonesFromA4 / 12.f); }
// Named notes used below (semitones from A4).
constexpr int C4 = -9, D4 = -7, E4 = -5, F4 = -4, G4 = -2, A4 = 0, B4 = 2, C5 = 3, D5 = 5, E5 = 7, G5 = 10, A5 = 12,
              B5 = 14, C6 = 15, E6 = 19, G6 = 22;

using Recipe = std::function<void(Track&)>;

const std::map<std::string, Recipe>& Recipes() {
    static const std::map<std::string, Recipe> recipes = {
        {"sound_cashpickup", [](Track& t) {
             t.Tone(0, 0.12f, Note(B5), Note(B5), 0.5f, Wave::Bell, 0.08f);
             t.Tone(0.07f, 0.35f, Note(E6), Note(E6), 0.6f, Wave::Bell, 0.12f);
         }},
        {"sound_healthpickup", [](Track& t) {
             t.Tone(0, 0.22f, 380, 950, 0.7f, Wave::Sine, 0.12f);
             t.Tone(0.03f, 0.2f, 760, 1900, 0.18f, Wave::Sine, 0.08f);
         }},
        {"sound_healthpickupglass", [](Track& t) {
             for (float f : {2350.f, 3610.f, 5120.f}) t.Tone(0, 0.45f, f, f * 0.995f, 0.35f, Wave::Sine, 0.1f, 0.002f);
             t.Tone(0.06f, 0.35f, 2900, 2890, 0.25f, Wave::Sine, 0.08f, 0.002f);
         }},
        {"sound_gateopen", [](Track& t) {
             int notes[] = {C5, E5, G5};
             for (int i = 0; i < 3; ++i) t.Tone(i * 0.07f, 0.22f, Note(notes[i]), Note(notes[i]), 0.5f, Wave::Triangle, 0.1f);
         }},
        {"sound_gateclose", [](Track& t) {
             int notes[] = {G4, E4, C4};
             for (int i = 0; i < 3; ++i) t.Tone(i * 0.07f, 0.2f, Note(notes[i]), Note(notes[i]), 0.5f, Wave::Triangle, 0.09f);
             t.Tone(0.16f, 0.2f, 120, 70, 0.6f, Wave::Sine, 0.06f);
         }},
        {"sound_wallclimb", [](Track& t) {
             t.Noise(0, 0.3f, 0.6f, 600, 3500, 0.12f, 0.02f, 300);
             t.Tone(0, 0.25f, 300, 600, 0.25f, Wave::Triangle, 0.1f);
         }},
        {"sound_win", [](Track& t) {
             int notes[] = {C5, E5, G5, C6};
             for (int i = 0; i < 4; ++i) t.Tone(i * 0.11f, 0.3f, Note(notes[i]), Note(notes[i]), 0.45f, Wave::Soft, 0.2f);
             for (int n : {C5, E5, G5, C6}) t.Tone(0.48f, 0.9f, Note(n), Note(n), 0.3f, Wave::Soft, 0.45f, 0.01f, 0.004f);
             t.Tone(0.48f, 0.9f, Note(C4), Note(C4), 0.35f, Wave::Sine, 0.5f);
         }},
        {"sound_fail", [](Track& t) {
             int notes[] = {G4, F4 + 1, F4, E4};
             for (int i = 0; i < 3; ++i) t.Tone(i * 0.22f, 0.24f, Note(notes[i]), Note(notes[i]), 0.5f, Wave::Soft, 0.3f, 0.01f);
             t.Tone(0.66f, 0.6f, Note(E4), Note(E4) * 0.97f, 0.55f, Wave::Soft, 0.35f, 0.01f, 0.012f);
         }},
        {"sound_click", [](Track& t) {
             t.Tone(0, 0.05f, 1500, 1200, 0.6f, Wave::Sine, 0.012f, 0.001f);
             t.Noise(0, 0.02f, 0.2f, 4000, 2000, 0.005f, 0.001f);
         }},
        {"sound_coins", [](Track& t) {
             float notes[] = {Note(B5), Note(E6), Note(G6), Note(E6), Note(B5), Note(G6), Note(E6), Note(B5 + 12)};
             for (int i = 0; i < 8; ++i) t.Tone(i * 0.07f + 0.01f * t.Random(), 0.3f, notes[i], notes[i], 0.35f, Wave::Bell, 0.09f);
         }},
        {"sound_upgrade", [](Track& t) {
             t.Tone(0, 0.45f, Note(C5), Note(C6), 0.45f, Wave::Triangle, 0.3f, 0.01f);
             for (int i = 0; i < 4; ++i) t.Tone(0.2f + i * 0.06f, 0.25f, Note(G5 + 3 * i), Note(G5 + 3 * i), 0.25f, Wave::Bell, 0.1f);
         }},
        {"sound_portal", [](Track& t) {
             t.Tone(0, 0.7f, 180, 1100, 0.4f, Wave::Sine, 0.35f, 0.05f, 0.03f);
             t.Tone(0, 0.7f, 270, 1650, 0.2f, Wave::Triangle, 0.3f, 0.05f);
             t.Noise(0, 0.7f, 0.25f, 500, 5000, 0.3f, 0.08f, 400);
         }},
        {"sound_pool", [](Track& t) {
             t.Noise(0, 0.5f, 0.8f, 2500, 400, 0.15f, 0.003f, 150);
             for (int i = 0; i < 5; ++i) {
                 float f = 500 + 250 * i;
                 t.Tone(0.08f + i * 0.07f, 0.08f, f, f * 1.8f, 0.22f, Wave::Sine, 0.03f);
             }
         }},
        {"sound_death", [](Track& t) {
             t.Tone(0, 0.55f, 320, 80, 0.7f, Wave::Soft, 0.25f, 0.004f);
             t.Noise(0, 0.15f, 0.4f, 1200, 200, 0.05f);
         }},
        {"sound_fall", [](Track& t) { t.Tone(0, 0.9f, 1300, 220, 0.55f, Wave::Sine, 0.6f, 0.02f, 0.01f); }},
        {"sound_stairs", [](Track& t) {
             t.Tone(0, 0.12f, 700, 620, 0.6f, Wave::Triangle, 0.04f, 0.002f);
             t.Noise(0, 0.04f, 0.25f, 3000, 1500, 0.01f, 0.001f);
         }},
        {"sound_multiplier", [](Track& t) {
             for (int n : {E5, G5 + 2, B5}) t.Tone(0, 0.5f, Note(n), Note(n), 0.35f, Wave::Bell, 0.18f);
             t.Tone(0.05f, 0.4f, Note(E6), Note(E6), 0.25f, Wave::Bell, 0.12f);
         }},
        {"sound_wheel", [](Track& t) {
             // A ratchet slowing down.
             float at = 0, gap = 0.05f;
             while (at < 1.3f) {
                 t.Tone(at, 0.03f, 1800, 1500, 0.5f, Wave::Sine, 0.008f, 0.001f);
                 at += gap;
                 gap *= 1.12f;
             }
         }},
        {"sound_confetti", [](Track& t) {
             t.Noise(0, 0.12f, 0.9f, 5000, 800, 0.03f, 0.001f, 200);
             t.Tone(0, 0.1f, 200, 90, 0.5f, Wave::Sine, 0.04f, 0.001f);
             for (int i = 0; i < 10; ++i) {
                 float f = 2500 + 1500 * (0.5f + 0.5f * t.Random());
                 t.Tone(0.1f + i * 0.05f + 0.02f * t.Random(), 0.12f, f, f, 0.15f, Wave::Bell, 0.04f, 0.002f);
             }
         }},
        {"sound_flygate", [](Track& t) {
             t.Noise(0, 0.6f, 0.6f, 400, 4000, 0.3f, 0.1f, 250);
             t.Tone(0, 0.6f, 400, 900, 0.3f, Wave::Sine, 0.3f, 0.08f);
         }},
        {"gate_tick", [](Track& t) { t.Tone(0, 0.06f, 2200, 2000, 0.6f, Wave::Triangle, 0.012f, 0.001f); }},
        {"gate_burst", [](Track& t) {
             t.Noise(0, 0.3f, 0.8f, 6000, 500, 0.07f, 0.001f, 150);
             t.Tone(0, 0.25f, 160, 60, 0.7f, Wave::Sine, 0.08f, 0.002f);
         }},
        {"portal_in", [](Track& t) {
             t.Tone(0, 0.5f, 250, 1400, 0.5f, Wave::Sine, 0.3f, 0.03f, 0.02f);
             t.Noise(0, 0.5f, 0.2f, 600, 6000, 0.25f, 0.05f, 500);
         }},
        {"portal_out", [](Track& t) {
             t.Tone(0, 0.5f, 1400, 250, 0.5f, Wave::Sine, 0.3f, 0.01f, 0.02f);
             t.Noise(0, 0.5f, 0.2f, 6000, 600, 0.25f, 0.01f, 500);
         }},
        {"escalator", [](Track& t) {
             // One second that repeats seamlessly: whole cycles of hum, four clacks inside it.
             t.Ensure(static_cast<size_t>(t.rate));
             for (size_t i = 0; i < t.s.size(); ++i) {
                 float x = static_cast<float>(i) / t.rate;
                 t.s[i] += 0.25f * std::sin(kTau * 55 * x) + 0.12f * std::sin(kTau * 110 * x) + 0.05f * std::sin(kTau * 165 * x);
             }
             for (int k = 0; k < 4; ++k) t.Noise(k * 0.25f + 0.02f, 0.05f, 0.3f, 1800, 900, 0.012f, 0.002f, 300);
         }},
        {"wheel_spin", [](Track& t) {
             t.Ensure(static_cast<size_t>(t.rate));
             for (int k = 0; k < 8; ++k) t.Tone(k * 0.125f, 0.035f, 1700, 1400, 0.6f, Wave::Sine, 0.008f, 0.001f);
         }},
        {"wheel_end", [](Track& t) {
             t.Tone(0, 0.5f, Note(G5), Note(G5), 0.4f, Wave::Bell, 0.2f);
             t.Tone(0.1f, 0.6f, Note(C6), Note(C6), 0.5f, Wave::Bell, 0.25f);
         }},
        {"runner_death", [](Track& t) {
             t.Tone(0, 0.45f, 420, 130, 0.6f, Wave::Soft, 0.2f, 0.005f, 0.02f);
             t.Tone(0, 0.12f, 150, 80, 0.4f, Wave::Sine, 0.05f, 0.002f);
         }},
        {"runner_fall", [](Track& t) {
             t.Tone(0, 0.75f, 1000, 180, 0.5f, Wave::Triangle, 0.5f, 0.02f);
             t.Noise(0, 0.75f, 0.15f, 3000, 500, 0.5f, 0.2f, 300);
         }},
        {"step", [](Track& t) {
             t.Noise(0, 0.07f, 0.7f, 900, 300, 0.02f, 0.002f, 80);
             t.Tone(0, 0.05f, 110, 80, 0.3f, Wave::Sine, 0.015f, 0.002f);
         }},
    };
    return recipes;
}

bool IsLoop(const std::string& name) { return name == "escalator" || name == "wheel_spin"; }

}  // namespace

std::vector<float> SynthesiseSamples(const std::string& name, int sampleRate) {
    Track t(sampleRate > 0 ? sampleRate : 44100);
    for (char c : name) t.seed = t.seed * 31u + static_cast<unsigned char>(c);
    if (!t.seed) t.seed = 1;
    auto it = Recipes().find(name);
    if (it != Recipes().end()) {
        it->second(t);
    } else {
        // Generic blip: two quick notes a fifth apart, pitched by the name.
        uint32_t h = 2166136261u;
        for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        float base = Note(C5 + static_cast<int>(h % 8));
        t.Tone(0, 0.1f, base, base, 0.5f, Wave::Triangle, 0.05f);
        t.Tone(0.06f, 0.14f, base * 1.5f, base * 1.5f, 0.45f, Wave::Triangle, 0.06f);
    }
    t.Finish(IsLoop(name));
    return std::move(t.s);
}

void SynthesiseClip(engine::AudioClip& clip) {
    if (clip.sampleRate <= 0) clip.sampleRate = 44100;
    std::vector<float> s = SynthesiseSamples(clip.name, clip.sampleRate);
    size_t want = clip.length > 0 ? static_cast<size_t>(std::lround(clip.length * clip.sampleRate)) : s.size();
    if (!IsLoop(clip.name) && want > 0 && want != s.size()) {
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
