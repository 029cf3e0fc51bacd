#pragma once
// One column of an ODBC result bound to a row array: a cell per row of the
// rowset in the C type the column is read in, with its length or null
// indicator. A cell longer than its buffer is read again whole with
// SQLGetData, once the cursor has positioned its row.
#include "data_access/local_time_converter.h"
#include "data_access/providers/row_fill.h"
#include <QMetaType>
#include <QStringEncoder>
#include <sql.h>
#include <sqlext.h>
#include <memory>
#include <optional>
#include <vector>

namespace vettrel {

class OdbcBoundColumn {
public:
    // Text is read as UTF-16, or as UTF-8 where the driver's SQL_C_CHAR is
    // UTF-8 (it follows the locale, and the locale's is).
    enum class Kind { Integer, Unsigned, Double, DoubleText, DecimalText, Date, TimeText, Text, Utf8Text, Binary };

    // How a column is read so that its cells come out as Qt's driver gives
    // them, by Qt's type of it and the store's; nullopt when no binding
    // gives the same values. Where Qt's cells are wrong the column's own
    // type wins: whole numbers are read in 64 bits (Qt cuts them to 32, or
    // reads them unsigned), floating point as doubles (Qt reads their text
    // under exact decimals, and a REAL's always), as text where the driver's
    // doubles are its text (doublesAsText).
    static std::optional<Kind> kindFor(QMetaType qtType, TFieldType storeType, bool exactText, bool highPrecision,
                                       bool utf8Text, bool doublesAsText = false);

    // `columnSize` is the driver's size of the column (characters or bytes; 0 or less: unknown).
    OdbcBoundColumn(SQLHSTMT statement, SQLUSMALLINT number, Kind kind, QMetaType qtType, qsizetype columnSize);

    // Binds the column's arrays for `rows` rows, a cell as wide as the
    // longest one seen so far allows; false when the driver refuses.
    bool bind(SQLULEN rows);
    // Bytes a row of the array takes.
    std::size_t cellBytes() const { return std::size_t(cellBytes_) + sizeof(SQLLEN); }
    // Whether cells of the last block were longer than their buffer, so
    // that a rebind with wider cells would spare reading them again.
    bool wantsWiderCells() const;

    // A new block is in the arrays: no cell read whole stands for one of its rows.
    void startBlock() { wholeRow_ = SQLULEN(-1); }
    // Whether the cell of rowset row `row` did not fit its buffer.
    bool overflowed(SQLULEN row) const;
    // Reads the cell of the positioned row whole; false on a driver
    // failure. `row` is the rowset row the cell then stands for.
    bool readWhole(SQLULEN row);

    // Whether the driver turns the column's cells into a number or a date
    // for it, and whether its cell of `row` is NULL.
    bool isConverted() const
    {
        return kind_ == Kind::Integer || kind_ == Kind::Unsigned || kind_ == Kind::Double || kind_ == Kind::Date;
    }
    bool isNull(SQLULEN row) const { return cell(row).indicator == SQL_NULL_DATA; }
    // The cell of the positioned row read again as text; none when it is NULL
    // there too or the driver fails.
    std::optional<QString> readAsText() const;

    // The cell into the store's `column`, as Qt's cell would go.
    void append(RowFill &fill, int column, SQLULEN row);
    // The cell as Qt's driver gives it.
    QVariant variant(SQLULEN row) const;

private:
    struct Cell {
        const char *data;
        SQLLEN indicator; // bytes, or SQL_NULL_DATA
    };
    Cell cell(SQLULEN row) const;
    // Bytes of the NUL the driver puts after a text in its buffer.
    SQLLEN terminatorBytes() const;
    // Whether cells differ in length, so one may not fit its buffer.
    bool isVariable() const;
    void appendDecimal(RowFill &fill, int column, const Cell &c);
    void appendText(RowStore &store, int column, const Cell &c);
    // A time's text in the form Qt reads to the millisecond straight into
    // the store; false (nothing stored) for any other.
    bool appendTime(RowStore &store, int column, const Cell &c);

    SQLHSTMT statement_;
    SQLUSMALLINT number_;
    Kind kind_;
    QMetaType qtType_;
    SQLSMALLINT cType_;
    SQLLEN cellBytes_;
    std::vector<char> cells_;
    std::vector<SQLLEN> indicators_;
    SQLLEN longestSeen_ = 0; // of the cells that did not fit, since the last bind
    // The last cell read whole, and its row.
    std::vector<char> whole_;
    SQLLEN wholeIndicator_ = 0;
    SQLULEN wholeRow_ = SQLULEN(-1);
    // UTF-8 of a text cell on its way into the store.
    QStringEncoder toUtf8_{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    std::unique_ptr<char[]> utf8_;
    qsizetype utf8Size_ = 0;
    LocalTimeConverter localTime_;
};

} // namespace vettrel
