/*
 * Shows one assessment record with its score, state and annex. The constructor builds the form
 * from a field table, and FormActivate starts a new record with today's date or sets the picker
 * from an existing one. Saving and closing act on the row directly, while sending and the annex
 * buttons go through RecordDialog. No button here requests approval or signs.
 */
#include "client/records/forms/TfrmExamine.h"

#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/records/Approval.h"
#include "client/records/Examine.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/locale/Locale.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

// The window title must equal this text before FormActivate runs for the row to be taken as new;
// the constructor sets a different one.
QString TfrmExamine::NewCaption()
{
    return QStringLiteral("Evaluation");
}

TfrmExamine::TfrmExamine(db::DataSource &examineDS, QWidget *parent)
    : RecordDialog(records::ExamineType(), examineDS, parent)
{
    setObjectName(QStringLiteral("frmExamine"));
    setWindowTitle(QStringLiteral("Assessment records"));
    // Added to the flags the dialog already has, so that it can be maximised without losing its
    // other window properties.
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);

    using Kind = records_ui::DialogField::Kind;
    // Built anew for each dialog, because the department entry reads DataM, which may be null; the
    // lookup then has no source.
    const records_ui::DialogField fields[] = {
        {"ondateEdit", "ondate", Kind::Edit, "Date", 0, 0},
        // The picker shows the record's date; choosing another one changes nothing.
        {"dt1", nullptr, Kind::DatePicker},
        {"noEdit", "no", Kind::Edit, "No. staff", 0, 2},
        {"departmentBox", "department", Kind::Lookup, "Department", 1, 0, 1, nullptr,
         DataM ? &DataM->departmentDS : nullptr},
        {"nameEdit", "name", Kind::Edit, "Name", 1, 2},
        {"titleEdit", "title", Kind::Edit, "Evaluation theme", 2, 0, 3},
        {"scoreEdit", "score", Kind::Edit, "Score", 3, 0},
        {"statusBox", "status", Kind::FirstChoice, "State", 3, 2, 1, "In progress |Has been completed"},
        {"descMemo", "desc", Kind::Memo, "Explain", 4, 0, 3},
        {"attachEdit", "attach", Kind::Shown, nullptr, 5, 0, 3},
        {"Button3", nullptr, Kind::Button, "Attach"},
        {"Button7", nullptr, Kind::Button, "Open Annex"},
    };
    auto *grid = new QGridLayout;
    addFields(grid, fields);
    ondateEdit = control<QLineEdit>("ondateEdit");
    dt1 = control<QDateEdit>("dt1");
    noEdit = control<QLineEdit>("noEdit");
    departmentBox = control<QComboBox>("departmentBox");
    departmentBox->setMinimumContentsLength(10);
    nameEdit = control<QLineEdit>("nameEdit");
    titleEdit = control<QLineEdit>("titleEdit");
    scoreEdit = control<QLineEdit>("scoreEdit");
    statusBox = control<QComboBox>("statusBox");
    descMemo = control<QPlainTextEdit>("descMemo");
    descMemo->setMinimumSize(460, 140);
    attachEdit = control<QLineEdit>("attachEdit");
    attachEdit->setToolTip(QStringLiteral("Assessment of the Annex"));
    // Button3 and Button7 come out of the field table, beside the annex field, so they are fetched
    // by name, while the three buttons below are created here.
    Button3 = control<QPushButton>("Button3");
    Button3->setToolTip(QStringLiteral("Assessment of the Annex"));
    Button7 = control<QPushButton>("Button7");

    Button9 = namedButton(this, "Button9", QStringLiteral("Save"));
    Button5 = namedButton(this, "Button5", QStringLiteral("Send to"));
    Button2 = namedButton(this, "Button2", QStringLiteral("Close"));
    // The row's buttons come before those of the annex in the tab order.
    setTabOrder(Button2, Button3);
    // Each call places its second button right after its first, so the two together give the order
    // Close, Attach, Open Annex.
    setTabOrder(Button3, Button7);
    layOut(grid, {Button9, Button5, Button2});

    connect(Button9, &QPushButton::clicked, this, &TfrmExamine::Button9Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmExamine::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmExamine::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TfrmExamine::Button3Click);
    connect(Button7, &QPushButton::clicked, this, &TfrmExamine::Button7Click);
}

// A new record gets its date, a placeholder state and its own MsgID. For an existing one only the
// picker is set, and a text that gives no date leaves it as it is.
void TfrmExamine::FormActivate()
{
    const QSignalBlocker block(dt1);
    if (windowTitle() == NewCaption()) {
        dt1->setDate(QDate::currentDate());
        set(QStringLiteral("ondate"), locale_fmt::DateToStr(QDate::currentDate()));
        set(QStringLiteral("status"), QStringLiteral("--"));
        set(QStringLiteral("MsgID"), records::NewMsgID());
        return;
    }
    if (const auto d = locale_fmt::StrToDate(text(QStringLiteral("ondate"))))
        dt1->setDate(*d);
}

// Accepts the dialog only after postOrCancel has returned, so the row is dealt with before the
// caller goes on.
void TfrmExamine::Button9Click()
{
    postOrCancel();
    accept();
}

void TfrmExamine::Button5Click()
{
    submit();
}

// Drops the pending changes of the row, for a new record also the values set by FormActivate, and
// then closes the dialog as rejected.
void TfrmExamine::Button2Click()
{
    query().Cancel();
    reject();
}

// Works on the attach field, the same one that Button7Click opens.
void TfrmExamine::Button3Click()
{
    chooseFile(QStringLiteral("attach"), QStringLiteral("Attach"));
}

void TfrmExamine::Button7Click()
{
    openFile(QStringLiteral("attach"));
}
