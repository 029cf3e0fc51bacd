/*
 * Shows a connection's tables and views as a two-level tree, with a text below it on how a write
 * would find a row of the selected table. refresh asks sources_ for the current list, picks one
 * entry, reads it through the component's open session or a temporary one, and stores the names
 * and details in the tree items. showDetails and copyName then work from those items alone, so
 * selecting and copying need no session. toggle refreshes and places the window before showing it.
 */
#include "feedback/catalog_window.h"

#include "data_access/errors.h"
#include "data_access/providers/open_session.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vettrel {

namespace {

// Both roles are stored on column 0. A table's item carries the two of them, a column's item just
// NameRole, which is why showDetails climbs to the parent for the details.
enum CatalogItemRole { DetailsRole = Qt::UserRole, NameRole };

// What a write to the table would go by, and what refuses it.
QString tableDetails(const Session &session, const CatalogTable &table)
{
    const RowIdentity identity = session.rowIdentity(session.catalogTableName(table));
    QStringList lines;
    lines << (identity.key.isEmpty() ? QStringLiteral("Первичного ключа нет.")
                                     : QStringLiteral("Первичный ключ: ") + identity.key.join(QStringLiteral(", ")) + u'.');
    lines << (identity.rowId.isEmpty() ? QStringLiteral("Идентификатора строки нет.")
                                       : QStringLiteral("Идентификатор строки: ") + identity.rowId + u'.');
    // The tests run in order of preference: a key wins over a row identifier even when both exist,
    // and comparing all the field values is the last resort.
    if (!identity.key.isEmpty())
        lines << QStringLiteral("Запись найдёт строку по ключу (%1).").arg(identity.key.join(QStringLiteral(", ")));
    else if (!identity.rowId.isEmpty())
        lines << QStringLiteral("Запись найдёт строку по идентификатору %1.").arg(identity.rowId);
    else
        lines << QStringLiteral("Запись найдёт строку по значениям всех её полей, как они прочитаны: "
                                "одинаковые строки изменятся вместе.");
    // The table's own refusal and the session's read-only state can hold together; both are then
    // listed, joined with "; ". An empty list gives the line that says writing is possible.
    QStringList refusals;
    if (!table.refusal.isEmpty())
        refusals << table.refusal;
    if (session.isReadOnly())
        refusals << QStringLiteral("соединение открыто только для чтения (Mode)");
    lines << (refusals.isEmpty() ? QStringLiteral("Записать в неё можно.")
                                 : QStringLiteral("Записать нельзя: ") + refusals.join(QStringLiteral("; ")) + u'.');
    return lines.join(u'\n');
}

QTreeWidgetItem *tableItem(const Session &session, const CatalogTable &table)
{
    // The schemas "main" and "public" are left out of the name, as an empty one is: "public" with
    // "orders" shows "orders", while "sales" with "orders" shows "sales.orders". The same string
    // goes into NameRole, so it is also what copyName puts on the clipboard.
    const QString shown = table.schema.isEmpty() || table.schema == u"main" || table.schema == u"public"
        ? table.name
        : table.schema + u'.' + table.name;
    auto *item = new QTreeWidgetItem({shown, table.view ? QStringLiteral("представление") : QStringLiteral("таблица")});
    item->setData(0, NameRole, shown);
    item->setData(0, DetailsRole, tableDetails(session, table));
    for (const CatalogColumn &c : session.catalogColumns(table)) {
        auto *column = new QTreeWidgetItem(item, {c.name, c.type, c.nullable ? QStringLiteral("да") : QStringLiteral("нет")});
        column->setData(0, NameRole, c.name);
    }
    return item;
}

} // namespace

