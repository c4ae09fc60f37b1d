/*
 * Drives the game from a QA script or a recording, and writes recordings. Loading turns a script
 * into steps sorted by time and a recording into entries keyed by frame number. For every frame,
 * BeforeTick feeds the input that is due, the game ticks, and AfterTick checks the taps, writes
 * the recording and moves m_frame on, so the two must be called once each per frame and in that
 * order. FrameTime reads the same m_frame and belongs before the tick. Finish writes the closing
 * line without which LoadReplayText refuses a recording.
 */
#include "app/qa_session.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "app/qa_views.h"
#include "app/state_dump.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/ui.h"
#include "game/core/autoplay.h"
#include "game/core/game_manager.h"
#include "game/core/character.h"
#include "game/services/local_brinekit.h"

namespace app {

using nlohmann::json;

namespace {
// Script coordinates are on the 1080×1920 reference screen.
glm::vec2 ToScreen(glm::vec2 reference) {
    // Each axis is scaled on its own, so a point keeps its relative place on a screen of another
    // shape. On a 540x960 screen, (100, 200) becomes (50, 100).
    return {reference.x * float(engine::Screen::width()) / 1080.f, reference.y * float(engine::Screen::height()) / 1920.f};
}

// `ok` tells whether the file could be opened, and is set before reading: an empty file is ok with
// an empty text, and it is left to the parsers to judge that.
std::string ReadAll(const std::string& file, bool* ok) {
    std::ifstream in(file, std::ios::binary);
    *ok = bool(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Script and recording numbers: finite, in range and of the right kind, so nothing converts out
// of range later.
std::optional<double> NumberIn(const json& v, double lo, double hi) {
    // The type is tested first because get throws on a value that is not a number. Both bounds are
    // allowed values.
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) return std::nullopt;
    return d;
}

// Takes whole numbers only: 5 passes, 5.0 is a floating-point value in JSON and is refused.
std::optional<int64_t> IntegerIn(const json& v, int64_t lo, int64_t hi) {
    if (!v.is_number_integer()) return std::nullopt;
    // A number above the signed maximum would wrap in the conversion below: 18446744073709551615
    // would become -1 and could fall inside a range that starts below zero.
    if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    const int64_t n = v.get<int64_t>();
    if (n < lo || n > hi) return std::nullopt;
    return n;
}

// Script coordinates and recorded positions: generously beyond any screen, well inside float.
constexpr double kMaxPixel = 1e6;
constexpr double kMaxDragSeconds = 3600;
constexpr int64_t kMaxFinger = 63;
// A recorded frame time: above zero, and no longer than the engine would ever take.
constexpr double kMaxFrameTime = 1.0;

std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
}

// Stops at the first key that is not in the list and gives it back quoted, ready for a message.
// `unknown` is untouched when all keys are known, which ParseStep uses to tell its two cases
// apart.
bool HasOnly(const json& j, std::initializer_list<const char*> keys, std::string* unknown) {
    for (const auto& [k, v] : j.items())
        if (std::none_of(keys.begin(), keys.end(), [&k = k](const char* want) { return k == want; })) {
            *unknown = engine::Log::Quote(k);
            return false;
        }
    return true;
}
}  // namespace

bool QaSession::LoadScript(const std::string& file, std::string* error) {
    bool ok = false;
    std::string text = ReadAll(file, &ok);
    if (!ok) {
        *error = file + ": cannot be read";
        return false;
    }
    return LoadScriptText(text, file, error);
}

// Checks one step completely and returns it, or returns nullopt with the reason in `error`.
// RunStep relies on these checks and does not repeat them. `index` is the step's place in the
// file, kept because sorting by time changes the order.
std::optional<QaSession::Step> QaSession::ParseStep(const json& s, size_t index, std::string* error) const {
    // Builds the place and the reason: for the third number of a drag in step 5 the text starts
    // "[5].drag[2]: ". An empty field names the step as a whole.
    auto fail = [&](const std::string& field, const std::string& what) -> std::optional<Step> {
        *error = "[" + std::to_string(index) + "]" + (field.empty() ? "" : "." + field) + ": " + what;
        return std::nullopt;
    };
    if (!s.is_object()) return fail("", "expected a step object");
    Step step;
    step.index = index;
    // `contains` has to come first: on a const object, reading a missing key with [] is undefined.
    auto at = s.contains("at") ? NumberIn(s["at"], 0, 1e9) : std::nullopt;
    if (!at) return fail("at", "expected a time in seconds from 0 to 1000000000");
    step.at = *at;
    static const std::pair<const char*, Step::Kind> kKinds[] = {{"tap", Step::Kind::Tap},   {"drag", Step::Kind::Drag},
                                                                {"ads", Step::Kind::Ads},   {"dump", Step::Kind::Dump},
                                                                {"autoplay", Step::Kind::Autoplay}, {"die", Step::Kind::Die},
                                                                {"online", Step::Kind::Online},     {"deeplink", Step::Kind::Deeplink}};
    const char* action = nullptr;
    // The scan goes on after a match so that a second action is found. A step with both "tap" and
    // "die" takes tap, then fails at die with tap named as the one it already has.
    for (const auto& [name, kind] : kKinds)
        if (s.contains(name)) {
            if (action) return fail(name, std::string("a step does one thing; it already has \"") + action + "\"");
            action = name;
            step.kind = kind;
        }
    if (!action) return fail("", "unknown step (expected tap, drag, ads, dump, autoplay, die, online or deeplink)");
    std::string unknown;
    // "seconds" is in the list for every kind, so HasOnly lets it through and the second half
    // refuses it outside a drag. In that case `unknown` is still empty, and the message names
    // "seconds" itself.
    if (!HasOnly(s, {"at", action, "seconds", "within"}, &unknown) || (step.kind != Step::Kind::Drag && s.contains("seconds")))
        return fail(unknown.empty() ? "seconds" : unknown, "unknown field for a " + std::string(action) + " step");
    if (s.contains("within")) {
        auto within = step.kind == Step::Kind::Tap ? NumberIn(s["within"], 0, 1e9) : std::nullopt;
        if (!within) return fail("within", step.kind == Step::Kind::Tap ? "expected a number of seconds" : "only a tap waits");
        step.within = *within;
    }
    const json& v = s[action];
    switch (step.kind) {
        case Step::Kind::Tap:
        case Step::Kind::Dump:
            if (!v.is_string() || v.get<std::string>().empty())
                return fail(action, step.kind == Step::Kind::Tap ? "expected a button name" : "expected a file name");
            step.text = v.get<std::string>();
            break;
        case Step::Kind::Drag: {
            if (!v.is_array() || v.size() != 4) return fail(action, "expected [x0, y0, x1, y1]");
            for (size_t i = 0; i < 4; ++i) {
                auto c = NumberIn(v[i], -kMaxPixel, kMaxPixel);
                if (!c) return fail("drag[" + std::to_string(i) + "]", "expected a pixel position from -1000000 to 1000000");
                // The order is x0, y0, x1, y1: RunStep reads x and y as the start and z and w as
                // the end, on the reference screen.
                step.drag[int(i)] = float(*c);
            }
            if (s.contains("seconds")) {
                auto secs = NumberIn(s["seconds"], 0, kMaxDragSeconds);
                if (!secs) return fail("seconds", "expected a number of seconds from 0 to 3600");
                step.seconds = *secs;
            }
            break;
        }
        case Step::Kind::Ads:
            if (!v.is_string() || !game::ParseAdModes(v.get<std::string>()))
                return fail(action, "expected \"earned\", \"closed\" or \"none\", or \"rewarded:...\" and \"interstitial:...\" joined by a comma");
            step.text = v.get<std::string>();
            break;
        case Step::Kind::Autoplay:
            if (!v.is_boolean()) return fail(action, "expected true or false");
            step.on = v.get<bool>();
            break;
        case Step::Kind::Die:
            // Only the boolean true is taken; false and 1 are both refused, since a step that does
            // not strike the runner down would mean nothing.
            if (v != true) return fail(action, "expected true");
            break;
        case Step::Kind::Online:
            if (!v.is_boolean()) return fail(action, "expected true or false");
            step.on = v.get<bool>();
            break;
        case Step::Kind::Deeplink:
            // The link is the game's outside input: its text stays out of the log either way.
            if (!v.is_string()) return fail(action, "expected a link");
            step.text = v.get<std::string>();
            break;
    }
    return step;
}

// Returns false only when the text is not a JSON array. A bad step does not make it fail, so a
// true result must be read together with the failure count. An empty array is a script with no
// steps.
bool QaSession::LoadScriptText(const std::string& text, const std::string& name, std::string* error) {
    m_scriptName = name;
    // The last argument turns exceptions off: a broken text gives a discarded value, which is
    // tested below.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        *error = name + ": expected a JSON array of steps";
        return false;
    }
    for (size_t i = 0; i < doc.size(); ++i) {
        std::string why;
        if (auto step = ParseStep(doc[i], i, &why)) {
            m_steps.push_back(*step);
        } else {
            // Reported now and counted: the run goes on without it and ends with status 3.
            ++m_failures;
            engine::Log::Error("QA script " + name + ": step " + why);
        }
    }
    // Stable, so steps with the same time run in the order they have in the file, for example an
    // "ads" step before the tap that needs it.
    std::stable_sort(m_steps.begin(), m_steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    return true;
}

bool QaSession::LoadReplay(const std::string& file, std::string* error) {
    bool ok = false;
    std::string text = ReadAll(file, &ok);
    if (!ok) {
        *error = file + ": cannot be read";
        return false;
    }
    return LoadReplayText(text, file, error);
}

// One line of a recording; returns what is wrong with it, or nothing.
std::optional<std::string> QaSession::ParseReplayLine(const json& j, bool first, long& lastFrame) {
    std::string unknown;
    if (first) {
        // StartRecording writes the same key and value, and the option names below are the ones it
        // writes, so both sides must change together.
        if (!j.contains("agesprint_recording") || j["agesprint_recording"] != 1)
            return std::string("expected the recording's header {\"agesprint_recording\": 1, ...}");
        if (!HasOnly(j, {"agesprint_recording", "seed", "frameTime", "options"}, &unknown)) return unknown + ": unknown field";
        // The JSON reader stores a whole number without a minus as unsigned, so this one test
        // refuses negative numbers and fractions and still takes the full 64-bit range.
        if (!j.contains("seed") || !j["seed"].is_number_unsigned()) return std::string("seed: expected a whole number of 0 or more");
        m_recordedSeed = j["seed"].get<uint64_t>();
        auto dt = j.contains("frameTime") ? NumberIn(j["frameTime"], 1e-6, kMaxFrameTime) : std::nullopt;
        if (!dt) return std::string("frameTime: expected a number of seconds above 0 and at most 1");
        m_replayFrameTime = float(*dt);
        if (j.contains("options")) {
            const json& o = j["options"];
            if (!o.is_object() || !HasOnly(o, {"ads", "cohort", "level", "lang"}, &unknown))
                return "options" + (unknown.empty() ? std::string() : "." + unknown) + ": unknown field";
            if (o.contains("ads")) {
                if (!o["ads"].is_string() || !game::ParseAdModes(o["ads"].get<std::string>()))
                    return std::string("options.ads: expected watch, close or unavailable, or one per kind");
                m_recordedOptions.ads = o["ads"].get<std::string>();
            }
            if (o.contains("cohort")) {
                if (!o["cohort"].is_string()) return std::string("options.cohort: expected a cohort name");
                m_recordedOptions.cohort = o["cohort"].get<std::string>();
            }
            if (o.contains("level")) {
                auto level = IntegerIn(o["level"], 1, kMaxLevel);
                if (!level) return "options.level: expected a level from 1 to " + std::to_string(kMaxLevel);
                m_recordedOptions.level = int(*level);
            }
            if (o.contains("lang")) {
                if (!o["lang"].is_string()) return std::string("options.lang: expected a language code");
                m_recordedOptions.lang = o["lang"].get<std::string>();
            }
        }
        return std::nullopt;
    }
    if (m_replayFrames) return "a line after the last one {\"frames\": " + std::to_string(*m_replayFrames) + "}";
    if (j.contains("frames")) {
        if (!HasOnly(j, {"frames"}, &unknown)) return unknown + ": unknown field";
        // Frames count from 0, so the count is at least one more than the last frame number: after
        // a line for frame 41 it must be 42 or more. A recording with no frame lines may have a
        // count of 0, since lastFrame starts at -1.
        auto frames = IntegerIn(j["frames"], lastFrame + 1, kMaxFrames);
        if (!frames) return "frames: expected a frame count from " + std::to_string(lastFrame + 1) + " to " + std::to_string(kMaxFrames);
        m_replayFrames = long(*frames);
        return std::nullopt;
    }
    if (!j.contains("frame")) return std::string("expected a frame line {\"frame\": n, ...} or the last line {\"frames\": n}");
    if (!HasOnly(j, {"frame", "dt", "touches", "ads", "die", "online", "deeplink"}, &unknown)) return unknown + ": unknown field";
    auto frame = IntegerIn(j["frame"], lastFrame + 1, kMaxFrames - 1);
    if (!frame) return "frame: expected a frame number after " + std::to_string(lastFrame) + " and below " + std::to_string(kMaxFrames);
    // Moved on before the other fields are checked, so a line with a bad touch still uses up its
    // number and a later line that repeats it is reported too.
    lastFrame = long(*frame);
    ReplayFrame f;
    if (j.contains("dt")) {
        auto dt = NumberIn(j["dt"], 1e-6, kMaxFrameTime);
        if (!dt) return std::string("dt: expected a number of seconds above 0 and at most 1");
        f.dt = float(*dt);
    }
    if (j.contains("touches")) {
        const json& touches = j["touches"];
        if (!touches.is_array()) return std::string("touches: expected an array of [finger, down, x, y]");
        for (size_t i = 0; i < touches.size(); ++i) {
            const json& t = touches[i];
            const std::string where = "touches[" + std::to_string(i) + "]";
            if (!t.is_array() || t.size() != 4) return where + ": expected [finger, down, x, y]";
            auto finger = IntegerIn(t[0], 0, kMaxFinger);
            auto x = NumberIn(t[2], -kMaxPixel, kMaxPixel), y = NumberIn(t[3], -kMaxPixel, kMaxPixel);
            if (!finger) return where + "[0]: expected a finger from 0 to " + std::to_string(kMaxFinger);
            if (!t[1].is_boolean()) return where + "[1]: expected true (down) or false (up)";
            if (!x || !y) return where + ": expected a pixel position from -1000000 to 1000000";
            // Positions are screen pixels as AfterTick wrote them, so they are fed back as they
            // stand, without ToScreen.
            f.touches.push_back({int(*finger), {t[1].get<bool>(), {float(*x), float(*y)}}});
        }
    }
    if (j.contains("ads")) {
        if (!j["ads"].is_string() || !game::ParseAdModes(j["ads"].get<std::string>()))
            return std::string("ads: expected \"earned\", \"closed\" or \"none\", or one per kind");
        f.ads = j["ads"].get<std::string>();
    }
    if (j.contains("die")) {
        if (!j["die"].is_boolean()) return std::string("die: expected true or false");
        f.die = j["die"].get<bool>();
    }
    if (j.contains("online")) {
        // Kept as an optional, because false is a real order here (go offline) and must differ
        // from a line that does not mention it.
        if (!j["online"].is_boolean()) return std::string("online: expected true or false");
        f.online = j["online"].get<bool>();
    }
    if (j.contains("deeplink")) {
        if (!j["deeplink"].is_string()) return std::string("deeplink: expected a link");
        f.link = j["deeplink"].get<std::string>();
    }
    m_replay[lastFrame] = std::move(f);
    return std::nullopt;
}

// Collects the problems of all lines, so one run shows everything that is wrong, and accepts the
// recording only when there are none.
bool QaSession::LoadReplayText(const std::string& text, const std::string& name, std::string* error) {
    std::vector<std::string> problems;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool first = true;
    long lastFrame = -1;
    while (std::getline(in, line)) {
        // Blank lines are skipped but counted, so the number in a message matches the line in the
        // file.
        ++lineNo;
        if (line.empty()) continue;
        const std::string where = name + ": line " + std::to_string(lineNo) + ": ";
        json j = json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            problems.push_back(where + "not a JSON object");
        } else if (auto why = ParseReplayLine(j, first, lastFrame)) {
            problems.push_back(where + *why);
        }
        if (first && !problems.empty()) break;  // without its header nothing else can be read
        first = false;
    }
    // `first` is still true only if no line was read as a header, so with no problems noted the
    // text was empty or blank. The missing closing line is reported only when nothing else is
    // wrong.
    if (first && problems.empty()) problems.push_back(name + ": empty; expected a recording");
    else if (problems.empty() && !m_replayFrames)
        problems.push_back(name + ": line " + std::to_string(lineNo) +
                           ": the recording ends without its last line {\"frames\": n}; it was cut short");
    if (!problems.empty()) {
        for (const auto& p : problems) engine::Log::Error(p);
        *error = Join(problems);
        // Takes back what the good lines had stored, so a refused recording leaves no input, frame
        // time or options behind.
        m_replay.clear();
        m_replayFrames.reset();
        m_replayFrameTime.reset();
        m_recordedSeed.reset();
        m_recordedOptions = {};
        return false;
    }
    // Set only here, after full success: from now on RunStep leaves out the script steps that
    // would add input.
    m_replaying = true;
    return true;
}

