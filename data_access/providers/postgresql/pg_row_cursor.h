#pragma once
// PostgreSQL rows read from libpq's text straight into the typed columns:
// results that hold many rows (a client open's whole result, a page of a
// server cursor), each value parsed by its column's type oid without a
// QVariant or a UTF-16 copy. Types it does not parse itself are read the
// way Qt's driver reads them, from the same result.
#include "data_access/providers/row_cursor.h"
#include <libpq-fe.h>
#include <QSqlQuery>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vettrel {

class PgServerCursor;
class Session;

class PgRowCursor : public RowCursor {
public:
    // `page` is an executed query on a QPSQL result of all its rows;
    // `server`, when given, hands out the pages after it.
    PgRowCursor(Session &session, std::shared_ptr<QSqlQuery> page, std::shared_ptr<PgServerCursor> server = {});
    ~PgRowCursor() override;

    Step readRow(RowFill &fill) override;
    bool leavesSessionFree() const override { return bool(server_); }

private:
    enum class Parse { Qt, Int, Double, Decimal, Bool, Text, Date, Time, Timestamp, TimestampTz, Bytes };
    void startPage(std::shared_ptr<QSqlQuery> page);
    void plan(const RowFill &fill);
    void readCell(RowFill &fill, int column, Parse parse);
    // Qt's value of a cell, as the driver's own cursor gives it.
    QVariant qtValue(const RowFill &fill, int column);
    // A local date and time as Qt's QDateTime reads it, in msecs since the
    // epoch; nullopt on a day the zone's offset changes.
    std::optional<std::int64_t> localMsecs(const QDate &date, const QTime &time);

    Session &session_;
    std::shared_ptr<QSqlQuery> page_;
    std::shared_ptr<PgServerCursor> server_;
    const PGresult *result_ = nullptr;
    int row_ = 0, rows_ = 0;
    bool onQtRow_ = false; // page_ stands on row_ for qtValue
    std::vector<Parse> parse_;
    QByteArray bytes_; // bytea, decoded
    // The local zone's offset by Julian day, for the days it is the same all
    // through: asking the C library per value costs a system call (mktime
    // looks at /etc/localtime each time). nullopt: the offset changes that day.
    std::unordered_map<std::int64_t, std::optional<std::int64_t>> dayOffsets_;
};

} // namespace vettrel
