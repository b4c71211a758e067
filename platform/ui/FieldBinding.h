#pragma once
// Edits bound to the fields of a dataset's current row, as a dialog's data-aware controls: load()
// shows the row's values in every bound control, and what the user types goes into the row at
// once. The dataset is put into edit or insert state by the dialog's caller; while it is in
// neither, typing changes only the control.
//
// The dataset tells nobody of its changes but its grid's data source, so a dialog that writes a
// field itself does it through set(), which also shows the new value.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace db {
class Query;
}

namespace ui {

class FieldBinding : public QObject {
public:
    explicit FieldBinding(db::Query &dataSet, QObject *parent = nullptr);

    db::Query &dataSet() const { return *dataSet_; }

    void bind(QLineEdit *edit, const QString &field);
    // The text of an editable box, or the chosen item's text.
    void bind(QComboBox *box, const QString &field);
    void bind(QPlainTextEdit *memo, const QString &field);

    // Every bound control shows its field of the current row.
    void load();
    // Writes a field of the row being edited and shows it; false when the row is not being
    // edited or has no such field.
    bool set(const QString &field, const QVariant &value);
    QString text(const QString &field) const;

private:
    struct Link {
        QPointer<QWidget> control;
        QString field;
        std::function<void(const QString &)> show;
    };
    void add(QWidget *control, const QString &field, std::function<void(const QString &)> show);
    void write(const QString &field, const QString &text);
    void showField(const QString &field);

    db::Query *dataSet_;
    std::vector<Link> links_;
    bool showing_ = false;  // controls are being filled: their change signals are not typing
};

}  // namespace ui
