// The data grid driven as a person drives it (clicks and keys on a real
// TDBGrid bound to a real TDataSource), on the embedded engine and on
// PostgreSQL; every change is checked in the database itself.
#include "tests/data_controls/grid_fixture.h"

#include "data_controls/tdbgriddelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QtTest>
#include <functional>

using namespace vettrel;

namespace {
// Compared as a whole by lostRowConflict, so any change to this wording in the data access code
// fails that test.
const QString LostRow =
    QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read.");

// Columns of gr_items.
enum { Id, Name, Amount, Qty, Born };

// Goes through scalar and its private session, so a value still pending in the grid's edit does
// not show up here. Tests use it to tell what was posted from what the grid merely displays.
QString nameOf(const EngineProfile &e, int id)
{
    return scalar(e, QStringLiteral("SELECT name FROM gr_items WHERE id = %1").arg(id)).toString();
}
// The table name is pasted into the SQL text, since an identifier cannot be a bound value; pass
// fixed names only.
int countOf(const EngineProfile &e, const QString &table = QStringLiteral("gr_items"))
{
    return scalar(e, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

// The region a widget painted since `region` was last cleared.
class PaintSpy : public QObject {
public:
    // Grows by union with every paint event and never shrinks by itself, so the user assigns an
    // empty QRegion before the step to be measured.
    QRegion region;
    // For a scrolling view pass its viewport(): that is the widget that gets the paint events, not
    // the view itself.
    explicit PaintSpy(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        // False lets the event go on to the widget, which paints as usual. True would swallow the
        // paint.
        return false;
    }
};

// The column must be called "engine", because USE_GRID_ENGINE fetches it under that name in the
// test function.
void engineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

// Each engine with a flag on and off.
void engineFlagRows(const char *flag, const char *on, const char *off)
{
    QTest::addColumn<QString>("engine");
    // The flag text becomes the column name, so the test has to QFETCH a bool of exactly that
    // name, for instance "yes" in deleteAsksFirst.
    QTest::addColumn<bool>(flag);
    // Two engines by two states make four rows, such as "sqlite, on" and "postgresql, off".
    for (const char *engine : {"sqlite", "postgresql"}) {
        QTest::addRow("%s, %s", engine, on) << QString::fromLatin1(engine) << true;
        QTest::addRow("%s, %s", engine, off) << QString::fromLatin1(engine) << false;
    }
}
}

// Qt Test calls each slot once per row of its _data twin, or once if it has none. The tests share
// nothing but dir_: each makes its tables afresh and builds its own GridRig, so they can run
// singly and in any order.
class TestGrid : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test; if it fails, Qt Test runs none of the others, which need dir_ to
    // look up an engine.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void columnsRowsAndLook_data() { engineRows(); }
    void columnsRowsAndLook();
    void bindingFollowsTheDataSource_data() { engineRows(); }
    void bindingFollowsTheDataSource();
    void currentRowIsTheDataSetsRow_data() { engineRows(); }
    void currentRowIsTheDataSetsRow();
    void rowMoveAnnouncesTwoRowsOnly();
    void autoEdit_data() { engineFlagRows("autoEdit", "on", "off"); }
    void autoEdit();
    void postPaths_data();
    void postPaths();
    void escapeCancels_data() { engineRows(); }
    void escapeCancels();
    void insertAndAppend_data() { engineRows(); }
    void insertAndAppend();
    void deleteAsksFirst_data() { engineFlagRows("yes", "OK", "Cancel"); }
    void deleteAsksFirst();
    void refusedPostKeepsValues_data() { engineRows(); }
    void refusedPostKeepsValues();
    void refusedValueKeepsEditor();
    void lostRowConflict_data() { engineRows(); }
    void lostRowConflict();
    void lostConnectionKeepsValues();
    void queryOverOneTableEdits_data() { engineRows(); }
    void queryOverOneTableEdits();
    void joinRefusesEdits_data() { engineRows(); }
    void joinRefusesEdits();
    void longValuesStayAsStored_data();
    void longValuesStayAsStored();

private:
    // Must keep this name, as USE_GRID_ENGINE spells it out. The directory and its contents are
    // removed when the test object is destroyed.
    QTemporaryDir dir_;
};

void TestGrid::columnsRowsAndLook()
{
    USE_GRID_ENGINE(e);
    GridRig rig(e);
    QCOMPARE(rig.model().rowCount(), 0); // the table is closed
    rig.table.Open();
    QCOMPARE(rig.model().columnCount(), 5);
    QStringList titles;
    for (int c = 0; c < 5; ++c)
        titles << rig.model().headerData(c, Qt::Horizontal).toString().toLower();
    // The titles were lowered above, so the check holds whichever case a driver reports column
    // names in.
    QCOMPARE(titles, QStringList({"id", "name", "amount", "qty", "born"}));
    QCOMPARE(rig.model().rowCount(), 5);
    QCOMPARE(rig.cell(0, Name), QStringLiteral("alpha"));
    QCOMPARE(rig.cell(4, Name), QStringLiteral("Альфа"));
    QCOMPARE(rig.cell(0, Amount), QStringLiteral("1234.50")); // exact, with its scale
    QCOMPARE(rig.cell(1, Amount), QStringLiteral("0.05"));
    QCOMPARE(rig.cell(0, Born), QStringLiteral("2024-03-01"));

    // NULL and the empty text look different, and NULL is grey italics.
    QCOMPARE(rig.cell(2, Amount), QStringLiteral("(NULL)"));
    // Row 2 holds both special cases at once: its amount is NULL and its name is the empty text.
    // The delegate checks below use the same two cells.
    QCOMPARE(rig.cell(2, Name), QString());
    // initStyleOption is protected in the delegate, so a local subclass is needed to call it. This
    // gives the exact style a cell would be painted with, without painting anything.
    struct Look : TDBGridDelegate {
        using TDBGridDelegate::TDBGridDelegate;
        // As the view asks for a cell it paints selected.
        QStyleOptionViewItem at(const QModelIndex &i) const
        {
            QStyleOptionViewItem o;
            // Set beforehand, as the view does for a selected cell, so that the check after the
            // focus moves can see the delegate take it away again.
            o.state |= QStyle::State_Selected;
            initStyleOption(&o, i);
            return o;
        }
    } look(rig.grid);
    const QStyleOptionViewItem null = look.at(rig.model().index(2, Amount));
    const QStyleOptionViewItem empty = look.at(rig.model().index(2, Name));
    QVERIFY(null.font.italic());
    QVERIFY(!empty.font.italic());
    QVERIFY(null.palette.color(QPalette::Text) != empty.palette.color(QPalette::Text));
    QVERIFY(look.at(rig.model().index(0, Amount)).displayAlignment & Qt::AlignRight);
    // The current cell is marked only while the grid has the focus.
    QVERIFY(rig.grid->hasFocus());
    QVERIFY(look.at(rig.grid->currentIndex()).state & QStyle::State_Selected);
    // The index and the incoming state stay the same for the next check; the focus is the only
    // thing that changes.
    rig.other->setFocus();
    QVERIFY(!(look.at(rig.grid->currentIndex()).state & QStyle::State_Selected));

    // The indicator marks the current row only.
    QCOMPARE(rig.model().headerData(0, Qt::Vertical, TDBGridModel::MarkRole).toInt(), int(TDBGridModel::BrowseMark));
    QCOMPARE(rig.model().headerData(1, Qt::Vertical, TDBGridModel::MarkRole).toInt(), int(TDBGridModel::NoMark));
    QVERIFY(rig.grid->horizontalHeader()->isVisible());
    QVERIFY(rig.grid->verticalHeader()->isVisible());
}

void TestGrid::bindingFollowsTheDataSource()
{
    USE_GRID_ENGINE(e);
    GridRig rig(e);
    rig.table.Open();
    rig.query.setSQLText(QStringLiteral("SELECT id, note FROM gr_notes"));
    rig.source.setDataSet(&rig.query); // closed: nothing shown
    QCOMPARE(rig.model().rowCount(), 0);
    QCOMPARE(rig.model().columnCount(), 0);
    rig.query.Open();
    QCOMPARE(rig.model().rowCount(), 2);
    QCOMPARE(rig.cell(1, 1), QStringLiteral("second"));
    // The query stays open but is hidden. Closing and reopening it while the source is disabled
    // must not bring rows back; enabling the source then has to pick up the dataset's present
    // state.
    rig.source.setEnabled(false);
    QCOMPARE(rig.model().rowCount(), 0);
    rig.query.Close();
    rig.query.Open();
    QCOMPARE(rig.model().rowCount(), 0);
    rig.source.setEnabled(true);
    QCOMPARE(rig.model().rowCount(), 2);
    // The table has been open all along, so switching to it shows its five rows at once, with no
    // open event to wait for.
    rig.source.setDataSet(&rig.table);
    QCOMPARE(rig.model().rowCount(), 5);
    QCOMPARE(rig.model().columnCount(), 5);
    rig.table.Close();
    QCOMPARE(rig.model().rowCount(), 0);

    // A dataset destroyed while shown leaves an empty grid that still paints.
    auto *gone = new TADOQuery;
    // This query is not one of the rig's members, so it has to be given its connection here.
    gone->setConnectionString(e.connectionString);
    gone->setSQLText(QStringLiteral("SELECT id FROM gr_items"));
    rig.source.setDataSet(gone);
    gone->Open();
    QCOMPARE(rig.model().rowCount(), 5);
    // Deleted while open and bound: the data source and the model must both let go of it, or the
    // next rowCount would read a dead object.
    delete gone;
    QCOMPARE(rig.model().rowCount(), 0);
    // repaint() paints before it returns, unlike update(), so a stale pointer would be hit inside
    // this test.
    rig.grid->viewport()->repaint();
}

void TestGrid::currentRowIsTheDataSetsRow()
{
    USE_GRID_ENGINE(e);
    GridRig rig(e);
    rig.table.Open();
    QCOMPARE(rig.grid->currentIndex().row(), 0);
    rig.click(3, Name);
    // Grid rows count from 0 and RecNo from 1, so row 3 is record 4.
    QCOMPARE(rig.table.RecNo(), 4);
    rig.key(Qt::Key_Up);
    QCOMPARE(rig.table.RecNo(), 3);
    // The opposite direction: the dataset moves first and the grid's current cell has to follow.
    rig.table.Last();
    QCOMPARE(rig.grid->currentIndex().row(), 4);
    QCOMPARE(rig.model().headerData(4, Qt::Vertical, TDBGridModel::MarkRole).toInt(), int(TDBGridModel::BrowseMark));
}

// Which rows the model announces as changed while the current row moves: the
// rows whose indicator mark changed, and no others (announcing the whole
// header makes every move cost the row count), and not as header data (on
// which the view lays out and repaints the whole window); the indicator
// paints those marks again.
void TestGrid::rowMoveAnnouncesTwoRowsOnly()
{
    const EngineProfile e = engineNamed(QStringLiteral("sqlite"), dir_.path());
    runDirect(e, QStringLiteral("DROP TABLE IF EXISTS gr_many"));
    runDirect(e, QStringLiteral("CREATE TABLE gr_many (id INTEGER PRIMARY KEY, name VARCHAR(20))"));
    // The recursive query counts x from 1 to 300, which gives rows "n1" to "n300".
    runDirect(e, QStringLiteral("INSERT INTO gr_many WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                "WHERE x < 300) SELECT x, 'n' || x FROM c"));
    GridRig rig(e, QStringLiteral("gr_many"));
    rig.table.Open();
    // Delivers the paints left over from showing the window and opening the table, so they are not
    // charged to the first step.
    QCoreApplication::processEvents();
    TDBGridModel &model = rig.model();
    // A snapshot of every row's indicator mark. Comparing one taken before a step with one taken
    // after it tells which rows really changed, independently of the signals.
    const auto marks = [&] {
        QList<int> m;
        for (int r = 0; r < model.rowCount(); ++r)
            m << model.headerData(r, Qt::Vertical, TDBGridModel::MarkRole).toInt();
        return m;
    };
    QSet<int> headerRows, dataRows;
    // headerSections counts signals, not rows, so it also catches the same row being announced
    // twice, which the set headerRows would hide.
    int headerSections = 0, wholeHeader = 0;
    connect(&model, &QAbstractItemModel::headerDataChanged, this, [&] { ++wholeHeader; });
    connect(&model, &TDBGridModel::rowMarkChanged, this, [&](int row) {
        ++headerSections;
        headerRows << row;
    });
    QHeaderView *indicator = rig.grid->verticalHeader();
    PaintSpy painted(indicator->viewport());
    // The signal carries an inclusive range of rows; it is spread out into single ones so that one
    // wide range cannot pass for a small change.
    connect(&model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &from, const QModelIndex &to) {
        for (int r = from.row(); r <= to.row(); ++r)
            dataRows << r;
    });

    // The steps run in order, each from where the last one ended: setRecNo(150) is row 149, a
    // click two rows below is row 151, so record 152. A recNo of -1 means the target is not
    // checked, as a page's length depends on how many rows fit the window.
    const struct {
        const char *step;
        std::function<void()> act;
        int recNo; // where the step leaves the dataset
    } steps[] = {
        {"Page Down", [&] { rig.key(Qt::Key_PageDown); }, -1},
        {"Page Down again", [&] { rig.key(Qt::Key_PageDown); }, -1},
        {"Up", [&] { rig.key(Qt::Key_Up); }, -1},
        {"Ctrl+End", [&] { rig.key(Qt::Key_End, Qt::ControlModifier); }, 300},
        {"Ctrl+Home", [&] { rig.key(Qt::Key_Home, Qt::ControlModifier); }, 1},
        {"the dataset moves", [&] { rig.table.setRecNo(150); }, 150},
        {"a click", [&] { rig.click(rig.grid->currentIndex().row() + 2, 1); }, 152},
        {"typing starts an edit", [&] { QTest::keyClick(rig.grid, 'x'); }, 152},
        {"Escape cancels it", [&] { rig.key(Qt::Key_Escape); rig.key(Qt::Key_Escape); }, 152},
    };
    for (const auto &s : steps) {
        const QList<int> before = marks();
        // Taken before the step, because afterwards the model only knows the new row. When an edit
        // starts or is cancelled both rows are the same and the set below has one member.
        const int from = model.currentRow();
        headerRows.clear();
        dataRows.clear();
        headerSections = wholeHeader = 0;
        painted.region = QRegion();
        s.act();
        // Paint events are queued and merged; they have to be delivered before the spy's region
        // means anything.
        QCoreApplication::processEvents();
        const int to = model.currentRow();
        if (s.recNo > 0)
            QCOMPARE(rig.table.RecNo(), s.recNo);
        const QList<int> after = marks();
        // The two lists are compared index by index below, so they must be equally long.
        QCOMPARE(after.size(), before.size());
        QSet<int> changed;
        for (int r = 0; r < after.size(); ++r)
            if (after[r] != before[r])
                changed << r;
        // Without a changed mark the checks that follow would pass with nothing to prove.
        QVERIFY2(!changed.isEmpty(), s.step);
        const QSet<int> both{from, to};
        // The two checks bound the announcement from both sides: every row whose mark changed was
        // announced, and no row besides the one left and the one entered.
        QVERIFY2(headerRows.contains(changed), s.step);
        QVERIFY2(both.contains(headerRows), s.step);
        QVERIFY2(headerSections <= 2, s.step);
        QVERIFY2(wholeHeader == 0, s.step);
        QVERIFY2(both.contains(dataRows), s.step);
        // Each changed mark on the screen is painted again.
        for (int r : std::as_const(changed)) {
            // The row's strip in viewport coordinates. After a jump such as Ctrl+End the row left
            // behind may lie outside the viewport.
            const QRect section(0, indicator->sectionViewportPosition(r), indicator->viewport()->width(),
                                indicator->sectionSize(r));
            // Clipped to what is visible: a row scrolled away gives an empty region, which passes,
            // and a row half in view needs only its visible part painted.
            const QRegion seen = QRegion(section).intersected(indicator->viewport()->rect());
            QVERIFY2(painted.region.intersected(seen) == seen, s.step);
        }
    }
    QCOMPARE(rig.table.State(), dsBrowse);
}

void TestGrid::autoEdit()
{
    QFETCH(bool, autoEdit);
    USE_GRID_ENGINE(e);
    GridRig rig(e);
    rig.table.Open();
    rig.source.setAutoEdit(autoEdit);
    rig.typeInto(1, Name, QStringLiteral("zeta"));
    QCOMPARE(rig.table.State(), autoEdit ? dsEdit : dsBrowse);
    // With AutoEdit off the first key must open no editor, and the remaining keys must leave the
    // dataset in browse state too.
    QCOMPARE(rig.editor() != nullptr, autoEdit);
    QCOMPARE(rig.table.RecNo(), 2); // typing moved nothing
    if (autoEdit)
        QCOMPARE(rig.model().headerData(1, Qt::Vertical, TDBGridModel::MarkRole).toInt(), int(TDBGridModel::EditMark));
    // Moving off the row posts a pending edit. With AutoEdit off there is none, so the stored name
    // stays "beta".
    rig.key(Qt::Key_Down);
    QCOMPARE(nameOf(e, 2), autoEdit ? QStringLiteral("zeta") : QStringLiteral("beta"));
    QCOMPARE(rig.table.State(), dsBrowse);
}

void TestGrid::postPaths_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("how");
    // The text to type is a column of its own, so the SQL-like text runs through the same path as
    // a plain word.
    QTest::addColumn<QString>("typed");
    for (const char *engine : {"sqlite", "postgresql"}) {
        const QString en = QString::fromLatin1(engine);
        QTest::addRow("%s, another row", engine) << en << "down" << "omega";
        QTest::addRow("%s, a click on another row", engine) << en << "click" << "omega";
        QTest::addRow("%s, Enter on the last cell", engine) << en << "enter" << "omega";
        // "leave" is not compared by name in postPaths: it is what the final else stands for.
        QTest::addRow("%s, leaving the grid", engine) << en << "leave" << "omega";
        // Bound values: the text is stored as typed and runs as nothing.
        QTest::addRow("%s, SQL in the text", engine) << en << "down" << "'); DROP TABLE gr_notes; --";
    }
}

