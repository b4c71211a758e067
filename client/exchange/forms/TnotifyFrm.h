#pragma once
// The notification window: shown in place of the main window's notification panel while the
// main window is hidden. Created once, hidden, with the main window and kept until exit.

#include "client/exchange/forms/NotifyLabels.h"

#include <QColor>
#include <QWidget>

#include <functional>

class TnotifyFrm : public QWidget {
    Q_OBJECT
public:
    // Client area of the window.
    static constexpr int ClientWidth = 268;
    static constexpr int ClientHeight = 192;

    // `onLabelClick` runs for a click on any of its fourteen labels.
    explicit TnotifyFrm(std::function<void(const NotifyLabel &)> onLabelClick);

    // The fourteen labels are made at the window's first showing or at the first look-up here;
    // what is written to them before that is kept and shown on them when they are made.
    QLabel *label(const QString &name);
    void setLabelText(const QString &name, const QString &text);
    void setLabelTextColour(const QString &name, const QColor &colour);

    // Places the window 15 pixels left of and above the point given by the main window's width
    // and height (screen coordinates), kept inside the screen that holds the main window.
    void placeBy(const QWidget *mainWindow);

    void setVisible(bool visible) override;

private:
    void makeLabels();

    std::function<void(const NotifyLabel &)> onLabelClick_;
    LateLabelWrites writes_;
};
