// The status refresh: one Timer1Timer tick of a running window whose
// shared connection is open on PostgreSQL, before and while the server is
// stopped with SIGSTOP.
#include "bench/extra_figures.h"
#include "bench/harness.h"
#include "data_access/tadoconnection.h"
#include "main_window/tform1.h"
#include <QCoreApplication>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <thread>

namespace vettrel {

namespace bench {
namespace {

constexpr int kTicksPerBatch = 20000;

// The median time of one tick over a few batches of ticks.
double tickSeconds(TForm1 &form)
{
    std::vector<double> perTick;
    for (int b = 0; b < 4; ++b) {
        QCoreApplication::processEvents(); // the window's own timers and paints run between batches
        const double s = seconds([&] {
            for (int i = 0; i < kTicksPerBatch; ++i)
                form.Timer1Timer(nullptr);
        });
        if (b > 0) // the first is the warm-up
            perTick.push_back(s / kTicksPerBatch);
    }
    return median(perTick);
}

int pgControl(const char *what)
{
    return QProcess::execute(QStringLiteral("bash"), {qEnvironmentVariable("VETTREL_PG_CTL"), QString::fromLatin1(what),
                                                      qEnvironmentVariable("VETTREL_PG_DIR")});
}

// Ticks while the server is stopped. A tick that waited for the stopped
// server would not return: a watchdog resumes the server after 30 s, and
// the figure shows the wait. The server is resumed in every case.
double stoppedTickSeconds(TForm1 &form)
{
    if (pgControl("suspend") != 0)
        throw std::runtime_error("cannot suspend the PostgreSQL server");
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done)
            pgControl("resume");
    });
    struct Resume {
        std::atomic<bool> &done;
        std::thread &watchdog;
        ~Resume()
        {
            done = true;
            watchdog.join();
            pgControl("resume");
        }
    } resume{done, watchdog};
    return tickSeconds(form);
}

} // namespace

void statusFigures(int runs, Table &out)
{
    const QString compared = QStringLiteral("one Timer1Timer tick / 300 ms");
    if (qEnvironmentVariable("VETTREL_PG_CTL").isEmpty() || qEnvironmentVariable("VETTREL_PG_PORT").isEmpty()) {
        out.add({"status refresh", compared, -1, 0.001, QStringLiteral("not measured: no PostgreSQL (run scripts/bench.sh)")});
        return;
    }
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    form.ADOConnection1->setConnectionString(
        QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:%1;Initial Catalog=%2;User ID=%3;Password=%4")
            .arg(qEnvironmentVariable("VETTREL_PG_PORT"), qEnvironmentVariable("VETTREL_PG_DATABASE"),
                 qEnvironmentVariable("VETTREL_PG_USER"), qEnvironmentVariable("VETTREL_PG_PASSWORD")));
    form.ADOConnection1->Open();

    // Running and stopped in turn, so that a slow patch of the machine
    // meets both.
    Rounds rounds;
    rounds.times.resize(2);
    for (int r = 0; r < runs; ++r) {
        rounds.times[0].push_back(tickSeconds(form));
        rounds.times[1].push_back(stoppedTickSeconds(form));
    }
    const double running = rounds.median(0), stopped = rounds.median(1);
    out.add({"status refresh", compared + QStringLiteral(", PostgreSQL running"), running / 0.3, 0.001,
             microseconds2(running, 0.3)});
    out.add({"status refresh, server stopped", compared + QStringLiteral(", PostgreSQL under SIGSTOP"), stopped / 0.3,
             0.001, microseconds2(stopped, 0.3)});
    out.add({"status refresh, stop's effect", QStringLiteral("tick under SIGSTOP / tick while running (unchanged: about 1)"),
             rounds.ratio(1, 0), 1.5, microseconds2(stopped, running)});
    form.ADOConnection1->Close();
}

} // namespace bench

} // namespace vettrel
