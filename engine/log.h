#pragma once
// The engine's log: one place every diagnostic line goes through, so tests and QA can read it back.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Debug lines are for a developer watching one thing (each haptic pulse, simulated services):
// kept for reading back like the others, but printed and sent to the sink only when verbose.
enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Debug(std::string_view text);
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Lines kept in memory for tests and the state dump (the newest few thousand).
    static const std::vector<LogLine>& Lines();
    static void Clear();
    static bool Contains(std::string_view fragment);

    // Echo to stderr (on by default; tests turn it off to keep output readable).
    static void SetEcho(bool echo);
    // Print Debug lines too (off by default).
    static void SetVerbose(bool verbose);
    // An extra sink, e.g. a log file next to the save data. Empty function removes it.
    static void SetSink(std::function<void(const LogLine&)> sink);

    // Text from outside the game (a flag, a page address's parameter, a script's field), fit for one
    // line: in double quotes, quotes, backslashes and every byte that is not printable ASCII
    // escaped, at most `limit` characters between the quotes, and a cut one marked with its length.
    static constexpr size_t kQuoteLimit = 48;
    static std::string Quote(std::string_view text, size_t limit = kQuoteLimit);
};

}  // namespace engine