void TestGrid::postPaths()
{
    QFETCH(QString, how);
    QFETCH(QString, typed);
    USE_GRID_ENGINE(e);
    GridRig rig(e);
    rig.table.Open();
    rig.typeInto(0, Name, typed);
    QCOMPARE(rig.table.State(), dsEdit);
    if (how == u"down") {
        rig.key(Qt::Key_Down);
        QCOMPARE(rig.table.RecNo(), 2);
    } else if (how == u"click") {
        rig.click(3, Qty);
        QCOMPARE(rig.table.RecNo(), 4);
    } else if (how == u"enter") {
        rig.key(Qt::Key_Return); // commits the cell and moves right
        QCOMPARE(rig.table.State(), dsEdit);
        QCOMPARE(rig.grid->currentIndex().column(), int(Amount));
        // Born is the last column, so Enter has no cell to its right to go to and posts the row
        // instead. The click stays within row 0.
        rig.click(0, Born);
        rig.key(Qt::Key_Return);
    } else {
        QTest::mouseClick(rig.other, Qt::LeftButton);
        // Makes sure the focus really left the grid, since that is what triggers the post in this
        // case.
        QCOMPARE(QApplication::focusWidget(), rig.other);
    }
    QCOMPARE(rig.table.State(), dsBrowse);
    QCOMPARE(nameOf(e, 1), typed);
    QCOMPARE(rig.cell(0, Name), typed);
    // Both notes still being there shows that the DROP TABLE typed as a name was stored and not
    // run.
    QCOMPARE(countOf(e, QStringLiteral("gr_notes")), 2);
    QVERIFY(rig.dialogs.shown.isEmpty());
}

