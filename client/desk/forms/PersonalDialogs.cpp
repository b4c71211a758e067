/*
 * Builds the entry dialogs for plans, memos, diary entries and contacts, each editing the current
 * row of the data source it is given. Most editors are bound to a field when they are created; the
 * diary's two combo boxes are not, so that dialog loads them in FormActivate and writes them back
 * on Save. Save checks the required fields, posts the row and closes the dialog only if the post
 * succeeds, while Cancel drops the edit. The three text dialogs finish through layOutText, which
 * adds the Reading button; the contact dialog calls layOutPersonal itself.
 */
#include "client/desk/forms/PersonalDialogs.h"

#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/desk/Speech.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Clock.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace desk_ui {

namespace {

QPlainTextEdit *contentMemo(QWidget *parent, db::DataSource &source, const QString &field)
{
    auto *memo = namedControl<QPlainTextEdit>(parent, "DBMemo1");
    // Tab moves on to the next control instead of typing a tab character into the text.
    memo->setTabChangesFocus(true);
    ui::bindMemo(memo, &source, field);
    return memo;
}

QLineEdit *boundEdit(QWidget *parent, const char *name, db::DataSource &source, const char *field)
{
    auto *edit = namedControl<QLineEdit>(parent, name);
    ui::bindEdit(edit, &source, QLatin1String(field));
    return edit;
}

QComboBox *boundCombo(QWidget *parent, const char *name, db::DataSource &source, const char *field,
                      const QStringList &items)
{
    auto *box = namedControl<QComboBox>(parent, name);
    // Filled before it is bound: adding items to an empty box selects the first one and signals a
    // change, which a binding made earlier could take for the user's pick.
    box->addItems(items);
    ui::bindComboBox(box, &source, QLatin1String(field));
    return box;
}

// The label is created in the buddy's own parent, so a field inside a group box gets its caption
// in the same box. The buddy must therefore exist already, with its parent set.
QLabel *captionFor(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

}  // namespace

QStringList ContactKinds()
{
    return {QStringLiteral("All"),         QStringLiteral("Friend"),     QStringLiteral("Guest"),
            QStringLiteral("Loved ones"),  QStringLiteral("Colleagues"), QStringLiteral("Partners"),
            QStringLiteral("Competitors"), QStringLiteral("Other")};
}

PersonalDialog::PersonalDialog(db::DataSource &source, QWidget *parent, const QString &caption)
    : records_ui::RecordDialog(source, parent)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setAutoFillBackground(true);
    // Changes a copy of the dialog's palette in the Window role alone, so the other colours stay
    // as they were. The background is filled from this role because of setAutoFillBackground
    // above.
    QPalette cream = palette();
    cream.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xf0));
    setPalette(cream);
}

// Installs the dialog's top-level layout, so it can run only once per dialog and comes after the
// fields have been built. The fields are on top, then the widget that takes the spare height, then
// the buttons in the order given. grows may be null, as for the contact dialog, which has a fixed
// size.
void PersonalDialog::layOutPersonal(QGridLayout *fields, QWidget *grows, std::initializer_list<QPushButton *> buttons)
{
    auto *column = new QVBoxLayout(this);
    column->addLayout(fields);
    if (grows)
        column->addWidget(grows, 1);
    auto *row = new QHBoxLayout;
    // The stretch in front takes the spare width and pushes the buttons to the right edge.
    row->addStretch(1);
    for (QPushButton *b : buttons)
        row->addWidget(b);
    column->addLayout(row);
}

// Returns true when there is text and otherwise shows the message. The Save handlers chain these
// calls with ||, so checking stops at the first empty field and the user sees one message at a
// time. The text is not trimmed, so a single space counts as filled.
bool PersonalDialog::filled(const QString &text, const QString &message)
{
    if (!text.isEmpty())
        return true;
    ui::message(this, message);
    return false;
}

void PersonalDialog::layOutText(QGridLayout *fields, QPlainTextEdit *memo, std::function<void()> save)
{
    // Kept for Button1Click, which reads the text from this editor.
    memo_ = memo;
    auto *saveButton = namedButton(this, "Button68", QStringLiteral("Save"));
    auto *reading = namedButton(this, "Button1", QStringLiteral("Reading"));
    auto *cancel = namedButton(this, "Button69", QStringLiteral("Cancel"));
    // Each dialog has its own checks, so it passes its Save step in as a function. With this as
    // the context object, the connection ends together with the dialog.
    connect(saveButton, &QPushButton::clicked, this, std::move(save));
    connect(reading, &QPushButton::clicked, this, &PersonalDialog::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &PersonalDialog::Button69Click);
    layOutPersonal(fields, memo, {saveButton, reading, cancel});
}

