#pragma once
// A record page's entry in a category panel of the main window: an image and a label under the
// category's button; a click on either opens the page (the label's handler calls the image's).

#include <QColor>
#include <QString>

#include <functional>

class QLabel;
class QToolButton;
class TmainFrm;

namespace records_ui {

struct LaunchEntry {
    QToolButton *image = nullptr;
    QLabel *label = nullptr;
};

LaunchEntry AddLaunchEntry(TmainFrm &frame, const QString &category, const QString &imageName, const QString &labelName,
                           const QString &caption, const QColor &colour, std::function<void()> open);

}  // namespace records_ui
