#pragma once
// "Open" as the user asks for it: the file goes to the desktop through the shell layer; a file
// that could run a program is refused with a message that names it.

#include <QString>

class QWidget;

namespace ui {

// False when the file is missing, refused (the message is shown) or the desktop refused it.
bool openDocument(QWidget *parent, const QString &path);

}  // namespace ui
