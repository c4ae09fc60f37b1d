#pragma once
// The balance table: one row per level and skill, printed, written as CSV and drawn as a chart.
//
// Over all runs of the row: the win rate; the median and 90th percentile of the play time (from
// the play tap to the level being decided, won or lost, without the time stood at the wheel of
// fortune; nearest rank for the percentile, the mean of the middle two for an even median); the
// median share of that play time the front runner stood (at gates, machines, adverts: see
// app/run_report.h), the median of each run's longest single stop, and of its longest stop at a
// gate (so no gate holds a player longer at the median: a run's wait at any one gate is at most
// that); the median of the coins the
// run picked up; the median age (months) of the front runner at the end; and how the lost runs
// died. Over the won runs: the mean multiplier of the staircase step reached.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/balance/runs.h"

namespace balance {

// The causes the table counts apart; anything else (an unknown cause) is counted as "other".
inline constexpr std::array<const char*, 4> kCauses = {"old age", "obstacle", "car", "fall"};

struct Row {
    int level = 0;
    std::string layout;
    std::string skill;
    int runs = 0;
    int wins = 0;
    double winRate = 0;  // 0..1
    double secondsMedian = 0, secondsP90 = 0;
    double standingShareMedian = 0;  // 0..1
    double longestStandMedian = 0;   // seconds
    double gateWaitMedian = 0;       // seconds
    double coinsMedian = 0;
    std::optional<double> multiplierMean;  // none without a win
    double ageMedian = 0;
    std::array<int, kCauses.size()> deaths{};
    int otherDeaths = 0;
    int unfinished = 0;
};

// Rows in the order of `levels`, then of `skills`.
std::vector<Row> Summarise(const std::vector<RunResult>& results, const std::vector<int>& levels,
                           const std::vector<std::string>& skills);

std::string FormatTable(const std::vector<Row>& rows);
// balance.csv: a header line, then one line per row.
void WriteCsv(const std::filesystem::path& file, const std::vector<Row>& rows);
// balance.png in `dir`, drawn by gnuplot from balance_chart.dat and balance_chart.gp written
// beside it: the win rate and the median play time per level, one line per skill. Throws with
// the reason when it cannot be drawn.
void DrawChart(const std::filesystem::path& dir, const std::vector<Row>& rows, const std::vector<std::string>& skills,
               const std::string& title);

// The statistics the table uses, on unsorted values; 0 for none.
double Median(std::vector<double> values);
double Percentile90(std::vector<double> values);

}  // namespace balance