CatalogWindow::CatalogWindow(QWidget *mainWindow, std::function<QList<CatalogSource>()> sources)
    : QWidget(mainWindow, Qt::Window), mainWindow_(mainWindow), sources_(std::move(sources)),
      source_(new QComboBox(this)), tree_(new QTreeWidget(this)), details_(new QLabel(this)), status_(new QLabel(this))
{
    setObjectName(QStringLiteral("Catalog"));
    setPalette(QApplication::palette());
    setFont(QApplication::font());
    setWindowTitle(QStringLiteral("Каталог"));
    source_->setObjectName(QStringLiteral("CatalogSource"));
    source_->setAccessibleName(QStringLiteral("Соединение"));
    tree_->setObjectName(QStringLiteral("CatalogTree"));
    tree_->setAccessibleName(QStringLiteral("Таблицы и их столбцы"));
    tree_->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Тип"), QStringLiteral("NULL")});
    tree_->header()->resizeSection(0, 115);
    tree_->header()->resizeSection(1, 85);
    // The tree answers the Copy key itself with the displayed text of the current cell; the filter
    // gets the key first and copies the stored name instead.
    tree_->installEventFilter(this);
    details_->setObjectName(QStringLiteral("CatalogDetails"));
    details_->setWordWrap(true);
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for four lines is kept even while the label is empty, so the tree above does not change
    // height with each short text.
    details_->setMinimumHeight(4 * details_->fontMetrics().lineSpacing());
    details_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    status_->setObjectName(QStringLiteral("CatalogStatus"));
    status_->setWordWrap(true);

    auto *read = new QPushButton(QStringLiteral("Прочитать"), this);
    read->setObjectName(QStringLiteral("CatalogRead"));
    auto *copy = new QPushButton(QStringLiteral("Копировать имя"), this);
    copy->setObjectName(QStringLiteral("CatalogCopy"));
    // Narrow enough for the room beside the main window on a small screen.
    source_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    source_->setMinimumContentsLength(12);
    auto *top = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Соединение:"), this);
    label->setBuddy(source_);
    top->addWidget(label);
    top->addWidget(source_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(read);
    buttons->addWidget(copy);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(tree_, 1);
    layout->addWidget(details_);
    layout->addWidget(status_);
    resize(460, 520);

    connect(read, &QPushButton::clicked, this, &CatalogWindow::refresh);
    connect(copy, &QPushButton::clicked, this, &CatalogWindow::copyName);
    // The activated signal comes from the user's choice and not from changes made in code, so
    // refresh can clear and refill the box without calling itself again.
    connect(source_, &QComboBox::activated, this, &CatalogWindow::refresh);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &CatalogWindow::showDetails);
    // The shortcut belongs to this window, so F11 hides it while it has the focus.
    auto *close = new QShortcut(QKeySequence(Qt::Key_F11), this);
    connect(close, &QShortcut::activated, this, &CatalogWindow::toggle);
}

void CatalogWindow::toggle()
{
    if (isVisible()) {
        hide();
        return;
    }
    // The reading comes first, so the window appears already filled. Placement is worked out on
    // each opening, so it follows a main window that has moved since.
    refresh();
    placeBesideMainWindow();
    show();
    raise();
}

