/*
 * Builds record dialogs from tables of fields and carries their edits into the data set they share
 * with the page. Bound controls and set() work on the same current row, which the closing commands
 * then post or cancel; the approval commands queue or sign it first and start the type's send run
 * afterwards. Every way of closing ends in done(), which runs FormClose once, and by default that
 * drops a row still being edited, so a command that wants its row stored has to post before it
 * closes.
 */
#include "client/records/forms/RecordDialog.h"

#include "client/core/Globals.h"
#include "client/records/Approval.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/RecordChoosers.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/OpenDocument.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/WindowPlace.h"

#include "client/core/forms/Controls.h"

#include "platform/ui/FieldBinding.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QShowEvent>

namespace records_ui {

RecordDialog::RecordDialog(const records::RecordType &type, db::DataSource &source, QWidget *parent)
    : QDialog(parent), type_(&type), source_(source), query_(source.dataSet())
{
}

// Leaves type_ null. submit, requestApproval and sign dereference it, so a dialog made this way
// must not call them.
RecordDialog::RecordDialog(db::DataSource &source, QWidget *parent)
    : QDialog(parent), source_(source), query_(source.dataSet())
{
}

QPlainTextEdit *RecordDialog::memoEdit(const char *name)
{
    auto *memo = namedControl<QPlainTextEdit>(this, name);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setTabChangesFocus(true);
    return memo;
}

QLineEdit *RecordDialog::amountEdit(const char *name)
{
    auto *edit = namedControl<QLineEdit>(this, name);
    // Escaped because a bare "." would match any character. With a decimal comma "-12,5" is
    // accepted and "12.5" is not; every part is optional, so an empty field is accepted too.
    const QString point = QRegularExpression::escape(QLocale().decimalPoint());
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]*(") + point + QStringLiteral("[0-9]*)?")), edit));
    return edit;
}

