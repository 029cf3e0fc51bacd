// The window at run time: first show, placement, resizing, what it looks
// like, the diagram picture, the icon and the templates button.
#include "tests/main_window/layout_table.h"
#include "main_window/diagram_picture.h"
#include "main_window/document_opener.h"
#include "main_window/tform1.h"
#include "resources/app_icon.h"

#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace vettrel;

namespace {

// Checks the main window as shown on a real screen, and the diagram picture and icon as plain
// images. The window slots each build and show their own TForm1, wait for it, then compare
// geometry, grabbed pixels or the control under a point with fixed numbers. The picture sits at
// (8, 40) in the client area, so picture pixel (x, y) is window pixel (x + 8, y + 40), which ties
// the two sets of numbers together. RecordingOpener registers itself as the document opener for
// its lifetime and keeps the paths instead of opening them.
struct RecordingOpener : DocumentOpener {
    QStringList opened;
    RecordingOpener() { setDocumentOpener(this); }
    // Clearing the registration keeps the global pointer from outliving the object.
    ~RecordingOpener() override { setDocumentOpener(nullptr); }
    void open(const QString &path) override { opened.append(path); }
};

// Compares channel by channel with the limit included, and ignores alpha. With tolerance 6, a red
// of 227 accepts 221 to 233, however far the other channels are within their own limits.
bool near(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT
private slots:
    void firstShowFocusesTheEditWithItsTextSelected()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Focus can arrive a little after activation, so it is polled; the selection is compared
        // only once the edit has it.
        QTRY_VERIFY(form.Ed_CS->hasFocus());
        QCOMPARE(form.Ed_CS->selectedText(), form.Ed_CS->Text());
        // isHidden() looks at each control's own state, so a parent that is not visible could not
        // make this pass.
        QVERIFY(form.Memo_SQL->isHidden() && form.DBGrid1->isHidden());
    }

    void desktopCentre_data()
    {
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("position");
        // Both sizes are halved before subtracting, each rounding down: 640 - 382 = 258 and 400 -
        // 167 = 233. Halving the differences instead would give 257 and 232.
        QTest::newRow("one screen") << QRect(0, 0, 1280, 800) << QSize(765, 335) << QPoint(1280 / 2 - 765 / 2, 800 / 2 - 335 / 2);
        QTest::newRow("two screens") << QRect(0, 0, 3200, 1080) << QSize(765, 362) << QPoint(1600 - 382, 540 - 181);
        // The desktop's own origin counts: -1920 + 3840 / 2 is 0, and 0 - 382 gives a negative
        // left edge, which is valid here.
        QTest::newRow("screen left of the primary") << QRect(-1920, 0, 3840, 1080) << QSize(765, 362) << QPoint(-382, 359);
        // Centring would give (-22, -11), so the position is held at the desktop's top-left corner
        // and the title bar stays reachable.
        QTest::newRow("larger than the desktop") << QRect(10, 20, 700, 300) << QSize(765, 362) << QPoint(10, 20);
    }
    void desktopCentre()
    {
        QFETCH(QRect, desktop);
        QFETCH(QSize, outer);
        QFETCH(QPoint, position);
        QCOMPARE(desktopCenterPosition(desktop, outer), position);
    }

