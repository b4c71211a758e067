#include "client/records/forms/TfrmDoc.h"

#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/records/Approval.h"
#include "client/records/Doc.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/shell/Shell.h"
#include "platform/ui/OpenDocument.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/FileDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

bool OpenDocumentFile(const QString &path)
{
    return ui::openDocument(nullptr, path);
}

bool OpenDocumentFolder(const QString &path)
{
    return shell::exploreFolderOf(path);
}

QString TfrmDoc::AddCaption()
{
    return QStringLiteral("Add");
}

QStringList TfrmDoc::Kinds()
{
    return {QStringLiteral("General Document"), QStringLiteral("Contract"), QStringLiteral("Plan"),
            QStringLiteral("Report"), QStringLiteral("Statements")};
}

TfrmDoc::TfrmDoc(db::DataSource &docDS, QWidget *parent) : RecordDialog(records::DocType(), docDS, parent)
{
    setObjectName(QStringLiteral("frmDoc"));
    setWindowTitle(QStringLiteral("Document"));

    kindBox = namedControl<QComboBox>(this, "kindBox");
    kindBox->setEditable(true);
    kindBox->addItems(Kinds());
    kindBox->setCurrentIndex(-1);
    titleEdit = namedControl<QLineEdit>(this, "titleEdit");
    departmentEdit = disabledEdit("departmentEdit");
    authorEdit = disabledEdit("authorEdit");
    checkedEdit = disabledEdit("checkedEdit");
    statusEdit = disabledEdit("statusEdit");
    pathEdit = disabledEdit("pathEdit");
    browserButton = namedButton(this, "browserButton", QStringLiteral("Browser"));
    descMemo = memoEdit("descMemo");

    ui::bindComboBox(kindBox, &docDS, QStringLiteral("kind"));
    ui::bindEdit(titleEdit, &docDS, QStringLiteral("title"));
    ui::bindEdit(departmentEdit, &docDS, QStringLiteral("department"));
    ui::bindEdit(authorEdit, &docDS, QStringLiteral("name"));
    ui::bindEdit(checkedEdit, &docDS, QStringLiteral("checked"));
    ui::bindEdit(statusEdit, &docDS, QStringLiteral("status"));
    ui::bindEdit(pathEdit, &docDS, QStringLiteral("filepath"));
    ui::bindMemo(descMemo, &docDS, QStringLiteral("desc"));

    auto *grid = new QGridLayout;
    grid->addWidget(caption("Kind", kindBox), 0, 0);
    grid->addWidget(kindBox, 0, 1);
    grid->addWidget(caption("Title", titleEdit), 0, 2);
    grid->addWidget(titleEdit, 0, 3);
    grid->addWidget(caption("Department", departmentEdit), 1, 0);
    grid->addWidget(departmentEdit, 1, 1);
    grid->addWidget(caption("Author", authorEdit), 1, 2);
    grid->addWidget(authorEdit, 1, 3);
    grid->addWidget(caption("Sign", checkedEdit), 2, 0);
    grid->addWidget(checkedEdit, 2, 1);
    grid->addWidget(caption("State", statusEdit), 2, 2);
    grid->addWidget(statusEdit, 2, 3);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(pathEdit, 1);
    pathRow->addWidget(browserButton);
    grid->addWidget(caption("Save Path", pathEdit), 3, 0);
    grid->addLayout(pathRow, 3, 1, 1, 3);
    grid->addWidget(caption("Endorsement", descMemo), 4, 0, Qt::AlignTop);
    grid->addWidget(descMemo, 4, 1, 1, 3);
    descMemo->setMinimumSize(520, 140);

    saveButton = namedButton(this, "saveButton", QStringLiteral("Save"));
    requestButton = namedButton(this, "requestButton", QStringLiteral("Request approval"));
    signButton = namedButton(this, "signButton", QStringLiteral("Sign"));
    sendButton = namedButton(this, "sendButton", QStringLiteral("Send to"));
    openButton = namedButton(this, "openButton", QStringLiteral("Open"));
    folderButton = namedButton(this, "folderButton", QStringLiteral("Open Folder"));
    closeButton = namedButton(this, "closeButton", QStringLiteral("Close"));
    layOut(grid, {saveButton, requestButton, signButton, sendButton, openButton, folderButton, closeButton});

    connect(browserButton, &QPushButton::clicked, this, &TfrmDoc::BrowserClick);
    connect(saveButton, &QPushButton::clicked, this, &TfrmDoc::SaveClick);
    connect(requestButton, &QPushButton::clicked, this, &TfrmDoc::RequestClick);
    connect(signButton, &QPushButton::clicked, this, &TfrmDoc::SignClick);
    connect(sendButton, &QPushButton::clicked, this, &TfrmDoc::SendClick);
    connect(openButton, &QPushButton::clicked, this, &TfrmDoc::OpenClick);
    connect(folderButton, &QPushButton::clicked, this, &TfrmDoc::OpenFolderClick);
    connect(closeButton, &QPushButton::clicked, this, &TfrmDoc::CloseClick);
}

void TfrmDoc::FormActivate()
{
    if (windowTitle() == AddCaption()) {
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        set(QStringLiteral("kind"), Kinds().front());
        set(QStringLiteral("status"), QStringLiteral("--"));
        set(QStringLiteral("MsgID"), records::NewMsgID());
        return;
    }
    if (ownRecord()) {
        signButton->setEnabled(false);
        return;
    }
    for (QWidget *w : std::initializer_list<QWidget *>{kindBox, browserButton, requestButton, sendButton, titleEdit})
        w->setEnabled(false);
}

void TfrmDoc::BrowserClick()
{
    const QString path = ui::getOpenFileName(this);
    if (path.isEmpty())
        return;
    set(QStringLiteral("title"), QFileInfo(path).fileName());
    set(QStringLiteral("filepath"), QFileInfo(path).absoluteFilePath());
}

void TfrmDoc::SaveClick()
{
    saveAndClose();
}

void TfrmDoc::RequestClick()
{
    requestApproval();
}

void TfrmDoc::SignClick()
{
    sign();
}

void TfrmDoc::SendClick()
{
    submit();
}

void TfrmDoc::OpenClick()
{
    OpenDocumentFile(text(QStringLiteral("filepath")));
}

void TfrmDoc::OpenFolderClick()
{
    OpenDocumentFolder(text(QStringLiteral("filepath")));
}

void TfrmDoc::CloseClick()
{
    cancelAndClose();
}