// Fills only what the command line left open: with 7 recorded and --level 3 given, 3 stays. An
// empty cohort given on purpose counts as given, because the optional is set.
void QaSession::ApplyRecordedOptions(Options& o) const {
    if (o.ads.empty()) o.ads = m_recordedOptions.ads;
    if (!o.cohort) o.cohort = m_recordedOptions.cohort;
    if (!o.level) o.level = m_recordedOptions.level;
    if (o.lang.empty()) o.lang = m_recordedOptions.lang;
}

bool QaSession::StartRecording(const std::string& file, const Options& options, uint64_t seed, float frameTime,
                               std::string* error) {
    m_record.open(file, std::ios::trunc);
    if (!m_record) {
        *error = file + ": cannot be written";
        return false;
    }
    // AfterTick compares each frame's time with this one and writes down only the frames that
    // differ.
    m_recordFrameTime = frameTime;
    json shaping = json::object();
    if (!options.ads.empty()) shaping["ads"] = options.ads;
    if (options.cohort) shaping["cohort"] = *options.cohort;
    if (options.level) shaping["level"] = *options.level;
    if (!options.lang.empty()) shaping["lang"] = options.lang;
    json header = {{"agesprint_recording", 1}, {"seed", seed}, {"frameTime", frameTime}};
    if (!shaping.empty()) header["options"] = shaping;
    // The -1 keeps the header on one line, which the reader needs since it parses line by line.
    // The replace handler turns bytes that are not UTF-8 into a replacement character, where dump
    // would otherwise throw.
    m_record << header.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
    return true;
}