void TestGrid::escapeCancels()
{
    USE_GRID_ENGINE(e);
    GridRig rig(e);
    rig.table.Open();
    rig.typeInto(1, Name, QStringLiteral("first"));
    rig.key(Qt::Key_Tab); // to the next cell, still editing the row
    QCOMPARE(rig.table.State(), dsEdit);
    QCOMPARE(rig.cell(1, Name), QStringLiteral("first"));
    // Tab had already handed "first" to the dataset, so Escape has to undo the whole row and not
    // just the open cell.
    rig.key(Qt::Key_Escape);
    QCOMPARE(rig.table.State(), dsBrowse);
    QCOMPARE(rig.cell(1, Name), QStringLiteral("beta"));
    // Would post anything still pending; the stored name staying "beta" shows that nothing was.
    rig.key(Qt::Key_Down);
    QCOMPARE(nameOf(e, 2), QStringLiteral("beta"));
}

void TestGrid::insertAndAppend()
{
    USE_GRID_ENGINE(e);
    GridRig rig(e);
    rig.table.Open();

    // Insert opens a new row at the current one; moving off posts it.
    rig.click(1, Id);
    rig.key(Qt::Key_Insert);
    QCOMPARE(rig.table.State(), dsInsert);
    QCOMPARE(rig.model().rowCount(), 6);
    QCOMPARE(rig.grid->currentIndex().row(), 1);
    QCOMPARE(rig.model().headerData(1, Qt::Vertical, TDBGridModel::MarkRole).toInt(), int(TDBGridModel::InsertMark));
    QCOMPARE(rig.cell(1, Name), QStringLiteral("(NULL)"));
    // The new row took place 1 and pushed beta down to 2.
    QCOMPARE(rig.cell(2, Name), QStringLiteral("beta"));
    rig.typeInto(1, Id, QStringLiteral("10"));
    rig.key(Qt::Key_Tab); // the editor moves along with Tab
    // The next line dereferences the editor, so its absence has to stop the test here.
    QVERIFY(rig.editor());
    QTest::keyClicks(rig.editor(), QStringLiteral("ten"));
    rig.key(Qt::Key_Up);
    QCOMPARE(rig.table.State(), dsBrowse);
    QCOMPARE(nameOf(e, 10), QStringLiteral("ten"));
    QCOMPARE(rig.model().rowCount(), 6);
    // The posted row stays where it was inserted, although its id 10 is higher than those around
    // it.
    QCOMPARE(rig.cell(1, Name), QStringLiteral("ten"));
    QCOMPARE(rig.table.RecNo(), 1);

    // Down on the last row appends; an appended row nobody typed into goes
    // away when the user moves off it.
    rig.click(5, Name);
    rig.key(Qt::Key_Down);
    QCOMPARE(rig.table.State(), dsInsert);
    QCOMPARE(rig.model().rowCount(), 7);
    QCOMPARE(rig.grid->currentIndex().row(), 6);
    rig.key(Qt::Key_Down); // an empty new row: no second one
    QCOMPARE(rig.model().rowCount(), 7);
    rig.key(Qt::Key_Up);
    QCOMPARE(rig.table.State(), dsBrowse);
    QCOMPARE(rig.model().rowCount(), 6);
    QCOMPARE(rig.grid->currentIndex().row(), 5);
    // The five original rows and "ten": the abandoned new row never reached the database.
    QCOMPARE(countOf(e), 6);

    // A typed appended row is posted by the next Down, which appends again.
    rig.key(Qt::Key_Down);
    rig.typeInto(6, Id, QStringLiteral("11"));
    rig.key(Qt::Key_Tab);
    QTest::keyClicks(rig.editor(), QStringLiteral("eleven"));
    rig.key(Qt::Key_Down);
    QCOMPARE(nameOf(e, 11), QStringLiteral("eleven"));
    QCOMPARE(rig.table.State(), dsInsert);
    // Seven stored rows (five, "ten" and "eleven") and the new pending one.
    QCOMPARE(rig.model().rowCount(), 8);
    // Appended from code, the new row stands at the end from the first signal on.
    rig.table.Cancel();
    // Starts the Append from the first row, so a pending row placed at the current one would show
    // as 0 and not as 7.
    rig.table.First();
    rig.table.Append();
    QCOMPARE(rig.model().pendingRow(), 7);
    QCOMPARE(rig.model().rowCount(), 8);
    // Leaving the grid keeps an untouched new row pending.
    QTest::mouseClick(rig.other, Qt::LeftButton);
    QCOMPARE(rig.table.State(), dsInsert);
    QCOMPARE(countOf(e), 7);
    QVERIFY(rig.dialogs.shown.isEmpty());
}


