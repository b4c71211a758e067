/*
 * Edits one document record and gives access to its file. The constructor builds the controls from
 * a field table, and FormActivate either fills in a new document or disables the controls that do
 * not suit the current user's relation to the record. The click handlers pass saving, approval,
 * signing and sending to the base class, while the file actions work on the path stored in the
 * row. The caller must set AddCaption() as the window title before activation for a new document.
 */
#include "client/records/forms/TfrmDoc.h"

#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/records/Approval.h"
#include "client/records/Doc.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/shell/Shell.h"
#include "platform/ui/OpenDocument.h"
#include "platform/ui/FileDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// A free function without a parent widget, so it can be called where no document dialog exists.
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

namespace {

// The kinds of a document, in the order the kind list and the page's filter offer them.
constexpr char KindChoices[] = "General Document|Contract|Plan|Report|Statements";

}  // namespace

// Splits the same string that feeds the dialog's kind list, so both offer the same kinds in the
// same order. The first, "General Document", is the default of a new document.
QStringList TfrmDoc::Kinds()
{
    return QString::fromUtf8(KindChoices).split(QLatin1Char('|'));
}

TfrmDoc::TfrmDoc(db::DataSource &docDS, QWidget *parent) : RecordDialog(records::DocType(), docDS, parent)
{
    setObjectName(QStringLiteral("frmDoc"));
    setWindowTitle(QStringLiteral("Document"));

    using Kind = records_ui::DialogField::Kind;
    // The table can be static because it holds constants only; no entry refers to a data source,
    // as the lookup entries of other dialogs do. The path is merely shown, since BrowserClick
    // supplies it.
    static const records_ui::DialogField Fields[] = {
        {"kindBox", "kind", Kind::Choice, "Kind", 0, 0, 1, KindChoices},
        {"titleEdit", "title", Kind::Edit, "Title", 0, 2},
        {"departmentEdit", "department", Kind::Shown, "Department", 1, 0},
        {"authorEdit", "name", Kind::Shown, "Author", 1, 2},
        {"checkedEdit", "checked", Kind::Shown, "Sign", 2, 0},
        {"statusEdit", "status", Kind::Shown, "State", 2, 2},
        {"pathEdit", "filepath", Kind::Shown, "Save Path", 3, 0, 3},
        {"browserButton", nullptr, Kind::Button, "Browser"},
        {"descMemo", "desc", Kind::Memo, "Endorsement", 4, 0, 3},
    };
    auto *grid = new QGridLayout;
    addFields(grid, Fields);
    kindBox = control<QComboBox>("kindBox");
    titleEdit = control<QLineEdit>("titleEdit");
    departmentEdit = control<QLineEdit>("departmentEdit");
    authorEdit = control<QLineEdit>("authorEdit");
    checkedEdit = control<QLineEdit>("checkedEdit");
    statusEdit = control<QLineEdit>("statusEdit");
    pathEdit = control<QLineEdit>("pathEdit");
    browserButton = control<QPushButton>("browserButton");
    descMemo = control<QPlainTextEdit>("descMemo");
    descMemo->setMinimumSize(520, 140);

    // These five buttons are created before "Open" and "Open Folder". Qt's default tab order
    // follows creation, which is why closeButton has to be moved behind them below.
    const records_ui::ApprovalButtons buttons = approvalButtons("saveButton", "requestButton", "signButton",
                                                                "sendButton", "closeButton");
    saveButton = buttons.save;
    requestButton = buttons.request;
    signButton = buttons.sign;
    sendButton = buttons.send;
    closeButton = buttons.close;
    openButton = namedButton(this, "openButton", QStringLiteral("Open"));
    folderButton = namedButton(this, "folderButton", QStringLiteral("Open Folder"));
    // "Open" and "Open Folder" come before "Close" in the row and in the tab order.
    setTabOrder(folderButton, closeButton);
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

// Tells three cases apart: a new document, the user's own record and somebody else's.
void TfrmDoc::FormActivate()
{
    // The fields are filled in here because the page hands over a freshly inserted row. The MsgID
    // is made once, at this point; an existing row keeps the one it has.
    if (windowTitle() == AddCaption()) {
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        set(QStringLiteral("kind"), Kinds().front());
        set(QStringLiteral("status"), QStringLiteral("--"));
        set(QStringLiteral("MsgID"), records::NewMsgID());
        return;
    }
    // Users do not sign their own documents, but everything else stays open to them.
    if (ownRecord()) {
        signButton->setEnabled(false);
        return;
    }
    // On another user's document the kind, title and file are fixed, and requesting or sending is
    // off. The endorsement, "Sign" and "Save" stay usable, which is what an approver needs.
    for (QWidget *w : std::initializer_list<QWidget *>{kindBox, browserButton, requestButton, sendButton, titleEdit})
        w->setEnabled(false);
}

void TfrmDoc::BrowserClick()
{
    // Cancelling returns an empty path and leaves title and path alone. Otherwise both are
    // replaced, even a title typed before: /docs/plan.odt gives the title "plan.odt" and the whole
    // path as filepath.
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

// Takes the path from the row's field, so a file just chosen can be opened before the record is
// saved.
void TfrmDoc::OpenClick()
{
    OpenDocumentFile(text(QStringLiteral("filepath")));
}

void TfrmDoc::OpenFolderClick()
{
    OpenDocumentFolder(text(QStringLiteral("filepath")));
}

// Drops the pending insert or edit through the base class.
void TfrmDoc::CloseClick()
{
    cancelAndClose();
}
