// soundcapture: plays one whole level with the autoplay bot, in real time, through OpenAL Soft's
// wave-file output, and reads the recording back as a player would hear it: the loudest peak of
// the mix, and for each moment a player must hear (the play tap, a coin, a gate, a portal, a step
// of the end staircase, the won level) how far the sound stands out from what was playing just
// before, and its colour (where its energy lies across eight octaves).
// Each clip with a loudness in data/settings/sounds.json is measured where it plays (its loudest
// 25 ms, the median over its plays) against that target; the music bed's level and the share of
// digital silence are printed. With --sound-off the game starts with its sound switch off and the
// recording must be digital silence.
// Exits 0 when every moment is heard, every clip is within 4 dB of its target and nothing clips
// (the mix stays below -3 dBFS), 1 otherwise, 2 on a usage error or when the wave output cannot be
// opened.
//
//   soundcapture [--data DIR] [--level N] [--cohort NAME] [--seed N] [--out FILE.wav] [--limit S] [--sound-off]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/store.h"
#include "game/core/autoplay.h"
#include "game/core/fsm_manager.h"
#include "game/core/game_manager.h"
#include "game/assembly/game_scene.h"
#include "game/core/game_settings.h"
#include "game/core/saved_state.h"
#include "game/services/local_brinekit.h"
#include "game/services/sound_manager.h"
#include "render/audio_openal.h"
#include "render/synth.h"

namespace fs = std::filesystem;

namespace {

struct Args {
    fs::path data = "data";
    int level = 2;  // the second level: gates, portals, cash, a checkpoint and the staircase
    std::optional<std::string> cohort;
    uint64_t seed = 1;
    fs::path out = "level.wav";
    double limit = 240;  // seconds of play at most
    bool soundOff = false;
};

// What a player must hear, by the clips that say it.
struct Moment {
    const char* name;
    std::vector<std::string> clips;
    bool onStaircase = false;  // only while the end staircase is climbed
};
const std::vector<Moment> kMoments = {
    {"play", {"sound_button"}},
    {"coin", {"sound_cashpickup"}},
    {"gate", {"gate_tick", "gate_burst"}},
    {"portal", {"sound_portal", "sound_gateclose", "portal_out"}},
    {"step", {"sound_confettiflag"}, true},
    {"level end", {"sound_win", "sound_heavengate"}},
};

struct Heard {
    std::string clip;
    double time;  // seconds since the output was opened
    bool onStaircase;
};

struct Wave {
    int rate = 0, channels = 0;
    std::vector<float> mono;  // the loudest channel's absolute value is what clips; mono is for analysis
    float peak = 0;
};

std::optional<Wave> ReadWave(const fs::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) || std::memcmp(bytes.data() + 8, "WAVE", 4)) {
        *error = file.string() + ": not a RIFF/WAVE file";
        return std::nullopt;
    }
    Wave w;
    int bits = 0, format = 0;
    size_t at = 12, dataAt = 0, dataSize = 0;
    while (at + 8 <= bytes.size()) {
        std::string id(bytes.data() + at, 4);
        size_t size = u32(at + 4);
        if (id == "fmt ") {
            format = u16(at + 8);
            w.channels = u16(at + 10);
            w.rate = int(u32(at + 12));
            bits = u16(at + 22);
            if (format == 0xFFFE && size >= 26) format = u16(at + 32);  // the extensible header's sub-format
        } else if (id == "data") {
            dataAt = at + 8;
            // A recording still being written says 0 (or too much): take what is there.
            dataSize = (size == 0 || dataAt + size > bytes.size()) ? bytes.size() - dataAt : size;
            break;
        }
        at += 8 + size + (size & 1);
    }
    if (!dataAt || w.channels < 1 || w.rate <= 0 || !((format == 1 && bits == 16) || (format == 3 && bits == 32))) {
        *error = file.string() + ": expected 16-bit or float samples (format " + std::to_string(format) + ", " +
                 std::to_string(bits) + " bits)";
        return std::nullopt;
    }
    const size_t frame = size_t(w.channels) * size_t(bits / 8), frames = dataSize / frame;
    w.mono.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (int c = 0; c < w.channels; ++c) {
            size_t p = dataAt + i * frame + size_t(c) * size_t(bits / 8);
            float v = 0;
            if (bits == 16) v = float(int16_t(u16(p))) / 32768.f;
            else std::memcpy(&v, bytes.data() + p, 4);
            w.peak = std::max(w.peak, std::abs(v));
            sum += v;
        }
        w.mono[i] = sum / float(w.channels);
    }
    return w;
}

