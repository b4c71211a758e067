/*
 * Hands a file to the shell layer and shows the reason for a refusal, if there is one, as a
 * warning.
 */
#include "platform/ui/OpenDocument.h"

#include "platform/shell/Shell.h"
#include "platform/ui/MessageBox.h"

namespace ui {

bool openDocument(QWidget *parent, const QString &path)
{
    QString refusal;
    if (shell::openFile(path, &refusal))
        return true;
    if (!refusal.isEmpty())
        message(parent, refusal, {}, Icon::Warning);
    return false;
}

}  // namespace ui
