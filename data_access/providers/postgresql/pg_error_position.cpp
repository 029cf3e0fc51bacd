// Where PostgreSQL says a statement's text failed.
#include "data_access/providers/postgresql/pg_session.h"

namespace vettrel {

std::optional<qsizetype> statementPosition(const PGresult *result, const QString &sent)
{
    const char *field = result ? PQresultErrorField(result, PG_DIAG_STATEMENT_POSITION) : nullptr;
    bool ok = false;
    const qsizetype characters = field ? QByteArray(field).toLongLong(&ok) : 0;
    if (!ok || characters < 1)
        return std::nullopt;
    // The server counts characters (code points) from 1; a QString counts
    // UTF-16 units, two for a character beyond the BMP.
    qsizetype index = 0;
    for (qsizetype seen = 1; seen < characters; ++seen) {
        if (index >= sent.size())
            return std::nullopt;
        index += sent[index].isHighSurrogate() && index + 1 < sent.size() ? 2 : 1;
    }
    return index <= sent.size() ? std::optional<qsizetype>(index) : std::nullopt;
}

std::optional<qsizetype> PgSession::failurePosition(const QSqlQuery &failed, const QString &sql, bool prepared) const
{
    // A prepared text went out inside Qt's PREPARE, its :names as $n: the
    // server's count is of that text, not of this one.
    if (prepared)
        return std::nullopt;
    return statementPosition(pgResultOf(failed), sql);
}

} // namespace vettrel
