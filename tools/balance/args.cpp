#include "tools/balance/args.h"

#include <algorithm>
#include <charconv>

namespace balance {

std::optional<int> ParseInt(const std::string& s, int lo, int hi) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = s.find(',', start);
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
        const auto hi = dash == std::string::npos ? lo : ParseInt(part.substr(dash + 1), 1, maxLevel);
        if (!lo || !hi || *hi < *lo) return std::nullopt;
        for (int l = *lo; l <= *hi; ++l)
            if (std::find(levels.begin(), levels.end(), l) == levels.end()) levels.push_back(l);
    }
    return levels;
}

}  // namespace balance
