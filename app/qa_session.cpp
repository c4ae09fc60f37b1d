#include "app/qa_session.h"

#include <algorithm>
#include <sstream>

#include "app/state_dump.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/ui.h"
#include "game/core/autoplay.h"
#include "game/core/game_manager.h"
#include "game/runner/character.h"
#include "game/services/local_brinekit.h"

namespace app {

using nlohmann::json;

namespace {
// Script coordinates are on the 1080×1920 reference screen.
glm::vec2 ToScreen(glm::vec2 reference) {
    return {reference.x * float(engine::Screen::width()) / 1080.f, reference.y * float(engine::Screen::height()) / 1920.f};
}

std::string ReadAll(const std::string& file, bool* ok) {
    std::ifstream in(file);
    *ok = bool(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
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

bool QaSession::LoadScriptText(const std::string& text, const std::string& name, std::string* error) {
    m_scriptName = name;
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        *error = name + ": expected a JSON array of steps";
        return false;
    }
    for (size_t i = 0; i < doc.size(); ++i) {
        const json& s = doc[i];
        if (!s.is_object() || !s.contains("at") || !s["at"].is_number() || s["at"].get<double>() < 0) {
            *error = name + ": [" + std::to_string(i) + "].at: expected a time in seconds of 0 or more";
            return false;
        }
        m_steps.push_back({s["at"].get<double>(), s, i, false});
    }
    std::stable_sort(m_steps.begin(), m_steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    return true;
}

bool QaSession::LoadReplay(const std::string& file, std::string* error) {
    std::ifstream in(file);
    if (!in) {
        *error = file + ": cannot be read";
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        json j = json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            *error = file + ": line " + std::to_string(lineNo) + ": not a JSON object";
            return false;
        }
        if (j.contains("frames")) m_replayFrames = j["frames"].get<long>();
        if (j.contains("frameTime")) m_replayFrameTime = j["frameTime"].get<float>();
        if (j.contains("seed")) m_recordedSeed = j["seed"].get<uint64_t>();
        if (!j.contains("frame")) continue;
        ReplayFrame& f = m_replay[j["frame"].get<long>()];
        if (j.contains("touches"))
            for (const json& t : j["touches"])
                f.touches.push_back({t[0].get<int>(), {t[1].get<bool>(), {t[2].get<float>(), t[3].get<float>()}}});
        if (j.contains("ads")) f.ads = j["ads"].get<std::string>();
        if (j.contains("die")) f.die = j["die"].get<bool>();
        if (j.contains("dt")) f.dt = j["dt"].get<float>();
    }
    m_replaying = true;
    return true;
}

bool QaSession::StartRecording(const std::string& file, uint64_t seed, float frameTime, std::string* error) {
    m_record.open(file, std::ios::trunc);
    if (!m_record) {
        *error = file + ": cannot be written";
        return false;
    }
    m_recordFrameTime = frameTime;
    m_record << json{{"agesprint_recording", 1}, {"seed", seed}, {"frameTime", frameTime}}.dump() << "\n";
    return true;
}

void QaSession::Feed(int finger, bool down, glm::vec2 pixel) { engine::Input::FeedPointer(finger, down, pixel); }

void QaSession::Fail(const Step& step, const std::string& what) {
    ++m_failures;
    engine::Log::Error("QA script " + m_scriptName + ": step [" + std::to_string(step.index) + "] at " +
                       std::to_string(step.at) + " s: " + what);
}

bool QaSession::Tap(const std::string& buttonName) {
    engine::Scene* scene = engine::Scene::Active();
    if (!scene) return false;
    for (engine::Selectable* b : scene->FindObjectsOfType<engine::Selectable>()) {
        if (b->gameObject()->name != buttonName || !b->IsInteractable()) continue;
        engine::RectTransform* rect = b->GetComponent<engine::RectTransform>();
        if (!rect) continue;
        glm::vec2 centre = rect->ScreenRect().center();
        Feed(0, true, centre);
        m_pendingReleases.push_back({0, centre});
        return true;
    }
    return false;
}

void QaSession::SetAds(const std::string& mode) {
    if (game::LocalBrinekit* local = game::LocalBrinekit::Current())
        if (auto b = game::ParseAdBehaviour(mode)) local->SetAdBehaviour(*b);
    m_pendingAds = mode;
}

void QaSession::RunStep(engine::Scene& scene, Step& step) {
    const json& s = step.body;
    if (m_replaying && (s.contains("tap") || s.contains("drag") || s.contains("ads") || s.contains("die"))) return;
    if (s.contains("tap")) {
        if (!s["tap"].is_string()) return Fail(step, "\"tap\" needs a button name");
        if (!Tap(s["tap"].get<std::string>()))
            Fail(step, "no visible, interactable button named \"" + s["tap"].get<std::string>() + "\"");
    } else if (s.contains("drag")) {
        const json& d = s["drag"];
        if (!d.is_array() || d.size() != 4 || !std::all_of(d.begin(), d.end(), [](const json& v) { return v.is_number(); }))
            return Fail(step, "\"drag\" needs [x0, y0, x1, y1]");
        double seconds = s.value("seconds", 0.3);
        m_drags.push_back({ToScreen({d[0].get<float>(), d[1].get<float>()}), ToScreen({d[2].get<float>(), d[3].get<float>()}),
                           scene.time().unscaledTime, std::max(0.0, seconds), 0, false});
    } else if (s.contains("ads")) {
        std::string mode = s["ads"].is_string() ? s["ads"].get<std::string>() : "";
        if (!game::ParseAdBehaviour(mode)) return Fail(step, "\"ads\" needs \"earned\", \"closed\" or \"none\"");
        SetAds(mode);
    } else if (s.contains("dump")) {
        if (!s["dump"].is_string() || !WriteStateDump(s["dump"].get<std::string>())) Fail(step, "cannot write the dump");
    } else if (s.contains("autoplay")) {
        m_autoplay = s["autoplay"].is_boolean() && s["autoplay"].get<bool>();
        game::Autoplay::enabled = m_autoplay;
        engine::Log::Info(std::string("QA script: autoplay ") + (m_autoplay ? "on" : "off"));
    } else if (s.contains("die")) {
        game::GameManager* gm = game::GameManager::Instance();
        if (!gm || gm->runnerStack.empty() || !gm->runnerStack.front()) return Fail(step, "no runner to strike down");
        gm->runnerStack.front()->Die(false);
        m_pendingDie = true;
    } else {
        Fail(step, "unknown step (expected tap, drag, ads, dump, autoplay or die)");
    }
}

void QaSession::BeforeTick(engine::Scene& scene, float dt) {
    for (auto& [finger, pos] : m_pendingReleases) Feed(finger, false, pos);
    m_pendingReleases.clear();

    if (auto it = m_replay.find(m_frame); it != m_replay.end()) {
        for (auto& [finger, state] : it->second.touches) Feed(finger, state.first, state.second);
        if (!it->second.ads.empty()) SetAds(it->second.ads);
        if (it->second.die)
            if (game::GameManager* gm = game::GameManager::Instance(); gm && !gm->runnerStack.empty() && gm->runnerStack.front())
                gm->runnerStack.front()->Die(false);
    }

    const double now = scene.time().unscaledTime;
    for (Step& step : m_steps)
        if (!step.done && step.at <= now + 1e-9) {
            step.done = true;
            RunStep(scene, step);
        }

    for (auto it = m_drags.begin(); it != m_drags.end();) {
        double t = it->seconds > 0 ? (now - it->start) / it->seconds : 1.0;
        glm::vec2 p = it->from + (it->to - it->from) * float(std::clamp(t, 0.0, 1.0));
        if (!it->began) {
            Feed(it->finger, true, it->from);
            it->began = true;
            ++it;
        } else if (t >= 1.0) {
            Feed(it->finger, true, it->to);
            m_pendingReleases.push_back({it->finger, it->to});
            it = m_drags.erase(it);
        } else {
            Feed(it->finger, true, p);
            ++it;
        }
    }
}

void QaSession::AfterTick(engine::Scene& scene, float dt) {
    if (m_record.is_open()) {
        json touches = json::array();
        for (const engine::Touch& t : engine::Input::touches()) {
            bool down = t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled;
            touches.push_back({t.fingerId, down, t.position.x, t.position.y});
        }
        if (!touches.empty() || !m_pendingAds.empty() || m_pendingDie || dt != m_recordFrameTime) {
            json line = {{"frame", m_frame}, {"dt", dt}, {"touches", touches}};
            if (!m_pendingAds.empty()) line["ads"] = m_pendingAds;
            if (m_pendingDie) line["die"] = true;
            m_record << line.dump() << "\n";
        }
    }
    m_pendingAds.clear();
    m_pendingDie = false;
    ++m_frame;
}

float QaSession::FrameTime(float fallback) const {
    if (auto it = m_replay.find(m_frame); it != m_replay.end() && it->second.dt) return *it->second.dt;
    return m_replayFrameTime ? *m_replayFrameTime : fallback;
}

void QaSession::Finish() {
    for (const Step& step : m_steps)
        if (!step.done) engine::Log::Warning("QA script " + m_scriptName + ": step [" + std::to_string(step.index) +
                                             "] at " + std::to_string(step.at) + " s never ran (the run ended first)");
    if (m_record.is_open()) {
        m_record << json{{"frames", m_frame}}.dump() << "\n";
        m_record.close();
    }
}

}  // namespace app
