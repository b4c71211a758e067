/*
 * Gives fixed colours for named roles and sets a control's own colours. Each setter writes the
 * colour twice, to the control's style sheet, which wins over the application's, and to its
 * palette, where code such as labelColour can read it.
 */
#include "platform/ui/SystemColours.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace ui {

QColor systemColour(SystemColour colour)
{
    switch (colour) {
    case SystemColour::BtnFace:
        return QColor(0xec, 0xe9, 0xd8);
    case SystemColour::BtnShadow:
        return QColor(0xac, 0xa8, 0x99);
    case SystemColour::Window:
        return QColor(0xff, 0xff, 0xff);
    case SystemColour::WindowText:
        return QColor(0x00, 0x00, 0x00);
    case SystemColour::GradientActiveCaption:
        return QColor(0x3d, 0x95, 0xff);
    case SystemColour::InactiveCaptionText:
        return QColor(0xd8, 0xe4, 0xf8);
    case SystemColour::SkyBlue:
        return QColor(0xa6, 0xca, 0xf0);
    }
    // A value outside the enumeration gives an invalid QColor.
    return {};
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    // This replaces any style sheet the control had before; name() gives the colour as #rrggbb.
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    QPalette palette = widget->palette();
    // Labels draw with WindowText and edits with Text, so both roles are set.
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

void setLabelColour(QLabel *label, const QColor &colour)
{
    setTextColour(label, colour);
}

QColor labelColour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

void setOwnBackground(QWidget *widget, const QColor &colour)
{
    // Selected by the control's own name, so that its children keep the skin's ground.
    if (widget->objectName().isEmpty())
        widget->setObjectName(QStringLiteral("ownBackground%1").arg(quintptr(widget), 0, 16));
    // The selector needs the object name, which is why an unnamed control first gets one made from
    // its address, unique among living widgets.
    widget->setStyleSheet(QStringLiteral("#%1 { background-color: %2; }").arg(widget->objectName(), colour.name()));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace ui