void QaSession::Feed(int finger, bool down, glm::vec2 pixel) { engine::Input::FeedPointer(finger, down, pixel); }

// Counts into the same m_failures as the steps refused while loading.
void QaSession::Fail(const Step& step, const std::string& what) {
    ++m_failures;
    engine::Log::Error("QA script " + m_scriptName + ": step [" + std::to_string(step.index) + "] at " +
                       std::to_string(step.at) + " s: " + what);
}

// Presses the first tappable control with this name at its centre and returns it, or null when
// there is none. The release is only queued: BeforeTick sends it in the next frame, so the game
// sees the finger down for one whole tick.
engine::Selectable* QaSession::Tap(const std::string& buttonName) {
    for (engine::Selectable* b : qa::TappableControls()) {
        if (b->gameObject()->name != buttonName) continue;
        glm::vec2 centre = b->GetComponent<engine::RectTransform>()->ScreenRect().center();
        Feed(0, true, centre);
        m_pendingReleases.push_back({0, centre});
        return b;
    }
    return nullptr;
}

// A tap lifted in the frame before: the control it pressed must have taken it (fired, or for a
// toggle changed), or the step failed: something came over it, or it went away or greyed out.
void QaSession::CheckTaps() {
    for (auto it = m_pendingTaps.begin(); it != m_pendingTaps.end();) {
        // In the frame of the press the finger is still down, so there is nothing to judge yet.
        // BeforeTick of the next frame marks the tap as lifted, and the check after that tick
        // decides.
        if (!it->lifted) {
            ++it;
            continue;
        }
        engine::Selectable* c = it->control.Get();
        // `clicks` is the count taken at the press: if it was 4 and is still 4 after the release,
        // the tap did nothing. A control that has gone by then gives null and counts as a failure
        // too.
        if (!c || c->clicksTaken() == it->clicks)
            Fail(it->step, "the tap on " + engine::Log::Quote(it->step.text) + " had no effect: the control did not take it");
        it = m_pendingTaps.erase(it);
    }
}

