#pragma once
// What the query and the table share: the link, the open and close, the
// rows (all fetched at open for a client cursor, page by page for a server
// cursor), the current row, the filter and editing.
#include "data_access/cell_preview.h"
#include "data_access/ado_connection.h"
#include "data_access/command_runner.h"
#include "data_access/component_link.h"
#include "data_access/enums.h"
#include "data_access/filter/filter.h"
#include "data_access/row_store.h"
#include "data_access/statement_trace.h"
#include "data_access/t_field.h"
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSqlQuery>
#include <memory>
#include <optional>
#include <vector>

class RowCursor;

enum TDataSetState { dsInactive = 0, dsBrowse, dsEdit, dsInsert };

class TCustomADODataSet : public QObject {
    Q_OBJECT
public:
    // Rows fetched at a time by a server cursor.
    static constexpr int PageSize = 256;

    explicit TCustomADODataSet(QObject *parent = nullptr);
    ~TCustomADODataSet() override;

    QString Name() const { return objectName(); }
    void setName(const QString &name) { setObjectName(name); }

    // Link (linking is accepted while open; a new own string is not).
    TADOConnection *Connection() const { return link_.connection(); }
    void setConnection(TADOConnection *connection);
    QString ConnectionString() const { return link_.ownString(); }
    void setConnectionString(const QString &text);

    bool ParamCheck() const { return paramCheck_; }
    void setParamCheck(bool on) { paramCheck_ = on; }
    bool Prepared() const { return prepared_; }
    void setPrepared(bool on);

    bool Active() const { return state_ != dsInactive; }
    void setActive(bool on);
    void Open() { setActive(true); }
    void Close() { setActive(false); }
    TDataSetState State() const { return state_; }

    TCursorLocation CursorLocation() const { return cursorLocation_; }
    void setCursorLocation(TCursorLocation location);
    TCursorType CursorType() const { return cursorType_; }
    void setCursorType(TCursorType type) { cursorType_ = type; }
    bool AutoCalcFields() const { return autoCalcFields_; }
    void setAutoCalcFields(bool on) { autoCalcFields_ = on; }
    bool EnableBCD() const { return enableBCD_; }
    void setEnableBCD(bool on) { enableBCD_ = on; }

    QString Filter() const { return filterText_; }
    void setFilter(const QString &text);
    bool Filtered() const { return filtered_; }
    void setFiltered(bool on);

    // Parameter values for the text's :name parameters.
    void setParameter(const QString &name, const QVariant &value) { parameters_.insert(name, value); }
    void clearParameters() { parameters_.clear(); }

    // The current row.
    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return visible_.empty(); }
    // 1-based; -1 when there is no current row.
    int RecNo() const { return current_ >= 0 ? current_ + 1 : -1; }
    void setRecNo(int recNo);
    // Visible rows; -1 while a server cursor has not reached the end.
    int RecordCount() const;

    // Fields of the open dataset.
    int FieldCount() const { return int(fields_.size()); }
    TField &Fields(int index) const;
    TField *FindField(const QString &name) const;
    TField &FieldByName(const QString &name) const;
    // What TField reads and writes: the field's name and type, and its value
    // at the current row (while editing, the value being edited; writing is
    // only allowed then).
    QString fieldName(int field) const { return store_.columnName(field); }
    TFieldType fieldType(int field) const { return store_.columnType(field); }
    QVariant fieldValue(int field) const;
    void setFieldValue(int field, const QVariant &value);

    // For a grid model: rows fetched so far that pass the filter, read by
    // index without moving the current row.
    int fetchedRowCount() const { return int(visible_.size()); }
    // Not while another operation works: a grid asks from its timers.
    bool canFetchMore() const { return Active() && !exhausted_ && !StatementTrace::anyWorking(); }
    void fetchMore() { fetchRows(PageSize); }
    // Null outside the fetched rows; the current row shows its edited values.
    QVariant rowValue(int row, int field) const;
    // rowValue for showing, with a long text cut and a blob as its size.
    CellPreview rowPreview(int row, int field, qsizetype maxChars) const;
    int currentRow() const { return current_; }
    // While inserting: the visible index the new row will take (-1 otherwise).
    int insertPosition() const;

    // Editing the current row.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();

    // Reads the rest of a streamed result, so that its session can run
    // another statement (SQLite runs both side by side: nothing to do).
    void readRestOfCursor();
    // Bytes held by the rows, for the benchmarks.
    std::size_t rowStoreBytes() const { return store_.bytesUsed(); }

