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
    virtual void FormClose();
    // Instead, a row still pending at the close is stored when any of its fields was changed,
    // without the checks of "Save", and dropped when none was.
    void setStoreChangedRowOnClose(bool store) { storeChangedRow_ = store; }

    void done(int result) override;

    // Where the dialog opens at its first showing: centred on the desktop (most record dialogs),
    // or centred on the main window, its owner.
    enum class Placement { Desktop, MainWindow };
    void setPlacement(Placement placement) { placement_ = placement; }
    Placement placement() const { return placement_; }

protected:
    void showEvent(QShowEvent *event) override;

    // Controls: a field the user never edits, a memo with its vertical scroll bar, a caption.
    QLineEdit *fixedEdit(const char *name);
    QPlainTextEdit *memoEdit(const char *name);
    // A field that takes only a number: an optional "-", digits and the locale's decimal separator.
    QLineEdit *amountEdit(const char *name);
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
    // "Send to" / "Submit": the recipient chooser; on OK the row is queued to the chosen ones
    // (records::QueueRow) and posted. Then, in any case, the type's send run starts and the
    // dialog closes (unless `close` is false: the asset dialog stays open).
    void submit(const records::RecordType &type, bool close = true);
    // "Request approval": the recipient chooser; on OK the row is queued to the chosen ones as
    // its approvers and posted. Then the type's send run starts and the dialog closes.
    void requestApproval(const records::RecordType &type);
    // "Sign": the row signed by the local user and posted, the type's send run started, closed.
    void sign(const records::RecordType &type);
    // "Attach": a file-open dialog; the chosen full path goes into `field`.
    void chooseFile(const QString &field, const QString &title);
    // "Open Annex": the file that `field` names, opened with the program the desktop associates
    // with it; nothing when the field is empty.
    void openFile(const QString &field);

private:
    db::Query &query_;
    bool activated_ = false;
    bool closed_ = false;
    bool storeChangedRow_ = false;
    Placement placement_ = Placement::Desktop;
};

}  // namespace records_ui
