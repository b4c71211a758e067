#include "client/records/forms/TfrmWorkDiary.h"

#include "client/core/Globals.h"
#include "client/core/forms/Controls.h"
#include "client/records/Diary.h"
#include "client/core/forms/RecordCards.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString TfrmWorkDiary::NewCaption()
{
    return QStringLiteral("Write log");
}

TfrmWorkDiary::TfrmWorkDiary(db::DataSource &diaryDS, QWidget *parent) : RecordDialog(records::DiaryType(), diaryDS, parent)
{
    setObjectName(QStringLiteral("frmWorkDiary"));
    setWindowTitle(QStringLiteral("Work Log"));

    Edit1 = fixedEdit("Edit1");
    Edit2 = fixedEdit("Edit2");
    Edit3 = fixedEdit("Edit3");
    Memo1 = memoEdit("Memo1");
    Memo1->setMinimumSize(480, 220);

    ui::bindEdit(Edit1, &diaryDS, QStringLiteral("date"));
    ui::bindEdit(Edit2, &diaryDS, QStringLiteral("department"));
    ui::bindEdit(Edit3, &diaryDS, QStringLiteral("name"));
    ui::bindMemo(Memo1, &diaryDS, QStringLiteral("content"));

    auto *grid = new QGridLayout;
    grid->addWidget(caption("Write Date", Edit1), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(caption("Department", Edit2), 0, 2);
    grid->addWidget(Edit2, 0, 3);
    grid->addWidget(caption("Name", Edit3), 0, 4);
    grid->addWidget(Edit3, 0, 5);
    grid->addWidget(caption("Content", Memo1), 1, 0, Qt::AlignTop);
    grid->addWidget(Memo1, 1, 1, 1, 5);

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
    if (windowTitle() == NewCaption()) {
        set(QStringLiteral("date"), locale_fmt::DateToStr(QDate::currentDate()));
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        return;
    }
    if (!ownRecord())
        Memo1->setReadOnly(true);
}

void TfrmWorkDiary::Button1Click()
{
    if (text(QStringLiteral("content")).isEmpty()) {
        ui::message(this, QStringLiteral("Content can not be empty!"));
        return;
    }
    query().Post();
    accept();
}

void TfrmWorkDiary::Button2Click()
{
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
