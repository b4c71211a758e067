#pragma once
// A page's entry in a category panel of the main window: an image, and the label under it that
// does the same (the label's click presses the image).

#include <QIcon>
#include <QString>

#include <functional>

class TmainFrm;

void AddLaunchEntry(TmainFrm &frame, const QString &category, const char *image, const char *label,
                    const QString &caption, const QIcon &icon, std::function<void()> open);
