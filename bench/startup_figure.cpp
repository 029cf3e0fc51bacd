// Start-up: the program from its start to its window's first paint, against
// a minimal Qt Widgets window of the same size started the same way.
#include "bench/extra_figures.h"
#include "bench/harness.h"
#include "main_window/tform1.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <stdexcept>
#include <vector>

namespace vettrel {

namespace bench {

void startupFigure(int runs, Table &out)
{
    const QDir built(QCoreApplication::applicationDirPath());
    // The minimal window is a program of its own that links Qt Widgets
    // alone: run by this one, it would map every engine's library too.
    const QString program = built.filePath(QStringLiteral("../vettrel_probed"));
    const QString minimal = built.filePath(QStringLiteral("vettrel_minimal_window"));
    for (const QString &p : {program, minimal}) {
        if (!QFileInfo::exists(p))
            throw std::runtime_error("no program at " + p.toStdString());
    }
    // The window's size, from the program's own form: the minimal one matches it.
    QSize formSize;
    {
        TForm1 form;
        form.show();
        QCoreApplication::processEvents();
        formSize = form.size();
    }
    const int kWindowWidth = formSize.width(), kWindowHeight = formSize.height();
    const QStringList size = {QStringLiteral("%1").arg(kWindowWidth), QStringLiteral("%1").arg(kWindowHeight)};
    // Offscreen paints into memory only; under an X server (Xvfb, started by
    // scripts/bench.sh) the window is mapped and its fonts rendered as a
    // person's would be.
    struct Platform {
        const char *name;
        QStringList environment;
    };
    std::vector<Platform> platforms{{"offscreen", {QStringLiteral("QT_QPA_PLATFORM=offscreen")}}};
    const QString display = qEnvironmentVariable("VETTREL_BENCH_DISPLAY");
    if (!display.isEmpty())
        platforms.push_back({"Xvfb", {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=") + display}});
    else
        out.add({"start-up (Xvfb)", QString(), -1, 1.5, QStringLiteral("not measured: no X server (run scripts/bench.sh)")});
    for (const Platform &p : platforms) {
        // Xvfb goes on tidying up after the window that just quit: a program
        // started straight after it waits for the server, not for itself.
        const bool server = qstrcmp(p.name, "Xvfb") == 0;
        const auto started = [&](const QString &path, const QStringList &arguments) {
            if (server)
                QThread::msleep(300);
            return childStartSeconds(path, arguments, p.environment);
        };
        const Rounds m = interleaved({[&] { return started(program, {}); }, [&] { return started(minimal, size); },
                                      [&] { return started(minimal, size + QStringList{QStringLiteral("text")}); }},
                                     2, runs * 2);
        out.add({QStringLiteral("start-up (%1)").arg(QLatin1String(p.name)),
                 QStringLiteral("start to the window's first paint / a minimal Qt Widgets window of %1×%2")
                     .arg(kWindowWidth).arg(kWindowHeight),
                 m.ratio(0, 1), 1.5, milliseconds2(m.median(0), m.median(1))});
        out.add({QStringLiteral("start-up (%1), beside a line of text").arg(QLatin1String(p.name)),
                 QStringLiteral("the same / that window with one QLabel (what any first text costs)"),
                 m.ratio(0, 2), 0, milliseconds2(m.median(0), m.median(2))});
    }
}

} // namespace bench

} // namespace vettrel