void CatalogWindow::placeBesideMainWindow()
{
    // The side of the main window with the most room for the window, which
    // shrinks to that room rather than cover the main window; over it only
    // when no side leaves even a small window.
    const QRect main = mainWindow_->frameGeometry();
    const QScreen *screen = mainWindow_->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // A side must offer at least this size to be considered; the layout's own minimum raises it
    // when 240 by 200 would be too small for the widgets.
    const QSize wanted(460, 520), least = QSize(240, 200).expandedTo(minimumSizeHint());
    // Right, left, below and above, in the order the switch at the end relies on. QRect's right()
    // and bottom() are the last pixels inside, hence the steps of one: with main.right() at 1299
    // and a room ending at 1919, the right side starts at 1300 and is 620 wide. A side without
    // space gets a zero or negative size and fails the test against least.
    const QRect sides[] = {QRect(QPoint(main.right() + 1, room.top()), room.bottomRight()),
                           QRect(room.topLeft(), QPoint(main.left() - 1, room.bottom())),
                           QRect(QPoint(room.left(), main.bottom() + 1), room.bottomRight()),
                           QRect(room.topLeft(), QPoint(room.right(), main.top() - 1))};
    // The largest usable area wins, and on a tie the earlier side stays. If the right side gives
    // 460 by 520 (239200) and the space below 460 by 240 (110400), the right side is taken.
    int best = -1;
    QSize bestSize;
    for (int i = 0; i < 4; ++i) {
        const QSize fits = wanted.boundedTo(sides[i].size());
        if (fits.width() >= least.width() && fits.height() >= least.height()
            && (best < 0 || fits.width() * fits.height() > bestSize.width() * bestSize.height())) {
            best = i;
            bestSize = fits;
        }
    }
    // No side is large enough, so the window goes over the main window, into the top right corner
    // of the screen's free area.
    if (best < 0) {
        resize(wanted.boundedTo(room.size()));
        move(room.right() + 1 - width(), room.top());
        return;
    }
    // The frame the window manager adds comes off the room.
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize();
    resize((bestSize - frame).expandedTo(least));
    const QRect side = sides[best];
    const int w = width() + frame.width(), h = height() + frame.height();
    // The window lines up with the main window's left or top edge, pushed back where it would run
    // past the side's end. With a side from 0 to 1919, a width of 460 and main.left() at 1700, the
    // limit is 1460 and the window goes there. The qMax keeps the upper limit from falling below
    // the lower one, which qBound requires, when the window is larger than the side.
    const int alongX = qBound(side.left(), main.left(), qMax(side.left(), side.right() + 1 - w));
    const int alongY = qBound(side.top(), main.top(), qMax(side.top(), side.bottom() + 1 - h));
    // On the left and above, the window is pushed to the far edge of the side, so that it touches
    // the main window and leaves no gap.
    switch (best) {
    case 0: move(side.left(), alongY); break;
    case 1: move(side.right() + 1 - w, alongY); break;
    case 2: move(alongX, side.top()); break;
    default: move(alongX, side.bottom() + 1 - h); break;
    }
}

void CatalogWindow::refresh()
{
    // The choice is remembered by its text, because clearing the box loses it and the new list may
    // hold the component at another index.
    const QString chosen = source_->currentText();
    const QList<CatalogSource> sources = sources_();
    source_->clear();
    for (const CatalogSource &s : sources)
        source_->addItem(s.component);
    // A component that is gone gives -1 from findText, and the first entry is chosen instead.
    source_->setCurrentIndex(qMax(0, source_->findText(chosen)));
    tree_->clear();
    details_->clear();
    if (sources.isEmpty())
        return;
    // The box was filled from this list in the same order, so its index is valid for the list too.
    // The reference stays good because the list is a local that outlives it.
    const CatalogSource &source = sources.at(source_->currentIndex());
    try {
        // Declared outside the branch so that a session opened here lives until the reading ends.
        // A component's session is borrowed: it is used through the plain pointer and is not
        // closed below.
        std::unique_ptr<Session> own;
        const Session *session = source.session;
        if (!session) {
            own = openSession(source.connectionString, source.mode, std::nullopt);
            session = own.get();
        }
        const QList<CatalogTable> tables = session->catalogTables();
        for (const CatalogTable &t : tables)
            tree_->addTopLevelItem(tableItem(*session, t));
        // Reached after the last table has been read, so the count is that of the whole catalog.
        status_->setText(QStringLiteral("%1 · %2 · %3: таблиц и представлений %4")
                             .arg(source.component, session->providerName(), session->catalogName())
                             .arg(tables.size()));
        if (own)
            own->close();
    } catch (const Exception &e) {
        // Tables added before the failure stay in the tree; the status tells that the reading did
        // not finish.
        status_->setText(QStringLiteral("Каталог %1 не прочитан: %2").arg(source.component, e.message()));
    }
}

void CatalogWindow::showDetails()
{
    // The tree is two levels deep, so one step up from a column reaches its table. Without a
    // current item the label is emptied.
    QTreeWidgetItem *item = tree_->currentItem();
    if (item && item->parent())
        item = item->parent();
    details_->setText(item ? item->text(0) + u'\n' + item->data(0, DetailsRole).toString() : QString());
}

void CatalogWindow::copyName()
{
    // With no current item the clipboard keeps what it had.
    if (QTreeWidgetItem *item = tree_->currentItem())
        QGuiApplication::clipboard()->setText(item->data(0, NameRole).toString());
}

bool CatalogWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tree_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        copyName();
        // Returning true ends the handling of the key; otherwise the tree would overwrite the
        // clipboard with its own copy.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vettrel
