#pragma once
// Sound: clips by name, audio sources on scene objects, and an output the platform plugs in.
// Headless (no output set) a simulated output keeps voices alive for clip length / pitch of
// unscaled time, so "is it still playing" answers the same as on a device. Every play request is
// recorded so game tests can check what sounded, how loud and at what pitch.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0;        // seconds at pitch 1
    int sampleRate = 44100;
    std::vector<float> samples;  // mono; empty until a synthesiser fills it (headless: stays empty)
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioClips {
public:
    // Registering a known name returns the existing clip (its length updated when given > 0).
    static AudioClipPtr Register(const std::string& name, float lengthSeconds, int sampleRate = 44100);
    static AudioClipPtr Get(const std::string& name);  // nullptr when unknown
    static std::vector<std::string> Names();
    // The sound module fills samples by clip name; applied to every clip, now and when registered.
    static void SetSynthesiser(std::function<void(AudioClip&)> synth);
    static void ClearForTests();
};

using VoiceId = uint64_t;  // 0 = no voice

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual VoiceId Start(const AudioClip& clip, float volume, float pitch, bool loop) = 0;
    virtual void Update(VoiceId voice, float volume, float pitch) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) = 0;  // false once finished, stopped or unknown
    virtual void Pause(VoiceId voice, bool paused) = 0;
    virtual float Position(VoiceId voice) = 0;  // seconds into the clip
    virtual void SetPaused(bool paused) = 0;    // everything (listener pause, app in background)
    virtual void SetMasterVolume(float volume) = 0;
};

// The headless output: voices advance on the active scene's unscaled clock.
class SimulatedAudioOutput : public AudioOutput {
public:
    VoiceId Start(const AudioClip& clip, float volume, float pitch, bool loop) override;
    void Update(VoiceId voice, float volume, float pitch) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) override;
    void Pause(VoiceId voice, bool paused) override;
    float Position(VoiceId voice) override;
    void SetPaused(bool paused) override;
    void SetMasterVolume(float volume) override { m_master = volume; }
    int ActiveVoices();
    float masterVolume() const { return m_master; }

private:
    struct Voice {
        VoiceId id;
        float length;
        float pitch;
        float volume;
        bool loop;
        bool paused;
        double position;  // seconds into the clip, unwrapped for loops
        double lastUpdate;
    };
    Voice* Find(VoiceId id);
    void Sync(Voice& v);
    void Prune();
    std::vector<Voice> m_voices;
    VoiceId m_next = 1;
    bool m_paused = false;
    float m_master = 1;
};

struct AudioPlay {
    std::string clip;
    float volume;  // what the source asked for: volume, or volume × scale for one-shots
    float pitch;
    bool oneShot;
    bool loop;
    bool muted;
    double time;  // unscaled seconds of the active scene
};

class Audio {
public:
    static void SetOutput(AudioOutput* output);  // nullptr: back to the simulated output
    static AudioOutput& Output();
    static SimulatedAudioOutput& Simulated();
    static uint64_t OutputGeneration();  // changes with every SetOutput, so old voice ids are dropped

    static const std::deque<AudioPlay>& RecentPlays();  // the newest few hundred
    static void RecordPlay(AudioPlay play);
    static void ClearRecentPlays();
    static int PlayCount(const std::string& clip);  // among the recent plays
    static void ResetForTests();
};

// The listener's global switches, like the engine's listener: pause stops every source's
// progress, volume scales everything.
class AudioListener {
public:
    static bool pause();
    static void SetPause(bool paused);
    static float volume();
    static void SetVolume(float volume);
};

class AudioSource : public ComponentT<AudioSource> {
public:
    AudioClipPtr clip;
    bool loop = false;
    float volume = 1;
    float pitch = 1;
    bool mute = false;
    bool playOnAwake = true;

    // Starts the clip from the beginning on the source's own voice (one-shots keep playing).
    void Play();
    // An overlapping, non-looping play at volume × volumeScale; the source's settings stay as they are.
    void PlayOneShot(const AudioClipPtr& oneShotClip, float volumeScale = 1.f);
    void Stop();  // the main voice and every one-shot
    void Pause();
    void UnPause();
    bool isPlaying() const;  // any voice of the source sounding (not while paused)
    float time() const;      // seconds into the main voice's clip
    // Moves `volume` to the target over unscaled seconds (sounds fade while the game is paused too).
    void FadeTo(float targetVolume, float seconds, std::function<void()> onDone = {});
    bool isFading() const { return m_fade.active; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    // Voices belong to the source they were started on; a copied source starts silent.
    struct Voices {
        Voices() = default;
        Voices(const Voices&) {}
        Voices& operator=(const Voices&) { return *this; }
        VoiceId main = 0;
        struct OneShot {
            VoiceId id;
            float scale;
        };
        std::vector<OneShot> oneShots;
        uint64_t generation = 0;
        bool paused = false;
        float sentVolume = -1;
        float sentPitch = -1;
    };
    struct Fade {
        bool active = false;
        float from = 0;
        float to = 0;
        float duration = 0;
        float elapsed = 0;
        std::function<void()> onDone;
    };
    float EffectiveVolume(float v) const { return mute ? 0.f : v; }
    void DropStaleVoices() const;
    mutable Voices m_voices;
    Fade m_fade;
};

}  // namespace engine