signals:
    void activeChanged(bool active);
    void stateChanged(TDataSetState state);
    void currentRowChanged(int row);
    void fieldsChanged();                 // the field set (at open and close)
    void rowsReloaded();                  // the visible rows were rebuilt (filter)
    void rowsFetched(int first, int last); // a server cursor's page came in
    void rowChanged(int row);
    void fieldValueChanged(int field);    // while editing or inserting
    void rowInserted(int row);
    void rowRemoved(int row);

protected:
    // The property that holds the text, for "Missing %s property".
    virtual QString textPropertyName() const = 0;
    virtual bool textIsEmpty() const = 0;
    // The text that opens the dataset on this session; a table read by
    // name adds rowIdAlongside() as its last column when that is not empty.
    virtual QString openText(const Session &session) const = 0;
    // The table that edits go to, as SQL; false when the rows cannot be
    // written, with the reason in `why`.
    virtual bool baseTable(const Session &session, const QList<ColumnDescription> &columns, QString &sql,
                           QString &why) const = 0;
    // The table whose rows are read as they are, so that the engine's row
    // identity can be read alongside them (as SQL; empty for a query).
    virtual QString tableReadWhole(const Session &) const { return {}; }
    // The row identity column read after the fields, hidden from them, while
    // opening and open; empty when none is read.
    QString rowIdAlongside() const { return rowIdAlongside_; }
    [[noreturn]] void refuseWhileOpen() const;
    // Drops the prepared statement kept while Prepared is on (the text changed).
    void forgetPreparedStatement() { runner_.reset(); }
    // Runs the text as a command (the query's ExecSQL): rows affected.
    int execute(const QString &text);

private:
    class FilterRowView;

    void open();
    void close();
    void release();
    void buildColumns(const QSqlQuery &query);
    void fetchRows(qsizetype limit);
    void readRows(qsizetype limit);
    void fetchAll() { fetchRows(-1); }
    void rowArrived(int storeRow);
    void applyFilter(const ::Filter &filter);
    ::Filter compileFilter(const QString &text) const;
    void moveTo(int row, bool bof, bool eof);
    void checkBrowseMode();
    void requireActive() const;
    class RowWriter writer();
    void freeConnectionForWrite();
    Session &writeSession();
    QVariant rowIdOf(int storeRow) const;
    // Values as they go to the database: decimals rounded to their declared
    // scale where the engine keeps any digits given (SQLite).
    QList<QVariant> valuesToWrite() const;
    // A value read back after a write, in the column's stored form.
    QVariant storedForm(int column, const QVariant &value) const;
    void ensureRow(int row);
    void streamDone();
    // The shared connection the dataset is open on; nullptr when closed or
    // open on its own string.
    TADOConnection *openedOn() const;
    void setState(TDataSetState state);
    void startInsert(bool atEnd);

    ComponentLink link_;
    TCursorLocation cursorLocation_ = clUseClient;
    TCursorType cursorType_ = ctUnspecified;
    bool autoCalcFields_ = true;
    bool enableBCD_ = true;
    bool filtered_ = false;
    QString filterText_;
    QMap<QString, QVariant> parameters_;
    bool paramCheck_ = true;
    bool prepared_ = false;
    CommandRunner runner_;
    StatementTrace fetchTrace_; // the open's statement, while its rows come in
    TDataSetState state_ = dsInactive;
    Session *session_ = nullptr;
    std::unique_ptr<Session> private_;
    std::unique_ptr<Session> sideWriter_; // writes beside a half-read SQLite cursor
    std::unique_ptr<TADOConnection::Use> openUse_; // while open on the shared connection
    std::unique_ptr<TADOConnection::Use> linkUse_; // while open and linked to another one
    QMetaObject::Connection linkWatch_;
    std::shared_ptr<QSqlQuery> cursor_;
    std::unique_ptr<RowCursor> rows_; // reads cursor_'s rows until exhausted_
    bool exhausted_ = true;

    RowStore store_;
    QList<ColumnDescription> columns_; // the fields' columns as the session describes them
    std::vector<int> visible_;         // store rows that pass the filter, in order
    std::vector<bool> deleted_;
    ::Filter filter_;
    FilterUtf8Decoder filterDecoder_;
    std::vector<std::unique_ptr<TField>> fields_;
    int current_ = -1;
    bool bof_ = true, eof_ = true;

    // What the catalog tells of the base table (looked up once per open),
    // and the row identity of each stored row when one is read alongside.
    std::optional<RowIdentity> identity_;
    QString rowIdAlongside_;
    std::vector<QVariant> rowIds_;

    QList<QVariant> editValues_;
    QList<QVariant> originalValues_;
    int insertAt_ = -1;
    bool insertTouched_ = false; // a field of the new row was written
};
