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

// Adds a page's entry to a category of the frame. Its widgets (the image "Image30", the label
// "Label84") are made with the category's other entries when the category is first shown or one
// of them is looked up (TmainFrm::launchEntry); until then only the frame's record holds it.
void AddLaunchEntry(TmainFrm &frame, const QString &category, const char *image, const char *label,
                    const QString &caption, const QIcon &icon, std::function<void()> open);
