// Nothing lost: random edits, inserts and deletes through a table dataset,
// with constraint violations and rows changed by a second connection mixed
// in, checked step by step against a model of what the table must hold;
// and the same for rows only the engine tells apart (twins in a keyless
// table, keys the database makes). Texts past 32767 characters and blobs
// ride along, so that a value cut, re-encoded or rewritten without being
// touched shows.
// The seed is fixed and printed; VETTREL_RANDOM_SEED tries another.
#include "data_access/tadotable.h"
#include "data_access/providers/open_session.h"
#include "data_access/errors.h"
#include "data_access/precise_time.h"
#include "data_access/providers/session.h"
#include "tests/data_access/engine_fixture.h"
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <functional>
#include <map>
#include <array>
#include <random>

using namespace vettrel;

namespace {

// Both connections of a Run work on this one table. The constructor drops and recreates it, and
// the destructor leaves it in place.
const QString Table = QStringLiteral("rb_rows");
constexpr int Steps = 2000;
constexpr int TwinSteps = 400;
// The order is a contract: it matches columnNames, the CREATE TABLE and the SELECT in
// checkDatabase, and insertDirect relies on it because its INSERT names no columns. The values
// double as field indexes of the dataset. ColumnCount sizes Row and must stay last.
enum Column { Id, Name, Qty, Note, Body, Data, Ts, ColumnCount };
const char *const columnNames[] = {"id", "name", "qty", "note", "body", "data", "ts"};

// A row as the table holds it; null cells are invalid QVariants.
using Row = std::array<QVariant, ColumnCount>;
using Rows = std::map<qint64, Row>;

// Brings a cell to one type per column, so that a generated value, a field of the dataset and a
// value read by QSqlQuery can be compared with ==, whatever type each source delivered.
QVariant normal(const QVariant &v, int column)
{
    // Typed nulls and invalid variants all become the invalid QVariant. An empty blob is not null
    // and goes on as an empty byte array, so NULL and empty stay different.
    if (v.isNull())
        return QVariant();
    if (column == Data)
        return v.toByteArray();
    // Microsecond timestamps compare as the engine's text, every digit kept.
    if (column == Ts)
        return v.typeId() == qMetaTypeId<PreciseTime>() ? v.value<PreciseTime>().text : v.toString();
    // What is left after the text columns is Id and Qty, both compared as 64-bit integers.
    return column == Name || column == Note || column == Body ? QVariant(v.toString()) : QVariant(v.toLongLong());
}

// Text for failure messages. The map is ordered by id, so the expected and the actual dump list
// their rows in the same order and can be read side by side.
QString show(const Rows &rows)
{
    QStringList out;
    for (const auto &[id, row] : rows) {
        QStringList cells;
        for (const QVariant &v : row) {
            if (v.isNull())
                cells << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::QByteArray || v.toString().size() > 40) // long: its size and checksum
                cells << QStringLiteral("[%1 %2]").arg(v.typeId() == QMetaType::QByteArray ? v.toByteArray().size() : v.toString().size())
                             .arg(qChecksum(v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8()));
            else
                cells << v.toString();
        }
        out << u'(' + cells.join(u", ") + u')';
    }
    return out.join(u' ');
}

// Drives one dataset and mirrors each write in two maps: model_ for the table, view_ for what the
// dataset should show. The two part only inside conflict(), when the other connection writes, and
// reopen() brings them together again. Each step ends by comparing the database with model_ and
// the dataset with view_. All choices come from one generator, so a seed repeats the run as long
// as the draws keep their order.
class Run {
public:
    // The order matters: the second connection makes and fills the table before the dataset opens
    // on it, and model_ is complete before reopen() copies it to view_.
    Run(const EngineProfile &engine, quint32 seed) : engine_(engine), random_(seed)
    {
        other_ = openSession(engine.connectionString, cmUnknown, std::nullopt);
        exec(QStringLiteral("DROP TABLE IF EXISTS ") + Table);
        exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL UNIQUE, "
                            "qty INTEGER CHECK (qty >= 0), note VARCHAR(40), body TEXT, data %2, ts %3)")
                 .arg(Table, engine.name == u"postgresql" ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"),
                      engine.name == u"postgresql" ? QStringLiteral("TIMESTAMP(6)") : QStringLiteral("DATETIME2(7)")));
        // Twelve rows with ids 1 to 12 and qty 3 to 36; note is NULL where i divides by 4, so in
        // rows 4, 8 and 12. The rows are put into the model first and inserted from there, so the
        // table starts out with the model's own values.
        for (int i = 1; i <= 12; ++i)
            addRow(model_, Row{qlonglong(i), freshName(), qlonglong(i * 3), i % 4 ? QVariant(QStringLiteral("n%1").arg(i)) : QVariant(),
                               freshValue(Body), freshValue(Data), freshValue(Ts)});
        for (const auto &[id, row] : model_)
            insertDirect(row);
        table_.setName(QStringLiteral("ADOTable1"));
        table_.setConnectionString(engine.connectionString);
        table_.setTableName(Table);
        reopen();
    }
    // The dataset is closed before the second connection. The table stays behind, for the next Run
    // to drop.
    ~Run()
    {
        table_.Close();
        other_->close();
    }

    // One random operation; false once a check failed.
    bool step(int n)
    {
        step_ = n;
        // The odds are 30 valid edits, 15 breaking edits, 15 inserts (one in three breaking), 15
        // deletes, 15 conflicts and 10 reopens in a hundred. Below four rows, a dice of 45 or more
        // means an insert. At exactly four, a dice of 60 to 74 is refused by the delete branch and
        // falls through to conflict(). So the view is not emptied, which someId() depends on.
        const int dice = pick(100);
        if (dice < 30)
            editRow(false);
        else if (dice < 45)
            editRow(true);
        else if (dice < 60 || view_.size() < 4)
            insertRow(pick(3) == 0);
        else if (dice < 75 && view_.size() > 4)
            deleteRow();
        else if (dice < 90)
            conflict();
        else
            reopen();
        // Both sides are compared in full after each operation, so a failure names the step that
        // caused it. Once a check has failed the comparisons are skipped, since the model may no
        // longer fit.
        return !failed_ && checkDatabase() && checkDataSet();
    }

    // Counts the refusals that were met, whether expected or not; nothingLost() uses it to see
    // that enough of them happened.
    int refusals() const { return refusals_; }