void QaSession::SetAds(const std::string& mode) {
    if (game::LocalBrinekit* local = game::LocalBrinekit::Current())
        if (auto modes = game::ParseAdModes(mode)) local->SetAdModes(*modes);
    // Noted even when there is no local service to set, so that AfterTick can put the change into
    // the recording.
    m_pendingAds = mode;
}

void QaSession::RunStep(engine::Scene& scene, Step& step) {
    using Kind = Step::Kind;
    // The recording holds every input of the recorded run, the bot's included.
    if (m_replaying && step.kind != Kind::Dump) return;
    switch (step.kind) {
        case Kind::Tap:
            if (engine::Selectable* control = Tap(step.text)) {
                // The control is held through a Ref, because the tap itself may remove it before
                // CheckTaps looks at it a frame later.
                m_pendingTaps.push_back({step, engine::Ref<engine::Selectable>(control), control->clicksTaken(), false});
                break;
            }
            // A button that comes up some time later (a screen after a run) is tried every frame.
            if (scene.time().unscaledTime < step.at + step.within) {
                // Undoes the mark set by BeforeTick, so the step is tried again in the next frame.
                // A tap at 2 s with "within" 5 is tried until the clock reaches 7 s and fails
                // after that.
                step.done = false;
                break;
            }
            Fail(step, "nothing named " + engine::Log::Quote(step.text) + " can be tapped now (none shown, or greyed out or covered)");
            break;
        case Kind::Drag:
            // Only queued here. The drag loop at the end of BeforeTick runs after the steps, so
            // the finger goes down in this same frame.
            m_drags.push_back({ToScreen({step.drag.x, step.drag.y}), ToScreen({step.drag.z, step.drag.w}),
                               scene.time().unscaledTime, step.seconds, 0, false});
            break;
        case Kind::Ads: SetAds(step.text); break;
        case Kind::Dump:
            if (!WriteStateDump(step.text)) Fail(step, "cannot write the dump");
            break;
        case Kind::Autoplay:
            m_autoplay = step.on;
            game::Autoplay::enabled = m_autoplay;
            engine::Log::Info(std::string("QA script: autoplay ") + (m_autoplay ? "on" : "off"));
            break;
        case Kind::Die: {
            game::GameManager* gm = game::GameManager::Instance();
            if (!gm || gm->runnerStack.empty() || !gm->runnerStack.front()) return Fail(step, "no runner to strike down");
            gm->runnerStack.front()->Die();
            // The strike is not a touch, so the recording would miss it; this makes AfterTick
            // write it on the frame's line.
            m_pendingDie = true;
            break;
        }
        case Kind::Online: SetOnline(step.on); break;
        case Kind::Deeplink: OpenLink(step.text); break;
    }
}

