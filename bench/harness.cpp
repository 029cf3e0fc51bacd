#include "bench/harness.h"
#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace bench {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Rounds::median(std::size_t side) const { return bench::median(times[side]); }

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
            const std::size_t side = (std::size_t(i) + k) % n;
            rounds.times[side].push_back(sides[side]());
        }
    }
    return rounds;
}

namespace {
volatile std::uint64_t sink;
}

void keep(std::uint64_t value) { sink = value; }

double seconds(const std::function<void()> &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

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