void TestGrid::deleteAsksFirst()
{
    QFETCH(bool, yes);
    USE_GRID_ENGINE(e);
    GridRig rig(e);
    rig.table.Open();
    rig.click(1, Name);
    // Queued before the key press, because the box is answered while the key is being handled.
    // Cancel has to be given explicitly, as the script answers OK when it has no answers left.
    rig.dialogs.answers = {yes ? TMsgDlgBtn::mbOK : TMsgDlgBtn::mbCancel};
    rig.key(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(rig.dialogs.shown.size(), 1);
    const MessageRequest &asked = rig.dialogs.shown.first();
    QCOMPARE(asked.text, QStringLiteral("Удалить запись?"));
    QCOMPARE(asked.type, TMsgDlgType::mtConfirmation);
    QCOMPARE(asked.buttons, QList<TMsgDlgBtn>({TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}));
    QCOMPARE(countOf(e), yes ? 4 : 5);
    QCOMPARE(rig.model().rowCount(), yes ? 4 : 5);
    // After the delete, place 1 holds the former row 2, whose name is the empty text.
    QCOMPARE(rig.cell(1, Name), yes ? QString() : QStringLiteral("beta"));
    // The position is kept, not the record: the row that moved up becomes current, in the grid and
    // in the dataset alike.
    QCOMPARE(rig.grid->currentIndex().row(), 1);
    QCOMPARE(rig.table.RecNo(), 2);
}

void TestGrid::refusedPostKeepsValues()
{
    USE_GRID_ENGINE(e);
    GridRig rig(e);
    rig.table.Open();
    rig.click(2, Id);
    rig.key(Qt::Key_Insert);
    rig.typeInto(2, Id, QStringLiteral("1")); // the key of alpha
    rig.key(Qt::Key_Tab);
    QTest::keyClicks(rig.editor(), QStringLiteral("dup"));
    // Moving off the row tries to post it, and id 1 is already taken.
    rig.key(Qt::Key_Down);

    // The database's refusal, through the default failure handler.
    QCOMPARE(rig.dialogs.shown.size(), 1);
    QCOMPARE(rig.dialogs.shown.first().type, TMsgDlgType::mtError);
    QVERIFY2(rig.dialogs.shown.first().text.contains(QStringLiteral("unique"), Qt::CaseInsensitive)
                 || rig.dialogs.shown.first().text.contains(QStringLiteral("duplicate"), Qt::CaseInsensitive),
             qPrintable(rig.dialogs.shown.first().text));
    // Still inserting, on the same row, with what was typed.
    QCOMPARE(rig.table.State(), dsInsert);
    QCOMPARE(rig.grid->currentIndex().row(), 2);
    QCOMPARE(rig.cell(2, Id), QStringLiteral("1"));
    QCOMPARE(rig.cell(2, Name), QStringLiteral("dup"));
    QCOMPARE(countOf(e), 5);

    // Mended, the same row posts.
    rig.typeInto(2, Id, QStringLiteral("12"));
    rig.key(Qt::Key_Up);
    QCOMPARE(rig.table.State(), dsBrowse);
    QCOMPARE(nameOf(e, 12), QStringLiteral("dup"));
}

void TestGrid::refusedValueKeepsEditor()
{
    const EngineProfile e = engineNamed(QStringLiteral("sqlite"), dir_.path());
    createGridTables(e);
    GridRig rig(e);
    rig.table.Open();
    rig.typeInto(0, Qty, QStringLiteral("many"));
    // The refusal comes when the cell is committed, as "many" is no number, well before any post
    // reaches the database.
    rig.key(Qt::Key_Return);
    QCOMPARE(rig.dialogs.shown.size(), 1);
    QVERIFY(rig.dialogs.shown.first().text.contains(QStringLiteral("many")));
    QVERIFY(rig.editor());
    QCOMPARE(rig.editor()->text(), QStringLiteral("many"));
    // Typing goes on in the editor that stayed open; it still holds "many", so it is emptied
    // first.
    rig.editor()->clear();
    QTest::keyClicks(rig.editor(), QStringLiteral("7"));
    rig.key(Qt::Key_Down);
    QCOMPARE(scalar(e, QStringLiteral("SELECT qty FROM gr_items WHERE id = 1")).toInt(), 7);
    QCOMPARE(rig.cell(0, Qty), QStringLiteral("7"));
}

void TestGrid::lostRowConflict()
{
    USE_GRID_ENGINE(e);
    GridRig rig(e);
    rig.table.Open();
    rig.typeInto(0, Name, QStringLiteral("mine"));
    // Has to come after the edit has begun and before the post: the row was there when typing
    // started, and the update then finds nothing to change.
    runDirect(e, QStringLiteral("DELETE FROM gr_items WHERE id = 1")); // someone else, meanwhile
    rig.key(Qt::Key_Down);
    QCOMPARE(rig.dialogs.texts(), QStringList({LostRow}));
    QCOMPARE(rig.table.State(), dsEdit);
    QCOMPARE(rig.grid->currentIndex().row(), 0);
    QCOMPARE(rig.cell(0, Name), QStringLiteral("mine"));
    // Five less the one deleted: the failed post did not put the row back.
    QCOMPARE(countOf(e), 4);
}

void TestGrid::lostConnectionKeepsValues()
{
    // Only an engine with a server has a session that can be ended from outside, so the test has
    // no "engine" column and does the skip check itself.
    const EngineProfile e = engineNamed(QStringLiteral("postgresql"), dir_.path());
    if (!e.skipReason.isEmpty())
        VETTREL_SKIP_MISSING_ENGINE(e.skipReason);
    createGridTables(e);
    GridRig rig(e);
    rig.table.Open();
    // The server ends the grid's session (the only one that read gr_items
    // last: editing then sends nothing that names the table until the post).
    scalar(e, QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                             "WHERE pid <> pg_backend_pid() AND query LIKE '%gr_items%'"));
    // The statement above leaves its own session alone through pg_backend_pid(), since its text
    // matches the LIKE pattern too.
    rig.typeInto(0, Name, QStringLiteral("kept"));
    rig.key(Qt::Key_Down);
    QCOMPARE(rig.dialogs.shown.size(), 1);
    QCOMPARE(rig.dialogs.shown.first().type, TMsgDlgType::mtError);
    QCOMPARE(rig.table.State(), dsEdit);
    QCOMPARE(rig.cell(0, Name), QStringLiteral("kept"));
    // nameOf reads on a session of its own, so it works although the grid's connection is gone.
    QCOMPARE(nameOf(e, 1), QStringLiteral("alpha"));
}

