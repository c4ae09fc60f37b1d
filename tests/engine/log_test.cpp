/*
 * Checks that log lines are kept for reading back, which of them reach a sink, and how outside
 * text is quoted for printing. The log is one static store, so the tests that look at its lines
 * turn echo off and clear it first. Quoting works on its arguments alone and needs no such setup.
 */
#include "engine/log.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(Log, KeepsLinesForReadingBack) {
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    engine::Log::Warning("save file moved aside");
    EXPECT_TRUE(engine::Log::Contains("moved aside"));
    ASSERT_EQ(engine::Log::Lines().size(), 1u);
    EXPECT_EQ(engine::Log::Lines()[0].level, engine::LogLevel::Warning);
}

TEST(Log, DebugLinesAreKeptButReachTheSinkOnlyWhenVerbose) {
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    std::vector<std::string> sunk;
    engine::Log::SetSink([&](const engine::LogLine& l) { sunk.push_back(l.text); });
    engine::Log::Debug("pulse 1");
    engine::Log::Info("level built");
    engine::Log::SetVerbose(true);
    engine::Log::Debug("pulse 2");
    engine::Log::SetVerbose(false);
    // The sink holds a reference to sunk, so it is taken off before that vector goes away; a later
    // log line would otherwise write through a dead reference.
    engine::Log::SetSink(nullptr);
    EXPECT_TRUE(engine::Log::Contains("pulse 1"));
    EXPECT_EQ(sunk, (std::vector<std::string>{"level built", "pulse 2"}));
}

TEST(Log, QuoteShowsOutsideTextEscapedAndBounded) {
    struct Case {
        std::string text;
        size_t limit;
        std::string quoted;
    };
    // The limit counts characters after escaping: seven letters fit in 8, but the two-character
    // escape would make 9, so it is dropped whole.
    const Case cases[] = {
        {"JA", 48, "\"JA\""},
        {"", 48, "\"\""},
        {"say \"hi\"\\", 48, "\"say \\\"hi\\\"\\\\\""},
        {"a\nwarning: fake line\r\t", 48, "\"a\\nwarning: fake line\\r\\t\""},
        {"\x1b[31mred\x7f", 48, "\"\\x1B[31mred\\x7F\""},
        {"日本", 48, "\"\\xE6\\x97\\xA5\\xE6\\x9C\\xAC\""},  // raw bytes never reach a terminal
        {std::string(100, 'x'), 8, "\"xxxxxxxx\"... (100 bytes)"},
        {"abcdefg\n", 8, "\"abcdefg\"... (8 bytes)"},  // an escape is never cut in half
        {std::string("ab\0cd", 5), 48, "\"ab\\x00cd\""},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::Log::Quote(c.text, c.limit), c.quoted) << c.quoted;
    const std::string huge(1 << 20, '\n');
    EXPECT_LE(engine::Log::Quote(huge).size(), engine::Log::kQuoteLimit + 32);
}
