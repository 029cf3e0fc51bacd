// The grid's own drawing of a one-line cell against the style's drawing of
// the same cell, pixel for pixel: alignment, eliding, selection, focus,
// the grey italic marks, right-to-left, high-DPI.
#include "data_controls/plain_cell_painter.h"
#include "data_controls/tdbgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QtTest>

using namespace vettrel;

namespace {

// An aggregate that the rows below fill by position, so a member added or moved in the middle
// shifts the meaning of every value after it. What a row leaves out keeps its default: an enabled,
// active, left-aligned cell 120 wide at ratio 1.
struct Cell {
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStyle::State state = QStyle::State_Enabled | QStyle::State_Active;
    bool grey = false; // a NULL mark
    Qt::LayoutDirection direction = Qt::LeftToRight;
    int width = 120;
    qreal ratio = 1;
    bool wrap = true; // as QTableView asks by default
};

// Builds by hand the option a view would pass, so the style and the painter can be given identical
// input. initFrom comes first because it sets state, direction, rectangle, palette and font from
// the widget, and the cell's own values must then replace some of them.
QStyleOptionViewItem optionFor(const TDBGrid &grid, const Cell &c)
{
    QStyleOptionViewItem o;
    o.initFrom(&grid);
    o.widget = &grid;
    o.rect = QRect(0, 0, c.width, grid.verticalHeader()->defaultSectionSize());
    o.features = QStyleOptionViewItem::HasDisplay;
    if (c.wrap)
        o.features |= QStyleOptionViewItem::WrapText;
    o.text = c.text;
    o.displayAlignment = c.alignment;
    o.state = c.state;
    o.direction = c.direction;
    o.textElideMode = Qt::ElideRight;
    o.showDecorationSelected = true;
    // HighlightedText changes along with Text, since a selected cell takes its text colour from
    // there and the mark has to differ from ordinary selected text too.
    if (c.grey) {
        o.font.setItalic(true);
        o.palette.setColor(QPalette::Text, Qt::gray);
        o.palette.setColor(QPalette::HighlightedText, Qt::lightGray);
    }
    // Taken again once the font is final: initFrom measured the upright font, and eliding by those
    // widths would cut italic text in the wrong place.
    o.fontMetrics = QFontMetrics(o.font);
    return o;
}

// Sized in device pixels while painting stays in logical ones: a cell 120 wide at ratio 2 gets an
// image 240 wide. The fill is needed because a new QImage holds undefined pixels, which would make
// two equal drawings compare as different.
QImage canvas(const Cell &c, const QStyleOptionViewItem &o)
{
    QImage image(o.rect.size() * c.ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.ratio);
    image.fill(Qt::white);
    return image;
}

// Draws each cell as the grid's delegate does.
struct OwnDelegate : QStyledItemDelegate {
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Works on a copy, because the fallback below runs initStyleOption itself and should start
        // from the view's untouched option. The fallback also relies on a refusing painter having
        // drawn nothing.
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (!PlainCellPainter::paint(painter, cell, option.widget))
            QStyledItemDelegate::paint(painter, option, index);
    }
};

} // namespace

// Lets QTest carry a Cell through addColumn and QFETCH. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Cell)

class TestGridPaint : public QObject {
    Q_OBJECT

private slots:
    void oneLineCellsLookAsTheStyleDrawsThem_data()
    {
        QTest::addColumn<Cell>("cell");
        const QStyle::State on = QStyle::State_Enabled | QStyle::State_Active;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        QTest::newRow("text") << Cell{"alpha"};
        QTest::newRow("cyrillic") << Cell{"Альфа и омега"};
        QTest::newRow("number right") << Cell{"1234.50", right};
        QTest::newRow("double to its last digit") << Cell{"0.30000000000000004", right, on, false, Qt::LeftToRight, 160};
        QTest::newRow("empty") << Cell{""};
        QTest::newRow("null mark") << Cell{"(NULL)", Qt::AlignLeft | Qt::AlignVCenter, on, true};
        QTest::newRow("null mark selected") << Cell{"(NULL)", Qt::AlignLeft | Qt::AlignVCenter, on | QStyle::State_Selected, true};
        QTest::newRow("selected") << Cell{"alpha", Qt::AlignLeft | Qt::AlignVCenter, on | QStyle::State_Selected};
        // Without State_Active the selection takes its colours from the palette's inactive group.
        QTest::newRow("selected without the window active")
            << Cell{"alpha", Qt::AlignLeft | Qt::AlignVCenter, QStyle::State_Enabled | QStyle::State_Selected};
        QTest::newRow("focus") << Cell{"alpha", Qt::AlignLeft | Qt::AlignVCenter,
                                       on | QStyle::State_Selected | QStyle::State_HasFocus};
        QTest::newRow("number with focus") << Cell{"42", right, on | QStyle::State_HasFocus};
        QTest::newRow("disabled") << Cell{"alpha", Qt::AlignLeft | Qt::AlignVCenter, QStyle::State_None};
        QTest::newRow("elided") << Cell{QString(200, u'w'), Qt::AlignLeft | Qt::AlignVCenter, on, false, Qt::LeftToRight, 60};
        QTest::newRow("number elided") << Cell{"123456789012345678901234567890", right, on, false, Qt::LeftToRight, 40};
        QTest::newRow("right to left") << Cell{"alpha", Qt::AlignLeft | Qt::AlignVCenter, on, false, Qt::RightToLeft};
        QTest::newRow("hebrew right to left")
            << Cell{"שלום עולם", right, on, false, Qt::RightToLeft, 50, 1, false};
        QTest::newRow("one long word wrapped and elided")
            << Cell{QString(200, u'w'), Qt::AlignLeft | Qt::AlignVCenter, on, false, Qt::LeftToRight, 60, 1, true};
        QTest::newRow("not wrapped") << Cell{"alpha beta", Qt::AlignLeft | Qt::AlignVCenter, on, false, Qt::LeftToRight, 120, 1, false};
        QTest::newRow("not wrapped elided")
            << Cell{"alpha beta gamma delta", Qt::AlignLeft | Qt::AlignVCenter, on, false, Qt::LeftToRight, 50, 1, false};
        // The option is filled directly, so the text keeps a raw line feed; the painter must draw
        // this one itself, unlike the LineSeparator it refuses further down.
        QTest::newRow("text with a line feed") << Cell{"one\ntwo", Qt::AlignLeft | Qt::AlignVCenter, on, false, Qt::LeftToRight, 120, 1, false};
        QTest::newRow("text with a tab") << Cell{"one\ttwo"};
        QTest::newRow("top aligned") << Cell{"alpha", Qt::AlignLeft | Qt::AlignTop};
        QTest::newRow("high dpi") << Cell{"1234.50", right, on | QStyle::State_HasFocus, false, Qt::LeftToRight, 120, 2};
        // A fractional ratio: 50 logical pixels become 75 device pixels, so glyph and elision
        // positions may fall between whole pixels.
        QTest::newRow("high dpi elided italic")
            << Cell{QString(100, u'x'), Qt::AlignLeft | Qt::AlignVCenter, on, true, Qt::LeftToRight, 50, 1.5};
    }

