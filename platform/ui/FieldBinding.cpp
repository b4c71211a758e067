#include "platform/ui/FieldBinding.h"

#include "platform/db/Query.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ui {

FieldBinding::FieldBinding(db::Query &dataSet, QObject *parent) : QObject(parent), dataSet_(&dataSet) {}

void FieldBinding::add(QWidget *control, const QString &field, std::function<void(const QString &)> show)
{
    links_.push_back({control, field, std::move(show)});
}

void FieldBinding::bind(QLineEdit *edit, const QString &field)
{
    add(edit, field, [edit](const QString &text) {
        if (edit->text() != text)
            edit->setText(text);
    });
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &text) { write(field, text); });
}

void FieldBinding::bind(QComboBox *box, const QString &field)
{
    add(box, field, [box](const QString &text) {
        if (box->isEditable()) {
            if (box->currentText() != text)
                box->setEditText(text);
        } else {
            box->setCurrentIndex(box->findText(text));
        }
    });
    connect(box, &QComboBox::currentTextChanged, this, [this, field](const QString &text) {
        if (!showing_)
            write(field, text);
    });
}

void FieldBinding::bind(QPlainTextEdit *memo, const QString &field)
{
    add(memo, field, [memo](const QString &text) {
        if (memo->toPlainText() != text)
            memo->setPlainText(text);
    });
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, field] {
        if (!showing_)
            write(field, memo->toPlainText());
    });
}

void FieldBinding::write(const QString &field, const QString &text)
{
    const auto state = dataSet_->State();
    if (state != db::DataSetState::Edit && state != db::DataSetState::Insert)
        return;
    // Other controls on the same field follow.
    if (dataSet_->setValue(field, text))
        showField(field);
}

void FieldBinding::showField(const QString &field)
{
    showing_ = true;
    const QString text = dataSet_->asText(field);
    for (const Link &link : links_) {
        if (link.control && link.field.compare(field, Qt::CaseInsensitive) == 0)
            link.show(text);
    }
    showing_ = false;
}

void FieldBinding::load()
{
    showing_ = true;
    for (const Link &link : links_) {
        if (link.control)
            link.show(dataSet_->asText(link.field));
    }
    showing_ = false;
}

bool FieldBinding::set(const QString &field, const QVariant &value)
{
    const bool ok = dataSet_->setValue(field, value);
    showField(field);
    return ok;
}

QString FieldBinding::text(const QString &field) const
{
    return dataSet_->asText(field);
}

}  // namespace ui
