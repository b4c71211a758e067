#pragma once
// The notification window: shown in place of the main window's notification panel while the
// main window is hidden. Created once, hidden, with the main window and kept until exit.

#include <QWidget>

#include <functional>

struct NotifyLabel;
class QLabel;

class TnotifyFrm : public QWidget {
    Q_OBJECT
public:
    // Client area of the window.
    static constexpr int ClientWidth = 268;
    static constexpr int ClientHeight = 192;

    // `onLabelClick` runs for a click on any of its fourteen labels.
    explicit TnotifyFrm(std::function<void(const NotifyLabel &)> onLabelClick);

    QLabel *label(const QString &name) const;

    // Places the window 15 pixels left of and above the point given by the main window's width
    // and height (screen coordinates), kept inside the screen that holds the main window.
    void placeBy(const QWidget *mainWindow);
};
