/*
 * Adds a page's entry to a category panel: a small drawn sheet in the page's colour as a button,
 * with the caption below it. The caller's opener is connected to the button alone, and a click on
 * the caption is passed on as a click of the button, so both take one path.
 */
#include "client/records/forms/LaunchEntry.h"

#include "client/core/forms/TmainFrm.h"
#include "client/exchange/forms/NotifyLabels.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace records_ui {

namespace {

// A sheet with ruled lines in the page's colour.
QIcon entryIcon(const QColor &colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5.5, 2.5, 21, 27), 3, 3);
    p.setBrush(colour);
    p.drawRect(QRectF(5.5, 2.5, 21, 6));
    p.setPen(QPen(colour, 1.5));
    // Draws four lines, at y = 13, 17, 21 and 25, between the coloured band that ends at 8.5 and
    // the sheet's lower edge at 29.5.
    for (int y = 13; y <= 25; y += 4)
        p.drawLine(QPointF(9, y), QPointF(23, y));
    return QIcon(pixmap);
}

}  // namespace

LaunchEntry AddLaunchEntry(TmainFrm &frame, const QString &category, const QString &imageName, const QString &labelName,
                           const QString &caption, const QColor &colour, std::function<void()> open)
{
    LaunchEntry entry;
    QWidget *panel = frame.category(category);
    QVBoxLayout *area = frame.launchArea(panel);
    // Without a launch area both pointers stay null and the opener is dropped, so a caller must
    // test the result before using it.
    if (!area)
        return entry;
    auto *row = new QWidget(panel);
    // The image above its label, both centred: the left bar is narrow.
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    entry.image = new QToolButton(row);
    entry.image->setObjectName(imageName);
    entry.image->setAccessibleName(imageName);
    entry.image->setToolTip(caption);
    entry.image->setIcon(entryIcon(colour));
    entry.image->setIconSize(QSize(32, 32));
    entry.image->setAutoRaise(true);
    entry.image->setCursor(Qt::PointingHandCursor);
    auto *label = new ClickLabel(labelName, caption, row);
    entry.label = label;
    QObject::connect(entry.image, &QToolButton::clicked, row, open);
    // Going through click() means that a disabled button also stops clicks on the label.
    QObject::connect(label, &ClickLabel::clicked, entry.image, &QToolButton::click);
    entry.label->setAlignment(Qt::AlignCenter);
    entry.label->setWordWrap(true);
    layout->addWidget(entry.image, 0, Qt::AlignHCenter);
    layout->addWidget(entry.label);
    area->addWidget(row);
    return entry;
}

}  // namespace records_ui