void QaSession::SetOnline(bool online) {
    engine::Application::SetInternetReachability(online ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                                        : engine::NetworkReachability::NotReachable);
    // Used by script steps and replayed frames alike; the value is also noted for the recording.
    engine::Log::Info(std::string("QA: the device is ") + (online ? "online" : "offline"));
    m_pendingOnline = online;
}

void QaSession::OpenLink(const std::string& url) {
    engine::Application::PushDeepLink(url);
    m_pendingLink = url;
}

// Feeds everything the coming tick should see. Releases from the frame before go first, then the
// replayed input, then the script steps that are due, and last the drags, which need the ones just
// queued by the steps.
void QaSession::BeforeTick(engine::Scene& scene, float dt) {
    for (auto& [finger, pos] : m_pendingReleases) Feed(finger, false, pos);
    m_pendingReleases.clear();
    // All taps in the list are from earlier frames at this point, and their releases were just
    // sent. A tap made further down is added later and so stays unlifted until the next frame.
    for (PendingTap& tap : m_pendingTaps) tap.lifted = true;

    // Only frames with something to say have an entry, so for most frames of a quiet recording
    // nothing is found here.
    if (auto it = m_replay.find(m_frame); it != m_replay.end()) {
        for (auto& [finger, state] : it->second.touches) Feed(finger, state.first, state.second);
        if (!it->second.ads.empty()) SetAds(it->second.ads);
        if (it->second.online) SetOnline(*it->second.online);
        if (it->second.link) OpenLink(*it->second.link);
        if (it->second.die)
            if (game::GameManager* gm = game::GameManager::Instance(); gm && !gm->runnerStack.empty() && gm->runnerStack.front())
                gm->runnerStack.front()->Die();
    }

    const double now = scene.time().unscaledTime;
    for (Step& step : m_steps)
        if (!step.done && step.at <= now + 1e-9) {
            // Marked before the call, because RunStep may set it back to false for a tap that is
            // still waiting.
            step.done = true;
            RunStep(scene, step);
        }

    for (auto it = m_drags.begin(); it != m_drags.end();) {
        // A drag of 0 seconds counts as finished at once, which also avoids a division by zero.
        // Otherwise `t` is the share done: 0.5 s into a 2 s drag from (0, 0) to (100, 0), t is
        // 0.25 and the finger is at (25, 0).
        double t = it->seconds > 0 ? (now - it->start) / it->seconds : 1.0;
        glm::vec2 p = it->from + (it->to - it->from) * float(std::clamp(t, 0.0, 1.0));
        // The first frame always presses at the start point, whatever `t` says. So even a drag of
        // 0 seconds takes three frames: down at the start, moved to the end, lifted.
        if (!it->began) {
            Feed(it->finger, true, it->from);
            it->began = true;
            ++it;
        } else if (t >= 1.0) {
            // Feeds the exact end point once with the finger still down, and leaves the release to
            // the next frame, so the last move and the lift are seen separately.
            Feed(it->finger, true, it->to);
            m_pendingReleases.push_back({it->finger, it->to});
            it = m_drags.erase(it);
        } else {
            Feed(it->finger, true, p);
            ++it;
        }
    }
}

