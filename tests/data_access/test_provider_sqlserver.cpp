// The SQL Server provider over FreeTDS without a server: what the driver is
// handed, the instance lookup against a Browser played by the test, and
// quick refusals when nothing answers.
#include "data_access/errors.h"
#include "data_access/providers/open_session.h"
#include "data_access/providers/session.h"
#include "data_access/providers/odbc/sqlserver.h"
#include "tests/data_access/test_provider_sockets.h"
#include "tests/data_access/missing_engine.h"
#include <QElapsedTimer>
#include <QTest>
#include <sys/socket.h>
#include <thread>

using namespace vettrel;

namespace {

// Plays the SQL Server Browser for one request: records it and sends `reply`.
std::thread browser(LocalSocket &udp, QByteArray &request, QByteArray reply)
{
    // The thread works on udp and request by reference, so both must outlive it and request may be
    // read only after a join; reply is copied in. The receive has no timeout, so the caller has to
    // cause one datagram before it joins.
    return std::thread([&udp, &request, reply] {
        char buf[1024];
        sockaddr_in from{};
        // Goes in as the room in from and comes back as the length of the sender's address, which
        // sendto needs to answer the right port.
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(udp.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &len);
        // A failed or empty receive ends the thread without an answer and leaves request empty.
        if (n <= 0)
            return;
        request = QByteArray(buf, n);
        ::sendto(udp.fd, reply.constData(), reply.size(), 0, reinterpret_cast<sockaddr *>(&from), len);
    });
}

// Frames text as one byte 0x05, its size in two bytes with the low one first, then the text
// itself. The 56 bytes of the "no tcp" row give 05 38 00 in front. The text must stay below 65536
// bytes.
QByteArray browserReply(const QByteArray &text)
{
    QByteArray r(1, '\x05');
    r += char(text.size() & 0xff);
    r += char(text.size() >> 8);
    return r + text;
}

} // namespace

class TestProviderSqlServer : public QObject {
    Q_OBJECT

private slots:
    void dataSourceForms_data()
    {
        QTest::addColumn<QString>("dataSource");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("instance");
        QTest::addColumn<int>("port");
        // Port 0 means that the data source names none.
        QTest::newRow("host and instance") << "DESKTOP-7\\SQLEXPRESS" << "DESKTOP-7" << "SQLEXPRESS" << 0;
        QTest::newRow("host and port") << "db.example.org,1533" << "db.example.org" << "" << 1533;
        QTest::newRow("tcp prefix, spaces") << " tcp:10.0.0.5 , 1444 " << "10.0.0.5" << "" << 1444;
        QTest::newRow("instance and port: the port wins") << "h\\I,2000" << "h" << "I" << 2000;
        QTest::newRow("local server") << "(local)\\SQLEXPRESS" << "localhost" << "SQLEXPRESS" << 0;
        QTest::newRow("dot") << "." << "localhost" << "" << 0;
        // Unlike (local) and the dot, this name is not turned into localhost.
        QTest::newRow("localdb stays itself") << "(localdb)\\SQLEXPRESS" << "(localdb)" << "SQLEXPRESS" << 0;
        // 70000 is above 65535, so the port reads as not given while the host is kept.
        QTest::newRow("bad port ignored") << "h,70000" << "h" << "" << 0;
    }
    void dataSourceForms()
    {
        QFETCH(QString, dataSource);
        QFETCH(QString, host);
        QFETCH(QString, instance);
        QFETCH(int, port);
        const SqlServerAddress a = parseSqlServerDataSource(dataSource);
        QCOMPARE(a.host, host);
        QCOMPARE(a.instance, instance);
        QCOMPARE(a.port, port);
    }