private:
    // Uniform over 0 to n - 1. n must be at least 1: the distribution is undefined for an upper
    // bound below its lower one.
    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random_)); }
    // The counter only goes up, so a fresh name cannot collide with an earlier one, and UNIQUE is
    // broken only where violation() means to break it.
    QString freshName() { return QStringLiteral("row-%1").arg(++names_); }
    // Stores the row under the id in its own cell and replaces a row already there. Cells are
    // normalised here, so the maps hold nothing that would compare unequal merely by type.
    static void addRow(Rows &rows, Row row)
    {
        for (int c = 0; c < ColumnCount; ++c)
            row[c] = normal(row[c], c);
        rows[row[Id].toLongLong()] = row;
    }

    // Only the first failure is reported; later ones usually follow from it. It does not throw, so
    // the calling operation runs on to its end and step() then returns false. The false result
    // lets checks write "return fail(...)".
    bool fail(const QString &what)
    {
        if (!failed_)
            QTest::qFail(qPrintable(QStringLiteral("step %1: %2").arg(step_).arg(what)), __FILE__, __LINE__);
        failed_ = true;
        return false;
    }

    // Runs a statement on the second connection. An error throws instead of going through fail(),
    // so nothing after it updates or compares the model as if the statement had run.
    void exec(const QString &sql, const QVariantList &binds = {})
    {
        QSqlQuery q = other_->newQuery(true, true);
        bool ok;
        if (binds.isEmpty()) {
            ok = q.exec(sql); // PostgreSQL prepares no DDL
        } else {
            // The values are bound by position, so binds must be in the order of the question
            // marks.
            ok = q.prepare(sql);
            for (const QVariant &v : binds)
                q.addBindValue(v);
            ok = ok && q.exec();
        }
        if (!ok)
            throw EOleException(sql + QStringLiteral(": ") + q.lastError().text());
    }
    // Nulls are bound with a type, because the invalid QVariant the model uses for NULL tells the
    // driver nothing about the parameter. The timestamp goes in as text, the form in which the
    // model holds it.
    void insertDirect(const Row &row)
    {
        exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?)").arg(Table),
             {row[Id], row[Name], row[Qty].isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : row[Qty],
              row[Note].isNull() ? QVariant(QMetaType::fromType<QString>()) : row[Note],
              row[Body].isNull() ? QVariant(QMetaType::fromType<QString>()) : row[Body],
              row[Data].isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : row[Data],
              row[Ts].isNull() ? QVariant(QMetaType::fromType<QString>()) : row[Ts]});
    }

    // The one place where changes made by the second connection enter view_. It must follow any
    // step that leaves the dataset showing rows the table no longer has in that form.
    void reopen()
    {
        table_.Close();
        table_.Open();
        view_ = model_;
    }

    // The dataset on the row with this id (it is in the view).
    void moveToId(qint64 id)
    {
        // Rows count from 0 in rowValue() and from 1 in setRecNo(), so a match at r = 0 is record
        // 1. Only rows already fetched are searched.
        for (int r = 0; r < table_.fetchedRowCount(); ++r)
            if (table_.rowValue(r, Id).toLongLong() == id) {
                table_.setRecNo(r + 1);
                return;
            }
        fail(QStringLiteral("row %1 not in the dataset").arg(id));
    }
    // Each row is equally likely. With ids 2, 5 and 9, a pick of 1 gives 5. The map must not be
    // empty, or pick() gets 0.
    qint64 someId(const Rows &rows)
    {
        auto it = rows.begin();
        std::advance(it, pick(int(rows.size())));
        return it->first;
    }
    // Ids come from 1 to 400, small enough for the id of a deleted row to come back later. Both
    // maps are asked, so the result is neither in the table nor shown by the dataset. The loop
    // needs at least one such id to end.
    qint64 freeId()
    {
        qint64 id;
        do
            id = 1 + pick(400);
        while (model_.count(id) || view_.count(id));
        return id;
    }

    // Values that violate a constraint for a row other than `self`.
    std::pair<int, QVariant> violation(qint64 self)
    {
        // Draws until a violation is usable. The key and name cases need another row that is in
        // the table and also shown by the dataset; when the draw hits `self` or no such row, the
        // loop draws again, and the NULL name or the negative qty can end it in any state. An
        // insert passes -1 as `self`, which matches no row because ids start at 1.
        for (;;) {
            switch (pick(4)) {
            case 0: return {Name, QVariant()};                 // NOT NULL
            case 1: return {Qty, qlonglong(-1 - pick(5))};     // CHECK
            default: {
                const qint64 other = someId(model_);
                if (other == self || !view_.count(other) || model_.size() < 2)
                    continue;
                return pick(2) ? std::pair<int, QVariant>{Id, other}                   // PRIMARY KEY
                               : std::pair<int, QVariant>{Name, model_.at(other)[Name]}; // UNIQUE
            }
            }
        }
    }
    // Id and Name are never null here, so a fresh row is valid. The others are NULL now and then:
    // qty and ts one time in five, note in four, data in three, body in six.
    QVariant freshValue(int column)
    {
        switch (column) {
        // An edit that draws this column moves its row to a new primary key, which commitEdit()
        // has to follow.
        case Id: return freeId();
        case Name: return freshName();
        case Qty: return pick(5) ? QVariant(qlonglong(pick(1000))) : QVariant();
        case Body: return pick(3) ? QVariant(longText()) : pick(2) ? QVariant(QStringLiteral("short")) : QVariant();
        case Data: return pick(3) ? QVariant(blob()) : QVariant();
        case Ts: // microseconds whose last digit is not 0, so the engine's text shows all six
            // Days stop at 28, so each month is valid. For the fraction, picks of 123 and 4 give
            // 10 * 123 + 1 + 4 = 1235, padded to "001235".
            return pick(5) ? QVariant(QStringLiteral("2026-%1-%2 %3:%4:%5.%6")
                                          .arg(1 + pick(12), 2, 10, QChar(u'0')).arg(1 + pick(28), 2, 10, QChar(u'0'))
                                          .arg(pick(24), 2, 10, QChar(u'0')).arg(pick(60), 2, 10, QChar(u'0'))
                                          .arg(pick(60), 2, 10, QChar(u'0'))
                                          .arg(10 * pick(100000) + 1 + pick(9), 6, 10, QChar(u'0')))
                           : QVariant();
        default: return pick(4) ? QVariant(QStringLiteral("v%1").arg(pick(100000))) : QVariant();
        }
    }

    // Past the 32767 characters of a default line editor, in one to three
    // bytes of UTF-8 a character, with pairs of UTF-16 units among them.
    QString longText()
    {
        // The pieces are appended whole, so a surrogate pair is not split at the end of the text.
        // The line breaks and the tab show whether control characters come back unchanged.
        static const QString pieces[] = {QStringLiteral("abc "), QStringLiteral("Жёлудь "), QStringLiteral("\u20AC\U0001F600"),
                                         QStringLiteral("\r\n\t")};
        // The step number in front makes texts from different steps differ from their first
        // characters on.
        QString t = QStringLiteral("%1:").arg(step_);
        // Sizes count UTF-16 units. The limit is drawn anew on each pass, so the text has at least
        // 32768 units and the loop is over by 36767 units at the latest, plus what the last piece
        // adds.
        while (t.size() < 32768 + pick(4000))
            t += pieces[pick(4)];
        return t;
    }
    // Bytes of every value, most of them no UTF-8 at all; now and then empty.
    QByteArray blob()
    {
        // One blob in six is empty, the others have 1 to 40000 bytes. The buffer starts
        // uninitialised and the loop below fills each byte of it.
        QByteArray b(pick(6) ? 1 + pick(40000) : 0, Qt::Uninitialized);
        for (char &c : b)
            c = char(pick(256));
        return b;
    }

    // Assigns all fields, also those whose value is the same as before. conflict() relies on this:
    // a column set to the value it already shows must not count as changed when the row is posted.
    void set(const Row &row)
    {
        for (int c = 0; c < ColumnCount; ++c) {
            if (c == Ts && !row[c].isNull())
                table_.Fields(c).setAsString(row[c].toString()); // as typed into the grid
            else
                table_.Fields(c).setValue(row[c]);
        }
    }
    // After a refused Post: still editing, and the fields hold what the user gave.
    bool refusedKeeps(const Row &given, TDataSetState state, const char *what)
    {
        // Counted before the checks, so a refusal that lost the user's input still counts.
        // Cancelling is left to the caller, because a breaking edit may go on from here and post
        // again.
        ++refusals_;
        if (table_.State() != state)
            return fail(QStringLiteral("%1: the refusal left state %2").arg(what).arg(table_.State()));
        // Both sides are normalised, since a field may return another type than the one it was
        // given. A timestamp set as text is compared as text.
        for (int c = 0; c < ColumnCount; ++c)
            if (normal(table_.Fields(c).Value(), c) != normal(given[c], c))
                return fail(QStringLiteral("%1: field %2 holds %3 instead of the user's %4")
                                .arg(what, columnNames[c], table_.Fields(c).AsString(), given[c].toString()));
        return true;
    }
    // Posts what is being edited; true when the engine refused it.
    bool postRefused(QString *message = nullptr)
    {
        // Only EOleException counts as a refusal; any other exception leaves step() and ends the
        // run. An empty message is a failure of its own, but the post still counts as refused.
        try {
            table_.Post();
            return false;
        } catch (const EOleException &e) {
            if (message)
                *message = e.message();
            if (e.message().isEmpty())
                fail(QStringLiteral("a refusal without a message"));
            return true;
        }
    }

    // A valid edit must go through. A breaking one must be refused with the input kept, and is
    // then either cancelled, which leaves both maps alone, or mended and posted.
    void editRow(bool breakIt)
    {
        const qint64 id = someId(view_);
        moveToId(id);
        table_.Edit();
        // Starts from the row as shown and redraws each column half of the time. At times none is
        // redrawn, and posting an unchanged row must be accepted as well.
        Row wanted = view_.at(id);
        for (int c = 0; c < ColumnCount; ++c)
            if (pick(2))
                wanted[c] = freshValue(c);
        // The violation is laid over the fresh values last, so that none of them can replace it.
        if (breakIt) {
            const auto [column, value] = violation(id);
            wanted[column] = value;
        }
        set(wanted);
        if (!breakIt) {
            QString message;
            if (postRefused(&message))
                fail(QStringLiteral("a valid edit of row %1 was refused: %2").arg(id).arg(message.left(300)));
            commitEdit(id, wanted);
            return;
        }
        if (!postRefused()) {
            fail(QStringLiteral("an edit violating a constraint was accepted: %1").arg(show({{id, wanted}})));
            return;
        }
        if (!refusedKeeps(wanted, dsEdit, "edit"))
            return;
        // Half of the refused edits are dropped here. Neither map changes, so the checks at the
        // end of the step prove that the refusal wrote nothing.
        if (pick(2)) {
            table_.Cancel();
            return;
        }
        // The user mends the offending values and posts again.
        for (int c : {Id, Name, Qty})
            if (c == Qty ? wanted[c].toLongLong() < 0 : (wanted[c].isNull() || wanted[c] != view_.at(id)[c]))
                wanted[c] = freshValue(c);
        set(wanted);
        // Mending does not know which column was at fault: it redraws an id or name that is null
        // or differs from the row shown, and a negative qty. All other values stay as first given
        // and must reach the table with this second post.
        if (postRefused())
            fail(QStringLiteral("the mended edit of row %1 was refused").arg(id));
        commitEdit(id, wanted);
    }
    // The old id is erased first because the edit may have changed it: when row 5 becomes row 9,
    // adding alone would leave 5 in the maps. Both maps change, since a posted edit shows in the
    // table and in the dataset.
    void commitEdit(qint64 id, const Row &wanted)
    {
        for (Rows *rows : {&model_, &view_}) {
            rows->erase(id);
            addRow(*rows, wanted);
        }
    }

    // Append and Insert differ in where the new row goes. The maps are keyed by id, so that
    // position is not checked, only that the row is there once with its values.
    void insertRow(bool breakIt)
    {
        if (pick(2))
            table_.Append();
        else
            table_.Insert();
        // Braces evaluate their items from left to right, so the random draws happen in a fixed
        // order and the seed stays repeatable.
        Row wanted{freeId(), freshName(), freshValue(Qty), freshValue(Note), freshValue(Body), freshValue(Data),
                   freshValue(Ts)};
        if (breakIt) {
            const auto [column, value] = violation(-1);
            wanted[column] = value;
        }
        set(wanted);
        if (!breakIt) {
            if (postRefused())
                fail(QStringLiteral("a valid insert was refused"));
            addRow(model_, wanted);
            addRow(view_, wanted);
            return;
        }
        if (!postRefused()) {
            // The key 0 only serves to hand a single row to show(); the ids printed come from the
            // cells.
            fail(QStringLiteral("an insert violating a constraint was accepted: %1").arg(show({{0, wanted}})));
            return;
        }
        // Cancel drops the refused row. The maps were not touched, so the step's checks show
        // whether anything of it was left behind.
        if (refusedKeeps(wanted, dsInsert, "insert"))
            table_.Cancel();
    }

    // Nothing else has changed the row, so the delete has to work; a refusal would throw out of
    // step() and end the run.
    void deleteRow()
    {
        const qint64 id = someId(view_);
        moveToId(id);
        table_.Delete();
        model_.erase(id);
        view_.erase(id);
    }

    // A second connection changes a row the dataset shows; then the dataset
    // writes that row.
    void conflict()
    {
        const qint64 id = someId(view_);
        if (!model_.count(id))
            return;
        // The other connection deletes the row (0), gives it a new id (1) or changes one cell (2).
        // model_ follows at once while view_ keeps the old row, as the dataset has not read it
        // again.
        const int kind = pick(3);
        Row theirs = model_.at(id);
        int theirColumn = Note;
        if (kind == 0) {
            exec(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(Table), {id});
            model_.erase(id);
        } else if (kind == 1) {
            // For the dataset, a row with a new key is as gone as a deleted one: its old id finds
            // nothing. The new id is in neither map, so it cannot be mistaken for a row still
            // shown.
            theirs[Id] = freeId();
            exec(QStringLiteral("UPDATE %1 SET id = ? WHERE id = ?").arg(Table), {theirs[Id], id});
            model_.erase(id);
            addRow(model_, theirs);
        } else {
            // Each writer has its own range of quantities: 0 to 999 for ordinary values, 1000 to
            // 1999 for the other connection, 2000 to 2499 for the dataset in this step. The notes
            // differ by their prefix. A wrong value in a dump thus tells who wrote it.
            theirColumn = pick(2) ? Qty : Note;
            theirs[theirColumn] = theirColumn == Qty ? QVariant(qlonglong(1000 + pick(1000)))
                                                     : QVariant(QStringLiteral("theirs-%1").arg(step_));
            exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(Table, columnNames[theirColumn]),
                 {theirs[theirColumn], id});
            addRow(model_, theirs);
        }
        moveToId(id);
        const bool gone = kind != 2;
        if (pick(4) == 0) { // delete: by key, refused only when the row is gone
            // A change of a cell by the other connection does not stop a delete, so only a row
            // that is gone may be refused. Where the delete goes through, the row leaves both
            // maps.
            try {
                table_.Delete();
                if (gone)
                    fail(QStringLiteral("deleting row %1, gone on the other connection, was accepted").arg(id));
                model_.erase(id);
                view_.erase(id);
            } catch (const EOleException &) {
                ++refusals_;
                if (!gone)
                    fail(QStringLiteral("deleting row %1 was refused").arg(id));
            }
            reopen();
            return;
        }
        // Edit: our column is theirs (a clash unless the row is gone anyway) or another one.
        const int ourColumn = pick(2) ? theirColumn : (theirColumn == Qty ? Note : Qty);
        table_.Edit();
        Row wanted = view_.at(id);
        // Never the value the dataset shows, so that Post has something to write.
        wanted[ourColumn] = ourColumn == Qty ? QVariant(qlonglong(2000 + pick(500))) : QVariant(QStringLiteral("ours-%1").arg(step_));
        set(wanted);
        QString message;
        // If they changed note and we change qty, the post must be accepted, although the note
        // shown is out of date. If both changed note, or the row is gone, it must be refused.
        const bool clash = gone || ourColumn == theirColumn;
        if (!postRefused(&message)) {
            if (clash)
                fail(QStringLiteral("an edit of row %1 overwrote the other connection's change of %2")
                         .arg(id).arg(columnNames[theirColumn]));
            // Built from model_, which already has their change, plus our one cell. Taking
            // `wanted` instead would expect their value to be overwritten by the old one the
            // dataset showed.
            Row merged = model_.at(id);
            merged[ourColumn] = wanted[ourColumn];
            addRow(model_, merged);
        } else {
            if (!clash)
                fail(QStringLiteral("an edit of row %1 was refused: %2").arg(id).arg(message));
            if (refusedKeeps(wanted, dsEdit, "edit after a change elsewhere"))
                table_.Cancel();
        }
        // After an accepted post the dataset need not show their cell, and after a refused one it
        // still has the old row. Reading afresh makes the comparison with view_ valid again.
        reopen();
    }

    bool same(const Rows &expected, const Rows &actual, const char *where)
    {
        if (expected == actual)
            return true;
        return fail(QStringLiteral("%1 holds\n  %2\nexpected\n  %3").arg(where, show(actual), show(expected)));
    }
    // Reads through the second connection, so a write counts only once it can be seen outside the
    // dataset's own connection. The timestamp is cast to text by the engine, which keeps the
    // driver's date type and its precision out of the comparison.
    bool checkDatabase()
    {
        QSqlQuery q = other_->newQuery(true, true);
        if (!q.exec(QStringLiteral("SELECT id, name, qty, note, body, data, CAST(ts AS TEXT) FROM %1").arg(Table)))
            return fail(q.lastError().text());
        Rows actual;
        while (q.next()) {
            Row row;
            for (int c = 0; c < ColumnCount; ++c)
                row[c] = normal(q.value(c), c);
            addRow(actual, row);
        }
        return same(model_, actual, "the database");
    }
    bool checkDataSet()
    {
        // Each operation has to end with its edit posted or cancelled; a row still being edited
        // would hide what the dataset really holds.
        if (table_.State() != dsBrowse)
            return fail(QStringLiteral("the dataset is left in state %1").arg(table_.State()));
        Rows actual;
        for (int r = 0; r < table_.fetchedRowCount(); ++r) {
            Row row;
            for (int c = 0; c < ColumnCount; ++c)
                row[c] = normal(table_.rowValue(r, c), c);
            addRow(actual, row);
        }
        // Rows with the same id fall together in the map. Thirteen fetched rows with id 5 among
        // them twice give twelve entries, which could equal view_ and pass unnoticed without this
        // count.
        if (int(actual.size()) != table_.fetchedRowCount())
            return fail(QStringLiteral("the dataset shows a row twice"));
        return same(view_, actual, "the dataset");
    }

    EngineProfile engine_;
    // One generator serves all choices. An added, removed or reordered draw changes everything
    // that follows it, so a seed noted earlier then stands for another run.
    std::mt19937 random_;
    // Makes the table, plays the second user in conflict() and reads the table back for the
    // checks.
    std::unique_ptr<Session> other_;
    TADOTable table_;
    Rows model_; // what the table holds
    Rows view_;  // what the dataset shows: the model as of its last open, plus its own writes
    int names_ = 0, step_ = 0, refusals_ = 0;
    // Stays true once set; step() then returns false and the caller ends the run.
    bool failed_ = false;
};

