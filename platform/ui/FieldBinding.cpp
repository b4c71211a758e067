#include "platform/ui/FieldBinding.h"

#include "platform/db/DataSource.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <functional>

namespace ui {
namespace {

// The field of the current row as the control shows it.
QString currentText(const db::DataSource *source, const QString &field)
{
    const db::Query &q = source->dataSet();
    return q.Active() && q.currentRow() >= 0 ? q.asText(field) : QString();
}

// Puts the dataset into edit (or, without any row, insert) state and writes the value. False
// when the dataset cannot take it (closed, not editable).
bool writeField(db::DataSource *source, const QString &field, const QVariant &value)
{
    db::Query &q = source->dataSet();
    if (q.State() == db::DataSetState::Browse && !(q.currentRow() < 0 ? q.Append() : q.Edit()))
        return false;
    return q.setValue(field, value);
}

// Runs `refresh` after every change of the source's rows or current row; the connections end
// with `control`.
void followSource(QObject *control, db::DataSource *source, const std::function<void()> &refresh)
{
    QObject::connect(source, &QAbstractItemModel::modelReset, control, refresh);
    QObject::connect(source, &QAbstractItemModel::dataChanged, control, refresh);
    QObject::connect(source, &QAbstractItemModel::rowsInserted, control, refresh);
    QObject::connect(source, &QAbstractItemModel::rowsRemoved, control, refresh);
    QObject::connect(source, &db::DataSource::currentRowChanged, control, refresh);
}

// A control that shows and edits a field's text: `shown` reads the control, `show` fills it
// without the signal of a change by the user, `changed` is that signal; while `writable` says
// no, a change is undone.
template <class Control, class Signal>
void bindText(
    Control *control, db::DataSource *source, const QString &field, const std::function<QString()> &shown,
    const std::function<void(const QString &)> &show, Signal changed,
    const std::function<bool()> &writable = [] { return true; })
{
    const auto refresh = [source, field, shown, show] {
        const QString text = currentText(source, field);
        if (shown() != text)
            show(text);
    };
    followSource(control, source, refresh);
    QObject::connect(control, changed, control, [source, field, shown, refresh, writable] {
        if (!writable() || !writeField(source, field, shown()))
            refresh();
    });
    refresh();
}

}  // namespace

void bindEdit(QLineEdit *edit, db::DataSource *source, const QString &field)
{
    // Every change of the text counts, not only typing: assistive tools and dictation set the
    // whole text at once. A read-only edit keeps showing the field.
    bindText(
        edit, source, field, [edit] { return edit->text(); },
        [edit](const QString &text) {
            const QSignalBlocker block(edit);
            edit->setText(text);
        },
        &QLineEdit::textChanged, [edit] { return !edit->isReadOnly(); });
}

void bindMemo(QPlainTextEdit *memo, db::DataSource *source, const QString &field, MemoLineEnds lineEnds)
{
    // The control's own text has LF line ends only.
    const bool crlf = lineEnds == MemoLineEnds::CrLf;
    bindText(
        memo, source, field,
        [memo, crlf] {
            QString text = memo->toPlainText();
            return crlf ? text.replace(QLatin1Char('\n'), QStringLiteral("\r\n")) : text;
        },
        [memo](const QString &text) {
            const QSignalBlocker block(memo);
            memo->setPlainText(QString(text)
                                   .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                   .replace(QLatin1Char('\r'), QLatin1Char('\n')));
        },
        &QPlainTextEdit::textChanged);
}

void bindComboBox(QComboBox *box, db::DataSource *source, const QString &field)
{
    box->setEditable(true);
    bindText(
        box, source, field, [box] { return box->currentText(); },
        [box](const QString &text) {
            const QSignalBlocker block(box);
            box->setEditText(text);
        },
        &QComboBox::currentTextChanged);
}

void bindCheckBox(QCheckBox *box, db::DataSource *source, const QString &field)
{
    const auto refresh = [box, source, field] {
        const db::Query &q = source->dataSet();
        const bool ticked = q.Active() && q.currentRow() >= 0 && q.asBool(field);
        if (box->isChecked() != ticked) {
            const QSignalBlocker block(box);
            box->setChecked(ticked);
        }
    };
    followSource(box, source, refresh);
    QObject::connect(box, &QCheckBox::toggled, box, [source, field, refresh](bool ticked) {
        if (!writeField(source, field, ticked))
            refresh();
    });
    refresh();
}

void bindRadioGroup(QButtonGroup *group, db::DataSource *source, const QString &field)
{
    const auto refresh = [group, source, field] {
        const QString text = currentText(source, field);
        const bool exclusive = group->exclusive();
        group->setExclusive(false);
        for (QAbstractButton *button : group->buttons()) {
            const QSignalBlocker block(button);
            button->setChecked(button->text() == text);
        }
        group->setExclusive(exclusive);
    };
    followSource(group, source, refresh);
    QObject::connect(group, &QButtonGroup::buttonClicked, group, [source, field, refresh](QAbstractButton *button) {
        if (!writeField(source, field, button->text()))
            refresh();
    });
    refresh();
}

void bindLookup(QComboBox *box, db::DataSource *source, const QString &field, db::DataSource *list,
                const QString &listField)
{
    box->setEditable(false);
    const auto showCurrent = [box, source, field] {
        const QSignalBlocker block(box);
        box->setCurrentIndex(box->findText(currentText(source, field), Qt::MatchFixedString));
    };
    const auto fillChoices = [box, list, listField, showCurrent] {
        {
            const QSignalBlocker block(box);
            box->clear();
            const db::Query &q = list->dataSet();
            const int column = q.fieldIndex(listField);
            for (int row = 0; q.Active() && column >= 0 && row < q.RecordCount(); ++row)
                box->addItem(db::Query::displayText(q.valueAt(row, column)));
        }
        showCurrent();
    };
    followSource(box, list, fillChoices);
    followSource(box, source, showCurrent);
    QObject::connect(box, &QComboBox::activated, box, [box, source, field, showCurrent](int index) {
        if (index < 0 || !writeField(source, field, box->itemText(index)))
            showCurrent();
    });
    fillChoices();
}

}  // namespace ui
