#pragma once
// The overtime and leave dialog: one application of T_leave, its controls bound to the current
// row of the page's data source, which the page has put into insert ("Apply") or edit state
// before showing it.

#include "client/records/forms/RecordDialog.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace db {
class DataSource;
class Query;
}  // namespace db

class TfrmLeave : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a new application; any other caption opens an existing row.
    static QString ApplyCaption();
    static constexpr int ReasonMaxLength = 4000;

    explicit TfrmLeave(db::DataSource &leaveDS, QWidget *parent = nullptr);

    void FormActivate() override;

    void Button9Click();  // "Save"
    void Button1Click();  // "Request approval"
    void Button3Click();  // "Sign"
    void Button4Click();  // "Send to"
    void Button2Click();  // "Close"
    void dt1Change();
    void dt2Change();
    void dt3Change();

    QComboBox *kindBox = nullptr;
    QLineEdit *dateEdit = nullptr;
    QDateEdit *dt3 = nullptr;
    QLineEdit *daysEdit = nullptr;
    QLineEdit *startEdit = nullptr;
    QTimeEdit *dt1 = nullptr;
    QLineEdit *endEdit = nullptr;
    QTimeEdit *dt2 = nullptr;
    QLineEdit *departmentEdit = nullptr;
    QLineEdit *nameEdit = nullptr;
    QPlainTextEdit *reasonMemo = nullptr;
    QLineEdit *checkedEdit = nullptr;
    QLineEdit *stateEdit = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button2 = nullptr;

private:
    void setPickers(const QString &date, const QString &start, const QString &end);
    void keepReasonLength();
};
