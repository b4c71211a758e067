#pragma once
// The work-log dialog ("Work Log"): one log of T_diary on the current row of the page's data
// source. Logs of other authors open with a read-only content memo.

#include "client/records/forms/RecordDialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmWorkDiary : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a new log; any other caption opens an existing row.
    static QString NewCaption();

    explicit TfrmWorkDiary(db::DataSource &diaryDS, QWidget *parent = nullptr);

    void FormActivate() override;

    void Button1Click();  // "Save"
    void Button2Click();  // "Close"
    void Button3Click();  // "Print"
    void Button4Click();  // "Submit"

    QLineEdit *Edit1 = nullptr;       // "Write Date"
    QLineEdit *Edit2 = nullptr;       // "Department"
    QLineEdit *Edit3 = nullptr;       // "Name"
    QPlainTextEdit *Memo1 = nullptr;  // "Content"
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
};
