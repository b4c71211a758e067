/*
 * Draws the paint tool's pictures as vector shapes and turns them into icons and cursors. The
 * shapes are laid out on a 24 by 24 grid; iconPixmap scales that grid to the asked pixel size on a
 * transparent square. deskIcon joins two such sizes into one QIcon, while toolCursor sets a
 * smaller picture beside a marked point. A tool number becomes a picture by counting along the
 * DeskIcon enum, so the order of that enum matters here. No picture is kept: each call draws anew.
 */
#include "client/desk/forms/DeskIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Works in the 24 by 24 grid. The lens spans 4 to 18, so both strokes cross at its centre (11,
// 11); the horizontal one alone reads as a minus.
void drawMagnifier(QPainter &p, bool plus)
{
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    p.setBrush(QColor(0xdd, 0xee, 0xff));
    p.drawEllipse(QRectF(4, 4, 14, 14));
    p.setPen(QPen(QColor(0x60, 0x40, 0x20), 3));
    p.drawLine(QPointF(16, 16), QPointF(22, 22));
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(QPointF(7.5, 11), QPointF(14.5, 11));
    if (plus)
        p.drawLine(QPointF(11, 7.5), QPointF(11, 14.5));
}

// Cases change the pen and brush without restoring them, which works because iconPixmap uses a
// fresh painter for each icon. There is no default case: a value outside the enum leaves the
// pixmap transparent.
void drawIcon(QPainter &p, DeskIcon icon)
{
    const QColor ink(0x20, 0x30, 0x60);
    p.setPen(QPen(ink, 1.5));
    // The starting look is an unfilled outline. Circular, Round and Polygon rely on it, so a fill
    // set here would show in them.
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case DeskIcon::New:
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(5, 2), QPointF(15, 2), QPointF(20, 7), QPointF(20, 22), QPointF(5, 22)}));
        // The fold of the cut corner. A polyline is neither closed nor filled, so the white sheet
        // beneath stays as drawn.
        p.drawPolyline(QPolygonF({QPointF(15, 2), QPointF(15, 7), QPointF(20, 7)}));
        break;
    case DeskIcon::Open:
        p.setBrush(QColor(0xf0, 0xc0, 0x40));
        p.drawPolygon(
            QPolygonF({QPointF(2, 6), QPointF(9, 6), QPointF(11, 8), QPointF(21, 8), QPointF(21, 20), QPointF(2, 20)}));
        break;
    case DeskIcon::Save:
        p.setBrush(QColor(0x30, 0x60, 0xb0));
        p.drawRect(QRectF(3, 3, 18, 18));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 6));
        p.drawRect(QRectF(6, 13, 12, 8));
        break;
    case DeskIcon::Export:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 3, 13, 18));
        // The sheet is already outlined in ink; this pen colours just the arrow that leaves it to
        // the right.
        p.setPen(QPen(QColor(0x20, 0x90, 0x30), 2.5));
        p.drawLine(QPointF(10, 12), QPointF(21, 12));
        p.drawPolyline(QPolygonF({QPointF(17, 8), QPointF(21, 12), QPointF(17, 16)}));
        break;
    case DeskIcon::Exit:
        p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 3));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        break;
    case DeskIcon::InsertPicture:
        p.setBrush(QColor(0xcc, 0xe8, 0xff));
        p.drawRect(QRectF(2, 4, 20, 16));
        p.setBrush(QColor(0x40, 0x90, 0x40));
        p.drawPolygon(QPolygonF({QPointF(3, 19), QPointF(9, 10), QPointF(14, 16), QPointF(17, 13), QPointF(21, 19)}));
        p.setBrush(QColor(0xf0, 0xd0, 0x20));
        p.drawEllipse(QRectF(15, 6, 4, 4));
        break;
    case DeskIcon::Paint:
        p.setBrush(QColor(0xf0, 0xe0, 0xc0));
        p.drawEllipse(QRectF(2, 4, 20, 16));
        // Three dabs of paint over the palette. This form of drawEllipse takes a centre and two
        // radii, not a bounding rectangle, so each dab is 4 units wide.
        for (const auto &[x, y, c] : {std::tuple{7.0, 9.0, QColor(Qt::red)}, std::tuple{12.0, 8.0, QColor(Qt::blue)},
                                      std::tuple{16.0, 11.0, QColor(Qt::darkGreen)}}) {
            p.setBrush(c);
            p.drawEllipse(QPointF(x, y), 2, 2);
        }
        break;
    case DeskIcon::Select:
        p.setPen(QPen(ink, 1.5, Qt::DashLine));
        p.drawRect(QRectF(4, 5, 16, 14));
        break;
    case DeskIcon::Line:
        p.setPen(QPen(ink, 2));
        p.drawLine(QPointF(4, 20), QPointF(20, 4));
        break;
    case DeskIcon::Rectangle:
        p.setBrush(QColor(0xcc, 0xdd, 0xff));
        p.drawRect(QRectF(4, 6, 16, 12));
        break;
    case DeskIcon::Circular:
        p.drawEllipse(QRectF(3, 6, 18, 12));
        break;
    case DeskIcon::Round:
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 4, 4);
        break;
    case DeskIcon::Polygon:
        p.drawPolygon(QPolygonF({QPointF(4, 18), QPointF(8, 5), QPointF(20, 9), QPointF(16, 20)}));
        break;
    case DeskIcon::Pen:
        p.setPen(QPen(ink, 3));
        p.drawLine(QPointF(18, 3), QPointF(6, 17));
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(QPointF(6, 17), QPointF(4, 21));
        break;
    case DeskIcon::SprayGun:
        p.setBrush(QColor(0x80, 0x80, 0x90));
        p.drawRect(QRectF(12, 8, 8, 13));
        p.setPen(QPen(ink, 1.5));
        for (const QPointF &dot : {QPointF(4, 4), QPointF(7, 7), QPointF(3, 9), QPointF(8, 3), QPointF(6, 11)})
            p.drawPoint(dot);
        break;
    case DeskIcon::PaintBucket:
        p.setBrush(QColor(0xb0, 0xb0, 0xc0));
        p.drawPolygon(QPolygonF({QPointF(5, 10), QPointF(12, 3), QPointF(19, 10), QPointF(12, 17)}));
        p.setBrush(QColor(0x20, 0x60, 0xe0));
        p.drawEllipse(QRectF(17, 14, 4, 6));
        break;
    case DeskIcon::Text: {
        QFont font(QStringLiteral("DejaVu Serif"));
        // The size is in grid units because the painter is scaled: 20 becomes about 27 pixels in a
        // 32-pixel icon. Where the named font is not installed, Qt picks a substitute and the
        // letter is still centred in the grid.
        font.setPixelSize(20);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case DeskIcon::GetColor:
        p.setPen(QPen(ink, 2));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
        p.setBrush(ink);
        p.drawEllipse(QPointF(18, 6), 3.5, 3.5);
        p.setPen(QPen(Qt::black, 1.5));
        p.drawLine(QPointF(7, 17), QPointF(4, 20));
        break;
    case DeskIcon::Eraser:
        p.setBrush(QColor(0xf0, 0xa0, 0xb0));
        p.drawPolygon(QPolygonF({QPointF(3, 15), QPointF(13, 5), QPointF(21, 11), QPointF(11, 21)}));
        break;
    case DeskIcon::ZoomIn:
        drawMagnifier(p, true);
        break;
    case DeskIcon::ZoomOut:
        drawMagnifier(p, false);
        break;
    }
}

