#pragma once
// Timing and memory helpers for the benchmarks: every figure is a ratio of
// two things measured side by side, so a noisy machine shifts both alike.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vettrel {

namespace bench {

// One measured run: does its own setup and cleanup and returns the seconds
// of the part that counts.
using Run = std::function<double()>;

// The times of each side, run by run; run i of every side was measured in
// the same round, close in time.
struct Rounds {
    std::vector<std::vector<double>> times;
    double median(std::size_t side) const;
    // The median of the round-by-round ratios a / b: a slow patch of the
    // machine that hits one round hits both sides of it.
    double ratio(std::size_t a, std::size_t b) const;
};

double median(std::vector<double> values);

// Runs every one of `sides` in turn, `warmups` times unmeasured and then
// `runs` rounds measured.
Rounds interleaved(const std::vector<Run> &sides, int warmups, int runs);

// Keeps a computed value alive, so the work behind it is not optimised away.
void keep(std::uint64_t value);

// Seconds taken by `f`.
double seconds(const std::function<void()> &f);

// Resident memory of this process, in bytes.
std::size_t residentBytes();
// The peak of the resident memory since the last resetPeakResident() (or
// since the start), in bytes.
std::size_t peakResidentBytes();
void resetPeakResident();

// CPU seconds this process has used, every thread together.
double cpuSeconds();
// The system's monotonic clock, the same in every process, in seconds.
double monotonicSeconds();

// Runs this program again with `arguments` and returns the number it
// prints on its last line of output (a memory figure measured in a fresh
// process, so allocator reuse plays no part). Throws on a failed child.
double childFigure(const QStringList &arguments);
// The same for a child that prints several numbers on its last line.
std::vector<double> childFigures(const QStringList &arguments);
// Runs `program` with `environment` (NAME=VALUE each, over this process's)
// and returns the seconds from its start to the moment it prints on its
// last line (a monotonicSeconds() reading).
double childStartSeconds(const QString &program, const QStringList &arguments, const QStringList &environment);

} // namespace bench

} // namespace vettrel
