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

RecordDialog::RecordDialog(db::DataSource &source, QWidget *parent)
    : QDialog(parent), source_(source), query_(source.dataSet())
{
}

QLineEdit *RecordDialog::fixedEdit(const char *name)
{
    auto *edit = namedControl<QLineEdit>(this, name);
    edit->setReadOnly(true);
    return edit;
}

QLineEdit *RecordDialog::disabledEdit(const char *name)
{
    auto *edit = namedControl<QLineEdit>(this, name);
    edit->setEnabled(false);
    return edit;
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
    const QString point = QRegularExpression::escape(QLocale().decimalPoint());
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9]*(") + point + QStringLiteral("[0-9]*)?")), edit));
    return edit;
}

QLabel *RecordDialog::caption(const char *text, QWidget *buddy)
{
    auto *label = new QLabel(QString::fromUtf8(text), this);
    label->setBuddy(buddy);
    return label;
}

void RecordDialog::addFields(QGridLayout *grid, std::span<const DialogField> fields)
{
    using Kind = DialogField::Kind;
    QWidget *previous = nullptr;
    for (const DialogField &field : fields) {
        const QString column = field.column ? QLatin1String(field.column) : QString();
        QWidget *made = nullptr;
        switch (field.kind) {
        case Kind::Edit:
        case Kind::Number:
        case Kind::Shown: {
            auto *edit = namedControl<QLineEdit>(this, field.control);
            if (field.kind == Kind::Shown)
                edit->setEnabled(false);
            if (field.kind == Kind::Number) {
                auto *number = new QDoubleValidator(0, 9999, 2, edit);
                number->setNotation(QDoubleValidator::StandardNotation);
                number->setLocale(QLocale::c());
                edit->setValidator(number);
            }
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
        case Kind::Choice: {
            auto *box = namedControl<QComboBox>(this, field.control);
            box->setEditable(true);
            if (field.choices)
                box->addItems(QString::fromUtf8(field.choices).split(QLatin1Char('|')));
            box->setCurrentIndex(-1);
            ui::bindComboBox(box, &source_, column);
            made = box;
            break;
        }
        case Kind::DatePicker:
        case Kind::TimePicker: {
            QDateTimeEdit *picker = nullptr;
            if (field.kind == Kind::DatePicker) {
                picker = namedControl<QDateEdit>(this, field.control);
                picker->setCalendarPopup(true);
                picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            } else {
                picker = namedControl<QTimeEdit>(this, field.control);
                picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
            }
            // Into the cell of the field it serves, at its right.
            int row = 0, col = 0, rowSpan = 0, colSpan = 0;
            grid->getItemPosition(grid->indexOf(previous), &row, &col, &rowSpan, &colSpan);
            grid->removeWidget(previous);
            auto *both = new QHBoxLayout;
            both->addWidget(previous, 1);
            both->addWidget(picker);
            grid->addLayout(both, row, col, rowSpan, colSpan);
            continue;
        }
        }
        const bool memo = field.kind == Kind::Memo;
        auto *label = new QLabel(QLatin1String(field.label), this);
        grid->addWidget(label, field.row, field.col, memo ? Qt::AlignTop : Qt::Alignment());
        grid->addWidget(made, field.row, field.col + 1, 1, field.span);
        previous = made;
    }
}

ApprovalButtons RecordDialog::approvalButtons(const char *save, const char *request, const char *sign,
                                              const char *send, const char *close, const QString &sendText)
{
    return {namedButton(this, save, QStringLiteral("Save")), namedButton(this, request, QStringLiteral("Request approval")),
            namedButton(this, sign, QStringLiteral("Sign")), namedButton(this, send, sendText),
            namedButton(this, close, QStringLiteral("Close"))};
}

void RecordDialog::layOut(QGridLayout *fields, std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton *b : buttons)
        row->addWidget(b);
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
    return text(QStringLiteral("department")) == CurrentDepartment && text(QStringLiteral("name")) == CurrentUserName;
}

void RecordDialog::postOrCancel()
{
    if (!query_.Post())
        query_.Cancel();
}

void RecordDialog::submit(bool close)
{
    const records::RecordType &type = *type_;
    if (const auto choice = ChooseRecipients(this)) {
        records::QueueRow(type, query_, {choice->ips, {}, records::QueueAction::Send, records::QueueOrigin::Dialog});
        postOrCancel();
    }
    records::StartSend(type);
    if (close)
        accept();
}

void RecordDialog::requestApproval()
{
    const records::RecordType &type = *type_;
    if (const auto choice = ChooseRecipients(this)) {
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
    query_.Cancel();
    reject();
}

void RecordDialog::keepMaxLength(QPlainTextEdit *memo, int maxLength)
{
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
        if (!storeChangedRow_ || !query_.Modified() || !query_.Post())
            query_.Cancel();
    }
    query_.Requery();
}

void RecordDialog::done(int result)
{
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(result);
}

}  // namespace records_ui
