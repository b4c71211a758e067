#pragma once
// The meeting dialog: one meeting of T_appoint, bound to the current row of the page's data
// source, which the page has put into insert ("Hold a meeting") or edit state before showing it.
// Invitees and participants come from the recipient chooser; one file may be attached.

#include "client/records/forms/RecordDialog.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace db {
class DataSource;
}

class TfrmAppoint : public records_ui::RecordDialog {
    Q_OBJECT
public:
    // The caption of a new meeting; any other caption opens an existing row.
    static QString NewCaption();
    static constexpr int MembersMaxLength = 2000;

    TfrmAppoint(db::DataSource &appointDS, db::DataSource &departments, db::DataSource &users, QWidget *parent = nullptr);

    void FormActivate() override;

    void Button1Click();   // "Save"
    void Button2Click();   // "Close"
    void Button4Click();   // "Send to"
    void Button6Click();   // "Video conferencing"
    void Button7Click();   // "Attach"
    void Button9Click();   // "Open Annex"
    void Button10Click();  // "Invitee"
    void Button11Click();  // "Participants"
    void dt1Change();
    void dt2Change();

    QLineEdit *Edit1 = nullptr;  // date
    QDateEdit *dt1 = nullptr;
    QLineEdit *Edit2 = nullptr;  // time
    QTimeEdit *dt2 = nullptr;
    QLineEdit *Edit3 = nullptr;  // held sector
    QComboBox *DBLB1 = nullptr;
    QLineEdit *Edit4 = nullptr;  // theme
    QLineEdit *Edit5 = nullptr;  // recorder
    QComboBox *DBLB2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;  // invitees
    QPlainTextEdit *Memo2 = nullptr;  // participants
    QPlainTextEdit *Memo3 = nullptr;  // conference content
    QLineEdit *Edit6 = nullptr;       // attached file
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button4 = nullptr;
    QPushButton *Button6 = nullptr;
    QPushButton *Button7 = nullptr;
    QPushButton *Button9 = nullptr;
    QPushButton *Button10 = nullptr;
    QPushButton *Button11 = nullptr;

private:
    void chooseMembers(const QString &field);
};
