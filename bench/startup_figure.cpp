// Start-up: the program from its start to its window's first paint, against
// a minimal Qt Widgets window of the same size started the same way.
#include "bench/extra_figures.h"
#include "bench/harness.h"
#include "bench/startup_probe.h"
#include "main_window/tform1.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <stdexcept>
#include <vector>

namespace vettrel {

namespace bench {

int minimalWindowChild(int width, int height)
{
    QWidget window;
    window.resize(width, height);
    probeFirstPaint(&window);
    window.show();
    return QCoreApplication::exec();
}

void startupFigure(int runs, Table &out)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../vettrel_probed"));
    if (!QFileInfo::exists(program))
        throw std::runtime_error("no program at " + program.toStdString());
    // The window's size, from the program's own form: the minimal one matches it.
    QSize formSize;
    {
        TForm1 form;
        form.show();
        QCoreApplication::processEvents();
        formSize = form.size();
    }
    const int kWindowWidth = formSize.width(), kWindowHeight = formSize.height();
    const QStringList size = {QStringLiteral("--child"), QStringLiteral("window"), QStringLiteral("%1").arg(kWindowWidth),
                              QStringLiteral("%1").arg(kWindowHeight)};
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
        const Rounds m = interleaved({[&] { return childStartSeconds(program, {}, p.environment); },
                                      [&] { return childStartSeconds(QCoreApplication::applicationFilePath(), size, p.environment); }},
                                     2, runs * 2);
        out.add({QStringLiteral("start-up (%1)").arg(QLatin1String(p.name)),
                 QStringLiteral("start to the window's first paint / a minimal Qt Widgets window of %1×%2")
                     .arg(kWindowWidth).arg(kWindowHeight),
                 m.ratio(0, 1), 1.5, milliseconds2(m.median(0), m.median(1))});
    }
}

} // namespace bench

} // namespace vettrel
