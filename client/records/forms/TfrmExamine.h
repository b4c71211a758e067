#pragma once
// The staff evaluation dialog ("Assessment records"): one evaluation of T_Examine, its controls
// bound to the current row of TExamineDS, which the page has put into insert ("Evaluation") or
// edit state before showing it.

#include "client/records/forms/RecordDialog.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace db {
class DataSource;
}

class TfrmExamine : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a new evaluation; any other caption opens an existing row.
    static QString NewCaption();

    explicit TfrmExamine(db::DataSource &examineDS, QWidget *parent = nullptr);

    void FormActivate() override;

    void Button9Click();  // "Save"
    void Button5Click();  // "Send to"
    void Button2Click();  // "Close"
    void Button3Click();  // "Attach"
    void Button7Click();  // "Open Annex"

    QLineEdit *ondateEdit = nullptr;
    QDateEdit *dt1 = nullptr;
    QLineEdit *noEdit = nullptr;
    QComboBox *departmentBox = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *titleEdit = nullptr;
    QLineEdit *scoreEdit = nullptr;
    QComboBox *statusBox = nullptr;
    QPlainTextEdit *descMemo = nullptr;
    QLineEdit *attachEdit = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button7 = nullptr;
};
