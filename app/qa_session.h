#pragma once
// QA automation around the game loop: timed script steps, input recording and replay. The loop
// calls BeforeTick before each frame and AfterTick after it, with the frame's real time step.
//
// Script: a JSON array of steps, each run once when the simulated clock (unscaled seconds since
// start) reaches its "at":
//   {"at": 2.0, "tap": "PlayButton"}                    a visible, interactable button by object name
//   {"at": 3, "drag": [x0, y0, x1, y1], "seconds": 0.4} a finger drag in reference pixels (1080×1920,
//                                                        origin bottom-left)
//   {"at": 5, "ads": "earned" | "closed" | "none"}      how adverts end from now on
//   {"at": 9, "dump": "file.json"}                      a state dump
//   {"at": 0, "autoplay": true}                         hand the run to the autoplay bot
//   {"at": 6, "die": true}                              the front runner is struck down
//   {"at": 7, "online": false}                          the device loses (or regains) the internet
//   {"at": 8, "deeplink": "agesprint://redeem?t=..."}   a link arrives (its text is never logged)
// A step that cannot be done (no such button, a malformed step) is reported and makes the program
// exit with status 3 once the run ends.
//
// Recording: JSON lines; a header {"agesprint_recording": 1, "seed": N, "frameTime": dt}, one line
// per frame that had touches, advert, network or link changes, or a time step other than the
// header's: {"frame": n, "dt": dt, "touches": [[finger, down, x, y], ...], "ads": "closed",
// "die": true, "online": false, "deeplink": "..."}, and a last line {"frames": total}. Replaying
// feeds the same input on the same frames, so with the same seed the run ends in the same state; a
// script given with a replay only dumps (its input steps are in the recording).
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/scene.h"

namespace app {

class QaSession {
public:
    // Reads the script and the recording to replay; false with `error` set when one is unusable.
    bool LoadScript(const std::string& file, std::string* error);
    bool LoadScriptText(const std::string& text, const std::string& name, std::string* error);
    bool LoadReplay(const std::string& file, std::string* error);
    bool StartRecording(const std::string& file, uint64_t seed, float frameTime, std::string* error);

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
        double at = 0;
        nlohmann::json body;
        size_t index = 0;
        bool done = false;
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

    void RunStep(engine::Scene& scene, Step& step);
    bool Tap(const std::string& buttonName);
    void SetAds(const std::string& mode);
    void SetOnline(bool online);
    void OpenLink(const std::string& url);
    void Fail(const Step& step, const std::string& what);
    void Feed(int finger, bool down, glm::vec2 pixel);

    std::vector<Step> m_steps;
    std::string m_scriptName;
    std::vector<Drag> m_drags;
    std::vector<std::pair<int, glm::vec2>> m_pendingReleases;  // taps lift on the next frame
    std::map<long, ReplayFrame> m_replay;
    std::optional<long> m_replayFrames;
    std::optional<float> m_replayFrameTime;
    std::optional<uint64_t> m_recordedSeed;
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
