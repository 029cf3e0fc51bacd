/*
 * Paints the whole diagram in code into one image. drawDiagramPicture writes the shaded background
 * straight into the device pixels, then a QPainter working in the 370 x 123 logical pixels lays
 * the lines, tiles, icons and captions over it, each layer covering what lies below. The icon
 * helpers place their shapes relative to their tile, while lines, tiles and captions have fixed
 * coordinates that must agree with one another. The helpers leave their pen, brush and font set on
 * the shared painter, so each one sets what it needs before drawing.
 */
#include "main_window/diagram_picture.h"

#include "controls/tfont.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vettrel {

namespace {

// Logical size; the shading divides by these less one, so that the last column and row land on the
// grid's last colours.
constexpr int kWidth = 370;
constexpr int kHeight = 123;

const QColor kRose(192, 130, 128);
const QColor kBlue(103, 120, 252);
const QColor kYellow(255, 250, 100);
const QColor kTile(235, 235, 238);

// Inclusive pixel ranges: first and last column, first and last row.
QRect span(int x0, int x1, int y0, int y1) { return QRect(QPoint(x0, y0), QPoint(x1, y1)); }

// Shading through a 3 x 3 grid of colours: the picture's corner colours,
// light peach in the middle, darkening towards the lower right. Mixed along
// a row first, then down the column, each step rounded as a QColor rounds.
const std::array<std::array<QColor, 3>, 3> &shadeGrid()
{
    // Indexed [row][column] from the upper left, so grid[2][2] is the lower right corner.
    static const std::array<std::array<QColor, 3>, 3> grid{{
        {QColor(227, 190, 171), QColor(245, 212, 192), QColor(215, 160, 130)},
        {QColor(245, 212, 193), QColor(250, 215, 196), QColor(222, 170, 140)},
        {QColor(240, 205, 186), QColor(238, 196, 172), QColor(191, 127, 92)},
    }};
    return grid;
}

// QColor's own arithmetic, without a QColor per pixel: a channel is kept in
// 16 bits, read back as a float and rounded as QColor::fromRgbF rounds it;
// the 8 bits of rgb() are the 16 divided by 257, rounded.
using Shade = std::array<quint16, 3>;

// Alpha is dropped: the image is opaque. An 8-bit 192 arrives here as 192 * 257 = 49344.
Shade shadeOf(const QColor &color)
{
    const QRgba64 v = color.rgba64();
    return {v.red(), v.green(), v.blue()};
}

// One channel of a mix from `from` towards `from + delta`.
struct Ramp {
    // Start and difference are kept as floats from 0 to 1, so a pixel costs one multiplication and
    // one addition a channel. With t from 0 to 1 the result stays between the two ends and fits 16
    // bits.
    float from, delta;
    explicit Ramp(quint16 a = 0, quint16 b = 0) : from(a / 65535.f), delta(b / 65535.f - a / 65535.f) {}
    quint16 at(double t) const { return quint16(int(float(from + delta * t) * 65535.f + 0.5f)); }
};

Shade mix(const Shade &a, const Shade &b, double t)
{
    Shade m;
    for (std::size_t i = 0; i < 3; ++i)
        m[i] = Ramp(a[i], b[i]).at(t);
    return m;
}

// Division by 257 rounded to nearest in whole numbers: 128 gives 513 / 514 = 0, 129 gives 515 /
// 514 = 1, and 65535 gives 255.
int eightBits(int sixteen) { return (2 * sixteen + 257) / 514; }

// Shaded pixel by pixel of the device, so that a scaled screen gets a
// smooth shading rather than an enlarged one. The mixes along the grid's
// rows depend on the column alone: made once per column, not once per
// pixel (this picture is part of the first paint).
void drawBackground(QImage &image)
{
    const double ratio = image.devicePixelRatio();
    const auto &grid = shadeGrid();
    // Per column, the ramps down the upper and the lower half.
    std::vector<std::array<std::array<Ramp, 3>, 2>> ramps(static_cast<std::size_t>(image.width()));
    for (int x = 0; x < image.width(); ++x) {
        // Device column to a 0..1 position. At ratio 2 the last column is 739, and 369.5 / 369
        // would pass the end, hence the clamp.
        const double u = std::min(1.0, x / ratio / (kWidth - 1));
        const int col = u < 0.5 ? 0 : 1;
        // Position within the chosen half: column 184 at ratio 1 gives u = 0.4986, col 0 and fu =
        // 0.997. At u = 1, col is 1 and fu is 1, so col + 1 never leaves the grid.
        const double fu = u * 2 - col;
        std::array<Shade, 3> across;
        for (std::size_t row = 0; row < 3; ++row)
            across[row] = mix(shadeOf(grid[row][col]), shadeOf(grid[row][col + 1]), fu);
        // Half 0 runs from grid row 0 to 1, half 1 from row 1 to 2; sharing the middle row keeps
        // the shading free of a seam.
        for (std::size_t half = 0; half < 2; ++half)
            for (std::size_t i = 0; i < 3; ++i)
                ramps[std::size_t(x)][half][i] = Ramp(across[half][i], across[half + 1][i]);
    }
    for (int y = 0; y < image.height(); ++y) {
        // At ratio 1, row 61 gives v = 0.5, so half 1 with fv = 0: exactly the middle row's
        // colours.
        const double v = std::min(1.0, y / ratio / (kHeight - 1));
        const int half = v < 0.5 ? 0 : 1;
        const double fv = v * 2 - half;
        // Format_RGB32 stores a pixel as one QRgb, which this cast relies on; another image format
        // would need other code here.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const auto &r = ramps[std::size_t(x)][std::size_t(half)];
            line[x] = qRgb(eightBits(r[0].at(fv)), eightBits(r[1].at(fv)), eightBits(r[2].at(fv)));
        }
    }
}

