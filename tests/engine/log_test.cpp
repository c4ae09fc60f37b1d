#include "engine/log.h"

#include <gtest/gtest.h>

TEST(Log, KeepsLinesForReadingBack) {
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    engine::Log::Warning("save file moved aside");
    EXPECT_TRUE(engine::Log::Contains("moved aside"));
    ASSERT_EQ(engine::Log::Lines().size(), 1u);
    EXPECT_EQ(engine::Log::Lines()[0].level, engine::LogLevel::Warning);
}
