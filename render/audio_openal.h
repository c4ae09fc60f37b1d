#pragma once
// The engine's sound output on OpenAL Soft: one OpenAL buffer per clip (made on first play), a
// pool of sources for voices, so one-shots overlap and loops keep going until stopped.
// With no audio device Open() fails with one log line and the engine keeps its silent output.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace render {

class OpenAlOutput : public engine::AudioOutput {
public:
    static constexpr int kMaxVoices = 32;

    OpenAlOutput() = default;
    ~OpenAlOutput() override;
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    bool Open();
    bool isOpen() const { return m_context != nullptr; }

    engine::VoiceId Start(const engine::AudioClip& clip, float volume, float pitch, bool loop) override;
    void Update(engine::VoiceId voice, float volume, float pitch) override;
    void Stop(engine::VoiceId voice) override;
    bool IsPlaying(engine::VoiceId voice) override;
    void Pause(engine::VoiceId voice, bool paused) override;
    float Position(engine::VoiceId voice) override;
    void SetPaused(bool paused) override;
    void SetMasterVolume(float volume) override;

private:
    struct Voice {
        engine::VoiceId id = 0;
        unsigned source = 0;
        bool loop = false;
        bool paused = false;  // paused by its source (not by the global pause)
        uint64_t started = 0;
    };
    unsigned BufferFor(const engine::AudioClip& clip);
    Voice* Find(engine::VoiceId id);
    Voice* FreeVoice();

    void* m_device = nullptr;
    void* m_context = nullptr;
    std::map<std::string, std::pair<unsigned, size_t>> m_buffers;  // clip name -> buffer, sample count
    std::vector<Voice> m_voices;
    engine::VoiceId m_next = 1;
    uint64_t m_startCounter = 0;
    bool m_globalPause = false;
};

}  // namespace render