void PersonalDialog::Button1Click()
{
    // Takes the text as it stands in the editor, including changes that have not been saved.
    // Without a memo an empty string is passed on.
    StartReading(memo_ ? memo_->toPlainText() : QString(), true);
}

void PersonalDialog::Button69Click()
{
    // The edit is dropped before reject() starts to close the dialog, and a reading begun with
    // Button1Click is stopped so that it does not outlast the window.
    query().Cancel();
    StopReading();
    reject();
}

// Each date has two controls: an edit bound to the field and a picker beside it that only writes
// into that edit. Nothing here moves the picker when the edit is typed in or another row is shown,
// so the edit is the one that tells what the row holds.
TplanFrm::TplanFrm(db::DataSource &planDS, QWidget *parent) : PersonalDialog(planDS, parent, QStringLiteral("Add Plan"))
{
    setObjectName(QStringLiteral("planFrm"));
    DBEdit1 = boundEdit(this, "DBEdit1", planDS, "NAME");
    DBEdit2 = boundEdit(this, "DBEdit2", planDS, "FROMDATE");
    DBEdit3 = boundEdit(this, "DBEdit3", planDS, "TODATE");
    DBEdit4 = boundEdit(this, "DBEdit4", planDS, "AUTHOR");
    DBEdit4->setEnabled(false);
    dt1 = namedControl<QDateEdit>(this, "dt1");
    dt2 = namedControl<QDateEdit>(this, "dt2");
    for (QDateEdit *picker : {dt1, dt2}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Set before the signals are connected below. A new QDateEdit starts at another date, so
        // with the handlers attached this call would put today's date over the FROMDATE and TODATE
        // texts of the row.
        picker->setDate(clock_now::today());
    }
    connect(dt1, &QDateEdit::dateChanged, this, &TplanFrm::dt1Change);
    connect(dt2, &QDateEdit::dateChanged, this, &TplanFrm::dt2Change);
    DBMemo1 = contentMemo(this, planDS, QStringLiteral("CONTENT"));

    auto *fields = new QGridLayout;
    fields->addWidget(captionFor(QStringLiteral("Plan Name"), DBEdit1), 0, 0);
    fields->addWidget(DBEdit1, 0, 1, 1, 2);
    fields->addWidget(captionFor(QStringLiteral("Make Date"), DBEdit2), 1, 0);
    fields->addWidget(DBEdit2, 1, 1);
    fields->addWidget(dt1, 1, 2);
    fields->addWidget(captionFor(QStringLiteral("Realize Date"), DBEdit3), 2, 0);
    fields->addWidget(DBEdit3, 2, 1);
    fields->addWidget(dt2, 2, 2);
    fields->addWidget(captionFor(QStringLiteral("Author"), DBEdit4), 3, 0);
    fields->addWidget(DBEdit4, 3, 1, 1, 2);
    // Just the caption goes into the grid; the memo itself is handed to layOutText, which places
    // it under the grid where it can grow.
    fields->addWidget(captionFor(QStringLiteral("Content"), DBMemo1), 4, 0);
    layOutText(fields, DBMemo1, [this] { Button68Click(); });
    resize(560, 460);
}

void TplanFrm::FormActivate()
{
    // The author is always the local user, on Edit too.
    set(QStringLiteral("AUTHOR"), CurrentUserName);
    DBEdit4->setEnabled(false);
}

void TplanFrm::dt1Change()
{
    // The edit gets the text in the form DateToStr produces, which is independent of the picker's
    // yyyy-MM-dd display.
    DBEdit2->setText(locale_fmt::DateToStr(dt1->date()));
}

void TplanFrm::dt2Change()
{
    DBEdit3->setText(locale_fmt::DateToStr(dt2->date()));
}

void TplanFrm::Button68Click()
{
    // The author box is disabled, so the user cannot fill it; its text has to come from the AUTHOR
    // field that FormActivate sets. The two dates are not among the required fields.
    if (!filled(DBEdit1->text(), QStringLiteral("Plan Name can not be empty!"))
        || !filled(DBEdit4->text(), QStringLiteral("Author can not be empty!"))
        || !filled(DBMemo1->toPlainText(), QStringLiteral("Content can not be empty!")))
        return;
    // A failing post leaves the row pending for the user to correct or cancel.
    if (query().Post())
        accept();
}

TmemoFrm::TmemoFrm(db::DataSource &memoDS, QWidget *parent) : PersonalDialog(memoDS, parent, QStringLiteral("Add Memo"))
{
    setObjectName(QStringLiteral("memoFrm"));
    // The memo, diary and contact dialogs switch this on; the plan dialog leaves RecordDialog's
    // own setting.
    setStoreChangedRowOnClose(true);
    DBEdit1 = boundEdit(this, "DBEdit1", memoDS, "TITLE");
    DBMemo1 = contentMemo(this, memoDS, QStringLiteral("CONTENT"));
    auto *fields = new QGridLayout;
    fields->addWidget(captionFor(QStringLiteral("Title"), DBEdit1), 0, 0);
    fields->addWidget(DBEdit1, 0, 1);
    fields->addWidget(captionFor(QStringLiteral("Content"), DBMemo1), 1, 0);
    layOutText(fields, DBMemo1, [this] { Button68Click(); });
    resize(520, 420);
}

