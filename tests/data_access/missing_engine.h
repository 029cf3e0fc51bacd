#pragma once
// A test that needs an engine this run does not provide: skipped when run
// by hand, a failure under scripts/test.sh, which starts every engine and
// sets VETTREL_REQUIRE_ENGINES, so that a broken set-up cannot pass as skips.
#include <QtTest>

inline bool vettrelEnginesRequired() { return qEnvironmentVariableIntValue("VETTREL_REQUIRE_ENGINES") != 0; }

#define VETTREL_SKIP_MISSING_ENGINE(reason)                                \
    do {                                                                   \
        if (vettrelEnginesRequired())                                      \
            QFAIL(qPrintable(QStringLiteral("engine missing under VETTREL_REQUIRE_ENGINES: ") + (reason))); \
        QSKIP(qPrintable(reason));                                         \
    } while (false)
