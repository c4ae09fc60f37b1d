#pragma once
// Command-line pieces the balance tool and the level map share.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace game {
struct BalanceSettings;
}

namespace balance {

// The flags of the tools that play runs: --data, --out, --game, --cohort, --skill, --jobs.
struct RunFlags {
    std::filesystem::path data = "data", out, game;
    std::optional<std::vector<std::string>> skills;
    std::optional<int> jobs;
    std::string cohort;
};
// Reads `flag` with its `value` into `flags` when it is one of theirs, and says so; `error` tells
// what is wrong with a bad value.
bool TakeRunFlag(const std::string& flag, const std::string& value, RunFlags& flags, std::string* error);

// A whole number in [lo, hi], nothing else.
std::optional<int> ParseInt(const std::string& s, int lo, int hi);
// "a,b,c" → {"a", "b", "c"}; empty parts stay.
std::vector<std::string> Split(const std::string& s);
// "3", "1-30", "1-5,9": in the order given, each level once; levels from 1 to `maxLevel`.
std::optional<std::vector<int>> ParseLevels(const std::string& s, int maxLevel);
// "--skill nosuch: no such skill in settings/balance.json (casual, skilled)" for the first of
// `skills` the settings lack; empty when they have them all.
std::string UnknownSkill(const std::vector<std::string>& skills, const game::BalanceSettings& settings);

}  // namespace balance
