#pragma once

// What the benchmarks print about their runs: min and median, and the machine's load (the
// machine may be shared, so the figures say how busy it was).

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vandrel::bench {

struct Stats {
    double min;
    double median;
};

inline Stats statsOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2]};
}

// The 1, 5 and 15 minute load averages, as /proc/loadavg gives them.
inline QByteArray machineLoad()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly)) return "?";
    return load.readLine().split(' ').mid(0, 3).join(' ');
}

// One line: the measured figures, then the floor's by its name, then the ratio of the medians
// and its goal (none when goal is 0).
inline void printComparison(const char* what, const char* unit, const std::vector<double>& measured,
                            const char* floorName, const std::vector<double>& floor, double goal)
{
    const Stats m = statsOf(measured);
    const Stats f = statsOf(floor);
    std::printf("%-40s min %8.1f median %8.1f %s | floor: %s: min %8.1f median %8.1f %s | ratio %.2f", what, m.min,
                m.median, unit, floorName, f.min, f.median, unit, m.median / f.median);
    if (goal > 0) std::printf(" (goal <= %.2f)", goal);
    std::printf("\n");
}

} // namespace vandrel::bench
