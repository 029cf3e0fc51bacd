/*
 * Measures time and memory for the benchmarks, in this process or in a child. Timed sides run in
 * rotating order and are compared round by round, while memory is read from Linux's /proc files.
 * Child runs report through the last non-empty line of their standard output, and a child that
 * fails or prints no usable number ends in an exception, so a bad run cannot pass as a figure.
 */
#include "bench/harness.h"
#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <time.h>
#include <unistd.h>

namespace vettrel {

namespace bench {

// Sorts its own copy, so the caller's run order survives, which ratio() relies on to pair rounds.
// An even count averages the middle two: {4, 1, 3, 2} gives 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The qualified name is needed because the member hides the free function.
double Rounds::median(std::size_t side) const { return bench::median(times[side]); }

// Times of 10, 30, 12 against 10, 20, 10 give ratios 1, 1.5 and 1.2, hence 1.2. Side b needs at
// least as many runs as side a, which interleaved() ensures.
double Rounds::ratio(std::size_t a, std::size_t b) const
{
    std::vector<double> r;
    for (std::size_t i = 0; i < times[a].size(); ++i)
        r.push_back(times[b][i] > 0 ? times[a][i] / times[b][i] : 0);
    return bench::median(r);
}

Rounds interleaved(const std::vector<Run> &sides, int warmups, int runs)
{
    const std::size_t n = sides.size();
    for (int i = 0; i < warmups; ++i)
        for (const Run &side : sides)
            side();
    Rounds rounds;
    rounds.times.resize(n);
    for (int i = 0; i < runs; ++i) {
        // Each round starts with another side, so none always runs on a warmer cache.
        for (std::size_t k = 0; k < n; ++k) {
            // With three sides, round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0; times are still
            // filed under the side's own index.
            const std::size_t side = (std::size_t(i) + k) % n;
            rounds.times[side].push_back(sides[side]());
        }
    }
    return rounds;
}

namespace {
// A write to a volatile object must be carried out, so the compiler has to compute the value
// passed to keep().
volatile std::uint64_t sink;
}

void keep(std::uint64_t value) { sink = value; }

double seconds(const std::function<void()> &f)
{
    // A steady clock is not moved by adjustments of the system time.
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    // The second field of statm counts pages: 2560 pages of 4096 bytes make 10 MiB. If the file
    // cannot be read, the result is 0.
    statm >> size >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

std::size_t peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::size_t(std::stoull(line.substr(6))) * 1024;
    return 0;
}

void resetPeakResident()
{
    // 5 resets the peak resident size the kernel keeps for the process.
    std::ofstream("/proc/self/clear_refs") << "5";
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double monotonicSeconds()
{
    // The clock's zero point is arbitrary, so only differences between readings mean something.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

namespace {
// Errors go straight to the parent's stderr, which keeps them out of the parsed output. The wait
// has no time limit, so a child that hangs blocks the benchmark.
QStringList childOutput(QProcess &child, const QString &program, const QStringList &arguments)
{
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("benchmark child failed: " + program.toStdString() + " " + arguments.join(u' ').toStdString());
    return QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}
}

std::vector<double> childFigures(const QStringList &arguments)
{
    QProcess child;
    const QStringList lines = childOutput(child, QCoreApplication::applicationFilePath(), arguments);
    std::vector<double> values;
    for (const QString &word : lines.isEmpty() ? QStringList() : lines.last().split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        values.push_back(word.toDouble(&ok));
        if (!ok)
            values.clear();
    }
    if (values.empty())
        throw std::runtime_error("benchmark child printed no figure: " + arguments.join(u' ').toStdString());
    return values;
}

double childStartSeconds(const QString &program, const QStringList &arguments, const QStringList &environment)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &pair : environment) { // NAME=VALUE, in place of what the parent has
        // Splits at the first equals sign, so a value may contain more of them: A=b=c sets A to
        // b=c.
        const qsizetype eq = pair.indexOf(u'=');
        env.insert(pair.left(eq), pair.mid(eq + 1));
    }
    child.setProcessEnvironment(env);
    // Taken after the environment is built, so the result covers process creation and the child's
    // own start, not the preparation.
    const double start = monotonicSeconds();
    const QStringList lines = childOutput(child, program, arguments);
    bool ok = false;
    const double at = lines.isEmpty() ? 0 : lines.last().toDouble(&ok);
    if (!ok)
        throw std::runtime_error("start-up child printed no time: " + program.toStdString());
    return at - start;
}

// Unlike childFigures(), the whole last line must be one number; "12 34" is rejected.
double childFigure(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("benchmark child failed: " + arguments.join(u' ').toStdString());
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    bool ok = false;
    const double value = lines.isEmpty() ? 0 : lines.last().toDouble(&ok);
    if (!ok)
        throw std::runtime_error("benchmark child printed no figure: " + arguments.join(u' ').toStdString());
    return value;
}

} // namespace bench

} // namespace vettrel
