// SQL Server providers (SQLOLEDB, SQLNCLI*, MSOLEDBSQL*) with a real server
// in Data Source: ODBC with the FreeTDS driver. A named instance is resolved
// to its TCP port here with a short timeout: FreeTDS's own lookup retries for
// about 16 seconds when nobody answers.
#include "data_access/providers/odbc/odbc_session.h"
#include "data_access/providers/providers.h"
#include "data_access/providers/odbc/sqlserver.h"
#include <QStringList>
#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vettrel {

namespace {

const QString kSource = sqlServerSource();
constexpr int kDefaultPort = 1433;

// One stored name behind both the getter and the setter, which is why it is returned by reference.
// As a function-local static it is built on first use, so it is ready even for a call made during
// another file's static initialisation.
QString &driverName()
{
    static QString name = QStringLiteral("FreeTDS");
    return name;
}

// Owns the descriptor so that each early return of lookupInstancePort closes it. Copying is
// deleted because two owners would close the same number twice, and the second close could hit a
// descriptor opened since.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The port in a Browser answer "ServerName;H;InstanceName;I;...;tcp;PORT;...".
std::optional<int> tcpPortOf(const QByteArray &reply)
{
    if (reply.size() < 3 || static_cast<unsigned char>(reply[0]) != 0x05)
        return std::nullopt;
    // The length is little-endian: bytes 2C 01 give 0x2C | 0x01 << 8 = 300, so the reply must hold
    // at least 303 bytes with its three-byte header. Without the unsigned casts a byte from 0x80
    // up could turn negative and spoil the sum.
    const int size = static_cast<unsigned char>(reply[1]) | (static_cast<unsigned char>(reply[2]) << 8);
    if (3 + size > reply.size())
        return std::nullopt;
    const QStringList fields = QString::fromLatin1(reply.mid(3, size)).split(u';');
    // Stopping one field early keeps fields[i + 1] in range. A "tcp" not followed by a valid port
    // does not end the search.
    for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
        if (fields[i].compare(u"tcp", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int port = fields[i + 1].toInt(&ok);
            if (ok && port > 0 && port < 65536)
                return port;
        }
    }
    return std::nullopt;
}

} // namespace

QString sqlServerOdbcDriver() { return driverName(); }
void setSqlServerOdbcDriver(const QString &name) { driverName() = name; }

std::optional<int> lookupInstancePort(const QString &host, const QString &instance, int browserPort, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), QByteArray::number(browserPort).constData(), &hints, &found) != 0)
        return std::nullopt;
    // Frees the whole address list on every way out. The first address in it is the one asked.
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, &freeaddrinfo);
    const addrinfo *address = addresses.get();
    Socket socket(::socket(address->ai_family, address->ai_socktype, address->ai_protocol));
    // A connected UDP socket hears the "port unreachable" of a host without a Browser.
    if (socket.fd() < 0 || ::connect(socket.fd(), address->ai_addr, address->ai_addrlen) != 0)
        return std::nullopt;
    // The request is the byte 4, the instance name cut to 32 bytes (not characters) and a closing
    // zero byte: "SALES" makes seven bytes.
    QByteArray request(1, '\x04');
    request += instance.toLocal8Bit().left(32);
    request += '\0';
    // Sent twice, the second time halfway through, in case the first is lost.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::send(socket.fd(), request.constData(), request.size(), 0) < 0)
            return std::nullopt;
        pollfd p{socket.fd(), POLLIN, 0};
        // Each attempt waits half the time, so the default 1500 ms is two waits of 750 ms. The
        // name lookup above is not counted in it.
        const int ready = ::poll(&p, 1, timeoutMs / 2);
        if (ready < 0)
            return std::nullopt;
        if (ready == 0)
            continue;
        // No UDP payload is larger than this, so an answer is never cut short.
        QByteArray reply(65535, Qt::Uninitialized);
        const ssize_t n = ::recv(socket.fd(), reply.data(), reply.size(), 0);
        // A refused port wakes poll as well and then fails here, which ends the lookup at once
        // instead of after the full timeout.
        if (n <= 0)
            return std::nullopt;
        reply.truncate(n);
        return tcpPortOf(reply);
    }
    return std::nullopt;
}