// Must run after the tick and before the next BeforeTick: the tap check needs the tick's result,
// and the recorded line needs this frame's touches and its number, which changes at the end.
void QaSession::AfterTick(engine::Scene& scene, float dt) {
    CheckTaps();
    if (m_record.is_open()) {
        json touches = json::array();
        for (const engine::Touch& t : engine::Input::touches()) {
            // A finger that ended or was cancelled in this frame is still in the list and is
            // written once as up, so the replay lifts it too.
            bool down = t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled;
            touches.push_back({t.fingerId, down, t.position.x, t.position.y});
        }
        // A quiet frame of the usual length gets no line; the replay then finds no entry and
        // FrameTime falls back to the header's value. A frame with another length is written even
        // without input.
        if (!touches.empty() || !m_pendingAds.empty() || m_pendingDie || m_pendingOnline || m_pendingLink ||
            dt != m_recordFrameTime) {
            json line = {{"frame", m_frame}, {"dt", dt}, {"touches", touches}};
            if (!m_pendingAds.empty()) line["ads"] = m_pendingAds;
            if (m_pendingDie) line["die"] = true;
            if (m_pendingOnline) line["online"] = *m_pendingOnline;
            if (m_pendingLink) line["deeplink"] = *m_pendingLink;
            m_record << line.dump() << "\n";
        }
    }
    // Cleared whether or not a recording is open, so a change belongs to one frame only.
    m_pendingAds.clear();
    m_pendingDie = false;
    m_pendingOnline.reset();
    m_pendingLink.reset();
    ++m_frame;
}

