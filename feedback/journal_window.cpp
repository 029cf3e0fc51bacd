/*
 * Records statement events as table rows and keeps a label of the transactions the user has open.
 * The constructor registers the window as an observer, so events arrive and are stored while it is
 * still hidden. statementChanged finds a row by the statement's id or adds one, then updates its
 * duration, row count and failure. The table is built on first need by table(), so methods that
 * can run earlier test table_ for null. The Time cell of each row carries the id and the
 * program's-own flag that lookup and hiding rely on.
 */
#include "feedback/journal_window.h"
#include "feedback/operation_gate.h"
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vettrel {

namespace {
// Qt::UserRole itself holds the statement's id on the same Time cell, so the flag takes the next
// role.
constexpr int OwnRole = Qt::UserRole + 1;

QString durationText(const StatementEvent &e)
{
    const QString ms = QStringLiteral("%1 мс").arg(e.elapsedMs);
    return e.phase == StatementEvent::Running ? QStringLiteral("идёт… ") + ms : ms;
}

QString rowsText(const StatementEvent &e)
{
    // A negative count stands for no count and leaves the cell empty, while zero is shown as 0. A
    // paused statement may have more rows to come: 100 is shown as "100+".
    if (e.rows < 0)
        return {};
    return e.phase == StatementEvent::Paused ? QStringLiteral("%1+").arg(e.rows) : QString::number(e.rows);
}

// A cell as spreadsheets read tab-separated text.
QString quotedCell(const QString &cell)
{
    // Plain cells go out unchanged. Otherwise the cell is wrapped in quotes and the quotes inside
    // are doubled: a "b" becomes "a ""b""".
    if (!cell.contains(u'\n') && !cell.contains(u'\r') && !cell.contains(u'\t') && !cell.contains(u'"'))
        return cell;
    return u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"';
}
} // namespace

JournalWindow::JournalWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), textsOnly_(new QCheckBox(QStringLiteral("Только тексты компонентов"), this)),
      transaction_(new QLabel(this))
{
    setObjectName(QStringLiteral("Journal"));
    // A window of its own: not the main window's fixed colours and font.
    setPalette(QApplication::palette());
    setFont(QApplication::font());
    setWindowTitle(QStringLiteral("Журнал"));
    // It reads no component: it may take input while a statement runs.
    setProperty(OperationGate::UsableDuringOperation, true);
    textsOnly_->setObjectName(QStringLiteral("ComponentTextsOnly"));
    textsOnly_->setToolTip(QStringLiteral("Скрыть то, что программа посылает сама: поиск ключа, транзакции записи, "
                                          "блокировки, чтение после записи, шаги курсора сервера"));
    connect(textsOnly_, &QCheckBox::toggled, this, &JournalWindow::applySwitch);
    transaction_->setObjectName(QStringLiteral("Transaction"));
    // Component, engine and catalog names go into this label; as plain text, characters such as <
    // in them are shown and not read as markup.
    transaction_->setTextFormat(Qt::PlainText);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 0);
    bar->addWidget(transaction_, 1);
    bar->addWidget(textsOnly_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    resize(1150, 320);
    showTransactions();
    auto *close = new QShortcut(QKeySequence(Qt::Key_F12), this);
    connect(close, &QShortcut::activated, this, &JournalWindow::toggle);
    // Registered last, once the switch, the label and the layout exist, because statementChanged
    // uses the switch and has the table added to the layout.
    addStatementObserver(this);
}

QTableWidget *JournalWindow::table()
{
    if (table_)
        return table_;
    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("JournalTable"));
    // The labels must follow the order of the Column enum, which indexes the cells everywhere
    // else.
    table_->setHorizontalHeaderLabels({QStringLiteral("Время"), QStringLiteral("Компонент"), QStringLiteral("Зачем"),
                                       QStringLiteral("Провайдер"), QStringLiteral("Каталог"), QStringLiteral("Текст"),
                                       QStringLiteral("Параметры"), QStringLiteral("Длительность"),
                                       QStringLiteral("Строк"), QStringLiteral("Ошибка")});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Failure has no width here because the last section stretches over what is left.
    const QList<std::pair<Column, int>> widths{{Time, 90},   {Component, 110}, {Purpose, 170}, {Engine, 80},
                                               {Catalog, 80}, {Text, 330},     {Values, 160},  {Duration, 100},
                                               {Rows, 50}};
    for (const auto &[column, width] : widths)
        table_->setColumnWidth(column, width);
    // The cast relies on the constructor having set a QVBoxLayout; another kind of layout there
    // would break it.
    static_cast<QBoxLayout *>(layout())->addWidget(table_);
    // The table's own Copy takes one cell's one-line text.
    table_->installEventFilter(this);
    return table_;
}

