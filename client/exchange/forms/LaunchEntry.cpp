/*
 * Keeps what a page's launch entry needs in a record and leaves the making of its widgets to a
 * callback that the frame runs later. Image and label share one path: a click on the label presses
 * the button, and the button's signal runs the entry's open function.
 */
#include "client/exchange/forms/LaunchEntry.h"

#include "client/core/forms/TmainFrm.h"
#include "client/exchange/forms/NotifyLabels.h"
#include "platform/ui/LazyIcon.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

QIcon SheetIcon(const QColor &colour)
{
    // Painted when the entry is first drawn: a category nobody opens costs the start nothing.
    return ui::LazyIcon([colour] {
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
        // Four ruled lines, at y = 13, 17, 21 and 25, all below the band, which ends at 8.5.
        for (int y = 13; y <= 25; y += 4)
            p.drawLine(QPointF(9, y), QPointF(23, y));
        return QIcon(pixmap);
    });
}

namespace {

// What a module gave for an entry; its widgets are made from it when the frame makes the entries
// of its category.
struct EntryRecord {
    QString image;
    QString label;
    QString caption;
    QIcon icon;
    std::function<void()> open;
};

void makeEntry(TmainFrm &frame, const EntryRecord &entry, QVBoxLayout *area)
{
    // The layout must already belong to a widget, because the button and the label become children
    // of that widget.
    QWidget *list = area->parentWidget();
    auto *button = new QToolButton(list);
    button->setObjectName(entry.image);
    button->setAccessibleName(entry.image);
    button->setIcon(entry.icon);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setToolTip(entry.caption);
    auto *text = new ClickLabel(entry.label, entry.caption, list);
    text->setAlignment(Qt::AlignHCenter);
    text->setWordWrap(true);
    QObject::connect(button, &QToolButton::clicked, &frame, entry.open);
    QObject::connect(text, &ClickLabel::clicked, button, &QToolButton::click);
    area->addWidget(button, 0, Qt::AlignHCenter);
    area->addWidget(text);
}

}  // namespace

void AddLaunchEntry(TmainFrm &frame, const QString &category, const char *image, const char *label,
                    const QString &caption, const QIcon &icon, std::function<void()> open)
{
    const EntryRecord entry{QLatin1String(image), QLatin1String(label), caption, icon, std::move(open)};
    // The record is captured by value, since the maker can run long after the caller's strings are
    // gone. The frame is captured by reference and must outlive the maker, which it does as long
    // as it alone keeps it.
    frame.addLaunchEntry(category, entry.image, entry.label,
                         [&frame, entry](QVBoxLayout *area) { makeEntry(frame, entry, area); });
}
