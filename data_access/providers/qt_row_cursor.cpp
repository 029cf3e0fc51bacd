// The cursor every engine can be read through: Qt's QSqlQuery, a QVariant
// per cell.
#include "data_access/providers/row_cursor.h"
#include "data_access/providers/session.h"
#include <QSqlError>

namespace vettrel {

// Takes the server's own message first and Qt's combined text only when that is blank, so the
// result is empty only if both are.
QString driverText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

namespace {
class QtRowCursor : public RowCursor {
public:
    QtRowCursor(Session &session, std::shared_ptr<QSqlQuery> query) : session_(session), query_(std::move(query)) {}

    Step readRow(RowFill &fill) override
    {
        QSqlQuery &q = *query_;
        // A false next() means either the end of the rows or a failure; only lastError() tells
        // them apart, so it is read before anything else uses the query.
        if (!session_.runWaiting(q, [&q] { return q.next(); }, Session::Wait::Fetch)) {
            const QSqlError error = q.lastError();
            if (!error.isValid())
                return End;
            session_.noteFailure(q);
            return failed(driverText(error), error.nativeErrorCode());
        }
        const int columns = fill.columnCount();
        for (int c = 0; c < columns; ++c)
            fill.append(c, fill.exactText(c) ? session_.exactValue(q, c) : q.value(c));
        // The row id travels as one extra column after the described ones: with 3 columns in the
        // fill, it is read at index 3.
        if (fill.readsRowId())
            fill.setRowId(q.value(columns));
        fill.endRow();
        return Row;
    }

private:
    Session &session_;
    std::shared_ptr<QSqlQuery> query_;
};
} // namespace

std::unique_ptr<RowCursor> Session::openCursor(const std::shared_ptr<QSqlQuery> &query)
{
    return std::make_unique<QtRowCursor>(*this, query);
}

} // namespace vettrel