    void firstShowIsCentredOnTheDesktop()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The virtual geometry joins all screens of the desktop, and frameGeometry() includes the
        // window frame, so the outer window is centred and not just its client area.
        const QRect desktop = form.windowHandle()->screen()->virtualGeometry();
        QCOMPARE(form.frameGeometry().topLeft(), desktopCenterPosition(desktop, form.frameGeometry().size()));
    }

    void resizeKeepsAnchoredDistances_data()
    {
        QTest::addColumn<QSize>("request");
        QTest::newRow("larger") << QSize(1100, 700);
        QTest::newRow("minimum") << QSize(10, 10);
    }
    void resizeKeepsAnchoredDistances()
    {
        QFETCH(QSize, request);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Without a window manager the frame the layout was drawn with counts.
        QMargins frame = form.windowHandle()->frameMargins();
        if (frame.isNull())
            frame = QMargins(4, 27, 4, 4);
        QCOMPARE(form.size(), QSize(757, 335)); // the client at first show
        form.resize(request);
        const QSize client = form.size();
        // With the 4, 27, 4, 4 frame, the outer 765 by 262 leaves a client of 757 by 231. A
        // thinner frame would leave more width than the design has, and boundedTo then holds it at
        // 757.
        if (request.width() < 765) // the outer minimum, never more than the design client
            QCOMPARE(client, QSize(765, 262).shrunkBy(frame).boundedTo(QSize(757, 335)));
        else
            QCOMPARE(client, request);

        // Both controls are still hidden, yet their geometry must follow the resize so that they
        // fit when shown. The casts give the list a single element type.
        for (QWidget *work : {static_cast<QWidget *>(form.Memo_SQL), static_cast<QWidget *>(form.DBGrid1)}) {
            QCOMPARE(work->geometry().topLeft(), QPoint(8, 162));
            // They start at (8, 162), so this size leaves 7 pixels free on the right and 5 below.
            // At the first client size of 757 by 335 it comes to 742 by 168.
            QCOMPARE(work->size(), client - QSize(15, 167));
        }
        QCOMPARE(form.Ed_CS->geometry(), QRect(8, 22, client.width() - 16, 21));
        // Keeps 11 pixels to the right edge: at a client width of 757 the left edge is 757 - 11 -
        // 330 = 416, where the look test below expects the label.
        QCOMPARE(form.Label3->geometry(), QRect(client.width() - 11 - 330, 0, 330, 22));
        QCOMPARE(form.But_Rec_CS->geometry(), QRect(client.width() - 30 - 135, client.height() - 35 - 19, 135, 19));
        QCOMPARE(form.But_Rec->geometry(), QRect(client.width() - 30 - 135, client.height() - 14 - 19, 135, 19));
        const QStringList moving{"Memo_SQL", "DBGrid1", "Ed_CS", "Label3", "But_Rec_CS", "But_Rec"};
        // Whatever is not in the moving list must stay exactly where the layout table puts it, at
        // either size.
        for (const LayoutRow &r : kLayout)
            if (!moving.contains(r.name))
                QCOMPARE(form.findChild<QWidget *>(r.name)->geometry(), QRect(r.left, r.top, r.width, r.height));
    }

    void initialLookOfTheWindow()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // grab() renders the window with its children, so the pixels include overlaps between
        // controls in their stacking order.
        const QImage shot = form.grab().toImage();
        auto at = [&](int x, int y) { return shot.pixelColor(x, y); };
        const QColor red(255, 0, 0), lime(0, 255, 0), yellow(255, 255, 0), purple(102, 0, 102);

        // Lamps: the colour inside the bevel.
        for (QPoint p : {QPoint(84, 68), QPoint(264, 68), QPoint(354, 68), QPoint(310, 111), QPoint(19, 43)})
            QCOMPARE(at(p.x(), p.y()), red);
        // Link lamps and the marker.
        for (QPoint p : {QPoint(72, 61), QPoint(146, 61), QPoint(236, 61), QPoint(326, 61), QPoint(73, 43)})
            QCOMPARE(at(p.x(), p.y()), lime);
        // Script line under the table's column: a yellow core between its edges.
        for (int y = 102; y <= 164; ++y)
            QCOMPARE(at(332, y), yellow);
        // The script line is one pixel wide, so the columns on both sides must differ.
        QVERIFY(at(331, 130) != yellow && at(333, 130) != yellow);
        // Switch bar on the query's side: yellow throughout, bridging the gap to the stem.
        for (int x = 258; x <= 287; ++x)
            for (int y = 84; y <= 86; ++y)
                QCOMPARE(at(x, y), yellow);
        // The picture at (8, 40), at its own size: the gap on the table's side
        // stays open, the rose lines show between the edit and the link lamps.
        const QImage picture = drawDiagramPicture();
        // Window point (294, 84) is picture pixel (286, 44), which lies in the open gap to the
        // right of the stem.
        for (QPoint p : {QPoint(294, 84), QPoint(8, 43), QPoint(377, 162), QPoint(289, 100), QPoint(200, 48)})
            QCOMPARE(at(p.x(), p.y()), picture.pixelColor(p - QPoint(8, 40)));
        // These columns are the picture's 64, 65, 154, 155, 244, 245, 334 and 335. Rows 47 and 56
        // are its rows 7 and 16, one above and one below the bus in rows 8 and 9.
        for (int x : {72, 73, 162, 163, 252, 253, 342, 343})
            for (int y : {47, 56})
                QCOMPARE(at(x, y), QColor(192, 130, 128));
        for (int x : {71, 74, 161, 164})
            QVERIFY(at(x, 52) != QColor(192, 130, 128));
        // The panel's caption at its top-left corner, after two spaces, in its colour.
        int captionInk = 0;
        // The tolerance of 40 also counts smoothed letter edges. Ink left of column 387 fails at
        // once, and the minimum count afterwards keeps a missing caption from passing.
        for (int y = 44; y <= 62; ++y)
            for (int x = 381; x <= 470; ++x)
                if (near(at(x, y), QColor(128, 0, 64), 40)) {
                    QVERIFY2(x >= 387, qPrintable(QString("ink at %1,%2").arg(x).arg(y)));
                    ++captionInk;
                }
        QVERIFY(captionInk > 60);
        // Label1's colour -1 shows as black; the top strip's labels in silver.
        auto darkest = [&](const QRect &r) {
            int d = 255;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    d = qMin(d, at(x, y).lightness());
            return d;
        };
        QVERIFY(darkest(QRect(380 + 107, 43 + 9, 60, 15)) < 40);
        // Silver has lightness 192, so no pixel in either label may be brighter, and more than ten
        // must be close to silver itself, which a blank label would not reach.
        for (const QRect &label : {QRect(8, 8, 123, 13), QRect(416, 0, 330, 22)}) {
            int silver = 0;
            for (int y = label.top(); y <= label.bottom(); ++y)
                for (int x = label.left(); x <= label.right(); ++x) {
                    QVERIFY(at(x, y).lightness() <= 192);
                    silver += near(at(x, y), QColor(192, 192, 192), 8);
                }
            QVERIFY(silver > 10);
        }
        // The table panel on top, with one column of the connection panel's dark edge beside it.
        QCOMPARE(at(550, 48), QColor(206, 255, 206));
        QCOMPARE(at(749, 100).rgb(), clBtnShadow.toQColor().rgb());
        // The hot spot hides the lamp's two leftmost columns.
        QVERIFY(at(304, 111) != red && at(305, 111) != red);
        // The hot spot shows the picture beneath it: window point (304, 111) is picture pixel
        // (296, 71), just right of the data source tile.
        QCOMPARE(at(304, 111), drawDiagramPicture().pixelColor(304 - 8, 111 - 40));
        // The work area is empty: the window's own colour below the panels.
        for (QPoint p : {QPoint(8, 170), QPoint(400, 250), QPoint(749, 329), QPoint(700, 300)})
            QCOMPARE(at(p.x(), p.y()), purple);
    }

    void clicksReachTheTopmostControl_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("target");
        QTest::newRow("connection tile") << QPoint(50, 80) << "ST_Connection";
        QTest::newRow("link lamp over the hot spot") << QPoint(70, 63) << "Led_connection_con";
        QTest::newRow("command tile below its link lamp") << QPoint(145, 66) << "ST_Command";
        // This row and the next are neighbouring pixels on either side of the boundary: columns
        // 304 and 305 belong to the hot spot, 306 onwards to the lamp.
        QTest::newRow("hot spot over the lamp's left columns") << QPoint(305, 110) << "ST_DS";
        QTest::newRow("rest of the data source lamp") << QPoint(306, 110) << "Led_DS";
        QTest::newRow("marker over the edit") << QPoint(72, 41) << "Led_CS";
        QTest::newRow("edit beside the marker") << QPoint(100, 41) << "Ed_CS";
        // The line runs down to row 164 while the work area begins at row 162, so this point lies
        // where the two overlap.
        QTest::newRow("script line over the work area") << QPoint(332, 164) << "Line_Script";
        QTest::newRow("table panel on top") << QPoint(550, 153) << "Property_Table";
    }
    void clicksReachTheTopmostControl()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, target);
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // childAt() returns the deepest widget, which may be an inner part of a control, so the
        // loop climbs to the nearest TControl before comparing names.
        QWidget *hit = form.childAt(point);
        while (hit && !dynamic_cast<TControl *>(hit))
            hit = hit->parentWidget();
        QVERIFY(hit);
        QCOMPARE(hit->objectName(), target);

        QStringList clicked;
        // Each static text and each panel reports its clicks, not just the target, so a click that
        // reaches a wrong control or is passed on to a second one breaks the one-entry comparison.
        for (TStaticText *spot : form.findChildren<TStaticText *>())
            spot->OnClick = [&clicked, spot](QObject *) { clicked.append(spot->objectName()); };
        for (TPanel *panel : form.findChildren<TPanel *>())
            panel->OnClick = [&clicked, panel](QObject *) { clicked.append(panel->objectName()); };
        QWidget *receiver = form.childAt(point);
        // The click goes to the innermost widget, as a real one would, with the point converted
        // from the form's coordinates to that widget's own.
        QTest::mouseClick(receiver, Qt::LeftButton, {}, receiver->mapFrom(&form, point));
        // The edit is given no handler above, so for it only the hit test counts.
        if (target != "Ed_CS")
            QCOMPARE(clicked, QStringList{target});
    }

    void diagramLines_data()
    {
        // Inclusive ranges; the rose lines at 154 and 244 run under the bus.
        QTest::addColumn<QRect>("range");
        QTest::addColumn<QColor>("colour");
        const QColor rose(192, 130, 128), blue(103, 120, 252), yellow(255, 250, 100);
        // Building the rectangle from two corner points makes both ends inclusive: span(64, 65, 0,
        // 20) is 2 wide and 21 high.
        auto span = [](int x0, int x1, int y0, int y1) { return QRect(QPoint(x0, y0), QPoint(x1, y1)); };
        QTest::newRow("rose, connection") << span(64, 65, 0, 20) << rose;
        // The bus covers rows 8 and 9 from column 101 to 318, so this line is checked as rows 0 to
        // 7 and 10 to 20. The lines at 64 and 334 lie outside it and are checked in one piece.
        QTest::newRow("rose, command, above the bus") << span(154, 155, 0, 7) << rose;
        QTest::newRow("rose, command, below the bus") << span(154, 155, 10, 20) << rose;
        QTest::newRow("rose, query, above the bus") << span(244, 245, 0, 7) << rose;
        QTest::newRow("rose, query, below the bus") << span(244, 245, 10, 20) << rose;
        QTest::newRow("rose, table") << span(334, 335, 0, 20) << rose;
        QTest::newRow("bus") << span(101, 318, 8, 9) << blue;
        QTest::newRow("riser") << span(101, 102, 8, 39) << blue;
        QTest::newRow("joint") << span(68, 102, 38, 39) << blue;
        QTest::newRow("drop, command") << span(137, 138, 8, 20) << blue;
        QTest::newRow("drop, query") << span(227, 228, 8, 20) << blue;
        QTest::newRow("drop, table") << span(317, 318, 8, 20) << blue;
        QTest::newRow("yellow, query") << span(249, 271, 44, 45) << yellow;
        QTest::newRow("yellow, table") << span(290, 310, 44, 45) << yellow;
        QTest::newRow("yellow stem") << span(280, 282, 44, 64) << yellow;
    }
    void diagramLines()
    {
        QFETCH(QRect, range);
        QFETCH(QColor, colour);
        const QImage picture = drawDiagramPicture();
        for (int y = range.top(); y <= range.bottom(); ++y)
            for (int x = range.left(); x <= range.right(); ++x)
                QCOMPARE(picture.pixelColor(x, y), colour);
        // As wide as given: the neighbours across the middle are not the line.
        const QPoint mid = range.center();
        // The longer side gives the direction, and the probes go across it. The riser, 2 by 32, is
        // probed at (100, 23) and (103, 23); the bus, 218 by 2, at (209, 7) and (209, 10). Probing
        // lengthwise would leave the picture for lines that begin at row 0.
        const bool vertical = range.height() > range.width();
        const QPoint before = vertical ? QPoint(range.left() - 1, mid.y()) : QPoint(mid.x(), range.top() - 1);
        const QPoint after = vertical ? QPoint(range.right() + 1, mid.y()) : QPoint(mid.x(), range.bottom() + 1);
        QVERIFY(picture.pixelColor(before) != colour);
        QVERIFY(picture.pixelColor(after) != colour);
    }

    void diagramPicture()
    {
        const QImage picture = drawDiagramPicture();
        QCOMPARE(picture.size(), QSize(370, 123));
        auto at = [&](int x, int y) { return picture.pixelColor(x, y); };
        const QColor tile(235, 235, 238);
        // The two gaps beside the stem show the background, as the row above them does.
        for (int x : {272, 275, 279, 283, 286, 289})
            for (int y : {44, 45})
                QVERIFY2(near(at(x, y), at(x, 41), 3), qPrintable(QString("%1,%2").arg(x).arg(y)));
        // Tiles over the lines: their ranges exactly, a light top-left edge,
        // a dark bottom-right one, the background just outside.
        const QRect tiles[] = {QRect(QPoint(41, 21), QPoint(67, 48)), QRect(QPoint(131, 21), QPoint(158, 47)),
                               QRect(QPoint(221, 21), QPoint(247, 47)), QRect(QPoint(311, 21), QPoint(337, 47)),
                               QRect(QPoint(268, 65), QPoint(294, 91))};
        for (const QRect &r : tiles) {
            const int midY = r.center().y();
            QCOMPARE(at(r.left(), r.top()), QColor(Qt::white));
            // One pixel in from the bottom-left corner is already the fill colour, which limits
            // both the light and the dark edge to one pixel there.
            QCOMPARE(at(r.left() + 1, r.bottom() - 1), tile);
            QVERIFY(at(r.right(), r.bottom()).lightness() < 160);
            QVERIFY(at(r.right(), r.top() + 1).lightness() < 160);
            // One pixel outside is compared with three pixels outside on the same row; a tile
            // drawn a pixel too wide would put its edge on the nearer probe. The tolerance of 3
            // allows for the shading in between.
            QVERIFY(near(at(r.left() - 1, midY), at(r.left() - 3, midY), 3));
            QVERIFY(near(at(r.right() + 1, midY), at(r.right() + 3, midY), 3));
            // Lines enter the tiles from above at least 6 pixels from their left edge, so the
            // column at left + 3 still shows background.
            QVERIFY(near(at(r.left() + 3, r.top() - 1), at(r.left() - 3, r.top() - 1), 3));
            QVERIFY(near(at(r.left() + 3, r.bottom() + 1), at(r.left() - 3, r.bottom() + 1), 3));
        }
        // Captions: black letters whose ink fills their boxes exactly.
        const QRect captions[] = {QRect(QPoint(14, 51), QPoint(92, 60)), QRect(QPoint(112, 51), QPoint(185, 59)),
                                  QRect(QPoint(212, 52), QPoint(265, 61)), QRect(QPoint(304, 51), QPoint(352, 59)),
                                  QRect(QPoint(256, 96), QPoint(309, 103))};
        for (const QRect &box : captions) {
            QRect ink;
            int black = 0;
            // The scan reaches 3 pixels beyond the box sideways and 2 up and down, so ink that
            // spills over enlarges the found rectangle. Ink that falls short of a side makes it
            // smaller, and either way it no longer equals the box.
            for (int y = box.top() - 2; y <= box.bottom() + 2; ++y)
                for (int x = box.left() - 3; x <= box.right() + 3; ++x) {
                    if (at(x, y).lightness() < 150)
                        ink |= QRect(x, y, 1, 1);
                    black += at(x, y).lightness() < 60;
                }
            QCOMPARE(ink, box);
            QVERIFY(black > 40);
        }
        // The shading: corners as given, light peach in the middle.
        QVERIFY(near(at(0, 0), QColor(227, 190, 171), 6));
        QVERIFY(near(at(369, 0), QColor(215, 160, 130), 6));
        QVERIFY(near(at(0, 122), QColor(240, 205, 186), 6));
        QVERIFY(near(at(369, 122), QColor(191, 127, 92), 6));
        QVERIFY(near(at(185, 70), QColor(250, 215, 196), 6));
    }

    // The shading is the one QColor's mixes give, to the last bit, at every
    // pixel ratio: along a row first, then down the column, each step a
    // QColor. Checked where nothing is drawn over it.
    void shadingIsQColorsMix()
    {
        // Colours at the start, middle and end of both axes, which split the picture into four
        // quarters, each blended between its own four colours.
        const QColor corners[3][3] = {{QColor(227, 190, 171), QColor(245, 212, 192), QColor(215, 160, 130)},
                                      {QColor(245, 212, 193), QColor(250, 215, 196), QColor(222, 170, 140)},
                                      {QColor(240, 205, 186), QColor(238, 196, 172), QColor(191, 127, 92)}};
        // QColor keeps 16 bits per channel, so each mix rounds its result. Blending in plain
        // doubles, or down the column first, could differ in the last bit.
        const auto mix = [](const QColor &a, const QColor &b, double t) {
            return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                                    float(a.greenF() + (b.greenF() - a.greenF()) * t),
                                    float(a.blueF() + (b.blueF() - a.blueF()) * t));
        };
        // Areas free of drawing: the first line starts at column 64, the captions end at row 103,
        // and the rightmost caption ends at column 352.
        const QRect clear[] = {{0, 0, 40, 8}, {0, 104, 250, 19}, {355, 0, 15, 123}}; // in picture pixels
        for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
            const QImage picture = drawDiagramPicture(ratio);
            int checked = 0;
            for (const QRect &r : clear)
                for (int y = int(r.top() * ratio); y < int((r.bottom() + 1) * ratio); ++y)
                    for (int x = int(r.left() * ratio); x < int((r.right() + 1) * ratio); ++x) {
                        // At ratio 2 the last column is 739, and 739 / 2 / 369 is slightly above
                        // 1; the limit keeps the blend from running past the corner colour.
                        const double u = std::min(1.0, x / ratio / 369), v = std::min(1.0, y / ratio / 122);
                        // Picks the half, and u * 2 - col is the position within it. At u = 0.5
                        // that is column 1 with 0, exactly the middle colour; at u = 1 it is
                        // column 1 with 1, exactly the end colour.
                        const int col = u < 0.5 ? 0 : 1, row = v < 0.5 ? 0 : 1;
                        const QColor top = mix(corners[row][col], corners[row][col + 1], u * 2 - col);
                        const QColor bottom = mix(corners[row + 1][col], corners[row + 1][col + 1], u * 2 - col);
                        const QRgb expected = mix(top, bottom, v * 2 - row).rgb();
                        if (picture.pixel(x, y) != expected)
                            QFAIL(qPrintable(QStringLiteral("ratio %1, pixel %2,%3").arg(ratio).arg(x).arg(y)));
                        ++checked;
                    }
            // At ratio 1 the three areas hold 320 + 4750 + 1845 = 6915 pixels, so this fails if
            // the loops covered too little.
            QVERIFY(checked > 5000);
        }
    }

    void applicationIcon()
    {
        const QImage icon = drawApplicationIcon();
        QCOMPARE(icon.size(), QSize(32, 32));
        QVERIFY(icon.hasAlphaChannel());
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        int white = 0, blue = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QColor c = icon.pixelColor(x, y);
                // Only fully opaque pixels count, so smoothed or transparent edges cannot add to
                // either total. Blue must fill more than 300 of the 1024 pixels.
                white += c.alpha() == 255 && c.lightness() > 230;
                blue += c.alpha() == 255 && c.blue() > c.red() + 60;
            }
        QVERIFY(white > 10);
        QVERIFY(blue > 300);
    }

    void templatesButtonOpensTheDocumentInTheCurrentFolder()
    {
        // Declared before the form, so it is registered before the click and destroyed after the
        // window.
        RecordingOpener opener;
        QTemporaryDir folder;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder.path()));
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString edit = form.Ed_CS->Text();
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        // Restored before the comparisons, which return early on failure, and before the temporary
        // folder is removed, so later slots do not start in a deleted directory.
        QDir::setCurrent(before);
        // The list must hold exactly one path, so opening the document twice fails as well.
        QCOMPARE(opener.opened, QStringList{QDir(folder.path()).absoluteFilePath("Shablon_query.doc")});
        QCOMPARE(form.Ed_CS->Text(), edit);
    }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"