void drawLines(QPainter &p)
{
    // The lines stop at row 20 because the tiles begin at row 21. Columns are 90 pixels apart, as
    // are the blue drops below.
    for (int x : {64, 154, 244, 334})
        p.fillRect(span(x, x + 1, 0, 20), kRose);
    p.fillRect(span(101, 318, 8, 9), kBlue);   // bus
    p.fillRect(span(101, 102, 8, 39), kBlue);  // riser
    p.fillRect(span(68, 102, 38, 39), kBlue);  // joint
    for (int x : {137, 227, 317})
        p.fillRect(span(x, x + 1, 8, 20), kBlue);
    // The two side feeds touch the query and table tiles and end at columns 271 and 290; the stem
    // at 280 to 282 leaves a gap on either side of it, 272 to 279 and 283 to 289.
    p.fillRect(span(249, 271, 44, 45), kYellow);
    p.fillRect(span(290, 310, 44, 45), kYellow);
    p.fillRect(span(280, 282, 44, 64), kYellow);
}

void drawTile(QPainter &p, const QRect &r)
{
    p.fillRect(r, kTile);
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::white);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), Qt::white);
    // Painted after the white edges, so the grey takes the upper right and lower left corners and
    // the tile looks raised.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), QColor(140, 140, 150));
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), QColor(140, 140, 150));
}

// A serif text fitted exactly into an inclusive pixel box.
void drawCaption(QPainter &p, const QString &text, const QRect &box, bool hasDescender = false)
{
    // The size only sets the outline's detail, since the path is stretched to the box afterwards.
    // The text must have visible ink: its width and height are divisors below.
    const QFont font = makeFont(QStringLiteral("Times New Roman"), 40);
    QPainterPath path;
    path.addText(0, 0, font, text);
    QRectF ink = path.boundingRect();
    QRectF target(box.left(), box.top(), box.width(), box.height());
    if (!hasDescender)
        ink.setBottom(0); // baseline: letters without descenders end there
    // The last call acts on the path first: the ink's corner moves to the origin, is scaled, then
    // moves to the box. Width and height scale separately, so letters may be stretched.
    QTransform t;
    t.translate(target.left(), target.top());
    t.scale(target.width() / ink.width(), target.height() / ink.height());
    t.translate(-ink.left(), -ink.top());
    p.fillPath(t.map(path), Qt::black);
}

