/*
 * Each dialog function first takes the answer stored by setNextFileName and opens the Qt dialog
 * only when there is none. All three kinds share the one store, so whichever dialog comes next
 * uses it up.
 */
#include "platform/ui/FileDialog.h"

#include <QFileDialog>

#include <optional>

namespace ui {
namespace {

// No value means a real dialog opens; an empty text is an answer.
std::optional<QString> &nextFileName()
{
    static std::optional<QString> next;
    return next;
}

// The answer a test gave for this dialog, once.
std::optional<QString> takeNextFileName()
{
    std::optional<QString> answer;
    // The swap leaves the store without a value; a moved-from optional would still hold one and
    // answer the next dialog too.
    answer.swap(nextFileName());
    return answer;
}

}  // namespace

void setNextFileName(const QString &fileName)
{
    nextFileName() = fileName;
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (auto answer = takeNextFileName())
        return *answer;
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (auto answer = takeNextFileName())
        return *answer;
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    if (auto answer = takeNextFileName())
        return *answer;
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

}  // namespace ui