// The registration must end before the object does, or the next event would go to a destroyed
// window.
JournalWindow::~JournalWindow() { removeStatementObserver(this); }

void JournalWindow::toggle()
{
    if (isVisible())
        hide();
    else
        open();
}

void JournalWindow::open()
{
    // Placed on the first opening only, so a position and size the user gives it later are kept.
    if (!placed_) {
        placeBesideMainWindow();
        placed_ = true;
    }
    // Without any statement so far the table may not exist yet; it is needed for the empty grid to
    // show and for the scrolling below.
    table();
    show();
    raise();
    // Rows added while the window was hidden did not scroll it, so it catches up here.
    table_->scrollToBottom();
}

// To the right of the main window, else to its left; on a screen too
// narrow for either, below it (or above) at the screen's width; else on the
// wider side, narrowed. The diagram stays in view.
void JournalWindow::placeBesideMainWindow()
{
    const QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    if (!main || !main->screen())
        return;
    const QRect screen = main->screen()->availableGeometry();
    const QRect frame = main->frameGeometry();
    // Not shown yet: its frame is taken to be the main window's.
    const QSize border = frame.size() - main->size();
    // The free pixels on the four sides of the main window's frame. With the screen ending at 1919
    // and the frame at 1299, 620 are left on the right.
    const int right = screen.right() - frame.right(), left = frame.left() - screen.left();
    const int below = screen.bottom() - frame.bottom(), above = frame.top() - screen.top();
    constexpr int kLeastHeight = 200, kLeastWidth = 320;
    // Starts on the right at the wanted size, so the first branch below has nothing to change.
    QRect placed(QPoint(frame.right() + 1, frame.top()), size() + border);
    if (right >= placed.width()) {
    } else if (left >= placed.width()) {
        placed.moveLeft(frame.left() - placed.width());
    } else if (std::max(below, above) >= kLeastHeight) {
        // For example, with 240 pixels free below, 100 above and a wanted height of 359, the
        // journal becomes 240 high, directly under the main window and as wide as the screen.
        const int height = std::min(placed.height(), std::max(below, above));
        placed = QRect(screen.left(), below >= above ? frame.bottom() + 1 : frame.top() - height, screen.width(), height);
    } else {
        // At least 320 wide, even if that covers part of the main window: with 100 pixels free on
        // the right of a screen ending at 1919, the left edge moves back from 1820 to 1600.
        const int width = std::max(std::max(left, right), kLeastWidth);
        placed.setWidth(width);
        placed.moveLeft(right >= left ? std::min(frame.right() + 1, screen.right() + 1 - width)
                                      : std::max(screen.left(), frame.left() - width));
    }
    // The order matters: the height is cut to the screen first, then the bottom is pulled in, and
    // the top is corrected last.
    placed.setHeight(std::min(placed.height(), screen.height()));
    if (placed.bottom() > screen.bottom())
        placed.moveBottom(screen.bottom());
    placed.moveTop(std::max(placed.top(), screen.top()));
    // resize takes the size without the frame, while move takes the frame's corner, so the border
    // comes off the size alone.
    resize(placed.size() - border);
    move(placed.topLeft());
}

bool JournalWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == table_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(selectedText());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString JournalWindow::selectedText() const
{
    if (!table_)
        return {};
    QStringList lines;
    for (int r = 0; r < table_->rowCount(); ++r) {
        // Whole rows are selected, so the Time cell answers for its row. Rows hidden by the switch
        // are left out even if they are still selected. The lines follow the table's order, not
        // the order of selection.
        if (!table_->item(r, Time)->isSelected() || table_->isRowHidden(r))
            continue;
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c) {
            const QTableWidgetItem *item = table_->item(r, c);
            // The cell shows the text on one line; the copy keeps it whole.
            cells << quotedCell(c == Text ? item->toolTip() : item->text());
        }
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n');
}

