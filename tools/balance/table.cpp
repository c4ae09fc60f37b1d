/*
 * Condenses run results into one Row per level and skill, and shows the rows as a text table, a
 * CSV file or a gnuplot chart. Summarise comes first, and the three outputs work only from its
 * rows. Deaths are counted by position in kCauses, and both the table and the CSV take their cause
 * headings from that same array, so headings and counts stay in step. A pair without a usable run
 * has no row, which the chart shows as a gap.
 */
#include "tools/balance/table.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace fs = std::filesystem;

namespace balance {

namespace {

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    // Quotes inside are doubled, so a"b is written as "a""b".
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string ColumnName(const char* cause) {
    std::string s = cause;
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

}  // namespace

// Takes a copy because it sorts. An even count averages the middle two: 4, 1, 3, 2 gives 2.5.
// Empty input gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

double Percentile90(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The nearest-rank method: the answer is a value that occurred, never a blend. `rank` counts
    // from 1, so 11 values give ceil(9.9) = 10 and index 9, and 5 values give the largest.
    const size_t rank = size_t(std::ceil(0.9 * double(v.size())));
    return v[std::max<size_t>(rank, 1) - 1];
}

std::vector<Row> Summarise(const std::vector<RunResult>& results, const std::vector<int>& levels,
                           const std::vector<std::string>& skills) {
    std::vector<Row> rows;
    for (int level : levels) {
        for (const std::string& skill : skills) {
            Row row;
            row.level = level;
            row.skill = skill;
            std::vector<double> seconds, standing, longest, gateWaits, coins, ages;
            double multipliers = 0;
            for (const RunResult& r : results) {
                // Failed runs are left out of every figure, the run count included, so a win rate
                // is over reported runs only.
                if (r.plan.level != level || r.plan.skill != skill || !r.error.empty()) continue;
                if (row.layout.empty()) row.layout = r.layout;
                ++row.runs;
                // Time at the wheel is not play time. A run of 60 s with 10 s at the wheel and 20
                // s standing counts as 50 s played and a share of 0.4. The check below avoids
                // dividing by zero.
                const double played = r.seconds - r.wheelSeconds;
                seconds.push_back(played);
                standing.push_back(played > 0 ? r.standingSeconds / played : 0.0);
                longest.push_back(r.longestStand);
                gateWaits.push_back(r.longestGateWait);
                coins.push_back(r.coins);
                ages.push_back(double(r.ageMonths));
                if (r.result == "won") {
                    ++row.wins;
                    multipliers += r.multiplier;
                } else if (r.result == "unfinished") {
                    ++row.unfinished;
                } else {
                    // ReadReport lets through only three results, so what is left here is a lost
                    // run. A cause missing from kCauses, the empty one included, goes to
                    // otherDeaths, so wins, unfinished and deaths add up to `runs`.
                    const auto* cause = std::find_if(kCauses.begin(), kCauses.end(),
                                                     [&](const char* c) { return r.deathCause == c; });
                    if (cause == kCauses.end()) ++row.otherDeaths;
                    else ++row.deaths[size_t(cause - kCauses.begin())];
                }
            }
            // Skips the pair before the division by `runs`.
            if (row.runs == 0) continue;
            row.winRate = double(row.wins) / double(row.runs);
            row.secondsMedian = Median(seconds);
            row.secondsP90 = Percentile90(seconds);
            // The median of each run's own share, not total standing time over total play time, so
            // one long run cannot dominate.
            row.standingShareMedian = Median(standing);
            row.longestStandMedian = Median(longest);
            row.gateWaitMedian = Median(gateWaits);
            row.coinsMedian = Median(coins);
            row.ageMedian = Median(ages);
            // Averaged over won runs only. Without a win it stays unset, which the table prints as
            // "-" and the CSV as an empty field.
            if (row.wins) row.multiplierMean = multipliers / double(row.wins);
            rows.push_back(row);
        }
    }
    return rows;
}

std::string FormatTable(const std::vector<Row>& rows) {
    // The starting widths are the lengths of the headings "layout" and "skill"; longer names widen
    // the column.
    size_t layoutWidth = 6, skillWidth = 5;
    for (const Row& r : rows) {
        layoutWidth = std::max(layoutWidth, r.layout.size());
        skillWidth = std::max(skillWidth, r.skill.size());
    }
    std::ostringstream out;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%5s  %-*s  %-*s  %4s  %5s  %8s  %6s  %7s  %6s  %6s  %6s  %5s  %7s", "level", int(layoutWidth),
                  "layout", int(skillWidth), "skill", "runs", "win %", "median s", "p90 s", "stand %", "wait s", "gate s",
                  "coins", "mult", "age mo");
    out << buf;
    for (const char* c : kCauses) out << "  " << c;
    out << "  other  unfinished\n";
    for (const Row& r : rows) {
        // Widths must match the heading's format above. Rates are kept as fractions and become
        // percent only here. The strings from Fixed are temporaries that live until the call ends,
        // so their c_str() pointers hold.
        std::snprintf(buf, sizeof buf, "%5d  %-*s  %-*s  %4d  %5s  %8s  %6s  %7s  %6s  %6s  %6s  %5s  %7s", r.level,
                      int(layoutWidth), r.layout.c_str(), int(skillWidth), r.skill.c_str(), r.runs,
                      Fixed(100.0 * r.winRate, 1).c_str(), Fixed(r.secondsMedian, 1).c_str(), Fixed(r.secondsP90, 1).c_str(),
                      Fixed(100.0 * r.standingShareMedian, 1).c_str(), Fixed(r.longestStandMedian, 1).c_str(),
                      Fixed(r.gateWaitMedian, 1).c_str(), Fixed(r.coinsMedian, 1).c_str(),
                      r.multiplierMean ? Fixed(*r.multiplierMean, 2).c_str() : "-", Fixed(r.ageMedian, 0).c_str());
        out << buf;
        for (size_t i = 0; i < kCauses.size(); ++i) {
            // Each count is as wide as its cause's heading, which keeps it right-aligned beneath;
            // 5 and 10 below do the same for "other" and "unfinished".
            std::snprintf(buf, sizeof buf, "  %*d", int(std::strlen(kCauses[i])), r.deaths[i]);
            out << buf;
        }
        std::snprintf(buf, sizeof buf, "  %5d  %10d\n", r.otherDeaths, r.unfinished);
        out << buf;
    }
    return out.str();
}

void WriteCsv(const fs::path& file, const std::vector<Row>& rows) {
    std::ofstream out(file);
    out << "level,layout,skill,runs,wins,win_rate,seconds_median,seconds_p90,standing_share_median,longest_stand_median,"
           "gate_wait_median,coins_median,multiplier_mean,age_median_months";
    for (const char* c : kCauses) out << ",deaths_" << ColumnName(c);
    out << ",deaths_other,unfinished\n";
    for (const Row& r : rows) {
        // The fields must follow the order of the heading line. Rates stay fractions here: 2 wins
        // in 3 runs are 0.667, where the table says 66.7.
        out << r.level << ',' << CsvField(r.layout) << ',' << CsvField(r.skill) << ',' << r.runs << ',' << r.wins << ','
            << Fixed(r.winRate, 3) << ',' << Fixed(r.secondsMedian, 2) << ',' << Fixed(r.secondsP90, 2) << ','
            << Fixed(r.standingShareMedian, 3) << ',' << Fixed(r.longestStandMedian, 2) << ',' << Fixed(r.gateWaitMedian, 2)
            << ',' << Fixed(r.coinsMedian, 1) << ',' << (r.multiplierMean ? Fixed(*r.multiplierMean, 3) : "") << ','
            << Fixed(r.ageMedian, 0);
        for (int d : r.deaths) out << ',' << d;
        out << ',' << r.otherDeaths << ',' << r.unfinished << '\n';
    }
    if (!out) throw std::runtime_error(file.string() + ": cannot be written");
}

// Leaves the data, the script, gnuplot's log and the picture in `dir`, which must already exist.
// Throws when there is nothing to draw, a file cannot be written or gnuplot fails.
void DrawChart(const fs::path& dir, const std::vector<Row>& rows, const std::vector<std::string>& skills,
               const std::string& title) {
    // Wide data, one line per level: gnuplot breaks a line at every gap, so each skill's values
    // sit in their own columns (win %, median seconds); a level a skill did not play is "NaN".
    std::vector<int> levels;
    for (const Row& r : rows)
        if (std::find(levels.begin(), levels.end(), r.level) == levels.end()) levels.push_back(r.level);
    // The lowest and highest level are looked up further down, which needs at least one.
    if (levels.empty()) throw std::runtime_error("no run played to the end: nothing to draw");
    {
        // The inner block closes the file before gnuplot is started; otherwise the last of it
        // could still sit in the buffer. The script is written the same way.
        std::ofstream dat(dir / "balance_chart.dat");
        dat << "# level";
        for (const std::string& s : skills) dat << " win_" << s << " seconds_" << s;
        dat << "\n";
        for (int level : levels) {
            dat << level;
            for (const std::string& s : skills) {
                auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.level == level && r.skill == s; });
                if (it == rows.end()) dat << " NaN NaN";
                else dat << ' ' << Fixed(100.0 * it->winRate, 1) << ' ' << Fixed(it->secondsMedian, 2);
            }
            dat << "\n";
        }
        if (!dat) throw std::runtime_error((dir / "balance_chart.dat").string() + ": cannot be written");
    }
    // Skill names are plain words (the settings allow nothing else), so they go into the script
    // as they are; the files are named relative to `dir`, where gnuplot runs.
    std::string names;
    // The script splits this list at spaces, and its order must be that of the data columns. Level
    // is column 1 and skill i has columns 2i and 2i+1, so the second skill's win rate is in 4 and
    // its seconds in 5.
    for (const std::string& s : skills) names += (names.empty() ? "" : " ") + s;
    std::string safeTitle;
    // The title stands between single quotes in the script, so a quote or line break in it would
    // end the string early.
    for (char c : title)
        if (c != '\'' && c != '\\' && c >= ' ') safeTitle += c;
    {
        std::ofstream gp(dir / "balance_chart.gp");
        // The level axis reaches half a level past both ends, so levels 1 to 30 give [0.5:30.5]
        // and no point sits on the frame. The win axis goes to 105 to keep 100 % clear of the top.
        gp << "# Drawn by tools/balance from balance_chart.dat; run again with: gnuplot balance_chart.gp\n"
           << "set terminal pngcairo size 1400,1000 font 'DejaVu Sans,12'\n"
           << "set output 'balance.png'\n"
           << "skills = '" << names << "'\n"
           << "set multiplot layout 2,1 title '" << safeTitle << "'\n"
           << "set grid\nset key outside right top\nset xtics 1\nset xlabel 'level'\n"
           << "set xrange [" << Fixed(*std::min_element(levels.begin(), levels.end()) - 0.5, 1) << ":"
           << Fixed(*std::max_element(levels.begin(), levels.end()) + 0.5, 1) << "]\n"
           << "set ylabel 'win rate (%)'\nset yrange [0:105]\n"
           << "plot for [i=1:words(skills)] 'balance_chart.dat' using 1:(column(2*i)) with linespoints lw 2 pt 7 title word(skills, i)\n"
           << "set ylabel 'median play time (s)'\nset yrange [0:*]\n"
           << "plot for [i=1:words(skills)] 'balance_chart.dat' using 1:(column(2*i+1)) with linespoints lw 2 pt 7 title word(skills, i)\n"
           << "unset multiplot\n";
        if (!gp) throw std::runtime_error((dir / "balance_chart.gp").string() + ": cannot be written");
    }

    // The argument list takes pointers to non-const characters, so the words are arrays and not
    // literals.
    char program[] = "gnuplot";
    char script[] = "balance_chart.gp";
    char* argv[] = {program, script, nullptr};
    const std::string dirText = dir.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Must come before the log is opened: the log's name, the script and the files named in it are
    // all relative to `dir`.
    posix_spawn_file_actions_addchdir_np(&actions, dirText.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "balance_chart.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // Unlike posix_spawn, this searches PATH. ENOENT can be read as gnuplot missing, since `dir`
    // has just been written to.
    const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == ENOENT) throw std::runtime_error("gnuplot is not installed (Debian's gnuplot-nox; ./test installs it)");
    if (rc != 0) throw std::runtime_error(std::string("cannot start gnuplot: ") + std::strerror(rc));
    int status = 0;
    // A signal may interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // gnuplot's own messages went to the log, so they are read back into the exception.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream log(dir / "balance_chart.log");
        std::stringstream text;
        text << log.rdbuf();
        throw std::runtime_error("gnuplot could not draw the chart:\n" + text.str());
    }
}

}  // namespace balance
