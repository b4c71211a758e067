#pragma once
// The pictures of the paint tool: its command and tool images and the cursors of its tools, all
// drawn here.

#include <QCursor>
#include <QIcon>

enum class DeskIcon {
    New,
    Open,
    Save,
    Export,
    Exit,
    InsertPicture,
    Paint,
    Select,
    Line,
    Rectangle,
    Circular,
    Round,
    Polygon,
    Pen,
    SprayGun,
    PaintBucket,
    Text,
    GetColor,
    Eraser,
    ZoomIn,
    ZoomOut,
};

QIcon deskIcon(DeskIcon icon);
// The image of paint tool 1 to 14.
DeskIcon toolIcon(int tool);
// The picture's cursor for paint tool 1 to 14. The drawing tools' points lie where the tool's
// offsets put them: the pen's tip 16 pixels left of and below the hot spot, the eraser's corner
// (5, 23) and the colour picker's tip (3, 26) from it.
QCursor toolCursor(int tool);
