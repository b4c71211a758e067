#pragma once
// The reimbursement and loan dialog: one application of T_expense, its controls bound to the
// current row of the page's data source, which the page has put into insert ("Apply") or edit
// state before showing it.

#include "client/records/forms/RecordDialog.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TfrmMsg;

namespace db {
class DataSource;
}  // namespace db

class TfrmExpense : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a new application; any other caption opens an existing row.
    static QString ApplyCaption();
    static constexpr int ExplainMaxLength = 2000;
    // The short message "Message" sends to the applicant.
    static QString NoticeText();

    explicit TfrmExpense(db::DataSource &expenseDS, QWidget *parent = nullptr);

    void FormActivate() override;

    void Button3Click();  // "Save"
    void Button1Click();  // "Request approval"
    void Button4Click();  // "Sign"
    void Button5Click();  // "Send to"
    void Button6Click();  // "Message"
    void Button2Click();  // "Close"

    QComboBox *kindBox = nullptr;
    QLineEdit *dateEdit = nullptr;
    QLineEdit *moneyEdit = nullptr;
    QLineEdit *departmentEdit = nullptr;
    QLineEdit *nameEdit = nullptr;
    QPlainTextEdit *explainMemo = nullptr;
    QLineEdit *checkedEdit = nullptr;
    QComboBox *stateBox = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button2 = nullptr;
};

// The short-message form of the process: the message page's, or one of the records' own while
// no message page is installed; created on first use and kept.
TfrmMsg *ShortMessageForm();
