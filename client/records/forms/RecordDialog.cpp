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

#include <QGridLayout>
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

RecordDialog::RecordDialog(db::DataSource &source, QWidget *parent) : QDialog(parent), query_(source.dataSet()) {}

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

void RecordDialog::submit(const records::RecordType &type, bool close)
{
    if (const auto choice = ChooseRecipients(this)) {
        records::QueueRow(type, query_, {choice->ips, {}, records::QueueAction::Send, records::QueueOrigin::Dialog});
        postOrCancel();
    }
    records::StartSend(type);
    if (close)
        accept();
}

void RecordDialog::requestApproval(const records::RecordType &type)
{
    if (const auto choice = ChooseRecipients(this)) {
        records::QueueRow(type, query_,
                          {choice->ips, CheckerOf(*choice), records::QueueAction::RequestApproval,
                           records::QueueOrigin::Dialog});
        postOrCancel();
    }
    records::StartSend(type);
    accept();
}

void RecordDialog::sign(const records::RecordType &type)
{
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
