#pragma once
// Command-line pieces the balance tool and the level map share.
#include <optional>
#include <string>
#include <vector>

namespace balance {

// A whole number in [lo, hi], nothing else.
std::optional<int> ParseInt(const std::string& s, int lo, int hi);
// "a,b,c" → {"a", "b", "c"}; empty parts stay.
std::vector<std::string> Split(const std::string& s);
// "3", "1-30", "1-5,9": in the order given, each level once; levels from 1 to `maxLevel`.
std::optional<std::vector<int>> ParseLevels(const std::string& s, int maxLevel);

}  // namespace balance