// Rows that only their engine can tell apart: a keyless table whose rows
// come in identical pairs (values from a small set), or a table whose key
// the database makes. Each edit, insert and delete must change exactly the
// row picked, or, where nothing tells twins apart, be refused and change
// nothing; a new row shows the key it was given.
class TwinRun {
public:
    // Passed through the test data as an int and cast back in twins().
    enum Kind { Keyless, Generated };

    TwinRun(const EngineProfile &engine, Kind kind, quint32 seed) : kind_(kind), random_(seed)
    {
        other_ = openSession(engine.connectionString, cmUnknown, std::nullopt);
        // Tests for a part of the name, so a name such as "odbc-postgresql" gets the SERIAL key
        // too.
        const bool pg = engine.name.contains(u"postgresql");
        exec(QStringLiteral("DROP TABLE IF EXISTS rb_twins"));
        exec(kind == Keyless ? QStringLiteral("CREATE TABLE rb_twins (a INTEGER, b VARCHAR(10))")
                             : QStringLiteral("CREATE TABLE rb_twins (id %1, a INTEGER, b VARCHAR(10))")
                                   .arg(pg ? u"SERIAL PRIMARY KEY" : u"INTEGER PRIMARY KEY AUTOINCREMENT"));
        // i % 2 gives a, and b is x for i % 4 below 2: rows 0 to 3 are 0|x, 1|x, 0|y and 1|y, and
        // rows 4 to 7 repeat them. So each row starts with exactly one twin, apart from its key.
        for (int i = 0; i < 8; ++i)
            exec(QStringLiteral("INSERT INTO rb_twins (a, b) VALUES (%1, '%2')").arg(i % 2).arg(i % 4 < 2 ? 'x' : 'y'));
        identifies_ = true; // every engine reads a row identity alongside (psqlODBC: ctid, as PostgreSQL's own)
        table_.setName(QStringLiteral("ADOTable1"));
        table_.setConnectionString(engine.connectionString);
        table_.setTableName(QStringLiteral("rb_twins"));
        table_.Open();
        // Read back instead of computed, because the keys are made by the database.
        model_ = databaseRows();
    }
    ~TwinRun()
    {
        table_.Close();
        other_->close();
    }

