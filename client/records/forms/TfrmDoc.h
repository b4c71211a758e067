#pragma once
// The document dialog: one document of T_doc with its file, its controls bound to the current
// row of the page's data source, which the page has put into insert ("Add") or edit state.

#include "client/records/forms/RecordDialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace db {
class DataSource;
}  // namespace db

class TfrmDoc : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a new document; any other caption opens an existing row.
    static QString AddCaption();
    static QStringList Kinds();

    explicit TfrmDoc(db::DataSource &docDS, QWidget *parent = nullptr);

    void FormActivate() override;

    void BrowserClick();     // "Browser"
    void SaveClick();        // "Save"
    void RequestClick();     // "Request approval"
    void SignClick();        // "Sign"
    void SendClick();        // "Send to"
    void OpenClick();        // "Open"
    void OpenFolderClick();  // "Open Folder"
    void CloseClick();       // "Close"

    QComboBox *kindBox = nullptr;
    QLineEdit *titleEdit = nullptr;
    QLineEdit *departmentEdit = nullptr;
    QLineEdit *authorEdit = nullptr;
    QLineEdit *checkedEdit = nullptr;
    QLineEdit *statusEdit = nullptr;
    QLineEdit *pathEdit = nullptr;
    QPushButton *browserButton = nullptr;
    QPlainTextEdit *descMemo = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *requestButton = nullptr;
    QPushButton *signButton = nullptr;
    QPushButton *sendButton = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *folderButton = nullptr;
    QPushButton *closeButton = nullptr;
};

// "Open": a document's file handed to the desktop. A received file is never run: one that could
// be (with an execute permission, or a desktop launcher) is not handed over. False when nothing
// was opened.
bool OpenDocumentFile(const QString &path);
// "Open Folder": the folder that holds a document's file, handed to the desktop's file manager.
bool OpenDocumentFolder(const QString &path);
