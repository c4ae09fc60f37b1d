/*
 * Plays named clips on scene objects and holds the shared state behind them: the clip registry,
 * the chosen output, the listener's switches and a log of plays. A source's Play or PlayOneShot
 * asks the current output for a voice, keeps the id and records the request; its Update then
 * advances a fade and passes on changed volume and pitch. With no output set, calls go to a
 * simulated one that works out voice positions from the active scene's clock when asked. A voice
 * id means something only to the output that gave it, so sources compare a generation number
 * before using theirs.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/log.h"
#include "engine/scene.h"

namespace engine {
namespace {

constexpr size_t kMaxRecentPlays = 256;

struct AudioState {
    std::map<std::string, AudioClipPtr> clips;
    std::function<void(AudioClip&)> synth;
    SimulatedAudioOutput simulated;
    AudioOutput* output = nullptr;
    uint64_t generation = 1;
    std::deque<AudioPlay> plays;
    bool listenerPaused = false;
    float listenerVolume = 1;
};

AudioState& A() {
    static AudioState s;
    return s;
}

// Without an active scene the clock reads 0, so simulated voices stand still.
double Now() {
    const Scene* s = Scene::Active();
    return s ? s->time().unscaledTime : 0.0;
}

}  // namespace

// ---- clips ----

AudioClipPtr AudioClips::Register(const std::string& name, float lengthSeconds, int sampleRate) {
    auto& s = A();
    // Indexing the map creates an empty slot for an unknown name, and the null test below tells a
    // new clip from a known one. For a known clip the sample rate argument is ignored and a length
    // of 0 or less changes nothing.
    auto& slot = s.clips[name];
    if (!slot) {
        slot = std::make_shared<AudioClip>();
        slot->name = name;
        slot->sampleRate = sampleRate;
        slot->length = std::max(0.f, lengthSeconds);
        // Runs last, so the synthesiser sees the clip's name, rate and length already set.
        if (s.synth) s.synth(*slot);
    } else if (lengthSeconds > 0) {
        slot->length = lengthSeconds;
    }
    return slot;
}

AudioClipPtr AudioClips::Get(const std::string& name) {
    auto it = A().clips.find(name);
    return it == A().clips.end() ? nullptr : it->second;
}

std::vector<std::string> AudioClips::Names() {
    std::vector<std::string> out;
    for (auto& [name, clip] : A().clips) out.push_back(name);
    return out;
}

void AudioClips::SetSynthesiser(std::function<void(AudioClip&)> synth) {
    auto& s = A();
    s.synth = std::move(synth);
    if (!s.synth) return;
    for (auto& [name, clip] : s.clips)
        if (clip->samples.empty()) s.synth(*clip);
}

void AudioClips::ClearForTests() {
    A().clips.clear();
    A().synth = nullptr;
}

// ---- simulated output ----

SimulatedAudioOutput::Voice* SimulatedAudioOutput::Find(VoiceId id) {
    for (auto& v : m_voices)
        if (v.id == id) return &v;
    return nullptr;
}

// Brings a voice up to the present. Position is only worked out on demand, so anything that
// changes pitch or pause must call this first, or the time already passed would be counted under
// the new setting. The clock can jump back when another scene becomes active; such a step counts
// as 0.
void SimulatedAudioOutput::Sync(Voice& v) {
    double now = Now();
    double dt = std::max(0.0, now - v.lastUpdate);
    v.lastUpdate = now;
    if (!v.paused && !m_paused) v.position += dt * v.pitch;
}

void SimulatedAudioOutput::Prune() {
    for (auto& v : m_voices) Sync(v);
    // The tiny tolerance lets a voice end on time although its position is a sum of rounded steps.
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [](const Voice& v) { return !v.loop && v.position + 1e-6 >= v.length; }),
                   m_voices.end());
}

VoiceId SimulatedAudioOutput::Start(const AudioClip& clip, float volume, float pitch, bool loop) {
    Prune();
    // Ids start at 1 and only count up, which keeps 0 free to mean no voice.
    VoiceId id = m_next++;
    // A looping clip of no length would never end; treat it as one that ends at once.
    m_voices.push_back({id, clip.length, pitch, volume, loop && clip.length > 0, false, 0.0, Now()});
    return id;
}

void SimulatedAudioOutput::Update(VoiceId voice, float volume, float pitch) {
    if (Voice* v = Find(voice)) {
        // After 1 s at pitch 1 and then 1 s at pitch 2 the position is 3; without this step both
        // seconds would count at pitch 2.
        Sync(*v);
        v->volume = volume;
        v->pitch = pitch;
    }
}

void SimulatedAudioOutput::Stop(VoiceId voice) {
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(), [voice](const Voice& v) { return v.id == voice; }),
                   m_voices.end());
}

bool SimulatedAudioOutput::IsPlaying(VoiceId voice) {
    Voice* v = Find(voice);
    if (!v) return false;
    Sync(*v);
    return v->loop || v->position + 1e-6 < v->length;
}

void SimulatedAudioOutput::Pause(VoiceId voice, bool paused) {
    if (Voice* v = Find(voice)) {
        Sync(*v);
        v->paused = paused;
    }
}

float SimulatedAudioOutput::Position(VoiceId voice) {
    Voice* v = Find(voice);
    if (!v) return 0.f;
    Sync(*v);
    // A loop's position keeps growing, so 5 s into a 2 s clip reads as 1. Start refuses to loop a
    // clip without length, so the divisor is above 0.
    if (v->loop) return static_cast<float>(std::fmod(v->position, static_cast<double>(v->length)));
    return static_cast<float>(std::min(v->position, static_cast<double>(v->length)));
}

void SimulatedAudioOutput::SetPaused(bool paused) {
    for (auto& v : m_voices) Sync(v);
    m_paused = paused;
}

int SimulatedAudioOutput::ActiveVoices() {
    Prune();
    return static_cast<int>(m_voices.size());
}

// ---- audio facade ----

void Audio::SetOutput(AudioOutput* output) {
    auto& s = A();
    s.output = output;
    // Must change with the output, since a new output may hand out the same id numbers as the old
    // one.
    ++s.generation;
    // The incoming output has not heard the listener's settings, so they are sent to it again.
    Output().SetPaused(s.listenerPaused);
    Output().SetMasterVolume(s.listenerVolume);
}

AudioOutput& Audio::Output() { return A().output ? *A().output : A().simulated; }
SimulatedAudioOutput& Audio::Simulated() { return A().simulated; }
uint64_t Audio::OutputGeneration() { return A().generation; }

const std::deque<AudioPlay>& Audio::RecentPlays() { return A().plays; }
void Audio::RecordPlay(AudioPlay play) {
    auto& p = A().plays;
    // The oldest play makes room for the newest, so PlayCount can't exceed 256.
    if (p.size() >= kMaxRecentPlays) p.pop_front();
    p.push_back(std::move(play));
}
void Audio::ClearRecentPlays() { A().plays.clear(); }
int Audio::PlayCount(const std::string& clip) {
    return static_cast<int>(std::count_if(A().plays.begin(), A().plays.end(), [&](const AudioPlay& p) { return p.clip == clip; }));
}

void Audio::ResetForTests() {
    auto& s = A();
    s.output = nullptr;
    s.simulated = SimulatedAudioOutput();
    // The fresh simulated output numbers its voices from 1 again; the new generation stops sources
    // from taking those for their own old ones.
    ++s.generation;
    s.plays.clear();
    s.listenerPaused = false;
    s.listenerVolume = 1;
}

bool AudioListener::pause() { return A().listenerPaused; }
void AudioListener::SetPause(bool paused) {
    A().listenerPaused = paused;
    Audio::Output().SetPaused(paused);
}
float AudioListener::volume() { return A().listenerVolume; }
void AudioListener::SetVolume(float volume) {
    A().listenerVolume = std::clamp(volume, 0.f, 1.f);
    Audio::Output().SetMasterVolume(A().listenerVolume);
}

// ---- audio source ----

void AudioSource::DropStaleVoices() const {
    // A new source has generation 0 while the global count starts at 1, so its first call lands in
    // the reset below. The voices are mutable so that const queries can do this too.
    if (m_voices.generation == Audio::OutputGeneration()) return;
    m_voices.main = 0;
    m_voices.oneShots.clear();
    m_voices.generation = Audio::OutputGeneration();
}

void AudioSource::Play() {
    SetResting(false);
    if (!clip) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source ('" + name() + "')");
        return;
    }
    DropStaleVoices();
    AudioOutput& out = Audio::Output();
    // A source has one main voice, so playing again replaces it instead of overlapping.
    if (m_voices.main) out.Stop(m_voices.main);
    m_voices.main = out.Start(*clip, EffectiveVolume(volume), pitch, loop);
    m_voices.paused = false;
    m_voices.sentVolume = EffectiveVolume(volume);
    m_voices.sentPitch = pitch;
    // Logs the volume asked for, with mute as a separate flag; the output itself was given 0 when
    // muted.
    Audio::RecordPlay({clip->name, volume, pitch, false, loop, mute, Now()});
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShotClip, float volumeScale) {
    SetResting(false);
    if (!oneShotClip) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("Can not play a disabled audio source ('" + name() + "')");
        return;
    }
    DropStaleVoices();
    AudioOutput& out = Audio::Output();
    // Finished one-shots are cleared here, so the list doesn't grow with each play.
    m_voices.oneShots.erase(std::remove_if(m_voices.oneShots.begin(), m_voices.oneShots.end(),
                                           [&](const Voices::OneShot& o) { return !out.IsPlaying(o.id); }),
                            m_voices.oneShots.end());
    // Volume 0.5 with scale 0.5 plays at 0.25. The scale is stored with the voice so Update can
    // apply it again when the source's volume changes.
    float v = volume * volumeScale;
    m_voices.oneShots.push_back({out.Start(*oneShotClip, EffectiveVolume(v), pitch, false), volumeScale});
    Audio::RecordPlay({oneShotClip->name, v, pitch, true, false, mute, Now()});
}

void AudioSource::Stop() {
    DropStaleVoices();
    AudioOutput& out = Audio::Output();
    if (m_voices.main) out.Stop(m_voices.main);
    for (auto& o : m_voices.oneShots) out.Stop(o.id);
    m_voices.main = 0;
    m_voices.oneShots.clear();
    m_voices.paused = false;
}

void AudioSource::Pause() {
    DropStaleVoices();
    AudioOutput& out = Audio::Output();
    if (m_voices.main) out.Pause(m_voices.main, true);
    for (auto& o : m_voices.oneShots) out.Pause(o.id, true);
    m_voices.paused = true;
}

void AudioSource::UnPause() {
    DropStaleVoices();
    AudioOutput& out = Audio::Output();
    if (m_voices.main) out.Pause(m_voices.main, false);
    for (auto& o : m_voices.oneShots) out.Pause(o.id, false);
    m_voices.paused = false;
}

bool AudioSource::isPlaying() const {
    DropStaleVoices();
    if (m_voices.paused) return false;
    AudioOutput& out = Audio::Output();
    if (m_voices.main && out.IsPlaying(m_voices.main)) return true;
    for (auto& o : m_voices.oneShots)
        if (out.IsPlaying(o.id)) return true;
    return false;
}

float AudioSource::time() const {
    DropStaleVoices();
    return m_voices.main ? Audio::Output().Position(m_voices.main) : 0.f;
}

void AudioSource::FadeTo(float targetVolume, float seconds, std::function<void()> onDone) {
    SetResting(false);
    m_fade = Fade{true, volume, targetVolume, std::max(0.f, seconds), 0.f, std::move(onDone)};
    if (m_fade.duration == 0) {
        volume = targetVolume;
        // The callback is moved out and the fade cleared before the call, so a callback that
        // starts another fade isn't overwritten afterwards. Handling 0 seconds here also keeps
        // Update from dividing by 0.
        auto done = std::move(m_fade.onDone);
        m_fade = Fade{};
        if (done) done();
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Update() {
    if (m_fade.active) {
        m_fade.elapsed += Time::unscaledDeltaTime();
        float t = std::min(1.f, m_fade.elapsed / m_fade.duration);
        // Fading from 1 to 0 over 2 s, 0.5 s in gives t = 0.25 and a volume of 0.75.
        volume = m_fade.from + (m_fade.to - m_fade.from) * t;
        if (t >= 1.f) {
            auto done = std::move(m_fade.onDone);
            m_fade = Fade{};
            if (done) done();
        }
    }
    DropStaleVoices();
    // Silent and not fading: nothing to do each frame until something plays again.
    if (!m_fade.active && m_voices.main == 0 && m_voices.oneShots.empty()) {
        SetResting(true);
        return;
    }
    float v = EffectiveVolume(volume);
    // One-shot scales are fixed, so comparing the source's own volume and pitch is enough to know
    // that no voice needs an update.
    if (v == m_voices.sentVolume && pitch == m_voices.sentPitch) return;
    AudioOutput& out = Audio::Output();
    if (m_voices.main) out.Update(m_voices.main, v, pitch);
    // One-shots follow the source's volume and pitch, scaled as they were asked for.
    for (auto& o : m_voices.oneShots) out.Update(o.id, EffectiveVolume(volume * o.scale), pitch);
    m_voices.sentVolume = v;
    m_voices.sentPitch = pitch;
}

}  // namespace engine
