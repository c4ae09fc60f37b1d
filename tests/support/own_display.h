#pragma once
// Windowed suites without an X server skip what needs a window. Under the server a test started
// for itself (tests/support/with_xvfb.sh) a window that cannot open is a fault, never a skip.
#include <cstdlib>

#include <gtest/gtest.h>

namespace testing_world {

inline bool HasOwnDisplay() {
    const char* v = std::getenv("AGESPRINT_OWN_DISPLAY");
    return v && v[0] == '1' && v[1] == '\0';
}

// Marks the running test failed or skipped; the caller returns at once (`return NoWindow(why);`).
inline void NoWindow(const char* why) {
    if (HasOwnDisplay()) {
        FAIL() << why << " (on the test's own X server)";
    } else {
        GTEST_SKIP() << why;
    }
}

}  // namespace testing_world