float Db(float amplitude) { return 20.f * std::log10(std::max(amplitude, 1e-6f)); }

float Rms(const Wave& w, double from, double to) {
    size_t a = size_t(std::max(0.0, from) * w.rate), b = std::min(w.mono.size(), size_t(std::max(0.0, to) * w.rate));
    if (b <= a) return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(w.mono[i]) * w.mono[i];
    return float(std::sqrt(sum / double(b - a)));
}

// Energy in eight octave bands (125 Hz to 16 kHz) of a stretch, as fractions of the whole: each
// band through a two-pole band-pass an octave wide.
std::vector<float> Colour(const Wave& w, double from, double to) {
    std::vector<float> bands;
    size_t a = size_t(std::max(0.0, from) * w.rate), b = std::min(w.mono.size(), size_t(std::max(0.0, to) * w.rate));
    float total = 0;
    for (int k = 0; k < 8; ++k) {
        const double f = 125.0 * std::pow(2.0, k), w0 = 2.0 * M_PI * std::min(f, 0.45 * w.rate) / w.rate;
        const double alpha = std::sin(w0) / (2.0 * 1.414), a0 = 1.0 + alpha;
        const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos(w0) / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0, e = 0;
        for (size_t i = a; i < b; ++i) {
            double x = w.mono[i], y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            e += y * y;
        }
        bands.push_back(float(e));
        total += float(e);
    }
    for (float& e : bands) e = total > 0 ? e / total : 0;
    return bands;
}

// The loudest 25 ms of a play: what a player hears of it over the rest of the mix.
float PlayLevel(const Wave& w, double at) {
    float level = 0;
    for (double t = at; t < at + 0.3; t += 0.0125) level = std::max(level, Rms(w, t, t + 0.025));
    return level;
}

// Each clip with a target level against it, the music bed's level and the silent share; false
// when a clip is more than 4 dB off its target.
bool LevelsOnTarget(const Wave& w, const std::vector<Heard>& heard, const fs::path& data) {
    std::map<std::string, float> targets;
    std::ifstream in(data / "settings" / "sounds.json");
    const nlohmann::json sounds = nlohmann::json::parse(in, nullptr, false);
    if (sounds.is_object() && sounds.contains("sounds"))
        for (const auto& s : sounds["sounds"])
            if (s.contains("loudness")) targets[s["name"].get<std::string>()] = s["loudness"].get<float>();
    std::map<std::string, std::vector<float>> levels;
    // A play under a paused output (an advert on screen) is not heard, so it is not measured.
    // A music bed is measured over its first round: the median 25 ms, so the events over it do not count.
    auto bedLevel = [&](double at) {
        std::vector<float> l;
        for (double t = at + 0.3; t < at + 8.3 && t + 0.025 < double(w.mono.size()) / w.rate; t += 0.025) l.push_back(Rms(w, t, t + 0.025));
        if (l.empty()) return 0.f;
        std::nth_element(l.begin(), l.begin() + long(l.size() / 2), l.end());
        return l[l.size() / 2];
    };
    for (const Heard& h : heard) {
        if (!targets.count(h.clip)) continue;
        const float level = Db(h.clip.starts_with("music_") ? bedLevel(h.time) : PlayLevel(w, h.time));
        if (level > -60.f) levels[h.clip].push_back(level);
    }
    bool ok = true;
    std::printf("%-24s %6s %8s %8s %6s\n", "clip", "plays", "level", "target", "off");
    for (auto& [clip, l] : levels) {
        std::sort(l.begin(), l.end());
        const float median = l[l.size() / 2], off = median - targets[clip];
        const bool near = std::abs(off) <= 4.f;
        ok = ok && near;
        std::printf("%-24s %6zu %6.1fdB %6.1fdB %+5.1f%s\n", clip.c_str(), l.size(), median, targets[clip], off,
                    near ? "" : "  <- more than 4 dB off");
    }
    // The bed under everything: the median 25 ms level; and how much of the run is digital silence.
    std::vector<float> windows;
    for (double t = 0; t + 0.025 < double(w.mono.size()) / w.rate; t += 0.025) windows.push_back(Rms(w, t, t + 0.025));
    if (!windows.empty()) {
        const size_t silent = size_t(std::count_if(windows.begin(), windows.end(), [](float v) { return v < 1e-4f; }));
        std::nth_element(windows.begin(), windows.begin() + long(windows.size() / 2), windows.end());
        std::printf("under the events: median level %.1f dBFS; digital silence %.0f %% of the run\n",
                    Db(windows[windows.size() / 2]), 100.0 * double(silent) / double(windows.size()));
    }
    return ok;
}

