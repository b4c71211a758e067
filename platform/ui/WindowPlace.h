#pragma once
// Where a window opens: centred on the desktop, or centred over another window. Both keep the
// window inside the screen's work area, so that its title bar can always be reached.

class QWidget;

namespace ui {

// Centred on the work area of the primary screen.
void centreOnDesktop(QWidget *window);
// Centred over `over` (its frame), on the screen that holds the middle of `over`; centred on the
// desktop when there is no such window or it is not shown.
void centreOver(QWidget *window, const QWidget *over);

}  // namespace ui
