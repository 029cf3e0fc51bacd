#pragma once
// PostgreSQL rows read from libpq's text straight into the typed columns:
// a client open's stream (a result a row, read as the rows arrive, so no
// whole result is held beside the store), a whole result, or the pages of
// a server cursor, each value parsed by its column's type oid without a
// QVariant or a UTF-16 copy. Types it does not parse itself are read the
// way Qt's driver reads them, from the same result.
#include "data_access/local_time_converter.h"
#include "data_access/providers/row_cursor.h"
#include <libpq-fe.h>
#include <QSqlQuery>
#include <memory>
#include <optional>
#include <vector>

namespace vettrel {

class PgServerCursor;
class Session;

class PgRowCursor : public RowCursor {
public:
    // `page` is an executed query of the provider's driver: a stream, or a
    // result holding all its rows; `server`, when given, hands out the
    // pages after it.
    PgRowCursor(Session &session, std::shared_ptr<QSqlQuery> page, std::shared_ptr<PgServerCursor> server = {});
    ~PgRowCursor() override;

    Step readRow(RowFill &fill) override;
    bool leavesSessionFree() const override { return bool(server_); }

private:
    enum class Parse { Qt, Int, Double, Decimal, Bool, Text, Date, Time, Timestamp, TimestampTz, Bytes };
    void startPage(std::shared_ptr<QSqlQuery> page);
    Step nextStreamed();
    void plan(const RowFill &fill);
    void readCell(RowFill &fill, int column, Parse parse);
    // Qt's value of a cell, as the driver's own cursor gives it.
    QVariant qtValue(const RowFill &fill, int column);

    Session &session_;
    std::shared_ptr<QSqlQuery> page_;
    std::shared_ptr<PgServerCursor> server_;
    const PGresult *result_ = nullptr;
    int row_ = 0, rows_ = 0;
    bool stream_ = false; // page_ hands its rows out one result each
    bool onQtRow_ = false; // page_ stands on row_ for qtValue
    std::vector<Parse> parse_;
    QByteArray bytes_; // bytea, decoded
    LocalTimeConverter localTime_;
};

} // namespace vettrel