void drawSmallText(QPainter &p, const QString &text, const QRect &box, const QColor &color)
{
    p.setFont(makeFont(QStringLiteral("Tahoma"), 8, TFontStyle::fsBold));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

void drawWindowFrame(QPainter &p, const QRect &r, const QColor &title)
{
    p.fillRect(r, Qt::white);
    p.fillRect(QRect(r.left(), r.top(), r.width(), 3), title);
    p.setPen(QColor(60, 60, 80));
    p.setBrush(Qt::NoBrush);
    // drawRect puts its right and bottom lines one pixel beyond a QRect's last column and row; the
    // adjustment brings them back onto the filled area.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void drawConnectionIcon(QPainter &p, const QRect &tile)
{
    drawSmallText(p, QStringLiteral("ADO"), QRect(tile.left() + 2, tile.top() + 1, 23, 9), QColor(0, 0, 160));
    const QRect screen(tile.left() + 5, tile.top() + 11, 14, 10);
    p.fillRect(screen, QColor(40, 60, 120));
    p.fillRect(screen.adjusted(2, 2, -2, -2), QColor(120, 200, 255));
    // The stand is centred: 5 pixels on each side of its 4 make the screen's 14. QRect's bottom()
    // is the last row inside, so + 1 starts right beneath it.
    p.fillRect(QRect(screen.left() + 5, screen.bottom() + 1, 4, 3), QColor(40, 60, 120));
    QPainterPath arrow;
    arrow.moveTo(tile.left() + 20, tile.top() + 15);
    arrow.lineTo(tile.left() + 25, tile.top() + 18);
    arrow.lineTo(tile.left() + 20, tile.top() + 21);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(200, 40, 40));
}

void drawCylinder(QPainter &p, const QRectF &r, const QColor &color)
{
    p.setPen(QColor(40, 40, 90));
    p.setBrush(color);
    // The body spans the centres of the two 4-pixel ellipses. They are drawn after it, the top one
    // last, so that their fill hides the body's straight edges.
    p.drawRect(QRectF(r.left(), r.top() + 2, r.width(), r.height() - 4));
    p.drawEllipse(QRectF(r.left(), r.bottom() - 4, r.width(), 4));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), 4));
}

void drawCommandIcon(QPainter &p, const QRect &tile)
{
    QPainterPath bolt;
    const QPointF o(tile.left() + 3, tile.top() + 3);
    bolt.moveTo(o + QPointF(6, 0));
    bolt.lineTo(o + QPointF(1, 10));
    bolt.lineTo(o + QPointF(5, 10));
    bolt.lineTo(o + QPointF(2, 19));
    bolt.lineTo(o + QPointF(10, 7));
    bolt.lineTo(o + QPointF(6, 7));
    bolt.lineTo(o + QPointF(10, 0));
    bolt.closeSubpath();
    p.setPen(QColor(150, 120, 0));
    p.setBrush(QColor(255, 220, 0));
    p.drawPath(bolt);
    drawCylinder(p, QRectF(tile.left() + 15, tile.top() + 13, 9, 11), QColor(160, 180, 230));
    p.setPen(QPen(QColor(200, 40, 40), 1.5));
    // drawCylinder leaves its brush set, and drawPath would fill the open curve with it.
    p.setBrush(Qt::NoBrush);
    QPainterPath bend;
    bend.moveTo(tile.left() + 12, tile.top() + 5);
    bend.quadTo(tile.left() + 20, tile.top() + 4, tile.left() + 19.5, tile.top() + 11);
    p.drawPath(bend);
    p.drawLine(QPointF(tile.left() + 17.5, tile.top() + 9), QPointF(tile.left() + 19.5, tile.top() + 12));
    p.drawLine(QPointF(tile.left() + 21.5, tile.top() + 9), QPointF(tile.left() + 19.5, tile.top() + 12));
}

void drawQueryIcon(QPainter &p, const QRect &tile)
{
    const QRect win(tile.left() + 3, tile.top() + 2, 21, 15);
    drawWindowFrame(p, win, QColor(0, 0, 128));
    // Lines at 5, 8 and 11 pixels down, 10, 8 and 6 wide; the longest ends just left of the
    // question mark's box.
    for (int i = 0; i < 3; ++i)
        p.fillRect(QRect(win.left() + 2, win.top() + 5 + 3 * i, 10 - 2 * i, 1), QColor(90, 90, 90));
    p.setFont(makeFont(QStringLiteral("Times New Roman"), 11, TFontStyle::fsBold));
    p.setPen(QColor(200, 0, 0));
    p.drawText(QRect(win.left() + 12, win.top() + 3, 9, 12), Qt::AlignCenter, QStringLiteral("?"));
    drawSmallText(p, QStringLiteral("ADO"), QRect(tile.left() + 2, tile.top() + 17, 23, 9), QColor(0, 0, 160));
}

