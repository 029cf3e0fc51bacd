#pragma once
// ODBC rows a block at a time: the columns bound to row arrays on the
// statement Qt's driver executed, one SQLFetch filling a rowset, the rowset
// copied into the row store. A driver or a result that cannot be read so
// is read through Qt's cursor instead.
#include "data_access/providers/row_cursor.h"
#include <cstddef>
#include <functional>
#include <memory>

class QSqlQuery;

namespace vettrel {

class Session;

// What the session knows of its driver beyond what the driver says.
struct OdbcDriverTraits {
    // It reads a long cell again inside a rowset of many rows (SQLSetPos,
    // then SQLGetData) as it says it does; any other driver reads a row
    // per fetch, its columns bound all the same.
    bool rowsets = false;
    // Its SQL_C_CHAR text is UTF-8 (it converts to the locale's character
    // set, and that is UTF-8): text is read so, not as UTF-16 to convert back.
    bool utf8Text = false;
    // Its columns hold values of any type (SQLite), and a text it cannot
    // turn into the bound number or date comes as NULL: such a cell is read
    // again as text, which tells a real NULL apart.
    bool numbersMayHoldText = false;
    // Its doubles come through its own text of 15 digits (sqliteodbc), which
    // rounds the largest double up past the range, into infinity: read as
    // text, such a text is the largest double.
    bool doublesAsText = false;
    // The rows it asks its server for at a time, when known (psqlODBC's
    // Fetch through a cursor); 0 when not.
    int rowsPerTrip = 0;
};

// The rows of a rowset of `rowBytes` a row: about 1 MiB, within 16 to 256
// rows, and a divisor of the driver's trip (`rowsPerTrip`, when known) so
// that it asks the server once a trip, in the fetch that starts it, and
// reads the other rowsets from the driver's memory (one that does not
// divide takes two fetches a trip: the rest of the rowset, then the next).
std::size_t odbcRowsetRows(std::size_t rowBytes, int rowsPerTrip);

// Runs a fetch that may wait on the server where it can be cancelled;
// `buffers` (what the driver writes the rows into) outlive a fetch that is
// given up.
using OdbcWaitingFetch = std::function<bool(const std::function<bool()> &fetch, std::shared_ptr<void> buffers)>;

// `qtCursor` reads `query` when the block cursor cannot.
std::unique_ptr<RowCursor> openOdbcRowCursor(Session &session, std::shared_ptr<QSqlQuery> query,
                                             std::unique_ptr<RowCursor> qtCursor, OdbcDriverTraits traits,
                                             OdbcWaitingFetch waitingFetch);

} // namespace vettrel