// Needs the table to exist; statementChanged calls table() first. The result is -1 for an id that
// has no row, be it new or already removed as too old.
int JournalWindow::rowOf(std::uint64_t id) const
{
    // The entries that change are the latest ones.
    for (int r = table_->rowCount() - 1; r >= 0; --r)
        if (table_->item(r, Time)->data(Qt::UserRole).toULongLong() == id)
            return r;
    return -1;
}

void JournalWindow::applySwitch()
{
    // A switch set before the table exists is not lost, since statementChanged applies it to each
    // row it adds.
    if (!table_)
        return;
    const bool textsOnly = textsOnly_->isChecked();
    for (int r = 0; r < table_->rowCount(); ++r)
        table_->setRowHidden(r, textsOnly && table_->item(r, Time)->data(OwnRole).toBool());
}

void JournalWindow::statementChanged(const StatementEvent &e)
{
    table();
    int row = rowOf(e.id);
    if (row < 0) {
        // Removing before inserting keeps the table within MaxEntries: at 5000 rows, row 0 goes
        // and the new entry becomes row 4999.
        if (table_->rowCount() >= MaxEntries)
            table_->removeRow(0);
        row = table_->rowCount();
        table_->insertRow(row);
        // Every cell gets an item, which is why the other methods use item() without a null test.
        for (int c = 0; c < ColumnCount; ++c)
            table_->setItem(row, c, new QTableWidgetItem);
        auto *time = table_->item(row, Time);
        // What is filled in from here to the hiding of the row is set once, from the first event
        // of the statement; later events change just the three columns after this block.
        time->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(e.id));
        const bool own = isProgramOwn(e.kind);
        time->setData(OwnRole, own);
        time->setText(e.started.toString(QStringLiteral("HH:mm:ss.zzz")));
        table_->item(row, Component)->setText(e.component);
        table_->item(row, Purpose)->setText(purposeText(e.kind));
        table_->item(row, Engine)->setText(e.engine);
        table_->item(row, Catalog)->setText(e.catalog);
        // One line in the cell, the whole text in its tooltip.
        table_->item(row, Text)->setText(e.text.simplified());
        table_->item(row, Text)->setToolTip(e.text);
        table_->item(row, Values)->setText(e.values);
        table_->item(row, Values)->setToolTip(e.values);
        table_->setRowHidden(row, own && textsOnly_->isChecked());
        if (isVisible())
            table_->scrollToBottom();
    }
    table_->item(row, Duration)->setText(durationText(e));
    table_->item(row, Rows)->setText(rowsText(e));
    table_->item(row, Failure)->setText(e.failure);
    table_->item(row, Failure)->setToolTip(e.failure);
}

void JournalWindow::transactionChanged(const TransactionEvent &event)
{
    // Keyed by session, so several sessions can have a transaction open at once, and a repeated
    // event for one replaces its entry.
    if (event.inside)
        transactions_.insert(event.session, event);
    else
        transactions_.remove(event.session);
    showTransactions();
}

void JournalWindow::showTransactions()
{
    if (transactions_.isEmpty()) {
        transaction_->setText(QStringLiteral("Транзакции, начатой пользователем, нет"));
        return;
    }
    QStringList open;
    // The four values are put in by one arg call, so a percent sign followed by a digit in a name
    // is not taken for a placeholder.
    for (const TransactionEvent &t : std::as_const(transactions_))
        open << QStringLiteral("открыта с %1 (начал %2; %3 · %4)")
                    .arg(t.since.toString(QStringLiteral("HH:mm:ss.zzz")), t.component, t.engine, t.catalog);
    // A QHash has no fixed order. The texts differ first in their start time, so sorting them
    // gives a steady list by time of day.
    open.sort();
    transaction_->setText(QStringLiteral("Транзакция пользователя: ") + open.join(QStringLiteral("; ")));
}

} // namespace vettrel
