#include "platform/ui/WindowPlace.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// The window's frame moved so that its middle is `centre`, then pushed inside `area` (its top
// left corner first, when it is larger than the area).
void place(QWidget *window, const QPoint &centre, const QRect &area)
{
    QRect frame = window->frameGeometry();
    frame.moveCenter(centre);
    if (area.isValid()) {
        frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() - frame.width() + 1)));
        frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() - frame.height() + 1)));
    }
    window->move(frame.topLeft());
}

}  // namespace

void centreOnDesktop(QWidget *window)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        place(window, screen->availableGeometry().center(), screen->availableGeometry());
}

void centreOver(QWidget *window, const QWidget *over)
{
    if (!over || !over->isVisible()) {
        centreOnDesktop(window);
        return;
    }
    const QRect frame = over->frameGeometry();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = over->screen();
    place(window, frame.center(), screen ? screen->availableGeometry() : QRect());
}

}  // namespace ui