    void oneLineCellsLookAsTheStyleDrawsThem()
    {
        QFETCH(Cell, cell);
        TDBGrid grid(nullptr);
        const QStyleOptionViewItem option = optionFor(grid, cell);
        QImage styled = canvas(cell, option), own = canvas(cell, option);
        {
            // The inner block ends the painter before its image is compared.
            QPainter p(&styled);
            grid.style()->drawControl(QStyle::CE_ItemViewItem, &option, &p, &grid);
        }
        {
            QPainter p(&own);
            // The result is checked apart from the pixels, so a cell the painter declined fails
            // here and not as a puzzling image difference.
            QVERIFY(PlainCellPainter::paint(&p, option, &grid));
        }
        QCOMPARE(own, styled);
    }

    // A whole view as the view itself asks for its cells: its own option
    // flags, a selection, the focus frame after the focus came by keyboard.
    void aViewLooksTheSame()
    {
        QStandardItemModel model(6, 3);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 3; ++c) {
                // The middle column holds right-aligned numbers with two decimals: row 2 gives 2 *
                // 1234.5, shown as "2469.00".
                auto *item = new QStandardItem(c == 1 ? QString::number(r * 1234.5, 'f', 2) : QStringLiteral("row %1 text").arg(r));
                if (c == 1)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                model.setItem(r, c, item);
            }
        model.item(2, 2)->setText(QString(80, u'x')); // elided
        model.item(3, 0)->setText(QStringLiteral("two words that wrap")); // left to the style
        QWidget window;
        // Declared after the window and the model, so the views are destroyed first: the window
        // never deletes these stack objects as its children, and the model outlives its views.
        QTableView styled(&window), own(&window);
        // A view does not take ownership of its delegate, so the parent is what frees it.
        own.setItemDelegate(new OwnDelegate(&own));
        for (QTableView *view : {&styled, &own}) {
            view->setModel(&model);
            view->resize(320, 180);
            view->setColumnWidth(2, 90);
            view->setCurrentIndex(model.index(1, 1));
        }
        own.move(330, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The tab reason marks the focus as come by keyboard, which a style may require before it
        // draws the frame. Each view is grabbed while it holds the focus, so the first picture
        // must be taken before the second view takes it over.
        const auto byKeyboard = [](QTableView &view) {
            view.setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            return view.viewport()->grab().toImage();
        };
        const QImage styledLook = byKeyboard(styled);
        const QImage ownLook = byKeyboard(own);
        // Had the window not received the focus, both pictures could match without a focus frame
        // in either.
        QVERIFY(own.hasFocus());
        QCOMPARE(ownLook, styledLook);
    }

    // What it cannot draw exactly it leaves to the style, painting nothing.
    void leavesOtherCellsToTheStyle()
    {
        TDBGrid grid(nullptr);
        // True only if the painter both reports a refusal and leaves every pixel white; a refusal
        // after partial drawing would leave marks under what the style draws next.
        const auto untouched = [&](QStyleOptionViewItem option) {
            QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            const QImage before = image;
            QPainter p(&image);
            const bool drawn = PlainCellPainter::paint(&p, option, &grid);
            p.end();
            return !drawn && image == before;
        };
        // The painter accepts this cell in the comparison above, so the one change made to each
        // copy accounts for its refusal.
        const QStyleOptionViewItem plain = optionFor(grid, Cell{"alpha"});
        QStyleOptionViewItem lines = plain;
        lines.text = QStringLiteral("one") + QChar::LineSeparator + QStringLiteral("two");
        QVERIFY(untouched(lines));
        QStyleOptionViewItem editing = plain;
        editing.state |= QStyle::State_Editing;
        QVERIFY(untouched(editing));
        QStyleOptionViewItem checked = plain;
        checked.features |= QStyleOptionViewItem::HasCheckIndicator;
        QVERIFY(untouched(checked));
        // At width 50 with wrapping on, these words break into several lines. The same text at the
        // same width with wrapping off is elided on one line, and the painter draws it.
        QStyleOptionViewItem wrapped = optionFor(grid, Cell{"alpha beta gamma delta", Qt::AlignLeft, {}, false, Qt::LeftToRight, 50});
        QVERIFY(untouched(wrapped));
    }
};

QTEST_MAIN(TestGridPaint)
#include "test_grid_paint.moc"