QPixmap iconPixmap(DeskIcon icon, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined until filled, and the shapes do not cover the whole
    // square.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // For size 32 the factor is 1.333, so grid point 24 falls on pixel 32 and a pen of width 1.5
    // draws 2 pixels wide. The shapes need no variants for other sizes.
    p.scale(size / 24.0, size / 24.0);
    drawIcon(p, icon);
    return pixmap;
}

// A cursor made of the tool's image with the tool's point marked by a small cross.
QCursor markedCursor(DeskIcon icon, QPoint imageAt, QPoint hotSpot, QPoint point)
{
    // The 20-pixel image must fit inside these 32 pixels from imageAt on. The lowest one, at (0,
    // 10), ends at 30.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.drawPixmap(imageAt, iconPixmap(icon, 20));
    p.setPen(Qt::black);
    // The arms reach 2 pixels each way from the point. What falls outside the pixmap is clipped,
    // so a point at (0, 0) shows its right and lower arms alone.
    p.drawLine(point - QPoint(2, 0), point + QPoint(2, 0));
    p.drawLine(point - QPoint(0, 2), point + QPoint(0, 2));
    // Painting has to be finished before the pixmap is handed to the cursor.
    p.end();
    // The hot spot is the position Qt reports for the mouse. It may differ from the marked point,
    // and then the code that draws has to add the offset between the two.
    return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}

}  // namespace

// Both sizes are drawn from the shapes instead of one being stretched, so lines stay sharp at 24
// and at 32 pixels.
QIcon deskIcon(DeskIcon icon)
{
    QIcon result;
    result.addPixmap(iconPixmap(icon, 24));
    result.addPixmap(iconPixmap(icon, 32));
    return result;
}

DeskIcon toolIcon(int tool)
{
    // Tool 1 gives Select, tool 7 Pen and tool 14 ZoomOut. The number is not checked, so the
    // caller must keep it within 1 to 14. An enum value added or moved between Select and ZoomOut
    // shifts the tools after it.
    return static_cast<DeskIcon>(static_cast<int>(DeskIcon::Select) + tool - 1);
}

QCursor toolCursor(int tool)
{
    switch (tool) {
    case 7:  // pen: tip at (-16, +16) from the hot spot (16, 0)
        return markedCursor(DeskIcon::Pen, QPoint(0, 10), QPoint(16, 0), QPoint(0, 16));
    case 11:  // colour picker: tip at (3, 26)
        return markedCursor(DeskIcon::GetColor, QPoint(3, 8), QPoint(0, 0), QPoint(3, 26));
    case 12:  // eraser: corner at (5, 23)
        return markedCursor(DeskIcon::Eraser, QPoint(5, 6), QPoint(0, 0), QPoint(5, 23));
    // Spray gun, bucket, text and the two zoom tools act at the hot spot itself. The image starts
    // at (6, 6) to leave the cross in the corner free.
    case 8:
    case 9:
    case 10:
    case 13:
    case 14:
        return markedCursor(toolIcon(tool), QPoint(6, 6), QPoint(0, 0), QPoint(0, 0));
    default:
        // Tools 1 to 6, the selection and the shapes, come here, as does a number outside the
        // range.
        return QCursor(Qt::CrossCursor);
    }
}