QString odbcValue(const QString &value)
{
    // Already in braces as ODBC writes it ("Driver={SQL Server}").
    if (value.size() >= 2 && value.front() == u'{' && value.back() == u'}')
        return value;
    // Blanks at either end need braces too, since a driver manager may trim them. An empty value
    // counts as plain.
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}') &&
                       !value.contains(u'=') && value.trimmed() == value;
    if (plain)
        return value;
    // Inside braces a closing brace is written twice: p;w}d becomes {p;w}}d}. The copy is there
    // because replace changes the string in place.
    QString v = value;
    return u'{' + v.replace(u'}', QStringLiteral("}}")) + u'}';
}

QString freeTdsConnectString(const ConnectionString &pairs, const QString &driver, const SqlServerAddress &address,
                             int port, const std::optional<LoginCredentials> &login)
{
    QStringList out{QStringLiteral("Driver=") + odbcValue(driver), QStringLiteral("Server=") + odbcValue(address.host),
                    QStringLiteral("Port=") + QString::number(port)};
    const QString catalog = pairs.value(QStringLiteral("Initial Catalog"));
    if (!catalog.isEmpty())
        out.append(QStringLiteral("Database=") + odbcValue(catalog));
    // Either key is enough, and then neither the login nor a User ID in the string is passed on.
    const bool integrated = connectionStringFlag(pairs.value(QStringLiteral("Integrated Security")), false) ||
                            connectionStringFlag(pairs.value(QStringLiteral("Trusted_Connection")), false);
    if (integrated) {
        // The desktop's Kerberos ticket stands for Windows integrated security.
        out.append(QStringLiteral("Trusted_Connection=Yes"));
    } else {
        // A login from the prompt replaces user and password together; the two sources are never
        // mixed.
        const QString user = login ? login->userName : pairs.value(QStringLiteral("User ID"));
        const QString password = login ? login->password : pairs.value(QStringLiteral("Password"));
        out.append(QStringLiteral("UID=") + odbcValue(user));
        out.append(QStringLiteral("PWD=") + odbcValue(password));
    }
    // A pinned protocol version: FreeTDS's version autodetection retries with
    // an old login packet that waits forever on a server that never answers.
    out.append(QStringLiteral("TDS_Version=7.4"));
    out.append(QStringLiteral("ClientCharset=UTF-8"));
    return out.join(u';');
}

// The port comes from Data Source if written there, else from the Browser for a named instance,
// else it is 1433. So "db\SALES,1500" skips the lookup, "db\SALES" needs it and "db" goes straight
// to the default.
std::unique_ptr<Session> openSqlServer(const OpenRequest &request)
{
    const SqlServerAddress address = parseSqlServerDataSource(request.pairs.value(QStringLiteral("Data Source")));
    int port = address.port;
    if (port == 0 && !address.instance.isEmpty()) {
        const std::optional<int> found = lookupInstancePort(address.host, address.instance);
        // No falling back to 1433 here: that port may belong to a different instance, and the user
        // would be connected to the wrong server without a word.
        if (!found)
            throw EOleException(QStringLiteral("[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or "
                                               "access denied. Экземпляр %1 на %2 не ответил.")
                                    .arg(address.instance, address.host),
                                kSource);
        port = *found;
    }
    if (port == 0)
        port = kDefaultPort;
    QString odbc = freeTdsConnectString(request.pairs, sqlServerOdbcDriver(), address, port, request.login);
    // SQL Server has no read-only session: the intent is all a client can say.
    if (request.readOnly())
        odbc += QStringLiteral(";ApplicationIntent=ReadOnly");
    // Filled by position, so the values must keep the order of OdbcOpen's fields; the bare true is
    // streams.
    OdbcOpen open{kSource, odbc, request.given, request.mode, OdbcFamily::FreeTDS, true, request.password()};
    return openOdbcSession(open);
}

} // namespace vettrel