void TmemoFrm::Button68Click()
{
    if (!filled(DBEdit1->text(), QStringLiteral("Title can not be empty!"))
        || !filled(DBMemo1->toPlainText(), QStringLiteral("Content can not be empty!")))
        return;
    // When Post returns false the dialog stays open with the entered text, so the user can correct
    // it or press Cancel.
    if (query().Post())
        accept();
}

TdiaryFrm::TdiaryFrm(db::DataSource &diaryDS, QWidget *parent)
    : PersonalDialog(diaryDS, parent, QStringLiteral("Diary"))
{
    setObjectName(QStringLiteral("diaryFrm"));
    setStoreChangedRowOnClose(true);
    // Neither combo box is bound to a field. Both are editable, so a stored text that is not in
    // the list can still be shown and the user can type one of their own.
    DBComboBox1 = namedControl<QComboBox>(this, "DBComboBox1");
    DBComboBox1->setEditable(true);
    DBComboBox1->addItems({QStringLiteral("Sunny"), QStringLiteral("Cloudy"), QStringLiteral("Rain"),
                           QStringLiteral("Snow"), QStringLiteral("Other")});
    DBComboBox2 = namedControl<QComboBox>(this, "DBComboBox2");
    DBComboBox2->setEditable(true);
    DBComboBox2->addItems({QStringLiteral("General "), QStringLiteral("Very good "), QStringLiteral("Very poor "),
                           QStringLiteral("Irritability "), QStringLiteral("Very complicated")});
    DBMemo1 = contentMemo(this, diaryDS, QStringLiteral("CONTENT"));
    auto *fields = new QGridLayout;
    fields->addWidget(captionFor(QStringLiteral("Weather"), DBComboBox1), 0, 0);
    fields->addWidget(DBComboBox1, 0, 1);
    fields->addWidget(captionFor(QStringLiteral("Mood"), DBComboBox2), 0, 2);
    fields->addWidget(DBComboBox2, 0, 3);
    fields->addWidget(captionFor(QStringLiteral("Content"), DBMemo1), 1, 0);
    layOutText(fields, DBMemo1, [this] { Button68Click(); });
    resize(520, 420);
}

void TdiaryFrm::FormActivate()
{
    // A new entry starts with default texts, an existing one with its stored WEATHER and HEART.
    // This has to run before Save: addItems leaves the first item selected, so an edited row would
    // otherwise be saved with those first items.
    const bool adding = query().State() == db::DataSetState::Insert;
    DBComboBox1->setEditText(adding ? QStringLiteral("Sunny") : text(QStringLiteral("WEATHER")));
    DBComboBox2->setEditText(adding ? QStringLiteral("Very good") : text(QStringLiteral("HEART")));
}

void TdiaryFrm::Button68Click()
{
    // Checked before the fields are set, so a refused save leaves the row's DATE, WEATHER and
    // HEART untouched. After that DATE becomes today's date on each save, for an edited entry as
    // well as a new one.
    if (!filled(DBMemo1->toPlainText(), QStringLiteral("Content can not be empty!")))
        return;
    set(QStringLiteral("DATE"), locale_fmt::DateToStr(clock_now::today()));
    set(QStringLiteral("WEATHER"), DBComboBox1->currentText());
    set(QStringLiteral("HEART"), DBComboBox2->currentText());
    if (query().Post())
        accept();
}