// Takes the frame's own recorded time first, then the header's, then the caller's value, which is
// what runs without a recording get. It looks up m_frame, so it has to be asked before AfterTick
// moves that on.
float QaSession::FrameTime(float fallback) const {
    if (auto it = m_replay.find(m_frame); it != m_replay.end() && it->second.dt) return *it->second.dt;
    return m_replayFrameTime ? *m_replayFrameTime : fallback;
}

// Steps and taps that the end of the run cut off are only warned about; they do not add to the
// failure count. A tap still waiting for its button has `done` false and is listed as never run.
void QaSession::Finish() {
    for (const PendingTap& tap : m_pendingTaps)
        engine::Log::Warning("QA script " + m_scriptName + ": step [" + std::to_string(tap.step.index) + "] at " +
                             std::to_string(tap.step.at) + " s: the run ended before the tap was lifted");
    for (const Step& step : m_steps)
        if (!step.done) engine::Log::Warning("QA script " + m_scriptName + ": step [" + std::to_string(step.index) +
                                             "] at " + std::to_string(step.at) + " s never ran (the run ended first)");
    if (m_record.is_open()) {
        // m_frame now equals the number of finished ticks: after frames 0 to 99 it is 100, which
        // fits the reader's rule that the count is above the last frame number.
        m_record << json{{"frames", m_frame}}.dump() << "\n";
        m_record.close();
    }
}

}  // namespace app
