/*
 * Plays keyframed rotations on a transform and raises named events along the way. Play picks a
 * clip by name, rewinds it and poses the target; each Update then advances the time by scaled
 * delta time and the clip's speed, applies the sampled angles and raises the events passed.
 * Playback state is an index into the clip list, and the speeds sit in a parallel list matched by
 * that same index.
 */
#include "engine/clip_player.h"

#include <algorithm>

#include "engine/scene.h"

namespace engine {

float AnimationClip::length() const {
    float end = keys.empty() ? 0.f : keys.back().time;
    for (const ClipEvent& e : events) end = std::max(end, e.time);
    return end;
}

glm::vec3 AnimationClip::Sample(float time) const {
    if (keys.empty()) return glm::vec3(0.f);
    if (time <= keys.front().time) return keys.front().localEulerAngles;
    for (size_t i = 1; i < keys.size(); ++i) {
        const ClipKey& b = keys[i];
        // Leaves b as the first key later than time; with keys at 0 and 2, time 0.5 gives u = 0.25
        // before easing.
        if (time >= b.time) continue;
        const ClipKey& a = keys[i - 1];
        const float span = b.time - a.time;
        const float u = span > 0 ? (time - a.time) / span : 1.f;
        return glm::mix(a.localEulerAngles, b.localEulerAngles, Evaluate(b.ease, u));
    }
    return keys.back().localEulerAngles;
}

void ClipPlayer::AddClip(AnimationClip clip) {
    std::stable_sort(clip.events.begin(), clip.events.end(), [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    // The clip list is public and may have grown without this method, so the speeds are levelled
    // first to keep the push below at the matching index.
    m_speeds.resize(clips.size(), 1.f);
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clip.name) {
            // Replacing in place keeps the index, so m_playing and m_last stay on the clip of this
            // name.
            clips[i] = std::move(clip);
            return;
        }
    clips.push_back(std::move(clip));
    m_speeds.push_back(1.f);
}

const AnimationClip* ClipPlayer::GetClip(const std::string& name) const {
    for (const AnimationClip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool ClipPlayer::SetSpeed(const std::string& clip, float speed) {
    m_speeds.resize(clips.size(), 1.f);
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clip) {
            m_speeds[i] = std::max(0.f, speed);
            return true;
        }
    return false;
}

float ClipPlayer::Speed(const std::string& clip) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == clip) return i < m_speeds.size() ? m_speeds[i] : 1.f;
    return 0.f;
}

bool ClipPlayer::Play(const std::string& name) {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) {
            m_playing = m_last = int(i);
            m_time = 0;
            Apply(clips[i], 0.f);
            return true;
        }
    return false;
}

// m_last and m_time are left alone, so currentClip and time still answer afterwards.
void ClipPlayer::Stop() { m_playing = -1; }

const std::string& ClipPlayer::currentClip() const {
    static const std::string kNone;
    return m_last >= 0 && size_t(m_last) < clips.size() ? clips[size_t(m_last)].name : kNone;
}

void ClipPlayer::Apply(const AnimationClip& clip, float time) {
    Transform* t = target ? target.Get() : transform();
    t->SetLocalEulerAngles(clip.Sample(time));
}

void ClipPlayer::FireEvents(const AnimationClip& clip, float from, float to, bool includeEnd) {
    // Copied first: a listener may play another clip or replace this one.
    std::vector<std::string> due;
    // The range includes from but not to, so an event exactly on a frame boundary waits for the
    // next frame and fires once; the final frame includes its end.
    for (const ClipEvent& e : clip.events)
        if (e.time >= from && (e.time < to || (includeEnd && e.time <= to))) due.push_back(e.name);
    for (const std::string& name : due) onClipEvent.Invoke(name);
}

void ClipPlayer::Update() {
    if (m_playing < 0 || size_t(m_playing) >= clips.size()) return;
    const int playing = m_playing;
    const AnimationClip& clip = clips[size_t(playing)];
    m_speeds.resize(clips.size(), 1.f);
    const float length = clip.length();
    const float from = m_time;
    const float to = std::min(length, from + Time::deltaTime() * m_speeds[size_t(playing)]);
    const bool ended = to >= length;
    m_time = to;
    Apply(clip, to);
    // Cleared before the events go out, so a listener that calls Play is not stopped again here.
    if (ended) m_playing = -1;
    FireEvents(clip, from, to, ended);
}

}  // namespace engine
