#pragma once
// A page's entry in a category panel of the main window: an image, and the label under it that
// does the same (the label's click presses the image).

#include <QColor>
#include <QIcon>
#include <QString>

#include <functional>

class TmainFrm;

// A sheet with a band and ruled lines in a page's colour, the image of a page's entry.
QIcon SheetIcon(const QColor &colour);

void AddLaunchEntry(TmainFrm &frame, const QString &category, const char *image, const char *label,
                    const QString &caption, const QIcon &icon, std::function<void()> open);
