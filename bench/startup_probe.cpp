/*
 * Times one paint by a clock that all processes on the machine share.
 */
#include "bench/startup_probe.h"

#include "app/after_first_paint.h"

#include <QCoreApplication>
#include <cstdio>
#include <time.h>

namespace vettrel {

void probeFirstPaint(QWidget *window)
{
    afterFirstPaint(window, [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        std::printf("%.6f\n", double(t.tv_sec) + double(t.tv_nsec) * 1e-9);
        // A piped stdout is block-buffered; flushing sends the line now.
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}

} // namespace vettrel
