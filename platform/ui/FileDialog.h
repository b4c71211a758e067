#pragma once
// The shared save and open dialogs. Every file dialog of the program goes through here, so that
// tests can give the answer instead of a window opening.

#include <QString>

class QWidget;

namespace ui {

// The chosen file, or the empty text when the user cancelled.
QString getSaveFileName(QWidget *parent, const QString &caption = {}, const QString &dir = {},
                        const QString &filter = {});
QString getOpenFileName(QWidget *parent, const QString &caption = {}, const QString &dir = {},
                        const QString &filter = {});
// The chosen folder, or the empty text when the user cancelled.
QString getExistingDirectory(QWidget *parent, const QString &caption = {}, const QString &dir = {});

// Test seam: the next dialog opens no window and returns `fileName` (the empty text: cancelled).
// One answer serves one dialog.
void setNextFileName(const QString &fileName);

}  // namespace ui
