#pragma once
// The failing-server tests' own PostgreSQL server (VETTREL_PG2_*, started by
// scripts/test_env.sh beside the suite's): stopped, killed and suspended
// here without disturbing tests that run in parallel on the suite's server.
#include "tests/data_access/missing_engine.h"

#include <QProcess>
#include <QString>
#include <QtTest>

struct PgServer {
    QString host = qEnvironmentVariable("VETTREL_PG2_HOST");
    QString port = qEnvironmentVariable("VETTREL_PG2_PORT");
    QString user = qEnvironmentVariable("VETTREL_PG2_USER");
    QString password = qEnvironmentVariable("VETTREL_PG2_PASSWORD");
    QString database = qEnvironmentVariable("VETTREL_PG2_DATABASE");
    QString ctl = qEnvironmentVariable("VETTREL_PG2_CTL");
    QString dir = qEnvironmentVariable("VETTREL_PG2_DIR");

    bool available() const { return !host.isEmpty() && !ctl.isEmpty() && !dir.isEmpty(); }

    // Over the Unix socket, or over TCP on 127.0.0.1.
    QString connectionString(bool tcp) const
    {
        return QStringLiteral("Provider=PostgreSQL;Data Source=%1;Port=%2;Initial Catalog=%3;User ID=%4;Password=%5")
            .arg(tcp ? QStringLiteral("127.0.0.1") : host, port, database, user, password);
    }

    // stop | start | kill | suspend | resume; true when the script succeeded.
    bool control(const QString &verb) const
    {
        QProcess p;
        p.start(QStringLiteral("bash"), {ctl, verb, dir});
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // Running and answering again, whatever a test did to it.
    void restore() const
    {
        control(QStringLiteral("resume"));
        if (!control(QStringLiteral("status")))
            control(QStringLiteral("start"));
    }
};

// Puts the server back at the end of a scope, a failed test included.
class ServerRestorer {
public:
    explicit ServerRestorer(const PgServer &server) : server_(server) {}
    ~ServerRestorer() { server_.restore(); }

private:
    const PgServer &server_;
};

#define REQUIRE_SERVER(server)                                                             \
    const PgServer server;                                                                 \
    if (!server.available())                                                               \
        VETTREL_SKIP_MISSING_ENGINE(QStringLiteral("VETTREL_PG2_* not set: no PostgreSQL server of their own for these tests")); \
    const ServerRestorer restorer_##server(server)
