#pragma once
// What the query and the table share: the link, the open and close, the
// rows (all fetched at open for a client cursor, page by page for a server
// cursor), the current row, the filter and editing. The rows live in
// FetchedRows, the row being edited in RowEditor, both behind the private
// pointer, so that this header changes only with the component's interface.
#include "data_access/enums.h"
#include "data_access/row_source.h"
#include "data_access/tfield.h"
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>

namespace vettrel {

class Session;
class TADOConnection;
struct ColumnDescription;

enum TDataSetState { dsInactive = 0, dsBrowse, dsEdit, dsInsert };

class TCustomADODataSet : public QObject, public RowSource {
    Q_OBJECT
public:
    // Rows fetched at a time by a server cursor.
    static constexpr int PageSize = 256;

    explicit TCustomADODataSet(QObject *parent = nullptr);
    ~TCustomADODataSet() override;

    QString Name() const { return objectName(); }
    void setName(const QString &name) { setObjectName(name); }

    // Link (linking is accepted while open; a new own string is not).
    TADOConnection *Connection() const;
    void setConnection(TADOConnection *connection);
    QString ConnectionString() const;
    void setConnectionString(const QString &text);

    bool ParamCheck() const;
    void setParamCheck(bool on);
    bool Prepared() const;
    void setPrepared(bool on);

    bool Active() const { return State() != dsInactive; }
    void setActive(bool on);
    void Open() { setActive(true); }
    void Close() { setActive(false); }
    TDataSetState State() const;

    TCursorLocation CursorLocation() const;
    void setCursorLocation(TCursorLocation location);
    TCursorType CursorType() const;
    void setCursorType(TCursorType type);
    bool AutoCalcFields() const;
    void setAutoCalcFields(bool on);
    bool EnableBCD() const;
    void setEnableBCD(bool on);

    QString Filter() const;
    void setFilter(const QString &text);
    bool Filtered() const;
    void setFiltered(bool on);

    // Parameter values for the text's :name parameters.
    void setParameter(const QString &name, const QVariant &value);
    void clearParameters();

    // The current row.
    void First();
    void Next();
    void Prior();
    void Last();
    int MoveBy(int distance);
    bool Bof() const;
    bool Eof() const;
    bool IsEmpty() const { return fetchedRowCount() == 0; }
    // 1-based; -1 when there is no current row.
    int RecNo() const;
    void setRecNo(int recNo);
    // Visible rows; -1 while a server cursor has not reached the end.
    int RecordCount() const;

    // Fields of the open dataset.
    int FieldCount() const;
    TField &Fields(int index) const;
    TField *FindField(const QString &name) const;
    TField &FieldByName(const QString &name) const;
    // What TField reads and writes: the field's name and type, and its value
    // at the current row (while editing, the value being edited; writing is
    // only allowed then).
    QString fieldName(int field) const;
    TFieldType fieldType(int field) const;
    QVariant fieldValue(int field) const;
    void setFieldValue(int field, const QVariant &value);

    // The rows as a grid reads them.
    int fetchedRowCount() const override;
    bool canFetchMore() const override;
    void fetchMore() override { fetchRows(PageSize); }
    QVariant rowValue(int row, int field) const override;
    CellPreview rowPreview(int row, int field, qsizetype maxChars) const override;
    int currentRow() const override;
    int insertPosition() const override;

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
    std::size_t rowStoreBytes() const;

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
    // The table that edits go to, as SQL (empty: each field to the base
    // table the engine names for it); false when the rows cannot be
    // written, with the reason in `why`.
    virtual bool baseTable(const Session &session, const QList<ColumnDescription> &columns, QString &sql,
                           QString &why) const = 0;
    // The table whose rows are read as they are, so that the engine's row
    // identity can be read alongside them (as SQL; empty for a query).
    virtual QString tableReadWhole(const Session &) const { return {}; }
    // The row identity read after the fields (as SQL), hidden from them,
    // while opening and open; empty when none is read.
    QString rowIdAlongside() const;
    [[noreturn]] void refuseWhileOpen() const;
    // Drops the prepared statement kept while Prepared is on (the text changed).
    void forgetPreparedStatement();
    // Runs the text as a command (the query's ExecSQL): rows affected.
    int execute(const QString &text);

private:
    struct Private;

    void open();
    void close();
    void release();
    void fetchRows(qsizetype limit);
    void fetchAll() { fetchRows(-1); }
    void ensureRow(int row);
    // ensureRow for a move to `row`: refused when a failure cut the rows off before it.
    void readOnTo(int row);
    [[noreturn]] void refuseCutShort() const;
    void refilter(bool filtered, const QString &text);
    void moveTo(int row, bool bof, bool eof);
    void moveToFirst();
    void checkBrowseMode();
    void requireActive() const;
    // Settles where the fields are written, with the connection freed for
    // the writes to come.
    void placeFields();
    void freeConnectionForWrite();
    void setState(TDataSetState state);
    void startInsert(bool atEnd);
    // The user's transaction ended: rows read or written inside it may be
    // gone (a ROLLBACK, or a COMMIT of an aborted one), so they are read
    // again, at once or once the edit or the running text is over.
    void transactionEnded();
    void noteTransaction();
    void readAgainIfPending();

    std::unique_ptr<Private> d;
};

} // namespace vettrel
