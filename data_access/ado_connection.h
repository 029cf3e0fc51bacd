#pragma once
// The shared connection: opens a provider session from its connection string.
#include "data_access/enums.h"
#include "data_access/providers/session.h"
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class TCustomADODataSet;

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

    // Datasets linked to it or open on it report here, for the auto-disconnect rule.
    void attachDataSet(TCustomADODataSet *dataSet);
    void detachDataSet(TCustomADODataSet *dataSet);
    // Closes the connection when KeepConnection is off and nothing linked is active.
    void checkAutoDisconnect();
    // Before another statement goes out: datasets streaming on this session
    // read their remaining rows, since most engines drop a half-read result.
    void settleStreams();

signals:
    void connectedChanged(bool connected);
    // Linked components drop every query on the session before it goes.
    void aboutToDisconnect();

private:
    void connect();
    void disconnect();

    QString connectionString_; // as reported: without the password once connected
    QString connectWith_;      // as last written, kept only to connect again
    bool loginPrompt_ = false;
    bool keepConnection_ = true;
    TCursorLocation cursorLocation_ = clUseClient;
    TConnectMode mode_ = cmShareExclusive;
    std::unique_ptr<Session> session_;
    QList<TCustomADODataSet *> dataSets_;
    bool disconnecting_ = false;
};