std::optional<Args> Parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (s == "--data" && (v = next())) a.data = v;
        else if (s == "--level" && (v = next())) a.level = std::atoi(v);
        else if (s == "--cohort" && (v = next())) a.cohort = v;
        else if (s == "--seed" && (v = next())) a.seed = std::strtoull(v, nullptr, 10);
        else if (s == "--out" && (v = next())) a.out = v;
        else if (s == "--limit" && (v = next())) a.limit = std::atof(v);
        else if (s == "--sound-off") a.soundOff = true;
        else return std::nullopt;
    }
    if (a.level < 1 || a.limit <= 0) return std::nullopt;
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Args> args = Parse(argc, argv);
    if (!args) {
        std::fprintf(stderr, "usage: soundcapture [--data DIR] [--level N] [--cohort NAME] [--seed N] [--out FILE.wav] [--limit S] [--sound-off]\n");
        return 2;
    }
    const fs::path out = fs::absolute(args->out);
    const fs::path work = fs::temp_directory_path() / ("agesprint-soundcapture-" + std::to_string(::getpid()));
    fs::create_directories(work);
    fs::remove(out);
    // OpenAL Soft reads its driver and an extra configuration file from the environment.
    std::ofstream(work / "alsoft.conf") << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\ndither = false\n"
                                           "[wave]\nfile = " << out.string() << "\n";
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", (work / "alsoft.conf").c_str(), 1);

    engine::Log::SetEcho(false);
    engine::Resources::SetDataDir(args->data);
    engine::Storage::Get().Open(work);
    engine::SaveStore::Save<int>(game::save_keys::kLevel, args->level);
    if (args->soundOff) engine::SaveStore::Save(game::SoundManager::kSaveKey, true);
    engine::Random::Seed(args->seed);
    game::LocalBrinekit& services = game::LocalBrinekit::InstallFromData(work);
    services.SetAdBehaviour(game::AdBehaviour::Watch);
    if (args->cohort) services.SetCohortOverride(args->cohort->empty() ? std::nullopt : std::optional<std::string>(*args->cohort));
    game::Autoplay::enabled = true;
    game::GameScenes::Register(game::GameSettings::Load());

    auto audio = std::make_unique<render::OpenAlOutput>();
    if (!audio->Open()) {
        std::fprintf(stderr, "soundcapture: OpenAL Soft's wave output could not be opened\n");
        return 2;
    }
    engine::AudioClips::SetSynthesiser(render::SynthesiseClip);
    engine::Audio::SetOutput(audio.get());

    engine::Scene scene;
    engine::Scene::SetActive(&scene);
    scene.LoadSceneNow(game::GameScenes::kStartup);

    // Real time: the wave output mixes at the pace of a sound card, so the game must keep it.
    constexpr float kFrame = 1.f / 60.f;
    const auto start = std::chrono::steady_clock::now();
    std::vector<Heard> heard;
    double seen = -1, endAt = -1;
    for (long f = 0;; ++f) {
        scene.Tick(kFrame);
        game::GameManager* gm = game::GameManager::Instance();
        const bool staircase = gm && gm->currentMultiplier > 0;
        // The plays of this frame sound now; the output was opened just before the first frame.
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const auto& plays = engine::Audio::RecentPlays();
        for (auto it = plays.rbegin(); it != plays.rend() && it->time > seen; ++it)
            if (!it->muted) heard.push_back({it->clip, now, staircase});
        if (!plays.empty()) seen = plays.back().time;

        game::FSMManager* fsm = game::FSMManager::Instance();
        const bool over = fsm && (fsm->currentPhase == game::GamePhase::SUCCESS || fsm->currentPhase == game::GamePhase::FAILURE);
        if (over && endAt < 0) endAt = now + 4.0;  // the screen's fanfare and the coins
        if ((endAt >= 0 && now > endAt) || now > args->limit) break;
        std::this_thread::sleep_until(start + std::chrono::microseconds(long((f + 1) * 1e6 / 60)));
    }
    const bool won = game::FSMManager::Instance() && game::FSMManager::Instance()->currentPhase == game::GamePhase::SUCCESS;
    engine::Audio::SetOutput(nullptr);
    audio.reset();  // closes the device, which finishes the file

    // Every sound of the run by the time it was heard, next to the recording.
    {
        std::ofstream timeline(out.string() + ".plays.txt");
        for (const Heard& h : heard) timeline << std::fixed << h.time << "  " << h.clip << (h.onStaircase ? "  (staircase)" : "") << "\n";
    }
    std::string error;
    std::optional<Wave> wave = ReadWave(out, &error);
    fs::remove_all(work);
    if (!wave) {
        std::fprintf(stderr, "soundcapture: %s\n", error.c_str());
        return 2;
    }
    bool ok = true;
    const double length = double(wave->mono.size()) / wave->rate;
    std::printf("%s: %.1f s, %d Hz, %d channels; the level was %s\n", out.c_str(), length, wave->rate, wave->channels,
                won ? "won" : "not won");
    std::printf("peak of the mix: %.1f dBFS%s\n", Db(wave->peak), wave->peak >= 0.7079f ? "  (above -3 dBFS: too loud)" : "");
    ok = ok && wave->peak < 0.7079f && won;
    if (args->soundOff) {
        const bool silent = wave->peak == 0.f;
        std::printf("sound off: %s\n", silent ? "digital silence" : "NOT SILENT");
        std::printf("%s\n", silent && won ? "silent with the sound off" : "FAILED");
        return silent && won ? 0 : 1;
    }
    ok = LevelsOnTarget(*wave, heard, args->data) && ok;

    std::printf("%-10s %-20s %8s %8s %8s   energy by octave from 125 Hz\n", "moment", "clip", "at", "level", "over");
    std::map<std::string, std::vector<float>> colours;
    for (const Moment& m : kMoments) {
        const Heard* first = nullptr;
        int count = 0;
        for (const Heard& h : heard) {
            if (std::find(m.clips.begin(), m.clips.end(), h.clip) == m.clips.end() || (m.onStaircase && !h.onStaircase)) continue;
            if (!first) first = &h;
            ++count;
        }
        if (!first) {
            std::printf("%-10s %-20s   never played\n", m.name, "-");
            ok = false;
            continue;
        }
        // Its loudest 25 ms against the quarter second before it (the mix may already be busy).
        float level = 0;
        for (double t = first->time; t < first->time + 0.25; t += 0.0125) level = std::max(level, Rms(*wave, t, t + 0.025));
        const float before = Rms(*wave, first->time - 0.3, first->time - 0.05);
        const float over = Db(level) - Db(before);
        std::vector<float> colour = Colour(*wave, first->time, first->time + 0.2);
        colours[m.name] = colour;
        std::printf("%-10s %-20s %7.2fs %6.1fdB %6.1fdB  ", m.name, first->clip.c_str(), first->time, Db(level), over);
        for (float e : colour) std::printf(" %3d", int(std::lround(e * 100)));
        std::printf("   (%d plays)\n", count);
        if (over < 3.f) {
            std::printf("           ^ does not stand out from what plays before it\n");
            ok = false;
        }
    }
    // How unlike each other the moments sound: the smallest distance between two colours.
    float closest = 2;
    std::string pair;
    for (auto a = colours.begin(); a != colours.end(); ++a)
        for (auto b = std::next(a); b != colours.end(); ++b) {
            float d = 0;
            for (size_t k = 0; k < 8; ++k) d += std::abs(a->second[k] - b->second[k]);
            if (d < closest) closest = d, pair = a->first + " / " + b->first;
        }
    if (!pair.empty()) std::printf("most alike: %s (distance %.2f of 2)\n", pair.c_str(), closest);
    std::printf("%s\n", ok ? "every moment is heard and nothing clips" : "FAILED");
    return ok ? 0 : 1;
}
