#pragma once
// The attendance record dialog: one row of T_duty, bound to the current row of the page's data
// source, which the page has put into insert ("Absent") or edit state before showing it. Its
// buttons follow the record's state and whose record it is.

#include "client/records/forms/RecordDialog.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace db {
class DataSource;
}

class TfrmDuty : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a hand-made record; any other caption opens an existing row.
    static QString AbsentCaption();
    static constexpr int ReasonMaxLength = 500;

    explicit TfrmDuty(db::DataSource &dutyDS, QWidget *parent = nullptr);

    void FormActivate() override;

    void Button1Click();  // "Request approval"
    void Button2Click();  // "Sign"
    void Button3Click();  // "Submit"
    void Button4Click();  // "Normal"
    void Button5Click();  // "Save"
    void Button6Click();  // "Close"
    void DateTimePicker1Change();

    QLineEdit *dateEdit = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QLineEdit *departmentEdit = nullptr;
    QLineEdit *nameEdit = nullptr;
    QLineEdit *intimeEdit = nullptr;
    QLineEdit *outtimeEdit = nullptr;
    QLineEdit *stateEdit = nullptr;
    QLineEdit *checkedEdit = nullptr;
    QPlainTextEdit *reasonMemo = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;

private:
    // Sets the row's send leg, posts, starts the send run and closes.
    void sendAs(const QString &sendto, const QString &sendstate);
    void keepReasonLength();
};
