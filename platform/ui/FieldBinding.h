#pragma once
// Data-aware controls: an edit or a look-up box on one field of a data source's current row.
//
// The control always shows the field of the current row (empty when there is none). The user's
// first change puts the dataset into edit state (into insert state when it has no row at all),
// and every change goes into the row being edited; Post on the dataset stores it, Cancel drops
// it and the control shows the stored value again.

#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace db {
class DataSource;
}

namespace ui {

void bindEdit(QLineEdit *edit, db::DataSource *source, const QString &field);

// How a multi-line text keeps its line ends in the field.
enum class MemoLineEnds {
    Lf,    // as the control gives them
    CrLf,  // CR LF, as a mail's text is kept and sent
};
// A multi-line text. The control shows lines ended by CR LF, CR or LF alike.
void bindMemo(QPlainTextEdit *memo, db::DataSource *source, const QString &field,
              MemoLineEnds lineEnds = MemoLineEnds::Lf);
// An editable drop-down: the field's text, typed or picked from the box's own items.
void bindComboBox(QComboBox *box, db::DataSource *source, const QString &field);

// A yes/no field: ticked for a true value.
void bindCheckBox(QCheckBox *box, db::DataSource *source, const QString &field);
// A radio group whose buttons' texts are the values: the button of the field's text is checked
// (none for any other text), and checking a button stores its text.
void bindRadioGroup(QButtonGroup *group, db::DataSource *source, const QString &field);

// A look-up box: its choices are `listField` of every row of `list`, in the list's order; it
// shows `field` of `source`'s current row and a choice writes the chosen text there.
void bindLookup(QComboBox *box, db::DataSource *source, const QString &field, db::DataSource *list,
                const QString &listField);

}  // namespace ui
