/*
 * Plays clips on a fixed pool of OpenAL sources. Open must succeed before anything sounds; until
 * then Start returns 0 and the other calls find no voice to act on. Start takes a source from
 * FreeVoice, attaches the clip's buffer from BufferFor and hands out a new id, which the later
 * calls look up through Find. A voice goes quiet for its own pause or for the global one, and both
 * have to be lifted before it is heard again.
 */
#include "render/audio_openal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <unistd.h>
#endif

#include <AL/al.h>
#include <AL/alc.h>

#include "engine/log.h"

namespace render {

// Sources go first, because OpenAL refuses to delete a buffer that is still attached to one. The
// context is then released and destroyed before its device is closed.
OpenAlOutput::~OpenAlOutput() {
    if (!m_context) return;
    for (Voice& v : m_voices) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    for (auto& [name, b] : m_buffers) alDeleteBuffers(1, &b.first);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(m_context));
    alcCloseDevice(static_cast<ALCdevice*>(m_device));
}

namespace {
// Probing the sound backends on a machine without a sound card makes the C libraries under
// OpenAL print a page of errors; the game says it once in its own log instead.
ALCdevice* OpenQuietly() {
#ifdef __EMSCRIPTEN__
    return alcOpenDevice(nullptr);
#else
    // The last argument 0 keeps a log level the user has already set.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    int saved = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY);
    // The swap happens only when both descriptors were obtained; otherwise stderr stays as it was.
    if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    ALCdevice* d = alcOpenDevice(nullptr);
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (null >= 0) close(null);
    return d;
#endif
}
}  // namespace

// Calling it again after success changes nothing. The members are set only once the context is
// current, so a non-null m_context means that OpenAL calls can be made.
bool OpenAlOutput::Open() {
    if (m_context) return true;
    ALCdevice* device = OpenQuietly();
    if (!device) {
        engine::Log::Info("No audio device: the game runs silent");
        return false;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        engine::Log::Info("No audio device: the game runs silent");
        return false;
    }
    m_device = device;
    m_context = context;
    m_voices.resize(kMaxVoices);
    for (Voice& v : m_voices) {
        alGenSources(1, &v.source);
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);  // 2D sound: no positions, no attenuation
        alSource3f(v.source, AL_POSITION, 0, 0, 0);
    }
    return true;
}

// Name and sample count together decide whether the cached buffer still fits; otherwise the
// samples are converted and uploaded again under the same name.
unsigned OpenAlOutput::BufferFor(const engine::AudioClip& clip) {
    auto it = m_buffers.find(clip.name);
    if (it != m_buffers.end() && it->second.second == clip.samples.size()) return it->second.first;
    std::vector<int16_t> pcm(clip.samples.size());
    // Clamping comes before scaling so that a sample of 1.2 becomes 32767 instead of wrapping
    // round to a negative value.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(clip.samples[i], -1.f, 1.f) * 32767.f));
    ALuint buffer = 0;
    if (it != m_buffers.end()) {
        // The clip changed; sources still playing the old buffer must let go before it is replaced.
        for (Voice& v : m_voices) {
            ALint b = 0;
            alGetSourcei(v.source, AL_BUFFER, &b);
            if (static_cast<ALuint>(b) == it->second.first) {
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, 0);
                v.id = 0;
            }
        }
        buffer = it->second.first;
    } else {
        alGenBuffers(1, &buffer);
    }
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.sampleRate);
    m_buffers[clip.name] = {buffer, clip.samples.size()};
    return buffer;
}

// Id 0 marks a free voice, so it is turned away before the search could match one.
OpenAlOutput::Voice* OpenAlOutput::Find(engine::VoiceId id) {
    if (!id) return nullptr;
    for (Voice& v : m_voices)
        if (v.id == id) return &v;
    return nullptr;
}

// Returns null only when each source is busy with a loop. A reused voice keeps its old id until
// Start overwrites it.
OpenAlOutput::Voice* OpenAlOutput::FreeVoice() {
    Voice* oldest = nullptr;
    for (Voice& v : m_voices) {
        ALint st = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &st);
        if (!v.id || st == AL_STOPPED || st == AL_INITIAL) return &v;
        // With every source busy, the oldest one-shot makes room; loops are kept.
        if (!v.loop && (!oldest || v.started < oldest->started)) oldest = &v;
    }
    if (oldest) alSourceStop(oldest->source);
    return oldest;
}

engine::VoiceId OpenAlOutput::Start(const engine::AudioClip& clip, float volume, float pitch, bool loop) {
    if (!m_context || clip.samples.empty()) return 0;
    Voice* v = FreeVoice();
    if (!v) return 0;
    // OpenAL rejects a buffer change on a source that is playing or paused, so the source is
    // stopped first.
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
    alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(v->source, AL_GAIN, std::max(0.f, volume));
    // OpenAL accepts only a positive pitch, hence the lower bound.
    alSourcef(v->source, AL_PITCH, std::clamp(pitch, 0.05f, 4.f));
    v->id = m_next++;
    v->loop = loop;
    v->paused = false;
    v->started = ++m_startCounter;
    if (m_globalPause) alSourcePause(v->source);  // starts when the game resumes
    else alSourcePlay(v->source);
    return v->id;
}

void OpenAlOutput::Update(engine::VoiceId id, float volume, float pitch) {
    if (Voice* v = Find(id)) {
        alSourcef(v->source, AL_GAIN, std::max(0.f, volume));
        alSourcef(v->source, AL_PITCH, std::clamp(pitch, 0.05f, 4.f));
    }
}

// Clearing the id returns the voice to the pool and makes later calls with that id do nothing.
void OpenAlOutput::Stop(engine::VoiceId id) {
    if (Voice* v = Find(id)) {
        alSourceStop(v->source);
        v->id = 0;
    }
}

bool OpenAlOutput::IsPlaying(engine::VoiceId id) {
    Voice* v = Find(id);
    if (!v) return false;
    ALint st = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &st);
    // A paused voice counts as playing, so a pause is not mistaken for the end of the clip.
    return st == AL_PLAYING || st == AL_PAUSED;
}

// During the global pause, lifting a voice's own pause only clears its flag; SetPaused(false) then
// resumes the source.
void OpenAlOutput::Pause(engine::VoiceId id, bool paused) {
    Voice* v = Find(id);
    if (!v) return;
    v->paused = paused;
    if (paused) alSourcePause(v->source);
    else if (!m_globalPause) alSourcePlay(v->source);
}

// Seconds into the clip, or 0 for an unknown id.
float OpenAlOutput::Position(engine::VoiceId id) {
    Voice* v = Find(id);
    if (!v) return 0;
    ALfloat s = 0;
    alGetSourcef(v->source, AL_SEC_OFFSET, &s);
    return s;
}

void OpenAlOutput::SetPaused(bool paused) {
    if (paused == m_globalPause || !m_context) {
        m_globalPause = paused;
        return;
    }
    m_globalPause = paused;
    for (Voice& v : m_voices) {
        // Voices without an id are skipped, and on resume those with their own paused flag stay
        // silent.
        if (!v.id) continue;
        ALint st = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &st);
        if (paused && st == AL_PLAYING) alSourcePause(v.source);
        else if (!paused && st == AL_PAUSED && !v.paused) alSourcePlay(v.source);
    }
}

// The listener's gain scales all sources at once, on top of each voice's own volume.
void OpenAlOutput::SetMasterVolume(float volume) {
    if (m_context) alListenerf(AL_GAIN, std::max(0.f, volume));
}

}  // namespace render
