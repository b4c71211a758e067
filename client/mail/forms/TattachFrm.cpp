/*
 * Shows the files of one folder in a list and opens the chosen one or copies it elsewhere. The
 * caller gives the folder through setFolder before showing the dialog, and both actions get their
 * file from selectedFile, which joins the stored folder with the row's text. An empty path from it
 * means there is nothing to act on.
 */
#include "client/mail/forms/TattachFrm.h"

#include "client/core/forms/Controls.h"
#include "platform/ui/OpenDocument.h"
#include "platform/ui/FileDialog.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TattachFrm::TattachFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("attachFrm"));
    setWindowTitle(QStringLiteral("附件"));
    auto *layout = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(QStringLiteral("ListBox1"));
    layout->addWidget(ListBox1);
    auto *buttons = new QHBoxLayout;
    Button1 = namedButton(this, "Button1", QStringLiteral("打开"));
    Button2 = namedButton(this, "Button2", QStringLiteral("保存"));
    Button3 = namedButton(this, "Button3", QStringLiteral("关闭"));
    for (QPushButton *b : {Button1, Button2, Button3})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TattachFrm::Button1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TattachFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TattachFrm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::close);
    resize(320, 260);
}

void TattachFrm::setFolder(const QString &folder)
{
    folder_ = folder;
    ListBox1->clear();
    // QDir takes an empty path as the current directory, so without this return a mail with no
    // folder would list unrelated files.
    if (folder.isEmpty())
        return;
    ListBox1->addItems(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name));
}

QString TattachFrm::selectedFile() const
{
    if (ListBox1->count() == 0)
        return {};
    // With no current row the first one counts, so the buttons work without a click in the list.
    const QListWidgetItem *item = ListBox1->currentItem() ? ListBox1->currentItem() : ListBox1->item(0);
    return QDir(folder_).filePath(item->text());
}

void TattachFrm::Button1Click()
{
    const QString file = selectedFile();
    if (!file.isEmpty())
        ui::openDocument(this, file);
}

void TattachFrm::Button2Click()
{
    const QString file = selectedFile();
    if (file.isEmpty())
        return;
    const QString target = ui::getSaveFileName(this, {}, QFileInfo(file).fileName());
    // An existing target ends the action without a message, and so does a cancelled file dialog,
    // which gives an empty path.
    if (target.isEmpty() || QFileInfo::exists(target))
        return;
    QFile::copy(file, target);
}
