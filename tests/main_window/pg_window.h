/*
 * Builds a connection string from environment variables plus the caller's password, and skips a
 * test when the host variable is empty.
 */
#pragma once
// The suite's PostgreSQL server for tests that drive the window.
#include "tests/data_access/missing_engine.h"

#include <QString>

inline QString pgString(const QString &password)
{
    // A single arg call fills all five places in one pass, so a %1 inside a value stays literal.
    return QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4;Password=%5")
        .arg(qEnvironmentVariable("VETTREL_PG_HOST"), qEnvironmentVariable("VETTREL_PG_PORT"),
             qEnvironmentVariable("VETTREL_PG_DATABASE"), qEnvironmentVariable("VETTREL_PG_USER"), password);
}

#define REQUIRE_PG()                                                   \
    if (qEnvironmentVariable("VETTREL_PG_HOST").isEmpty())             \
        VETTREL_SKIP_MISSING_ENGINE(QStringLiteral("VETTREL_PG_* not set: no PostgreSQL server for this test"))