    void whatFreeTdsIsHanded_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<bool>("withLogin");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integrated security")
            << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=WORK_SQL;Data Source=srv\\SQLEXPRESS" << false
            << "Driver=TestTDS;Server=srv;Port=49172;Database=WORK_SQL;Trusted_Connection=Yes;TDS_Version=7.4;ClientCharset=UTF-8";
        // The source says 1433 and the result 49172: the port comes from the argument, not from
        // the address. The password p;w}d holds characters that ODBC reads as syntax, so it is
        // braced and its own brace doubled, giving {p;w}}d}.
        QTest::newRow("SQL login, special characters braced")
            << "Provider=SQLOLEDB;User ID=sa;Password=\"p;w}d\";Initial Catalog=Бухгалтерия;Data Source=srv,1433" << false
            << "Driver=TestTDS;Server=srv;Port=49172;Database=Бухгалтерия;UID=sa;PWD={p;w}}d};TDS_Version=7.4;ClientCharset=UTF-8";
        // The login replaces user and password together. Without Initial Catalog there is no
        // Database key at all, rather than an empty one.
        QTest::newRow("login dialog answer wins, no catalog")
            << "Provider=SQLNCLI11;User ID=sa;Password=old;Data Source=srv" << true
            << "Driver=TestTDS;Server=srv;Port=49172;UID=ivanov;PWD=n3w;TDS_Version=7.4;ClientCharset=UTF-8";
    }
    void whatFreeTdsIsHanded()
    {
        QFETCH(QString, connection);
        QFETCH(bool, withLogin);
        QFETCH(QString, expected);
        const ConnectionString cs = ConnectionString::parse(connection);
        const auto login = withLogin ? std::optional(LoginCredentials{"ivanov", "n3w"}) : std::nullopt;
        QCOMPARE(freeTdsConnectString(cs, QStringLiteral("TestTDS"), parseSqlServerDataSource(cs.value("Data Source")),
                                      49172, login),
                 expected);
        // A value already in braces passes unchanged, so it is not wrapped a second time.
        QCOMPARE(odbcValue(QStringLiteral("{FreeTDS}")), QStringLiteral("{FreeTDS}"));
    }

    void instanceLookup_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("port");
        QTest::newRow("tcp port") << browserReply("ServerName;SRV;InstanceName;SQLEXPRESS;IsClustered;No;"
                                                  "Version;16.0.1000.6;tcp;49172;np;\\\\SRV\\pipe\\x;;")
                                  << 49172;
        // The 0 stands for an empty result, through value_or(0) in the test.
        QTest::newRow("no tcp") << browserReply("ServerName;SRV;InstanceName;SQLEXPRESS;np;\\\\SRV\\pipe\\x;;") << 0;
        QTest::newRow("not a reply") << QByteArray("garbage") << 0;
        // The size field says 255 while six bytes follow, so the reply is refused although it has
        // a tcp field. The explicit length 9 keeps the NUL, where the literal would otherwise end.
        QTest::newRow("size beyond the datagram") << QByteArray("\x05\xff\x00;tcp;1", 9) << 0;
    }
    void instanceLookup()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, port);
        // Bound before the thread starts, so a request sent before recvfrom runs waits in the
        // socket's queue.
        LocalSocket udp(SOCK_DGRAM);
        QVERIFY(udp.port > 0);
        QByteArray request;
        std::thread server = browser(udp, request, reply);
        const std::optional<int> found = lookupInstancePort(QStringLiteral("127.0.0.1"), QStringLiteral("SQLEXPRESS"),
                                                            udp.port, 2000);
        // Join before any check: a failing QVERIFY returns at once, and destroying a thread that
        // is still joinable ends the program.
        server.join();
        // Twelve bytes: the request code, ten letters and the closing NUL, which the explicit
        // length keeps in the comparison.
        QCOMPARE(request, QByteArray("\x04SQLEXPRESS\0", 12)); // CLNT_UCAST_INST
        QCOMPARE(found.value_or(0), port);
    }

    // Nobody answering ends the lookup at its bound, well before FreeTDS's own ~16 s.
    void instanceLookupWithoutAnswer()
    {
        LocalSocket silent(SOCK_DGRAM); // bound, never answers
        QElapsedTimer t;
        t.start();
        QVERIFY(!lookupInstancePort(QStringLiteral("127.0.0.1"), QStringLiteral("X"), silent.port, 600));
        // The bound asked for is 600 ms; the rest is slack for a busy machine.
        QVERIFY(t.elapsed() < 5000);
        // Binding and letting go finds a port with no listener, as long as no other program takes
        // it in between.
        LocalSocket closed(SOCK_DGRAM);
        const int closedPort = closed.port;
        closed.release(); // nothing there: the host says "port unreachable"
        QVERIFY(!lookupInstancePort(QStringLiteral("127.0.0.1"), QStringLiteral("X"), closedPort, 600));
        // Names under .invalid never resolve, so this lookup fails before a request can be sent,
        // and must still return empty.
        QVERIFY(!lookupInstancePort(QStringLiteral("no-such-host.invalid"), QStringLiteral("X"), 1434, 600));
    }

    void connectRefusedQuickly_data()
    {
        QTest::addColumn<QString>("dataSource");
        QTest::addColumn<QString>("message");
        LocalSocket closed(SOCK_STREAM);
        const int port = closed.port;
        closed.release();
        QTest::newRow("closed port") << QStringLiteral("127.0.0.1,%1").arg(port) << QString();
        // Accepts the connection and never speaks: the login timeout ends it.
        static LocalSocket mute(SOCK_STREAM);
        ::listen(mute.fd, 4);
        // The socket is static because the rows run after this function has returned. The system
        // completes the handshake from the listen backlog, with no accept call.
        QTest::newRow("server that never answers") << QStringLiteral("127.0.0.1,%1").arg(mute.port) << QString();
        // The one row with an expected text. It fails in the instance lookup, so it runs without a
        // driver too.
        QTest::newRow("instance nobody answers for") << QStringLiteral("127.0.0.1\\NOBODY") << QStringLiteral("не ответил");
    }
    void connectRefusedQuickly()
    {
        QFETCH(QString, dataSource);
        QFETCH(QString, message);
        const QString driver = qEnvironmentVariable("VETTREL_ODBC_FREETDS_DRIVER");
        // An empty message marks a row that has to reach the driver.
        if (driver.isEmpty() && message.isEmpty())
            VETTREL_SKIP_MISSING_ENGINE(QStringLiteral("VETTREL_ODBC_FREETDS_DRIVER is not set: no FreeTDS driver registered for this run"));
        setSqlServerOdbcDriver(driver.isEmpty() ? QStringLiteral("FreeTDS") : driver);
        QElapsedTimer t;
        t.start();
        try {
            openSession(QStringLiteral("Provider=SQLOLEDB.1;User ID=sa;Password=Hunter2!;Initial Catalog=WORK_SQL;Data Source=") +
                            dataSource,
                        cmUnknown, std::nullopt);
            QFAIL("connected");
        } catch (const EOleException &e) {
            // Every string contains the empty one, so for the rows without a message this line
            // checks nothing and the test for a non-empty text below does the work.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            // The password given above must not come back in the error text.
            QVERIFY(!e.message().contains(u"Hunter2!"));
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY2(t.elapsed() < 10000, "the refusal waited for the driver's own retries");
    }
};

QTEST_GUILESS_MAIN(TestProviderSqlServer)
#include "test_provider_sqlserver.moc"