void drawTableIcon(QPainter &p, const QRect &tile)
{
    const QRect win(tile.left() + 3, tile.top() + 3, 21, 20);
    drawWindowFrame(p, win, QColor(0, 0, 128));
    p.setPen(QColor(150, 150, 170));
    // With this 21 x 20 window the rules fall at 7, 11 and 15 down and at 7 and 14 across, giving
    // three columns.
    for (int y = win.top() + 7; y < win.bottom(); y += 4)
        p.drawLine(win.left() + 1, y, win.right() - 1, y);
    for (int x = win.left() + 7; x < win.right(); x += 7)
        p.drawLine(x, win.top() + 3, x, win.bottom() - 1);
    // Drawn last, so the letters lie over the grid lines.
    drawSmallText(p, QStringLiteral("ADO"), QRect(win.left(), win.top() + 7, win.width(), 10), QColor(0, 110, 0));
}

void drawDataSourceIcon(QPainter &p, const QRect &tile)
{
    const QRect win(tile.left() + 3, tile.top() + 3, 17, 15);
    drawWindowFrame(p, win, QColor(0, 0, 128));
    const QColor green(0, 140, 0);
    // The bar covers rows 8 and 9, so its middle is at 9, the height of the arrow's tip; the
    // vertical shaft below is centred on its tip in the same way.
    p.fillRect(QRect(win.left() + 3, win.top() + 8, 12, 2), green);
    QPainterPath right;
    right.moveTo(win.right() + 5, win.top() + 9);
    right.lineTo(win.right() - 1, win.top() + 5);
    right.lineTo(win.right() - 1, win.top() + 13);
    right.closeSubpath();
    p.fillPath(right, green);
    p.fillRect(QRect(win.left() + 8, win.top() + 10, 2, 9), green);
    QPainterPath down;
    down.moveTo(win.left() + 9, win.bottom() + 7);
    down.lineTo(win.left() + 5, win.bottom() + 2);
    down.lineTo(win.left() + 13, win.bottom() + 2);
    down.closeSubpath();
    p.fillPath(down, green);
}

} // namespace

QImage drawDiagramPicture(qreal ratio)
{
    // The painter draws in the picture's own pixels; the device's are `ratio` times finer.
    QImage image(int(std::ceil(kWidth * ratio)), int(std::ceil(kHeight * ratio)), QImage::Format_RGB32);
    // Set before anything is drawn: drawBackground reads the ratio, and the painter takes its
    // scale from it when it begins. The sizes above are rounded up, so 370 at 1.25 gives 463
    // columns, not 462.
    image.setDevicePixelRatio(ratio);
    drawBackground(image);
    QPainter p(&image);
    drawLines(p);

    // The boxes meet the line ends in drawLines: the connection's last column 67 is next to the
    // joint's first, 68. Moving a tile means moving its lines and caption too.
    const QRect connection = span(41, 67, 21, 48), command = span(131, 158, 21, 47), query = span(221, 247, 21, 47),
                table = span(311, 337, 21, 47), dataSource = span(268, 294, 65, 91);
    for (const QRect &r : {connection, command, query, table, dataSource})
        drawTile(p, r);
    // Turned on only now, so that the lines and tiles above keep hard edges while slanted and
    // curved shapes are smoothed.
    p.setRenderHint(QPainter::Antialiasing);
    drawConnectionIcon(p, connection);
    drawCommandIcon(p, command);
    drawQueryIcon(p, query);
    drawTableIcon(p, table);
    drawDataSourceIcon(p, dataSource);

    drawCaption(p, QStringLiteral("ADOConnection"), span(14, 92, 51, 60));
    drawCaption(p, QStringLiteral("ADOCommand"), span(112, 185, 51, 59));
    // Q and y reach below the baseline, so here the full ink height is fitted, in a box one row
    // lower.
    drawCaption(p, QStringLiteral("ADOQuery"), span(212, 265, 52, 61), true);
    drawCaption(p, QStringLiteral("ADOTable"), span(304, 352, 51, 59));
    drawCaption(p, QStringLiteral("DataSource"), span(256, 309, 96, 103));
    return image;
}

} // namespace vettrel