TlinkmanFrm::TlinkmanFrm(db::DataSource &linkmanDS, QWidget *parent)
    : PersonalDialog(linkmanDS, parent, QStringLiteral("Add Contacts"))
{
    setObjectName(QStringLiteral("linkmanFrm"));
    setStoreChangedRowOnClose(true);
    // The dialog gets a fixed size at the end of this constructor, so the maximise button that
    // PersonalDialog turns on is taken away again.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    auto *basic = new QGroupBox(QStringLiteral("Basic Information"), this);
    auto *basicGrid = new QGridLayout(basic);
    // The name and kind are made outside the table below because Button68Click needs them later as
    // members, and the kind is a combo box rather than an edit.
    DBEdit1 = boundEdit(basic, "DBEdit1", linkmanDS, "NAME");
    DBCombo1 = boundCombo(basic, "DBCombo1", linkmanDS, "KIND", ContactKinds());
    const struct {
        const char *caption, *name, *field;
    } basicFields[] = {
        {"Last Name", "DBEdit11", "NAME2"}, {"Phone", "DBEdit2", "TEL"},
        {"Mobile", "DBEdit8", "MOBILE"},    {"MSN", "DBEdit7", "QQ"},
        {"E-mail", "DBEdit4", "EMAIL"},     {"Address", "DBEdit5", "ADDR"},
        {"Company", "DBEdit6", "COMPANY"},  {"Fax", "DBEdit3", "FAX"},
        {"Vocational", "DBEdit9", "JOB"},   {"Position", "DBEdit10", "POSITION"},
        {"URL", "DBEdit14", "URL"},
    };
    basicGrid->addWidget(captionFor(QStringLiteral("First Name"), DBEdit1), 0, 0);
    basicGrid->addWidget(DBEdit1, 0, 1);
    basicGrid->addWidget(captionFor(QStringLiteral("Kind"), DBCombo1), 0, 2);
    basicGrid->addWidget(DBCombo1, 0, 3);
    // Cells 0 and 1 are taken by First Name and Kind. Two caption and edit pairs fit in a row:
    // cell 2 goes to row 1, columns 0 and 1, cell 3 to row 1, columns 2 and 3, and the eleventh
    // entry, cell 12, to row 6, columns 0 and 1. A new table entry thus finds its place by itself,
    // and reordering entries moves them on screen.
    int cell = 2;
    for (const auto &f : basicFields) {
        QLineEdit *edit = boundEdit(basic, f.name, linkmanDS, f.field);
        basicGrid->addWidget(captionFor(QLatin1String(f.caption), edit), cell / 2, (cell % 2) * 2);
        basicGrid->addWidget(edit, cell / 2, (cell % 2) * 2 + 1);
        ++cell;
    }

    auto *extra = new QGroupBox(QStringLiteral("Additional information"), this);
    auto *extraGrid = new QGridLayout(extra);
    QComboBox *sex = boundCombo(extra, "DBComboBox1", linkmanDS, "SEX",
                                {QStringLiteral("Male "), QStringLiteral("Female")});
    QComboBox *married = boundCombo(extra, "DBComboBox2", linkmanDS, "MARRIAGE",
                                    {QStringLiteral("Yes"), QStringLiteral("No")});
    QLineEdit *birthday = boundEdit(extra, "DBEdit13", linkmanDS, "BIRTHDAY");
    QLineEdit *hobby = boundEdit(extra, "DBEdit17", linkmanDS, "FAV");
    DBMemo1 = namedControl<QPlainTextEdit>(extra, "DBMemo1");
    DBMemo1->setTabChangesFocus(true);
    ui::bindMemo(DBMemo1, &linkmanDS, QStringLiteral("MEMO"));
    // The dialog cannot grow, so the memo gets a set height instead of being passed to
    // layOutPersonal as the growing widget.
    DBMemo1->setFixedHeight(70);
    extraGrid->addWidget(captionFor(QStringLiteral("Sex"), sex), 0, 0);
    extraGrid->addWidget(sex, 0, 1);
    extraGrid->addWidget(captionFor(QStringLiteral("Birthday"), birthday), 0, 2);
    extraGrid->addWidget(birthday, 0, 3);
    extraGrid->addWidget(captionFor(QStringLiteral("Married"), married), 1, 0);
    extraGrid->addWidget(married, 1, 1);
    extraGrid->addWidget(captionFor(QStringLiteral("Hobby"), hobby), 1, 2);
    extraGrid->addWidget(hobby, 1, 3);
    extraGrid->addWidget(captionFor(QStringLiteral("Memo"), DBMemo1), 2, 0);
    extraGrid->addWidget(DBMemo1, 2, 1, 1, 3);

    auto *groups = new QGridLayout;
    groups->addWidget(basic, 0, 0);
    groups->addWidget(extra, 1, 0);
    auto *save = namedButton(this, "Button68", QStringLiteral("Save"));
    auto *cancel = namedButton(this, "Button69", QStringLiteral("Cancel"));
    connect(save, &QPushButton::clicked, this, &TlinkmanFrm::Button68Click);
    connect(cancel, &QPushButton::clicked, this, &PersonalDialog::Button69Click);
    layOutPersonal(groups, nullptr, {save, cancel});
    // layout() is null until layOutPersonal has installed one, so this line must stay after it.
    // The constraint holds the dialog at the size its contents ask for.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TlinkmanFrm::Button68Click()
{
    // Name and kind are the required fields; the others may be left empty.
    if (!filled(DBEdit1->text(), QStringLiteral("Name can not be empty!"))
        || !filled(DBCombo1->currentText(), QStringLiteral("Kind can not be empty!")))
        return;
    if (query().Post())
        accept();
}

}  // namespace desk_ui
