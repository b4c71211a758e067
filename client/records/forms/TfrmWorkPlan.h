#pragma once
// The work-plan dialog ("Work Plan"): one plan of T_Plan on the current row of the page's data
// source. Plans of other authors open read-only.

#include "client/records/forms/RecordDialog.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmWorkPlan : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a new plan; any other caption opens an existing row.
    static QString NewCaption();

    explicit TfrmWorkPlan(db::DataSource &planDS, QWidget *parent = nullptr);

    void FormActivate() override;

    void Button1Click();  // "Save"
    void Button2Click();  // "Reading"
    void Button3Click();  // "Stop Reading"
    void Button4Click();  // "Print Plan"
    void Button5Click();  // "Submit"
    void Button6Click();  // "Close"
    void DateTimePicker1Change();

    QLineEdit *Edit1 = nullptr;  // "Plan Name"
    QLineEdit *Edit2 = nullptr;  // "Make Date"
    QLineEdit *Edit3 = nullptr;  // "Realize Date"
    QDateEdit *DateTimePicker1 = nullptr;
    QLineEdit *Edit4 = nullptr;       // "Department"
    QLineEdit *Edit5 = nullptr;       // "Author"
    QPlainTextEdit *Memo1 = nullptr;  // "Content"
    QPlainTextEdit *Memo2 = nullptr;  // "Summary"
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button5 = nullptr;
    QPushButton *Button6 = nullptr;

private:
    // False while the picker shows a stand-in for a `todate` that is no date: the stored text
    // then stays as it is unless the user picks a date.
    bool pickerHoldsTodate_ = true;
};
