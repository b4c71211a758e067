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
#include "platform/ui/FieldBinding.h"
#include "platform/ui/FileDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace {

QHBoxLayout *beside(QWidget *first, QWidget *second)
{
    auto *row = new QHBoxLayout;
    row->addWidget(first, 1);
    row->addWidget(second);
    return row;
}

}  // namespace

QString TfrmAppoint::NewCaption()
{
    return QStringLiteral("Hold a meeting");
}

TfrmAppoint::TfrmAppoint(db::DataSource &appointDS, db::DataSource &departments, db::DataSource &users,
                         QWidget *parent)
    : RecordDialog(records::AppointType(), appointDS, parent)
{
    setObjectName(QStringLiteral("frmAppoint"));
    setWindowTitle(QStringLiteral("Meeting"));

    Edit1 = namedControl<QLineEdit>(this, "Edit1");
    dt1 = namedControl<QDateEdit>(this, "dt1");
    dt1->setCalendarPopup(true);
    dt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit2 = namedControl<QLineEdit>(this, "Edit2");
    dt2 = namedControl<QTimeEdit>(this, "dt2");
    dt2->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    {
        // The pickers start at now; a row opened from the page does not set them.
        const QSignalBlocker blockDate(dt1);
        const QSignalBlocker blockTime(dt2);
        dt1->setDate(QDate::currentDate());
        dt2->setTime(QTime::currentTime());
    }
    Edit3 = fixedEdit("Edit3");
    DBLB1 = namedControl<QComboBox>(this, "DBLB1");
    Edit4 = namedControl<QLineEdit>(this, "Edit4");
    Edit5 = fixedEdit("Edit5");
    DBLB2 = namedControl<QComboBox>(this, "DBLB2");
    Memo1 = memoEdit("Memo1");
    Memo2 = memoEdit("Memo2");
    Memo3 = memoEdit("Memo3");
    for (QPlainTextEdit *members : {Memo1, Memo2}) {
        members->setReadOnly(true);
        members->setFixedHeight(members->fontMetrics().lineSpacing() * 3 + 12);
    }
    Memo3->setMinimumSize(520, 200);
    Edit6 = fixedEdit("Edit6");
    Edit6->setEnabled(false);

    ui::bindEdit(Edit1, &appointDS, QStringLiteral("todate"));
    ui::bindEdit(Edit2, &appointDS, QStringLiteral("totime"));
    ui::bindEdit(Edit3, &appointDS, QStringLiteral("department"));
    ui::bindLookup(DBLB1, &appointDS, QStringLiteral("department"), &departments, QStringLiteral("NAME"));
    ui::bindEdit(Edit4, &appointDS, QStringLiteral("subject"));
    ui::bindEdit(Edit5, &appointDS, QStringLiteral("recorder"));
    ui::bindLookup(DBLB2, &appointDS, QStringLiteral("recorder"), &users, QStringLiteral("NAME"));
    ui::bindMemo(Memo1, &appointDS, QStringLiteral("members"));
    ui::bindMemo(Memo2, &appointDS, QStringLiteral("members2"));
    ui::bindMemo(Memo3, &appointDS, QStringLiteral("content"));
    ui::bindEdit(Edit6, &appointDS, QStringLiteral("attach"));

    Button1 = namedButton(this, "Button1", QStringLiteral("Save"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Send to"));
    Button6 = namedButton(this, "Button6", QStringLiteral("Video conferencing"));
    Button7 = namedButton(this, "Button7", QStringLiteral("Attach"));
    Button9 = namedButton(this, "Button9", QStringLiteral("Open Annex"));
    Button10 = namedButton(this, "Button10", QStringLiteral("Invitee"));
    Button11 = namedButton(this, "Button11", QStringLiteral("Participants"));

    auto *grid = new QGridLayout;
    grid->addWidget(caption("Date", dt1), 0, 0);
    grid->addLayout(beside(Edit1, dt1), 0, 1);
    grid->addWidget(caption("Time", dt2), 0, 2);
    grid->addLayout(beside(Edit2, dt2), 0, 3);
    grid->addWidget(caption("Held sector", DBLB1), 1, 0);
    grid->addLayout(beside(Edit3, DBLB1), 1, 1);
    grid->addWidget(caption("Recorder", DBLB2), 1, 2);
    grid->addLayout(beside(Edit5, DBLB2), 1, 3);
    grid->addWidget(caption("Theme", Edit4), 2, 0);
    grid->addWidget(Edit4, 2, 1, 1, 3);
    grid->addWidget(Button10, 3, 0, Qt::AlignTop);
    grid->addWidget(Memo1, 3, 1, 1, 3);
    grid->addWidget(Button11, 4, 0, Qt::AlignTop);
    grid->addWidget(Memo2, 4, 1, 1, 3);
    grid->addWidget(caption("Conference content", Memo3), 5, 0, Qt::AlignTop);
    grid->addWidget(Memo3, 5, 1, 1, 3);
    grid->addWidget(Button7, 6, 0);
    grid->addWidget(Edit6, 6, 1, 1, 3);
    layOut(grid, {Button9, Button6, Button1, Button4, Button2});

    connect(Button1, &QPushButton::clicked, this, &TfrmAppoint::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmAppoint::Button2Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmAppoint::Button4Click);
    connect(Button6, &QPushButton::clicked, this, &TfrmAppoint::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TfrmAppoint::Button7Click);
    connect(Button9, &QPushButton::clicked, this, &TfrmAppoint::Button9Click);
    connect(Button10, &QPushButton::clicked, this, &TfrmAppoint::Button10Click);
    connect(Button11, &QPushButton::clicked, this, &TfrmAppoint::Button11Click);
    connect(dt1, &QDateEdit::dateChanged, this, &TfrmAppoint::dt1Change);
    connect(dt2, &QTimeEdit::timeChanged, this, &TfrmAppoint::dt2Change);
}

void TfrmAppoint::FormActivate()
{
    Edit4->setFocus();
    if (windowTitle() != NewCaption())
        return;
    const QSignalBlocker blockDate(dt1);
    const QSignalBlocker blockTime(dt2);
    const QDateTime now = QDateTime::currentDateTime();
    set(QStringLiteral("todate"), locale_fmt::DateToStr(now.date()));
    set(QStringLiteral("totime"), locale_fmt::TimeToStr(now.time()));
    dt1->setDate(now.date());
    dt2->setTime(now.time());
    set(QStringLiteral("department"), QStringLiteral("Company"));
    set(QStringLiteral("recorder"), CurrentUserName);
}

void TfrmAppoint::dt1Change()
{
    set(QStringLiteral("todate"), locale_fmt::DateToStr(dt1->date()));
}

void TfrmAppoint::dt2Change()
{
    set(QStringLiteral("totime"), locale_fmt::TimeToStr(dt2->time()));
}

void TfrmAppoint::chooseMembers(const QString &field)
{
    const auto choice = records_ui::ChooseRecipients(this);
    if (!choice)
        return;
    QString members = records_ui::CheckerOf(*choice);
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

void TfrmAppoint::Button7Click()
{
    const QString path = ui::getOpenFileName(this, QStringLiteral("Attach"));
    if (!path.isEmpty())
        set(QStringLiteral("attach"), path);
}

void TfrmAppoint::Button9Click()
{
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

void TfrmAppoint::Button4Click()
{
    submit();
}

void TfrmAppoint::Button2Click()
{
    cancelAndClose();
}
