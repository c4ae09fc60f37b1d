#pragma once
// The frame-time report (--frame-stats FILE): one CSV line per frame drawn, so the share of frames
// within a display's refresh can be read from the game itself, per quality level and per phase.
// In a window a frame's time runs from one buffer swap to the next; headless it is the simulated
// frame time.
#include <cstdio>
#include <string>

namespace app {

// A level is being played: the run's phase, and the game neither paused (hidden window) nor
// stopped for an advert (time scale 0). Menus and result screens are not play.
bool LevelInPlay();

class FrameStats {
public:
    FrameStats() = default;
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;
    ~FrameStats() { Close(); }

    // Starts the file with its header; false with `error` naming the file when it cannot be written.
    bool Open(const std::string& path, std::string* error);
    bool open() const { return m_file != nullptr; }
    // One frame: its number, its time, what it kept the machine busy (< 0: not known) and what
    // was in force when it was drawn.
    void Add(long frame, double ms, double costMs);
    void Close();

private:
    std::FILE* m_file = nullptr;
};

}  // namespace app
