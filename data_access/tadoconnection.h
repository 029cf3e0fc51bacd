#pragma once
// The shared connection: opens a provider session from its connection string.
#include "data_access/enums.h"
#include "data_access/providers/session.h"
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace vettrel {

class TADOConnection : public QObject {
    Q_OBJECT
public:
    explicit TADOConnection(QObject *parent = nullptr);
    ~TADOConnection() override;

    QString Name() const { return objectName(); }
    void setName(const QString &name) { setObjectName(name); }

    // What the connection holds now; after a connect it is what the provider
    // reports (no password unless Persist Security Info is True).
    QString ConnectionString() const { return connectionString_; }
    void setConnectionString(const QString &text);
    // The Provider key of the string ("SQLOLEDB.1" at start).
    QString Provider() const;

    // False also once the session is known to be lost (the server went
    // away): the next connect replaces it.
    // A session a worker waits on reads as it was when the wait began.
    bool Connected() const { return session_ && (session_->isWaiting() || !session_->isBroken()); }
    void setConnected(bool on);
    void Open() { setConnected(true); }
    void Close() { setConnected(false); }

    bool LoginPrompt() const { return loginPrompt_; }
    void setLoginPrompt(bool on) { loginPrompt_ = on; }
    bool KeepConnection() const { return keepConnection_; }
    void setKeepConnection(bool on);
    TCursorLocation CursorLocation() const { return cursorLocation_; }
    void setCursorLocation(TCursorLocation location) { cursorLocation_ = location; }
    TConnectMode Mode() const { return mode_; }
    void setMode(TConnectMode mode);

    // The open session, opening the connection first when it is closed
    // (what a linked component does before it runs).
    Session &requireSession();
    Session *session() const { return session_.get(); }

    // One use of the connection by a component: a dataset open on it (or
    // linked to it while open on a session of its own), a command or an
    // ExecSQL while it runs. While any use lasts, KeepConnection off does
    // not close the connection, and the end of a use runs that rule: the
    // one place of the KeepConnection behaviour. Before another statement
    // goes out the connection has each use read the rest of its half-read
    // result (`readRest`), and it tells each when it closes (`closing`).
    class Use {
    public:
        // On nullptr nothing is used.
        explicit Use(TADOConnection *connection, std::function<void()> readRest = {},
                     std::function<void()> closing = {});
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

        TADOConnection *connection() const { return connection_; }
        // Ends the use without the KeepConnection rule: for a component
        // that goes away, or a link that changes (neither closes anything).
        void leave();

    private:
        QPointer<TADOConnection> connection_;
    };

    // Before another statement goes out on the session: the uses read the
    // rest of their half-read results, since most engines drop them.
    void readRestOfCursors();

signals:
    void connectedChanged(bool connected);
    // Linked components drop every query on the session before it goes.
    void aboutToDisconnect();
    // A transaction the user began with a command ended (COMMIT, ROLLBACK):
    // datasets that read or wrote inside it read their rows again.
    void transactionEnded();

private:
    struct UseEntry {
        const Use *use;
        std::function<void()> readRest, closing;
    };

    void connect();
    void disconnect();
    // KeepConnection off: closes the connection once nothing uses it.
    void checkAutoDisconnect();
    void announceClosing();
    bool isUsedBy(const Use *use) const;

    QString connectionString_; // as reported: without the password once connected
    QString connectWith_;      // as last written, kept only to connect again
    bool loginPrompt_ = false;
    bool keepConnection_ = true;
    TCursorLocation cursorLocation_ = clUseClient;
    TConnectMode mode_ = cmShareExclusive;
    std::unique_ptr<Session> session_;
    QList<UseEntry> uses_; // in the order the uses began
    bool disconnecting_ = false;
};

} // namespace vettrel
