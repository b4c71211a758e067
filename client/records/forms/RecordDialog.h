#pragma once
// What every record dialog shares: it works on the current row of the page's data source, which
// the page has put into insert or edit state before showing it; its first showing runs its
// FormActivate; however it closes, a row still being edited is cancelled and the page query
// refreshed.

#include <QDialog>
#include <QString>

#include <functional>
#include <initializer_list>
#include <span>

class QGridLayout;
class QHBoxLayout;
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

// One field of a record dialog: its control by its name in the system, the column of the row it
// shows, how, its caption and its place in the dialog's grid (the caption at `row`, `col`, the
// control right of it over `span` grid columns). A field without a caption leaves its caption's
// cell to the dialog (a button goes there), except a picker, a button or a look-up list without
// one: those go beside the field before it, in that field's cell. A picker writes the field
// through the dialog's own change handler.
struct DialogField {
    enum class Kind {
        Edit,         // the user types it
        Number,       // a number of 0 to 9999 with two decimals, as receivers take it
        Amount,       // a number with an optional "-" and the locale's decimal separator
        Fixed,        // the user never edits it: read only, as the program fills it
        Shown,        // shown disabled: the program fills it
        Memo,         // a memo with its vertical scroll bar, its caption at the top
        Choice,       // an editable list of choices, none chosen at first
        FirstChoice,  // an editable list of choices, the first chosen at first
        Lookup,       // the names of another table (`list`); beside a field it shares the cell by `span`
        DatePicker,   // a calendar ("yyyy-MM-dd")
        TimePicker,   // a time ("HH:mm:ss")
        Button,       // a button whose text is `label`, always beside the field before it
        Unit,         // the text `label` (a unit), always beside the field before it
    };
    const char *control;
    const char *column;  // none: an edit the dialog fills itself (a sum)
    Kind kind;
    const char *label = nullptr;
    int row = 0;
    int col = 0;
    int span = 1;
    // A choice list's entries, joined by "|".
    const char *choices = nullptr;
    // The table whose "NAME"s a look-up list offers.
    db::DataSource *list = nullptr;
};

// The buttons of a dialog that applies and signs, by their names in the system.
struct ApprovalButtons {
    QPushButton *save;     // "Save"
    QPushButton *request;  // "Request approval"
    QPushButton *sign;     // "Sign"
    QPushButton *send;     // "Send to"
    QPushButton *close;    // "Close"
};

class RecordDialog : public QDialog {
    Q_OBJECT
public:
    // A dialog over a row of the type's table; the second over a table that is no record type
    // (wage base data), which sends nothing.
    RecordDialog(const records::RecordType &type, db::DataSource &source, QWidget *parent);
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

    // Controls: a memo with its vertical scroll bar; a field that takes only a number: an
    // optional "-", digits and the locale's decimal separator.
    QPlainTextEdit *memoEdit(const char *name);
    QLineEdit *amountEdit(const char *name);
    // Makes the controls of `fields` in their order, each bound to its column of the row, with
    // their captions, into `grid`. The controls are found by name afterwards (`control`).
    void addFields(QGridLayout *grid, std::span<const DialogField> fields);
    // The row beside a field of `grid` that holds it in its cell, for what goes at its right.
    static QHBoxLayout *besideField(QGridLayout *grid, QWidget *field);
    template <class Control>
    Control *control(const char *name) const
    {
        return findChild<Control *>(QLatin1String(name));
    }
    // The five buttons "Save", "Request approval", "Sign", "Send to" (or `sendText`), "Close".
    ApprovalButtons approvalButtons(const char *save, const char *request, const char *sign, const char *send,
                                    const char *close, const QString &sendText = QStringLiteral("Send to"));
    // The fields above a row of buttons on the right; the dialog keeps the size they need.
    void layOut(QGridLayout *fields, std::initializer_list<QPushButton *> buttons);

    db::Query &query() const { return query_; }
    void set(const QString &field, const QString &value);
    QString text(const QString &field) const;
    // The row's author is the local user.
    bool ownRecord() const;
    // A memo that keeps at most `maxLength` characters.
    static void keepMaxLength(QPlainTextEdit *memo, int maxLength);
    // "Save": post (a failure cancels the edit) and close. "Close": cancel the edit and close.
    void saveAndClose();
    void cancelAndClose();
    // Post; a failure cancels the edit.
    void postOrCancel();
    // "Send to" / "Submit": the recipient chooser; on OK the row is queued to the chosen ones
    // (records::QueueRow) and posted. Then, in any case, the type's send run starts and the
    // dialog closes (unless `close` is false: the asset dialog stays open).
    void submit(bool close = true);
    // "Request approval": the recipient chooser; on OK the row is queued to the chosen ones as
    // its approvers and posted. Then the type's send run starts and the dialog closes.
    void requestApproval();
    // "Sign": the row signed by the local user and posted, the type's send run started, closed.
    void sign();
    // "Attach": a file-open dialog; the chosen full path goes into `field`.
    void chooseFile(const QString &field, const QString &title);
    // "Open Annex": the file that `field` names, opened with the program the desktop associates
    // with it; nothing when the field is empty.
    void openFile(const QString &field);

private:
    const records::RecordType *type_ = nullptr;
    db::DataSource &source_;
    db::Query &query_;
    bool activated_ = false;
    bool closed_ = false;
    bool storeChangedRow_ = false;
    Placement placement_ = Placement::Desktop;
};

}  // namespace records_ui
