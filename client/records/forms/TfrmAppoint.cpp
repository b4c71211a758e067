/*
 * Edits one meeting. The constructor builds the controls from a field table and connects them, and
 * FormActivate then fills in a new meeting, which it recognises by the window caption. The caller
 * therefore has to set NewCaption() before activation, since the constructor leaves "Meeting"
 * there. From then on the pickers, the recipient chooser and the file dialog write to the row
 * through set(), and the buttons leave saving, submitting and cancelling to the base class.
 */
#include "client/records/forms/TfrmAppoint.h"

#include "client/core/Globals.h"
#include "client/core/Parlex.h"
#include "client/core/forms/Controls.h"
#include "client/records/Appoint.h"
#include "client/records/forms/RecordChoosers.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/OpenDocument.h"
#include "platform/ui/FileDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>

QString TfrmAppoint::NewCaption()
{
    return QStringLiteral("Hold a meeting");
}

TfrmAppoint::TfrmAppoint(db::DataSource &appointDS, db::DataSource &departments, db::DataSource &users, QWidget *parent)
    : RecordDialog(records::AppointType(), appointDS, parent)
{
    setObjectName(QStringLiteral("frmAppoint"));
    setWindowTitle(QStringLiteral("Meeting"));

    using Kind = records_ui::DialogField::Kind;
    // The two pickers name no field; their change handlers carry the value into todate and totime.
    // Department and recorder appear twice, as a line with the stored text and as a list to choose
    // from, both on the same field.
    const records_ui::DialogField fields[] = {
        {"Edit1", "todate", Kind::Edit, "Date", 0, 0},
        {"dt1", nullptr, Kind::DatePicker},
        {"Edit2", "totime", Kind::Edit, "Time", 0, 2},
        {"dt2", nullptr, Kind::TimePicker},
        {"Edit3", "department", Kind::Fixed, "Held sector", 1, 0},
        {"DBLB1", "department", Kind::Lookup, nullptr, 0, 0, 0, nullptr, &departments},
        {"Edit4", "subject", Kind::Edit, "Theme", 2, 0, 3},
        {"Edit5", "recorder", Kind::Fixed, "Recorder", 1, 2},
        {"DBLB2", "recorder", Kind::Lookup, nullptr, 0, 0, 0, nullptr, &users},
        // The members' captions are the buttons that choose them.
        {"Memo1", "members", Kind::Memo, nullptr, 3, 0, 3},
        {"Memo2", "members2", Kind::Memo, nullptr, 4, 0, 3},
        {"Memo3", "content", Kind::Memo, "Conference content", 5, 0, 3},
        // Its caption is the button that attaches the file.
        {"Edit6", "attach", Kind::Shown, nullptr, 6, 0, 3},
    };
    auto *grid = new QGridLayout;
    addFields(grid, fields);
    // The names asked for here must match the table above, and the type must fit the entry's kind.
    Edit1 = control<QLineEdit>("Edit1");
    dt1 = control<QDateEdit>("dt1");
    Edit2 = control<QLineEdit>("Edit2");
    dt2 = control<QTimeEdit>("dt2");
    {
        // The pickers start at now; a row opened from the page does not set them.
        const QSignalBlocker blockDate(dt1);
        const QSignalBlocker blockTime(dt2);
        dt1->setDate(QDate::currentDate());
        dt2->setTime(QTime::currentTime());
    }
    Edit3 = control<QLineEdit>("Edit3");
    DBLB1 = control<QComboBox>("DBLB1");
    Edit4 = control<QLineEdit>("Edit4");
    Edit5 = control<QLineEdit>("Edit5");
    DBLB2 = control<QComboBox>("DBLB2");
    Memo1 = control<QPlainTextEdit>("Memo1");
    Memo2 = control<QPlainTextEdit>("Memo2");
    Memo3 = control<QPlainTextEdit>("Memo3");
    for (QPlainTextEdit *members : {Memo1, Memo2}) {
        // The text comes from the recipient chooser only, so typing is blocked.
        members->setReadOnly(true);
        // The height follows the font: a line spacing of 16 gives 3 * 16 + 12 = 60 pixels.
        members->setFixedHeight(members->fontMetrics().lineSpacing() * 3 + 12);
    }
    Memo3->setMinimumSize(520, 200);
    Edit6 = control<QLineEdit>("Edit6");
    // The path enters through Button7Click, not by typing.
    Edit6->setReadOnly(true);

    Button1 = namedButton(this, "Button1", QStringLiteral("Save"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Send to"));
    Button6 = namedButton(this, "Button6", QStringLiteral("Video conferencing"));
    Button7 = namedButton(this, "Button7", QStringLiteral("Attach"));
    Button9 = namedButton(this, "Button9", QStringLiteral("Open Annex"));
    Button10 = namedButton(this, "Button10", QStringLiteral("Invitee"));
    Button11 = namedButton(this, "Button11", QStringLiteral("Participants"));

    // These three buttons take column 0 of rows 3, 4 and 6, where the table gives the field no
    // caption.
    grid->addWidget(Button10, 3, 0, Qt::AlignTop);
    grid->addWidget(Button11, 4, 0, Qt::AlignTop);
    grid->addWidget(Button7, 6, 0);
    layOut(grid, {Button9, Button6, Button1, Button4, Button2});

    connect(Button1, &QPushButton::clicked, this, &TfrmAppoint::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmAppoint::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmAppoint::Button4Click);
    connect(Button6, &QPushButton::clicked, this, &TfrmAppoint::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TfrmAppoint::Button7Click);
    connect(Button9, &QPushButton::clicked, this, &TfrmAppoint::Button9Click);
    connect(Button10, &QPushButton::clicked, this, &TfrmAppoint::Button10Click);
    connect(Button11, &QPushButton::clicked, this, &TfrmAppoint::Button11Click);
    // Connected after the pickers have their start values, so building the dialog does not write
    // the current date or time over a stored one.
    connect(dt1, &QDateEdit::dateChanged, this, &TfrmAppoint::dt1Change);
    connect(dt2, &QTimeEdit::timeChanged, this, &TfrmAppoint::dt2Change);
}

void TfrmAppoint::FormActivate()
{
    Edit4->setFocus();
    // For an existing meeting only the focus moves; its stored date, time, sector and recorder
    // stay as they are.
    if (windowTitle() != NewCaption())
        return;
    // Without the blockers, setting the pickers below would run dt1Change and dt2Change and write
    // the two fields a second time.
    const QSignalBlocker blockDate(dt1);
    const QSignalBlocker blockTime(dt2);
    // One clock reading serves both fields and both pickers, so around midnight the date and the
    // time still belong together.
    const QDateTime now = QDateTime::currentDateTime();
    set(QStringLiteral("todate"), locale_fmt::DateToStr(now.date()));
    set(QStringLiteral("totime"), locale_fmt::TimeToStr(now.time()));
    dt1->setDate(now.date());
    dt2->setTime(now.time());
    set(QStringLiteral("department"), QStringLiteral("Company"));
    set(QStringLiteral("recorder"), CurrentUserName);
}

// The field holds text, so the picked date is written in the same format that FormActivate uses.
void TfrmAppoint::dt1Change()
{
    set(QStringLiteral("todate"), locale_fmt::DateToStr(dt1->date()));
}

// Does for totime what dt1Change does for todate.
void TfrmAppoint::dt2Change()
{
    set(QStringLiteral("totime"), locale_fmt::TimeToStr(dt2->time()));
}

// Fills one of the two member fields from the recipient chooser, replacing what was there.
// Cancelling the chooser leaves the field untouched.
void TfrmAppoint::chooseMembers(const QString &field)
{
    const auto choice = records_ui::ChooseRecipients(this);
    if (!choice)
        return;
    QString members = records_ui::CheckerOf(*choice);
    // "A;B" becomes "A, B". Each separator grows by one character, so the length limit is applied
    // after the replacement.
    members.replace(QLatin1Char(';'), QStringLiteral(", "));
    set(field, members.left(MembersMaxLength));
}

void TfrmAppoint::Button10Click()
{
    chooseMembers(QStringLiteral("members"));
}

void TfrmAppoint::Button11Click()
{
    chooseMembers(QStringLiteral("members2"));
}

// Stores only the path of the file, not its content. Cancelling the file dialog yields an empty
// path and keeps the earlier attachment.
void TfrmAppoint::Button7Click()
{
    const QString path = ui::getOpenFileName(this, QStringLiteral("Attach"));
    if (!path.isEmpty())
        set(QStringLiteral("attach"), path);
}

void TfrmAppoint::Button9Click()
{
    // The path comes from the row and its file may since have been moved or deleted, so a missing
    // file or a folder is passed over without action.
    const QString path = text(QStringLiteral("attach"));
    if (!path.isEmpty() && QFileInfo(path).isFile())
        ui::openDocument(this, path);
}

void TfrmAppoint::Button6Click()
{
    StartParlex(false);
}

void TfrmAppoint::Button1Click()
{
    saveAndClose();
}

// Calls submit() without an argument, unlike the asset dialog, which passes false to stay open.
void TfrmAppoint::Button4Click()
{
    submit();
}

// The page has already put the row into insert or edit state, so closing goes through the base
// class's cancel and not through a bare close.
void TfrmAppoint::Button2Click()
{
    cancelAndClose();
}
