/*
 * Lets a user write, view, save, print and submit one work log held in the current row of the
 * page's query. The constructor builds the fields and wires the buttons; FormActivate then tells a
 * new log from an existing one by the window title alone. Saving posts the row and accepts the
 * dialog, while closing cancels the pending change and rejects it.
 */
#include "client/records/forms/TfrmWorkDiary.h"

#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/records/Diary.h"
#include "client/core/forms/RecordCards.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

QString TfrmWorkDiary::NewCaption()
{
    return QStringLiteral("Write log");
}

TfrmWorkDiary::TfrmWorkDiary(db::DataSource &diaryDS, QWidget *parent)
    : RecordDialog(records::DiaryType(), diaryDS, parent)
{
    setObjectName(QStringLiteral("frmWorkDiary"));
    setWindowTitle(QStringLiteral("Work Log"));

    using Kind = records_ui::DialogField::Kind;
    static const records_ui::DialogField Fields[] = {
        {"Edit1", "date", Kind::Fixed, "Write Date", 0, 0},
        {"Edit2", "department", Kind::Fixed, "Department", 0, 2},
        {"Edit3", "name", Kind::Fixed, "Name", 0, 4},
        {"Memo1", "content", Kind::Memo, "Content", 1, 0, 5},
    };
    auto *grid = new QGridLayout;
    addFields(grid, Fields);
    // The names must match those in Fields, and the lookups have to come after addFields.
    Edit1 = control<QLineEdit>("Edit1");
    Edit2 = control<QLineEdit>("Edit2");
    Edit3 = control<QLineEdit>("Edit3");
    Memo1 = control<QPlainTextEdit>("Memo1");
    Memo1->setMinimumSize(480, 220);

    Button1 = namedButton(this, "Button1", QStringLiteral("Save"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    Button3 = namedButton(this, "Button3", QStringLiteral("Print"));
    Button4 = namedButton(this, "Button4", QStringLiteral("Submit"));
    layOut(grid, {Button1, Button2, Button3, Button4});

    connect(Button1, &QPushButton::clicked, this, &TfrmWorkDiary::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmWorkDiary::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmWorkDiary::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmWorkDiary::Button4Click);
}

void TfrmWorkDiary::FormActivate()
{
    // The caption must be set before activation: the constructor leaves "Work Log" there, which
    // counts as an existing row.
    if (windowTitle() == NewCaption()) {
        set(QStringLiteral("date"), locale_fmt::DateToStr(QDate::currentDate()));
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        // A new row skips the ownership check, so its memo stays writable.
        return;
    }
    if (!ownRecord())
        Memo1->setReadOnly(true);
}

void TfrmWorkDiary::Button1Click()
{
    // Checked before Post, so a log without content keeps the dialog open and is not posted.
    if (text(QStringLiteral("content")).isEmpty()) {
        ui::message(this, QStringLiteral("Content can not be empty!"));
        return;
    }
    query().Post();
    accept();
}

void TfrmWorkDiary::Button2Click()
{
    // Drops the unposted change before closing, so the query is not left in the middle of an
    // insert or edit.
    query().Cancel();
    reject();
}

void TfrmWorkDiary::Button3Click()
{
    frmWorkDiaryPrint()->Preview();
}

void TfrmWorkDiary::Button4Click()
{
    submit();
}