    bool step(int n)
    {
        step_ = n;
        // Of a hundred steps about 45 edit, 25 insert, 25 delete and 5 reopen. With fewer than
        // three rows a dice of 45 or more inserts, so deletes leave at least two rows.
        const int dice = pick(100);
        if (dice < 45 && table_.fetchedRowCount() > 0)
            edit();
        else if (dice < 70 || table_.fetchedRowCount() < 3)
            insert();
        else if (dice < 95)
            remove();
        else
            reopen();
        // One model serves both comparisons, as no other connection changes rows here.
        return !failed_ && same(model_, databaseRows(), "the database") && same(model_, dataSetRows(), "the dataset");
    }
    int refusals() const { return refusals_; }

private:
    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random_)); }
    // A generated key takes column 0 and moves a to 1 and b to 2; without a key they are 0 and 1.
    int first() const { return kind_ == Generated ? 1 : 0; } // the column of a
    // With two values here and two in b() there are only four different rows, so twins keep
    // arising through the whole run.
    QVariant a() { return qlonglong(pick(2)); }
    QVariant b() { return pick(2) ? QStringLiteral("x") : QStringLiteral("y"); }
    static QString text(const QVariant &v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); }

    bool fail(const QString &what)
    {
        if (!failed_)
            QTest::qFail(qPrintable(QStringLiteral("step %1: %2").arg(step_).arg(what)), __FILE__, __LINE__);
        failed_ = true;
        return false;
    }
    void exec(const QString &sql)
    {
        QSqlQuery q = other_->newQuery(true, true);
        if (!q.exec(sql))
            throw EOleException(sql + QStringLiteral(": ") + q.lastError().text());
    }
    // Rows as "id|a|b" (or "a|b"), sorted: twins stay twins.
    QStringList databaseRows()
    {
        QSqlQuery q = other_->newQuery(true, true);
        if (!q.exec(kind_ == Generated ? QStringLiteral("SELECT id, a, b FROM rb_twins") : QStringLiteral("SELECT a, b FROM rb_twins")))
            fail(q.lastError().text());
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c)
                cells << text(q.value(c));
            out << cells.join(u'|');
        }
        // The SELECT asks for no order, so both sides are sorted before they are compared. A list
        // keeps duplicates, which a map or set would fold into one.
        out.sort();
        return out;
    }
    // Gives the same text as databaseRows() for the same row. While a row is being edited it shows
    // the pending values, which edit() uses to see whether there is anything to write.
    QString dataSetRow(int r) const
    {
        QStringList cells;
        for (int c = 0; c < table_.FieldCount(); ++c)
            cells << text(table_.rowValue(r, c));
        return cells.join(u'|');
    }
    QStringList dataSetRows()
    {
        if (table_.State() != dsBrowse)
            fail(QStringLiteral("the dataset is left in state %1").arg(table_.State()));
        QStringList out;
        for (int r = 0; r < table_.fetchedRowCount(); ++r)
            out << dataSetRow(r);
        out.sort();
        return out;
    }
    bool same(const QStringList &expected, const QStringList &actual, const char *where)
    {
        if (expected == actual)
            return true;
        return fail(QStringLiteral("%1 holds\n  %2\nexpected\n  %3").arg(where, actual.join(u' '), expected.join(u' ')));
    }
    // Whether the row can be told from every other row.
    bool identified(const QString &row) const { return identifies_ || model_.count(row) == 1; }
    // Runs the write and compares its outcome with `expected`: an unexpected refusal, an expected
    // one with another message and a missing one are all failures. The result says what really
    // happened, so the caller either cancels or updates the model.
    bool refused(const std::function<void()> &write, bool expected, const char *what)
    {
        try {
            write();
        } catch (const EOleException &e) {
            ++refusals_;
            if (!expected)
                fail(QStringLiteral("%1 refused: %2").arg(what, e.message()));
            else if (e.message() != QStringLiteral("Insufficient key column information for updating or refreshing."))
                fail(QStringLiteral("%1 refused with: %2").arg(what, e.message()));
            return true;
        }
        if (expected)
            fail(QStringLiteral("%1 of a row with a twin went through").arg(what));
        return false;
    }

    void edit()
    {
        const int r = pick(table_.fetchedRowCount());
        table_.setRecNo(r + 1);
        // Taken before the fields change, since afterwards the text of the old row can no longer
        // be read from the dataset.
        const QString before = dataSetRow(r);
        table_.Edit();
        table_.Fields(first()).setValue(a());
        table_.Fields(first() + 1).setValue(b());
        const bool writes = dataSetRow(r) != before; // the same values again: nothing to write
        if (refused([&] { table_.Post(); }, writes && !identified(before), "an edit")) {
            table_.Cancel();
            return;
        }
        // Takes out one of the equal entries. With 0|x twice in the model and one edited to 1|y,
        // 0|x and 1|y must remain; had the engine updated both twins, the database would show 1|y
        // twice and fail the check.
        model_.removeOne(before);
        // The new text comes from the dataset, found by its current record after the post. The
        // comparison with the database then proves that the dataset shows what was written.
        model_ << dataSetRow(table_.RecNo() - 1);
        model_.sort();
    }
    void insert()
    {
        if (pick(2))
            table_.Append();
        else
            table_.Insert();
        table_.Fields(first()).setValue(a());
        table_.Fields(first() + 1).setValue(b());
        table_.Post();
        // Read after the post, when a generated key should be in the row. A key that is missing
        // fails just below; a wrong one fails against the database at the end of the step.
        const QString row = dataSetRow(table_.RecNo() - 1);
        if (kind_ == Generated && table_.Fields(0).IsNull())
            fail(QStringLiteral("a new row shows no key"));
        model_ << row;
        model_.sort();
    }
    void remove()
    {
        const int r = pick(table_.fetchedRowCount());
        table_.setRecNo(r + 1);
        // Kept before the delete, because index r means another row, or none, afterwards. Only one
        // equal entry leaves the model, so a delete that took both twins shows as a missing row.
        const QString row = dataSetRow(r);
        if (!refused([&] { table_.Delete(); }, !identified(row), "a delete"))
            model_.removeOne(row);
    }
    // The model stays as it is: what the dataset reads afresh must match the rows it had before.
    void reopen()
    {
        table_.Close();
        table_.Open();
    }

    Kind kind_;
    std::mt19937 random_;
    std::unique_ptr<Session> other_;
    TADOTable table_;
    QStringList model_; // what the table holds, sorted
    // While this is true, identified() holds for every row, so any refusal is a failure. If it
    // were false, edits and deletes of a row whose text occurs more than once in the model would
    // have to be refused.
    bool identifies_ = true;
    int step_ = 0, refusals_ = 0;
    bool failed_ = false;
};

