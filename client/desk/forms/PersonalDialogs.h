#pragma once
// The edit dialogs of the personal pages: plan (TplanFrm), memo (TmemoFrm), mood diary
// (TdiaryFrm) and contact (TlinkmanFrm). Each works on the current row of its page's data source,
// which the page has put into insert or edit state; it is made for one use and shown modally.
// The plan dialog drops a row still pending when it closes; the others store it when any field
// was changed, without the checks of "Save".

#include "client/records/forms/RecordDialog.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace desk_ui {

// What the personal dialogs share: cream, centred, sizable and maximisable (or of fixed size),
// the "Content" memo growing with the window above the buttons, and the emptiness checks.
class PersonalDialog : public records_ui::RecordDialog {
    Q_OBJECT
public:
    PersonalDialog(db::DataSource &source, QWidget *parent, const QString &caption);

protected:
    void layOutPersonal(QGridLayout *fields, QWidget *grows, std::initializer_list<QPushButton *> buttons);
    // "Save" (Button68, running `save`), "Reading" (Button1, the memo's text) and "Cancel"
    // (Button69) under the fields and the "Content" memo, which grows with the window.
    void layOutText(QGridLayout *fields, QPlainTextEdit *memo, std::function<void()> save);
    // A field counts as empty only when its text has no character at all.
    bool filled(const QString &text, const QString &message);

public:
    // "Reading": the text now in the "Content" memo, saved or not.
    void Button1Click();
    // "Cancel": the pending row dropped, a running reading stopped, closed.
    void Button69Click();

private:
    QPlainTextEdit *memo_ = nullptr;
};

class TplanFrm : public PersonalDialog {
    Q_OBJECT
public:
    explicit TplanFrm(db::DataSource &planDS, QWidget *parent = nullptr);
    void FormActivate() override;
    void Button68Click();  // "Save"
    void dt1Change();
    void dt2Change();

    QLineEdit *DBEdit1 = nullptr;  // "Plan Name"
    QLineEdit *DBEdit2 = nullptr;  // "Make Date"
    QDateEdit *dt1 = nullptr;
    QLineEdit *DBEdit3 = nullptr;  // "Realize Date"
    QDateEdit *dt2 = nullptr;
    QLineEdit *DBEdit4 = nullptr;  // "Author"
    QPlainTextEdit *DBMemo1 = nullptr;
};

class TmemoFrm : public PersonalDialog {
    Q_OBJECT
public:
    explicit TmemoFrm(db::DataSource &memoDS, QWidget *parent = nullptr);
    void FormActivate() override {}
    void Button68Click();

    QLineEdit *DBEdit1 = nullptr;  // "Title"
    QPlainTextEdit *DBMemo1 = nullptr;
};

class TdiaryFrm : public PersonalDialog {
    Q_OBJECT
public:
    explicit TdiaryFrm(db::DataSource &diaryDS, QWidget *parent = nullptr);
    void FormActivate() override;
    void Button68Click();

    QComboBox *DBComboBox1 = nullptr;  // "Weather"
    QComboBox *DBComboBox2 = nullptr;  // "Mood"
    QPlainTextEdit *DBMemo1 = nullptr;
};

class TlinkmanFrm : public PersonalDialog {
    Q_OBJECT
public:
    explicit TlinkmanFrm(db::DataSource &linkmanDS, QWidget *parent = nullptr);
    void FormActivate() override {}
    void Button68Click();

    QLineEdit *DBEdit1 = nullptr;   // "First Name"
    QComboBox *DBCombo1 = nullptr;  // "Kind"
    QPlainTextEdit *DBMemo1 = nullptr;
};

// The kind words of the contact dialog.
QStringList ContactKinds();

}  // namespace desk_ui
