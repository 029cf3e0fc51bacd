#pragma once
// ODBC rows a block at a time: the columns bound to row arrays on the
// statement Qt's driver executed, one SQLFetch filling a rowset, the rowset
// copied into the row store. A driver or a result that cannot be read so
// is read through Qt's cursor instead.
#include "data_access/providers/row_cursor.h"
#include <memory>

class QSqlQuery;
class Session;

// `qtCursor` reads `query` when the block cursor cannot.
std::unique_ptr<RowCursor> openOdbcRowCursor(Session &session, std::shared_ptr<QSqlQuery> query,
                                             std::unique_ptr<RowCursor> qtCursor);