void RecordDialog::addFields(QGridLayout *grid, std::span<const DialogField> fields)
{
    using Kind = DialogField::Kind;
    // The last field that got a cell of its own, and the row wrapped around it once something
    // joined it. The first entry of `fields` must therefore take its own cell, or there is nothing
    // to stand beside.
    QWidget *previous = nullptr;
    QHBoxLayout *besidePrevious = nullptr;
    for (const DialogField &field : fields) {
        const QString column = field.column ? QLatin1String(field.column) : QString();
        QWidget *made = nullptr;
        int stretch = 0;
        switch (field.kind) {
        case Kind::Edit:
        case Kind::Number:
        case Kind::Amount:
        case Kind::Fixed:
        case Kind::Shown: {
            auto *edit = field.kind == Kind::Amount ? amountEdit(field.control)
                                                    : namedControl<QLineEdit>(this, field.control);
            if (field.kind == Kind::Fixed)
                edit->setReadOnly(true);
            if (field.kind == Kind::Shown)
                edit->setEnabled(false);
            if (field.kind == Kind::Number) {
                auto *number = new QDoubleValidator(0, 9999, 2, edit);
                number->setNotation(QDoubleValidator::StandardNotation);
                // The decimal separator is "." here whatever the desktop's locale, unlike an
                // Amount, which follows the locale.
                number->setLocale(QLocale::c());
                edit->setValidator(number);
            }
            if (field.column)
                ui::bindEdit(edit, &source_, column);
            made = edit;
            break;
        }
        case Kind::Memo: {
            auto *memo = memoEdit(field.control);
            ui::bindMemo(memo, &source_, column);
            made = memo;
            break;
        }
        case Kind::Choice:
        case Kind::FirstChoice: {
            auto *box = namedControl<QComboBox>(this, field.control);
            box->setEditable(true);
            if (field.choices)
                box->addItems(QString::fromUtf8(field.choices).split(QLatin1Char('|')));
            // Filling an empty combo box selects its first entry; this undoes that before the box
            // is bound. FirstChoice keeps the selection.
            if (field.kind == Kind::Choice)
                box->setCurrentIndex(-1);
            ui::bindComboBox(box, &source_, column);
            made = box;
            break;
        }
        case Kind::Lookup: {
            auto *box = namedControl<QComboBox>(this, field.control);
            if (field.list)
                ui::bindLookup(box, &source_, column, field.list, QStringLiteral("NAME"));
            made = box;
            // `span` has two uses: grid columns for a look-up list with a caption, the share of
            // the spare width for one placed beside another field.
            stretch = field.span;
            break;
        }
        case Kind::DatePicker: {
            auto *picker = namedControl<QDateEdit>(this, field.control);
            picker->setCalendarPopup(true);
            picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            made = picker;
            break;
        }
        case Kind::TimePicker: {
            auto *picker = namedControl<QTimeEdit>(this, field.control);
            picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
            made = picker;
            break;
        }
        case Kind::Button:
            made = namedButton(this, field.control, QString::fromUtf8(field.label));
            break;
        case Kind::Unit:
            made = new QLabel(QString::fromUtf8(field.label), this);
            break;
        }
        const bool beside = field.kind == Kind::Button || field.kind == Kind::Unit
                            || (!field.label
                                && (field.kind == Kind::DatePicker || field.kind == Kind::TimePicker
                                    || field.kind == Kind::Lookup));
        if (beside) {
            // Into the cell of the field it serves, at its right.
            if (!besidePrevious)
                besidePrevious = besideField(grid, previous);
            besidePrevious->addWidget(made, stretch);
            continue;
        }
        if (field.label) {
            auto *label = new QLabel(QString::fromUtf8(field.label), this);
            label->setBuddy(made);
            grid->addWidget(label, field.row, field.col, field.kind == Kind::Memo ? Qt::AlignTop : Qt::Alignment());
        }
        // A field at column 0 with span 3 has its caption in column 0 and its control over columns
        // 1 to 3. It becomes the field that following buttons, units and uncaptioned pickers join.
        grid->addWidget(made, field.row, field.col + 1, 1, field.span);
        previous = made;
        besidePrevious = nullptr;
    }
}

QHBoxLayout *RecordDialog::besideField(QGridLayout *grid, QWidget *field)
{
    int row = 0, col = 0, rowSpan = 0, colSpan = 0;
    // The position has to be read before removeWidget, because afterwards the grid no longer knows
    // the field. The new row then takes over the same cell and span.
    grid->getItemPosition(grid->indexOf(field), &row, &col, &rowSpan, &colSpan);
    grid->removeWidget(field);
    auto *beside = new QHBoxLayout;
    beside->addWidget(field, 1);
    grid->addLayout(beside, row, col, rowSpan, colSpan);
    return beside;
}

ApprovalButtons RecordDialog::approvalButtons(const char *save, const char *request, const char *sign, const char *send,
                                              const char *close, const QString &sendText)
{
    return {namedButton(this, save, QStringLiteral("Save")),
            namedButton(this, request, QStringLiteral("Request approval")),
            namedButton(this, sign, QStringLiteral("Sign")), namedButton(this, send, sendText),
            namedButton(this, close, QStringLiteral("Close"))};
}

void RecordDialog::layOut(QGridLayout *fields, std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton *b : buttons)
        row->addWidget(b);
    // Becomes the dialog's own layout, and a widget holds just one, so call this once per dialog.
    auto *column = new QVBoxLayout(this);
    column->addLayout(fields);
    column->addLayout(row);
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void RecordDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (activated_)
        return;
    // A dialog gets further show events when it is hidden and shown again; the flag keeps
    // FormActivate from overwriting what the user has typed since. It is set before the call so
    // that a nested show event can't run it twice.
    activated_ = true;
    if (placement_ == Placement::MainWindow)
        ui::centreOver(this, parentWidget() ? parentWidget()->window() : nullptr);
    else
        ui::centreOnDesktop(this);
    FormActivate();
}

