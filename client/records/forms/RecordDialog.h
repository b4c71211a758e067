#pragma once
// What every record dialog shares: it works on the current row of the page's data source, which
// the page has put into insert or edit state before showing it; its first showing runs its
// FormActivate; however it closes, a row still being edited is cancelled and the page query
// refreshed.

#include <QDialog>

#include <functional>
#include <initializer_list>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace db {
class DataSource;
class Query;
}  // namespace db

namespace records {
struct RecordType;
}

namespace records_ui {

class RecordDialog : public QDialog {
    Q_OBJECT
public:
    RecordDialog(db::DataSource &source, QWidget *parent);

    // Runs when the dialog is first shown: the new row's values, or the existing row's rules.
    virtual void FormActivate() = 0;
    // However the dialog closes: a row still being edited is cancelled, the query refreshed.
    void FormClose();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

    // Controls: a field the user never edits, a memo with its vertical scroll bar, a caption.
    QLineEdit *fixedEdit(const char *name);
    QPlainTextEdit *memoEdit(const char *name);
    QLabel *caption(const char *text, QWidget *buddy);
    // The fields above a row of buttons on the right; the dialog keeps the size they need.
    void layOut(QGridLayout *fields, std::initializer_list<QPushButton *> buttons);

    db::Query &query() const { return query_; }
    void set(const QString &field, const QString &value);
    QString text(const QString &field) const;
    // The row's author is the local user.
    bool ownRecord() const;
    // A field shown disabled (the user never edits it), and a memo that keeps at most
    // `maxLength` characters.
    QLineEdit *disabledEdit(const char *name);
    static void keepMaxLength(QPlainTextEdit *memo, int maxLength);
    // "Save": post (a failure cancels the edit) and close. "Close": cancel the edit and close.
    void saveAndClose();
    void cancelAndClose();
    // Post; a failure cancels the edit.
    void postOrCancel();
    // "Send to" / "Submit": the recipient chooser; on OK the row gets the addresses and "待发送"
    // (and what `mark` adds) and is posted. Then, in any case, the send run starts and the
    // dialog closes.
    void submit(const std::function<void()> &startSend, const std::function<void()> &mark = {});
    // "Request approval": the recipient chooser; on OK the display state `stateColumn` becomes
    // "Request approval", the chosen ones the approvers and recipients, "待审批" (and what `mark`
    // adds), and the row is posted. Then, in any case, the send run starts and the dialog closes.
    void requestApproval(const QString &stateColumn, const std::function<void()> &startSend,
                         const std::function<void()> &mark = {});
    // "Sign": the row signed by the local user and posted, the type's send run started, closed.
    void sign(const records::RecordType &type);

private:
    db::Query &query_;
    bool activated_ = false;
    bool closed_ = false;
};

}  // namespace records_ui
