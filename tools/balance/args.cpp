/*
 * Turns command-line text into checked values for the tools that play runs. A bad number or level
 * list comes back as an empty optional. TakeRunFlag instead returns whether it knows the flag and
 * reports a bad value through `error`, so a caller has to look at both. UnknownSkill needs the
 * loaded settings, so it is a separate step.
 */
#include "tools/balance/args.h"

#include <algorithm>
#include <charconv>

#include "game/runner/autoplay_skill.h"

namespace balance {

std::optional<int> ParseInt(const std::string& s, int lo, int hi) {
    int v = 0;
    // from_chars skips no spaces and takes no plus sign, and stopping short of the end counts as
    // failure: "12x", " 12" and "" are all refused.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = s.find(',', start);
        // Past the last comma the count is far too big, and substr cuts it to what is left; an
        // empty string gives one empty part.
        parts.push_back(s.substr(start, comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

std::optional<std::vector<int>> ParseLevels(const std::string& s, int maxLevel) {
    std::vector<int> levels;
    for (const std::string& part : Split(s)) {
        const size_t dash = part.find('-');
        const auto lo = ParseInt(part.substr(0, dash), 1, maxLevel);
        // Without a dash the part is its own range. "1-2-3" fails because "2-3" is no number.
        const auto hi = dash == std::string::npos ? lo : ParseInt(part.substr(dash + 1), 1, maxLevel);
        if (!lo || !hi || *hi < *lo) return std::nullopt;
        for (int l = *lo; l <= *hi; ++l)
            if (std::find(levels.begin(), levels.end(), l) == levels.end()) levels.push_back(l);
    }
    return levels;
}

bool TakeRunFlag(const std::string& flag, const std::string& value, RunFlags& flags, std::string* error) {
    if (flag == "--data") flags.data = value;
    else if (flag == "--out") flags.out = value;
    else if (flag == "--game") flags.game = value;
    else if (flag == "--cohort") flags.cohort = value;
    else if (flag == "--skill") {
        flags.skills = Split(value);
        for (const std::string& s : *flags.skills)
            if (s.empty()) *error = "--skill needs skill names separated by commas";
    } else if (flag == "--jobs") {
        if (!(flags.jobs = ParseInt(value, 1, 1024))) *error = "--jobs needs a number from 1 to 1024";
    } else {
        return false;
    }
    return true;
}

std::string UnknownSkill(const std::vector<std::string>& skills, const game::BalanceSettings& settings) {
    for (const std::string& s : skills)
        if (!settings.Find(s)) return "--skill " + s + ": no such skill in settings/balance.json (" + settings.Names() + ")";
    return "";
}

}  // namespace balance
