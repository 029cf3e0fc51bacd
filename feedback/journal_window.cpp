/*
 * Lists the program's statements in a table, one row per statement, and updates the row as the
 * statement goes on. The window is registered as a statement observer from its constructor to its
 * destructor. Each event carries an id, by which statementChanged finds the row or adds a new one.
 * The row's first item keeps that id, and the text cell's tooltip keeps the full statement, which
 * copying reads back.
 */
#include "feedback/journal_window.h"
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vettrel {

namespace {
QString durationText(const StatementEvent &e)
{
    const QString ms = QStringLiteral("%1 мс").arg(e.elapsedMs);
    return e.phase == StatementEvent::Running ? QStringLiteral("идёт… ") + ms : ms;
}

QString rowsText(const StatementEvent &e)
{
    // A negative count leaves the cell empty, while 0 is shown. With 50 rows a paused statement
    // reads "50+", and one in another phase "50".
    if (e.rows < 0)
        return {};
    return e.phase == StatementEvent::Paused ? QStringLiteral("%1+").arg(e.rows) : QString::number(e.rows);
}
} // namespace

JournalWindow::JournalWindow(QWidget *parent) : QWidget(parent, Qt::Window), table_(new QTableWidget(0, ColumnCount, this))
{
    setObjectName(QStringLiteral("Journal"));
    // A window of its own: not the main window's fixed colours and font.
    setPalette(QApplication::palette());
    setFont(QApplication::font());
    setWindowTitle(QStringLiteral("Журнал"));
    table_->setObjectName(QStringLiteral("JournalTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Время"), QStringLiteral("Компонент"), QStringLiteral("Провайдер"),
                                       QStringLiteral("Каталог"), QStringLiteral("Текст"), QStringLiteral("Длительность"),
                                       QStringLiteral("Строк"), QStringLiteral("Ошибка")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    const QList<std::pair<Column, int>> widths{{Time, 90}, {Component, 110}, {Engine, 90}, {Catalog, 90},
                                               {Text, 360}, {Duration, 110}, {Rows, 60}};
    for (const auto &[column, width] : widths)
        table_->setColumnWidth(column, width);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    resize(1150, 320);
    // The shortcut works only while this window is active, so here toggle always hides it.
    auto *close = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(close, &QShortcut::activated, this, &JournalWindow::toggle);
    // The table's own Copy takes one cell's one-line text.
    table_->installEventFilter(this);
    // Registered last, so that the first event finds the table ready.
    addStatementObserver(this);
}

// Otherwise the next event would go to a destroyed window.
JournalWindow::~JournalWindow() { removeStatementObserver(this); }

void JournalWindow::toggle()
{
    if (isVisible()) {
        hide();
        return;
    }
    show();
    raise();
    // Rows that came while the window was hidden did not scroll the table, so it catches up here.
    table_->scrollToBottom();
}

bool JournalWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the key before the table does. Returning true keeps the table from handling
    // it as well and replacing the clipboard text.
    if (watched == table_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(selectedText());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString JournalWindow::selectedText() const
{
    QStringList lines;
    for (int r = 0; r < table_->rowCount(); ++r) {
        // Whole rows are selected, so the first column answers for the row. Its item exists,
        // because statementChanged gives every cell of a new row one.
        if (!table_->item(r, Time)->isSelected())
            continue;
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c) {
            const QTableWidgetItem *item = table_->item(r, c);
            // The cell shows the text on one line; the copy keeps it whole.
            cells << (c == Text ? item->toolTip() : item->text());
        }
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n');
}

int JournalWindow::rowOf(std::uint64_t id) const
{
    // The entries that change are the latest ones.
    for (int r = table_->rowCount() - 1; r >= 0; --r)
        if (table_->item(r, Time)->data(Qt::UserRole).toULongLong() == id)
            return r;
    return -1;
}

void JournalWindow::statementChanged(const StatementEvent &e)
{
    int row = rowOf(e.id);
    if (row < 0) {
        // The oldest entry goes first, so the table stays within MaxEntries. The new row's number
        // is taken only afterwards, as the removal shifts the rows up.
        if (table_->rowCount() >= MaxEntries)
            table_->removeRow(0);
        row = table_->rowCount();
        table_->insertRow(row);
        // Every cell gets its item now, even one that may stay empty: the code below and
        // selectedText use the items without a null test.
        for (int c = 0; c < ColumnCount; ++c)
            table_->setItem(row, c, new QTableWidgetItem);
        auto *time = table_->item(row, Time);
        // rowOf looks for this number, so it has to be stored before another event with the same
        // id arrives.
        time->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(e.id));
        time->setText(e.started.toString(QStringLiteral("HH:mm:ss.zzz")));
        table_->item(row, Component)->setText(e.component);
        table_->item(row, Engine)->setText(e.engine);
        table_->item(row, Catalog)->setText(e.catalog);
        // One line in the cell, the whole text in its tooltip.
        QString oneLine = e.text.simplified();
        table_->item(row, Text)->setText(oneLine);
        table_->item(row, Text)->setToolTip(e.text);
        if (isVisible())
            table_->scrollToBottom();
    }
    // These cells are written at each event, for a new row and a known one alike; those above are
    // fixed when the row is added.
    table_->item(row, Duration)->setText(durationText(e));
    table_->item(row, Rows)->setText(rowsText(e));
    table_->item(row, Failure)->setText(e.failure);
    table_->item(row, Failure)->setToolTip(e.failure);
}

} // namespace vettrel
