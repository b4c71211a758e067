/*
 * Shows one business travel application and limits what can be done with it by its owner and its
 * state. The constructor builds the controls from a field table and connects them. FormActivate
 * then fills a new application with the current user's details, or sets the picker from an
 * existing row and switches off what does not apply. The button slots only pass on to
 * RecordDialog, which does the work on the row.
 */
#include "client/records/forms/TfrmEvection.h"

#include "client/core/Globals.h"
#include "client/records/Approval.h"
#include "client/records/Evection.h"
#include "client/records/forms/RecordChoosers.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

// FormActivate recognises a new application by this exact window title, which must therefore be
// set before it runs; the title given in the constructor stands for an existing row.
QString TfrmEvection::ApplyCaption()
{
    return QStringLiteral("Apply");
}

TfrmEvection::TfrmEvection(db::DataSource &evectionDS, QWidget *parent)
    : RecordDialog(records::EvectionType(), evectionDS, parent)
{
    setObjectName(QStringLiteral("frmEvection"));
    setWindowTitle(QStringLiteral("Business Travel"));

    using Kind = records_ui::DialogField::Kind;
    // Can be static because no entry depends on anything known only at run time.
    static const records_ui::DialogField Fields[] = {
        {"dateEdit", "date", Kind::Shown, "Date", 0, 0},
        {"dt1", nullptr, Kind::DatePicker},
        // The days travel as a number; a receiver drops a record whose days are not one.
        {"daysEdit", "days", Kind::Number, "Days", 0, 2},
        {"departmentEdit", "department", Kind::Shown, "Department", 1, 0},
        {"nameEdit", "name", Kind::Shown, "Name", 1, 2},
        {"descriptionMemo", "description", Kind::Memo, "Description", 2, 0, 3},
        {"reportMemo", "report", Kind::Memo, "Business report", 3, 0, 3},
        {"checkedEdit", "checked", Kind::Shown, "Sign", 4, 0},
        {"stateEdit", "state", Kind::Shown, "State", 4, 2},
    };
    auto *grid = new QGridLayout;
    addFields(grid, Fields);
    dateEdit = control<QLineEdit>("dateEdit");
    dt1 = control<QDateEdit>("dt1");
    daysEdit = control<QLineEdit>("daysEdit");
    departmentEdit = control<QLineEdit>("departmentEdit");
    departmentEdit->setReadOnly(true);
    nameEdit = control<QLineEdit>("nameEdit");
    descriptionMemo = control<QPlainTextEdit>("descriptionMemo");
    reportMemo = control<QPlainTextEdit>("reportMemo");
    checkedEdit = control<QLineEdit>("checkedEdit");
    stateEdit = control<QLineEdit>("stateEdit");
    // QPlainTextEdit has no length limit of its own, unlike QLineEdit, so both memos are held to
    // TextMaxLength, 4000 characters, this way.
    keepMaxLength(descriptionMemo, TextMaxLength);
    keepMaxLength(reportMemo, TextMaxLength);
    descriptionMemo->setMinimumSize(460, 110);
    reportMemo->setMinimumSize(460, 110);

    const records_ui::ApprovalButtons buttons = approvalButtons("Button9", "Button1", "Button4", "Button5", "Button2");
    Button9 = buttons.save;
    Button1 = buttons.request;
    Button4 = buttons.sign;
    Button5 = buttons.send;
    Button2 = buttons.close;
    layOut(grid, {Button9, Button1, Button4, Button5, Button2});

    connect(Button9, &QPushButton::clicked, this, &TfrmEvection::Button9Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmEvection::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmEvection::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmEvection::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmEvection::Button2Click);
    connect(dt1, &QDateEdit::dateChanged, this, &TfrmEvection::dt1Change);
}

void TfrmEvection::FormActivate()
{
    // Setting the picker from the row is not a change by the user.
    const QSignalBlocker block(dt1);
    if (windowTitle() == ApplyCaption()) {
        const QDate today = QDate::currentDate();
        dt1->setDate(today);
        set(QStringLiteral("date"), locale_fmt::DateToStr(today));
        set(QStringLiteral("department"), CurrentDepartment);
        set(QStringLiteral("name"), CurrentUserName);
        set(QStringLiteral("state"), QStringLiteral("--"));
        set(QStringLiteral("days"), QStringLiteral("1"));
        set(QStringLiteral("MsgID"), records::NewMsgID());
        // A new application is made in the current user's name, so the checks of owner and state
        // below are not needed for it.
        return;
    }
    // A text that is no date leaves the picker where it is and the field as it was.
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("date"))))
        dt1->setDate(*d);
    const bool own = ownRecord();
    // In another person's record the texts, days and date are locked, and so are requesting and
    // sending. Button4 is left alone here, because signing is what such a reader may have to do.
    if (!own) {
        descriptionMemo->setReadOnly(true);
        reportMemo->setReadOnly(true);
        Button1->setEnabled(false);
        Button5->setEnabled(false);
        dt1->setEnabled(false);
        daysEdit->setReadOnly(true);
    }
    const QString state = text(QStringLiteral("state"));
    // While approval is pending, sending is off for everyone and signing is off for the owner.
    // With one's own record Button4 and Button5 are disabled and Button1 is left as it was; with
    // another person's, Button1 and Button5 are disabled and Button4 is left for signing.
    if (state == QStringLiteral("Request approval")) {
        Button5->setEnabled(false);
        if (own)
            Button4->setEnabled(false);
    } else if (state == QStringLiteral("Signed")) {
        Button4->setEnabled(false);
    }
}

// Runs for changes by the user only, since FormActivate blocks the picker's signals while setting
// it.
void TfrmEvection::dt1Change()
{
    set(QStringLiteral("date"), locale_fmt::DateToStr(dt1->date()));
}

void TfrmEvection::Button9Click()
{
    saveAndClose();
}

void TfrmEvection::Button1Click()
{
    requestApproval();
}

// Uses the inherited sign, whereas the staff dialog spells out its signing steps itself.
void TfrmEvection::Button4Click()
{
    sign();
}

void TfrmEvection::Button5Click()
{
    submit();
}

void TfrmEvection::Button2Click()
{
    cancelAndClose();
}
