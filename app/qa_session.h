#pragma once
// QA automation around the game loop: timed script steps, input recording and replay. The loop
// calls BeforeTick before each frame and AfterTick after it, with the frame's real time step.
//
// Script: a JSON array of steps, each run once when the simulated clock (unscaled seconds since
// start) reaches its "at":
//   {"at": 2.0, "tap": "PlayButton"}                    a control a tap would act on now, by object name;
//                                                        a tap it does not take fails the step
//   {"at": 3, "drag": [x0, y0, x1, y1], "seconds": 0.4} a finger drag in reference pixels (1080×1920,
//                                                        origin bottom-left)
//   {"at": 5, "ads": "earned" | "closed" | "none"}      how adverts end from now on
//   {"at": 9, "dump": "file.json"}                      a state dump
//   {"at": 0, "autoplay": true}                         hand the run to the autoplay bot
//   {"at": 6, "die": true}                              the front runner is struck down
//   {"at": 7, "online": false}                          the device loses (or regains) the internet
//   {"at": 8, "deeplink": "agesprint://redeem?t=..."}   a link arrives (its text is never logged)
// A malformed step is logged with its index and field when the script is read and never runs; it
// and a step that cannot be done (no such button) make the program exit with status 3 once the
// run ends.
//
// Recording: JSON lines; a header {"agesprint_recording": 1, "seed": N, "frameTime": dt,
// "options": {"ads", "cohort", "level", "lang"}} with the flags that shape the run, one line per
// frame that had touches, advert changes or a time step other than the header's {"frame": n,
// "dt": dt, "touches": [[finger, down, x, y], ...], "ads": "closed", "die": true, "online": false,
// "deeplink": "..."}, and a last line
// {"frames": total}. Replaying feeds the same input on the same frames, so with the same seed the
// run ends in the same state; a script given with a replay only dumps (its taps, drags, advert
// changes and deaths are in the recording). A recording with a malformed line, or cut short
// before its last line, is refused with the line named (the program exits with status 2).
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "app/options.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace app {

class QaSession {
public:
    // Reads the script and the recording to replay; false with `error` set when one is unusable.
    bool LoadScript(const std::string& file, std::string* error);
    bool LoadScriptText(const std::string& text, const std::string& name, std::string* error);
    bool LoadReplay(const std::string& file, std::string* error);
    bool LoadReplayText(const std::string& text, const std::string& name, std::string* error);
    // The recording's header keeps the flags that shape the run (advert outcome, cohort, level,
    // language), so a replay without them runs as the recorded run did.
    bool StartRecording(const std::string& file, const Options& options, uint64_t seed, float frameTime,
                        std::string* error);
    // Fills the run-shaping flags `options` leaves unset from the replayed recording's header.
    void ApplyRecordedOptions(Options& options) const;

    void BeforeTick(engine::Scene& scene, float dt);
    void AfterTick(engine::Scene& scene, float dt);
    void Finish();

    // Frames the replayed recording ran for (the replay's default length).
    std::optional<long> replayFrames() const { return m_replayFrames; }
    // The recorded time step of the next frame while replaying, else `fallback`.
    float FrameTime(float fallback) const;
    std::optional<uint64_t> recordedSeed() const { return m_recordedSeed; }
    int failures() const { return m_failures; }
    bool autoplay() const { return m_autoplay; }
    long frame() const { return m_frame; }

private:
    struct Step {
        enum class Kind { Tap, Drag, Ads, Dump, Autoplay, Die, Online, Deeplink };
        double at = 0;
        Kind kind = Kind::Tap;
        std::string text;  // button name, advert outcome, dump file or link
        glm::vec4 drag{0.f};
        double seconds = 0.3;
        double within = 0;  // a tap waits this long for its button to come up
        bool on = false;   // autoplay, online
        size_t index = 0;
        bool done = false;
    };
    struct RecordedOptions {
        std::string ads;
        std::optional<std::string> cohort;
        std::optional<int> level;
        std::string lang;
    };
    struct Drag {
        glm::vec2 from, to;
        double start = 0, seconds = 0;
        int finger = 0;
        bool began = false;
    };
    struct ReplayFrame {
        std::vector<std::pair<int, std::pair<bool, glm::vec2>>> touches;
        std::string ads;
        bool die = false;
        std::optional<float> dt;
        std::optional<bool> online;
        std::optional<std::string> link;
    };

    std::optional<Step> ParseStep(const nlohmann::json& s, size_t index, std::string* error) const;
    std::optional<std::string> ParseReplayLine(const nlohmann::json& j, bool first, long& lastFrame);
    void RunStep(engine::Scene& scene, Step& step);
    // Presses the first control of that name a tap would act on now; null when there is none.
    engine::Selectable* Tap(const std::string& buttonName);
    void CheckTaps();
    void SetAds(const std::string& mode);
    void SetOnline(bool online);
    void OpenLink(const std::string& url);
    void Fail(const Step& step, const std::string& what);
    void Feed(int finger, bool down, glm::vec2 pixel);

    std::vector<Step> m_steps;
    std::string m_scriptName;
    std::vector<Drag> m_drags;
    std::vector<std::pair<int, glm::vec2>> m_pendingReleases;  // taps lift on the next frame
    // Taps waiting to be seen taken: once the finger has lifted, the control must have fired.
    struct PendingTap {
        Step step;
        engine::Ref<engine::Selectable> control;
        uint64_t clicks = 0;
        bool lifted = false;
    };
    std::vector<PendingTap> m_pendingTaps;
    std::map<long, ReplayFrame> m_replay;
    std::optional<long> m_replayFrames;
    std::optional<float> m_replayFrameTime;
    std::optional<uint64_t> m_recordedSeed;
    RecordedOptions m_recordedOptions;
    float m_recordFrameTime = 0;
    std::ofstream m_record;
    std::string m_pendingAds;  // advert change of this frame, for the recording
    bool m_pendingDie = false;
    std::optional<bool> m_pendingOnline;
    std::optional<std::string> m_pendingLink;
    bool m_replaying = false;  // input comes from the recording; the script's input steps are skipped
    long m_frame = 0;
    int m_failures = 0;
    bool m_autoplay = false;
};

}  // namespace app