// An unset, empty or unreadable value, or one too large for 32 bits, leaves `given` false and the
// fixed seed is used. An explicit 0 is a seed like any other.
quint32 randomSeed()
{
    bool given = false;
    const quint32 seed = qEnvironmentVariable("VETTREL_RANDOM_SEED").toUInt(&given);
    return given ? seed : 20261222;
}

} // namespace

// Runs each data row with its own Run or TwinRun, so no state passes from one engine to the next
// except the temporary folder and what the database keeps.
class TestRandomEdits : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8()); // the embedded engine's catalogs
    }

    void nothingLost_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }
    void nothingLost()
    {
        QFETCH(QString, engine);
        const EngineProfile profile = engineNamed(engine, dir_.path());
        if (!profile.skipReason.isEmpty())
            VETTREL_SKIP_MISSING_ENGINE(profile.skipReason);
        const quint32 seed = randomSeed();
        qInfo("seed %u (set VETTREL_RANDOM_SEED to try another)", seed);
        // Declared outside the try so that the handler can name the step. A failure at step 0
        // comes from the constructor, before any random operation.
        int n = 0;
        try {
            Run run(profile, seed);
            for (n = 1; n <= Steps; ++n)
                if (!run.step(n))
                    return;
            // 2000 steps must give more than 200 refusals. The breaking edits alone, 15 in a
            // hundred, bring about 300, so a lower count means that the dice or the violations
            // have stopped working.
            QVERIFY(run.refusals() > Steps / 10); // the failures were really injected
        } catch (const Exception &e) {
            QFAIL(qPrintable(QStringLiteral("step %1: unexpected failure: %2").arg(n).arg(e.message())));
        }
    }

    void twins_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("kind");
        // Five engines with two kinds each give ten data rows; an engine that is not available is
        // skipped in twins().
        for (const char *engine : {"sqlite", "embedded", "postgresql", "odbc-sqlite", "odbc-postgresql"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 keyless").arg(QLatin1String(engine))))
                << QString::fromLatin1(engine) << int(TwinRun::Keyless);
            QTest::newRow(qPrintable(QStringLiteral("%1 generated key").arg(QLatin1String(engine))))
                << QString::fromLatin1(engine) << int(TwinRun::Generated);
        }
    }
    void twins()
    {
        QFETCH(QString, engine);
        QFETCH(int, kind);
        const EngineProfile profile = engineNamed(engine, dir_.path());
        if (!profile.skipReason.isEmpty())
            VETTREL_SKIP_MISSING_ENGINE(profile.skipReason);
        const quint32 seed = randomSeed();
        qInfo("seed %u (set VETTREL_RANDOM_SEED to try another)", seed);
        int n = 0;
        try {
            // Constructed inside the try, so an error while making or opening the table is
            // reported as step 0, and the connections are closed before the handler runs.
            TwinRun run(profile, TwinRun::Kind(kind), seed);
            for (n = 1; n <= TwinSteps; ++n)
                if (!run.step(n))
                    return;
        } catch (const Exception &e) {
            QFAIL(qPrintable(QStringLiteral("step %1: unexpected failure: %2").arg(n).arg(e.message())));
        }
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestRandomEdits)
#include "test_random_edits.moc"
