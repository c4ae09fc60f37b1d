/*
 * Keeps recent log lines in memory and passes them on to stderr and an optional sink. The level
 * helpers all go through Write, which stores the line first and then decides whether to show it,
 * so Lines and Contains also find debug lines that were not shown. One mutex guards the stored
 * lines and the sink.
 */
#include "engine/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
constexpr size_t kMaxLines = 4096;
std::mutex g_mutex;
std::vector<LogLine> g_lines;
bool g_echo = true;
bool g_verbose = false;
std::function<void(const LogLine&)> g_sink;
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
        case LogLevel::Debug: return "debug: ";
        default: return "";
    }
}
// One byte as Quote shows it: terminals and log readers see no control character, no raw
// non-ASCII byte and no quote that could end the quoted text early.
std::string Escaped(unsigned char c) {
    switch (c) {
        case '"': return "\\\"";
        case '\\': return "\\\\";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        default: break;
    }
    if (c >= 0x20 && c <= 0x7e) return std::string(1, static_cast<char>(c));
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Two hex digits, high half first: byte 0x1F becomes \x1F.
    return {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
}
}  // namespace

void Log::Debug(std::string_view text) { Write(LogLevel::Debug, text); }
void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(g_mutex);
    // Drops the oldest quarter, 1024 lines, at once, so that a full log doesn't shift the whole
    // vector on every write.
    if (g_lines.size() >= kMaxLines) g_lines.erase(g_lines.begin(), g_lines.begin() + kMaxLines / 4);
    g_lines.push_back({level, std::string(text)});
    if (level == LogLevel::Debug && !g_verbose) return;
    // The length is passed because a string_view need not end in a zero byte.
    if (g_echo) std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    // Runs with g_mutex held, so a sink must not call back into Write, Clear, Contains or SetSink.
    if (g_sink) g_sink(g_lines.back());
}

const std::vector<LogLine>& Log::Lines() { return g_lines; }
void Log::Clear() {
    std::lock_guard lock(g_mutex);
    g_lines.clear();
}
bool Log::Contains(std::string_view fragment) {
    std::lock_guard lock(g_mutex);
    for (const auto& l : g_lines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}
// `limit` counts characters after escaping, without the quotes or the suffix. With limit 3, the
// text a, newline, b shows as "a\n"... (3 bytes), where the size is that of the original text.
std::string Log::Quote(std::string_view text, size_t limit) {
    std::string out = "\"";
    size_t shown = 0, i = 0;
    for (; i < text.size(); ++i) {
        const std::string e = Escaped(static_cast<unsigned char>(text[i]));
        if (shown + e.size() > limit) break;  // an escape is shown whole or not at all
        out += e;
        shown += e.size();
    }
    out += '"';
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

void Log::SetEcho(bool echo) { g_echo = echo; }
void Log::SetVerbose(bool verbose) { g_verbose = verbose; }
void Log::SetSink(std::function<void(const LogLine&)> sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

}  // namespace engine
