#pragma once
// ODBC rows a block at a time: the columns bound to row arrays on the
// statement Qt's driver executed, one SQLFetch filling a rowset, the rowset
// copied into the row store. A driver or a result that cannot be read so
// is read through Qt's cursor instead.
#include "data_access/providers/row_cursor.h"
#include <memory>

class QSqlQuery;
class Session;

// `qtCursor` reads `query` when the block cursor cannot. `rowsets`: the
// driver is known to read a long cell again inside a rowset of many rows
// (SQLSetPos, then SQLGetData) as it says it does; any other reads a row
// per fetch, its columns bound all the same.
std::unique_ptr<RowCursor> openOdbcRowCursor(Session &session, std::shared_ptr<QSqlQuery> query,
                                             std::unique_ptr<RowCursor> qtCursor, bool rowsets);
