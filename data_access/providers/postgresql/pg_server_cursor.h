#pragma once
// A server cursor on a session of its own, so that the connection's session
// stays free for posts, commands and other datasets while its rows are half
// read: BEGIN and DECLARE ... NO SCROLL CURSOR there, FETCH a page at a
// time; closing drops the session. Never WITH HOLD: nothing is materialized.
#include "data_access/providers/postgresql/pg_session.h"
#include <memory>

namespace vettrel {

class PgServerCursor : public std::enable_shared_from_this<PgServerCursor> {
public:
    // Whether a text is one query a cursor can hold (SELECT, WITH, VALUES, TABLE).
    static bool canHold(const QString &sql);
    // Connects as `login` says and declares the cursor over `request`, with
    // `trace` journalling it; nullptr (the session closed again) when the
    // server refuses the text as a cursor's query. `lost` is set when the
    // cursor's session loses the server.
    static std::shared_ptr<PgServerCursor> declare(const OpenRequest &login, const Session::CursorRequest &request,
                                                   StatementTrace &trace, std::shared_ptr<std::atomic<bool>> lost);
    ~PgServerCursor();

    // The next page: an executed query holding its rows, which keeps the
    // cursor's session open while it lives. Throws the server's refusal.
    std::shared_ptr<QSqlQuery> fetch();
    // Whether a page after the last one fetched may hold rows.
    bool hasMore() const { return open_ && !ended_; }
    // Drops the cursor's session; the rest of the rows is never read.
    void close();

private:
    PgServerCursor(std::unique_ptr<PgSession> session, QString component, bool exactDecimals,
                   std::shared_ptr<std::atomic<bool>> lost);
    bool run(const QString &sql);

    std::unique_ptr<PgSession> session_;
    QString component_;
    bool exactDecimals_;
    std::shared_ptr<std::atomic<bool>> lost_;
    bool open_ = false;
    bool ended_ = false;
    int pageSize_;
};

// Deletes a page of a server cursor, then lets the cursor go: the session
// the page's query runs on outlives it. PgSession::openCursor knows a page
// by it.
struct PgCursorPage {
    std::shared_ptr<PgServerCursor> cursor;
    void operator()(QSqlQuery *page) const { delete page; }
};

} // namespace vettrel
