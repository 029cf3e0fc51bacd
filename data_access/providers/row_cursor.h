#pragma once
// Reads the rows of an executed query into a dataset's row store, a row a
// call. Every engine can be read through Qt's cursor (QSqlQuery::next and
// value); an engine with a faster way to its rows has a cursor of its own
// (SQLite's statement, read cell by cell into the typed columns).
#include "data_access/providers/row_fill.h"
#include <QString>

namespace vettrel {

class RowCursor {
public:
    enum Step { Row, End, Failed };
    virtual ~RowCursor() = default;
    // The next row into `fill`: one cell per column in order, then the row
    // identity when `fill` reads one, then fill.endRow(). Nothing is filled
    // at the end or on a failure.
    virtual Step readRow(RowFill &fill) = 0;
    // Whether the rows come through a session of their own, so that a
    // half-read result keeps no statement of the dataset's session waiting.
    virtual bool leavesSessionFree() const { return false; }
    // After Failed: the engine's text and error code.
    const QString &failureText() const { return failureText_; }
    const QString &failureCode() const { return failureCode_; }

protected:
    Step failed(QString text, QString code)
    {
        failureText_ = std::move(text);
        failureCode_ = std::move(code);
        return Failed;
    }

private:
    QString failureText_, failureCode_;
};

} // namespace vettrel