void TestGrid::queryOverOneTableEdits()
{
    USE_GRID_ENGINE(e);
    GridRig rig(e);
    // The key is among the selected fields, which lets the edited row be found again. Three rows
    // match, and place 1 among them is id 3.
    rig.query.setSQLText(QStringLiteral("SELECT id, name FROM gr_items WHERE qty >= 20"));
    rig.source.setDataSet(&rig.query);
    rig.query.Open();
    QCOMPARE(rig.model().rowCount(), 3);
    rig.typeInto(1, 1, QStringLiteral("via query"));
    rig.key(Qt::Key_Up);
    QCOMPARE(rig.query.State(), dsBrowse);
    QCOMPARE(nameOf(e, 3), QStringLiteral("via query"));
    QVERIFY(rig.dialogs.shown.isEmpty());
}

void TestGrid::joinRefusesEdits()
{
    USE_GRID_ENGINE(e);
    GridRig rig(e);
    rig.query.setSQLText(QStringLiteral("SELECT i.name, n.note FROM gr_items i JOIN gr_notes n ON n.item_id = i.id"));
    rig.source.setDataSet(&rig.query);
    rig.query.Open();
    rig.typeInto(0, 1, QStringLiteral("changed"));
    QCOMPARE(rig.dialogs.shown.size(), 1);
    QVERIFY2(rig.dialogs.shown.first().text.startsWith(QStringLiteral("ADOQuery1: ")),
             qPrintable(rig.dialogs.shown.first().text));
    // Neither table's key is among the fields: each field is named with why.
    QVERIFY2(rig.dialogs.shown.first().text.contains(QStringLiteral("«note» нельзя изменить: в запросе нет ключа таблицы")),
             qPrintable(rig.dialogs.shown.first().text));
    // The edit was refused at its start: the dataset never left browse state, no editor opened and
    // the cell shows its old text.
    QCOMPARE(rig.query.State(), dsBrowse);
    QVERIFY(!rig.editor());
    QCOMPARE(rig.cell(0, 1), QStringLiteral("first"));
}

