#pragma once
// The business trip dialog: one application of T_evection, its controls bound to the current row
// of the page's data source, which the page has put into insert ("Apply") or edit state before
// showing it.

#include "client/records/forms/RecordDialog.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace db {
class DataSource;
}  // namespace db

class TfrmEvection : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a new application; any other caption opens an existing row.
    static QString ApplyCaption();
    static constexpr int TextMaxLength = 4000;

    explicit TfrmEvection(db::DataSource &evectionDS, QWidget *parent = nullptr);

    void FormActivate() override;

    void Button9Click();  // "Save"
    void Button1Click();  // "Request approval"
    void Button4Click();  // "Sign"
    void Button5Click();  // "Send to"
    void Button2Click();  // "Close"
    void dt1Change();

    QLineEdit *dateEdit = nullptr;
    QDateEdit *dt1 = nullptr;
    QLineEdit *daysEdit = nullptr;
    QLineEdit *departmentEdit = nullptr;
    QLineEdit *nameEdit = nullptr;
    QPlainTextEdit *descriptionMemo = nullptr;
    QPlainTextEdit *reportMemo = nullptr;
    QLineEdit *checkedEdit = nullptr;
    QLineEdit *stateEdit = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button2 = nullptr;
};