void RecordDialog::set(const QString &field, const QString &value)
{
    query_.setValue(field, value);
}

QString RecordDialog::text(const QString &field) const
{
    return query_.asText(field);
}

bool RecordDialog::ownRecord() const
{
    // Both must match: a colleague of the same name in another department is not the author.
    return text(QStringLiteral("department")) == CurrentDepartment && text(QStringLiteral("name")) == CurrentUserName;
}

void RecordDialog::postOrCancel()
{
    // The outcome is not reported, so callers go on to close after a failed post as well, and the
    // edit is gone by then.
    if (!query_.Post())
        query_.Cancel();
}

void RecordDialog::submit(bool close)
{
    const records::RecordType &type = *type_;
    // When the chooser is cancelled the row is not posted here. If the dialog then closes,
    // FormClose deals with the pending edit.
    if (const auto choice = ChooseRecipients(this)) {
        records::QueueRow(type, query_, {choice->ips, {}, records::QueueAction::Send, records::QueueOrigin::Dialog});
        postOrCancel();
    }
    // Comes after the post, so a row that was just queued is already stored when the run begins.
    records::StartSend(type);
    if (close)
        accept();
}

void RecordDialog::requestApproval()
{
    const records::RecordType &type = *type_;
    if (const auto choice = ChooseRecipients(this)) {
        // Differs from submit in the action and in handing over the approvers' names, which submit
        // leaves empty.
        records::QueueRow(type, query_,
                          {choice->ips, CheckerOf(*choice), records::QueueAction::RequestApproval,
                           records::QueueOrigin::Dialog});
        postOrCancel();
    }
    records::StartSend(type);
    accept();
}

void RecordDialog::sign()
{
    const records::RecordType &type = *type_;
    records::SignRow(type, query_, SignerIdentity);
    postOrCancel();
    records::StartSend(type);
    accept();
}

void RecordDialog::saveAndClose()
{
    postOrCancel();
    accept();
}

void RecordDialog::cancelAndClose()
{
    // Cancelling first leaves FormClose no pending row, so this drops the changes even when
    // setStoreChangedRowOnClose is on. Closing by the window frame or Escape skips this step and
    // leaves the decision to FormClose.
    query_.Cancel();
    reject();
}

void RecordDialog::keepMaxLength(QPlainTextEdit *memo, int maxLength)
{
    // setPlainText fires textChanged again, but the second pass finds the length within the limit
    // and returns. With a limit of 10, pasting 12 characters keeps the first 10; the cursor is
    // moved because replacing the text puts it back at the start.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, maxLength] {
        const QString text = memo->toPlainText();
        if (text.size() <= maxLength)
            return;
        memo->setPlainText(text.left(maxLength));
        memo->moveCursor(QTextCursor::End);
    });
}

void RecordDialog::chooseFile(const QString &field, const QString &title)
{
    const QString path = ui::getOpenFileName(this, title);
    // A cancelled file dialog returns an empty path, and the field keeps its old value.
    if (!path.isEmpty())
        set(field, path);
}

void RecordDialog::openFile(const QString &field)
{
    const QString path = text(field);
    if (!path.isEmpty())
        ui::openDocument(this, path);
}

void RecordDialog::FormClose()
{
    const auto state = query_.State();
    if (state == db::DataSetState::Edit || state == db::DataSetState::Insert) {
        // Post is tried only if storing is switched on and the row was modified; in the other
        // cases, and when the post fails, the edit is cancelled. No edit is left open for the
        // requery below.
        if (!storeChangedRow_ || !query_.Modified() || !query_.Post())
            query_.Cancel();
    }
    query_.Requery();
}

void RecordDialog::done(int result)
{
    // accept, reject and the window's close button all arrive here. FormClose runs before exec()
    // returns, so the caller finds the query already refreshed. Neither this flag nor activated_
    // is ever reset, so make a new dialog for each opening.
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(result);
}

}  // namespace records_ui