void TestGrid::longValuesStayAsStored_data()
{
    QTest::addColumn<QString>("engine");
    for (const char *engine : {"sqlite", "postgresql", "odbc-sqlite", "odbc-postgresql"})
        QTest::newRow(engine) << QString::fromLatin1(engine);
}

// A text past the line editor's default 32767 characters and a 1 MB blob,
// opened and left, are written back as nothing; the long text edited is
// written whole; a text too long for the editor and a blob refuse to open.
void TestGrid::longValuesStayAsStored()
{
    USE_GRID_ENGINE(e);
    // Column numbers in gr_long; starting at 1 leaves 0 for id.
    enum { T = 1, B };
    // True for the direct and the ODBC engine alike; it picks the column types and the SQL
    // functions that build the long values.
    const bool pg = e.name.endsWith(u"postgresql");
    // Two characters 20000 times make 40000, which is over the line editor's default and under the
    // grid's limit of 100000.
    const QString text = QStringLiteral("Жx").repeated(20000);
    runDirect(e, QStringLiteral("DROP TABLE IF EXISTS gr_long"));
    runDirect(e, pg ? QStringLiteral("CREATE TABLE gr_long (id INTEGER PRIMARY KEY, t TEXT, b BYTEA)")
                    : QStringLiteral("CREATE TABLE gr_long (id INTEGER PRIMARY KEY, t TEXT, b BLOB)"));
    // Eight hex digits are 4 bytes, and 262144 times 4 is 1048576. On SQLite the hex of 20000 zero
    // bytes is 20000 pairs "00", each replaced by two letters; 75000 zero bytes give 150000
    // digits, each replaced by "y".
    runDirect(e, pg ? QStringLiteral("INSERT INTO gr_long VALUES (1, repeat('Жx', 20000), decode(repeat('00ff80c3', 262144), 'hex')), "
                                     "(2, repeat('y', 150000), NULL)")
                    : QStringLiteral("INSERT INTO gr_long VALUES (1, replace(hex(zeroblob(20000)), '00', 'Жx'), randomblob(1048576)), "
                                     "(2, replace(hex(zeroblob(75000)), '0', 'y'), NULL)"));
    const auto stored = [&](const char *column, int id) {
        return scalar(e, QStringLiteral("SELECT %1 FROM gr_long WHERE id = %2").arg(QLatin1String(column)).arg(id));
    };
    // Read back and kept, since on SQLite the bytes are random and cannot be worked out in the
    // test.
    const QByteArray blob = stored("b", 1).toByteArray();
    QCOMPARE(blob.size(), 1048576);
    QCOMPARE(stored("t", 1).toString(), text);

    GridRig rig(e, QStringLiteral("gr_long"));
    rig.table.Open();
    // Shown from a bounded prefix, the blob as its size.
    QCOMPARE(rig.cell(0, T), text.first(TDBGridModel::ShownChars) + QChar(0x2026));
    QCOMPARE(rig.cell(0, B), QStringLiteral("(BLOB, 1 048 576 байт)"));
    QCOMPARE(rig.cell(1, B), QStringLiteral("(NULL)"));

    rig.click(0, T);
    rig.key(Qt::Key_F2);
    QVERIFY(rig.editor());
    // A line editor left at its default length would hold only the first 32767 characters, and the
    // commit below could then cut the stored text.
    QCOMPARE(rig.editor()->text(), text);
    rig.key(Qt::Key_Return);
    QTest::mouseClick(rig.other, Qt::LeftButton); // leaves the grid: posts
    QCOMPARE(rig.table.State(), dsBrowse);
    QCOMPARE(stored("t", 1).toString(), text);

    // A blob with data, a NULL blob and a text of 150000 characters. Each adds one message, and
    // the list below expects them in this order.
    for (const auto &[row, column] : {std::pair{0, int(B)}, {1, int(B)}, {1, int(T)}}) {
        rig.click(row, column);
        rig.key(Qt::Key_F2);
        QVERIFY(!rig.editor());
        QCOMPARE(rig.table.State(), dsBrowse);
    }
    QCOMPARE(rig.dialogs.texts(),
             QStringList({QStringLiteral("Поле «b» хранит двоичные данные (BLOB, 1 048 576 байт): его нельзя править как текст."),
                          QStringLiteral("Поле «b» хранит двоичные данные: его нельзя править как текст."),
                          QStringLiteral("Текст поля «t» слишком длинный для правки в таблице (150000 символов; не больше 100000).")}));
    QCOMPARE(stored("b", 1).toByteArray(), blob);

    rig.click(0, T);
    rig.key(Qt::Key_F2);
    // Puts the cursor after the last character and drops any selection, so the "!" is added and
    // does not replace the text.
    rig.key(Qt::Key_End);
    rig.key(Qt::Key_Exclam);
    rig.key(Qt::Key_Return);
    QTest::mouseClick(rig.other, Qt::LeftButton);
    QCOMPARE(rig.table.State(), dsBrowse);
    QCOMPARE(stored("t", 1).toString(), text + u'!');
    // Posting the changed text must leave the blob in the same row as it was, byte for byte.
    QCOMPARE(stored("b", 1).toByteArray(), blob);
    QCOMPARE(stored("t", 2).toString().size(), 150000);

    // An exact match, so the ODBC variant is left out. 120000 digits are over the limit of 100000
    // even though the field is a number.
    if (e.name == u"postgresql") { // a decimal as long as such a text
        rig.source.setDataSet(&rig.query);
        rig.query.setSQLText(QStringLiteral("SELECT id, repeat('9', 120000)::numeric AS big FROM gr_long WHERE id = 1"));
        rig.query.Open();
        rig.click(0, 1);
        rig.key(Qt::Key_F2);
        QVERIFY(!rig.editor());
        // The record still holds the three earlier messages, so the newest one is the last.
        QVERIFY2(rig.dialogs.texts().constLast().startsWith(QStringLiteral("Текст поля «big» слишком длинный")),
                 qPrintable(rig.dialogs.texts().constLast()));
    }
}

// Makes the main function with a QApplication, which the widgets need. The .moc file has to be
// included after it or anywhere below the class, because a Q_OBJECT class defined in a .cpp file
// has its meta-object code there.
QTEST_MAIN(TestGrid)
#include "test_grid.moc"
