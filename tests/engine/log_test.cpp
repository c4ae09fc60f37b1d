/*
 * Checks the log through its static interface, both what it keeps for reading back and what it
 * hands to the sink. That state outlives a test, so both tests turn echo off and clear the stored
 * lines first.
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
    // The sink captures sunk by reference, so it is detached before that vector goes out of scope.
    engine::Log::SetSink(nullptr);
    EXPECT_TRUE(engine::Log::Contains("pulse 1"));
    EXPECT_EQ(sunk, (std::vector<std::string>{"level built", "pulse 2"}));
}
