/*
 * Builds the reminder editor beside a grid of awake rows, and the controls of the timed power-off.
 * The constructor only sets up the page; the widgets come from a callback, so handlers that need
 * them call make() or OpenPage() first. A picker change is copied into the text edit beside it,
 * while "Save" writes the pickers' values to the row, posts it and renews the reminder text in the
 * main window. The power-off buttons work on the schedule that the main timer's tick checks.
 */
#include "client/desk/forms/RemindPage.h"

#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/Reminders.h"
#include "client/desk/forms/PersonalControls.h"
#include "client/desk/forms/PersonalFilters.h"
#include "client/desk/forms/ReminderTimer.h"
#include "platform/db/Query.h"
#include "platform/locale/Clock.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace desk_ui {

// The main window is the QObject parent, so it deletes this object with itself. Until the callback
// below has run, the widget pointers declared in the header stay null.
RemindPage::RemindPage(TmainFrm &frame) : QObject(&frame)
{
    page = new PersonalPage(frame, {QStringLiteral("Panel5"),
                                    QStringLiteral("To remind"),
                                    QStringLiteral("DBGrid5"),
                                    &DataM->awakeQuery,
                                    &DataM->awakeDS,
                                    {{QStringLiteral("DATE"), QStringLiteral("Remind date")},
                                     {QStringLiteral("TIME"), QStringLiteral("Remind time")},
                                     {QStringLiteral("CONTENT"), QStringLiteral("Content")},
                                     {QStringLiteral("KIND"), QStringLiteral("Kind")}},
                                    QStringLiteral("select * from awake"),
                                    QStringLiteral("select * from awake"),
                                    -1});
    // The widgets wait for the page's first showing.
    page->whenMade([this] {
        dt53 = makeTickedPicker(page->filterBar(), "dt53", QStringLiteral("Remind date"), false);
        pageButtons<RemindPage>(page, this,
                                {{"Button47", "Query", &RemindPage::Button47Click},
                                 {"Button101", "All", &RemindPage::Button101Click}});
        // A double click takes the same path as "Edit", including the loading of the pickers.
        connect(page->grid(), &QTableView::doubleClicked, this, [this] { Button44Click(); });

        QWidget *side = page->sideArea();
        auto *group = new QGroupBox(QStringLiteral("Add / Edit remind"), side);
        auto *form = new QFormLayout(group);
        db::DataSource *source = &DataM->awakeDS;
        DBEdit51 = namedControl<QLineEdit>(group, "DBEdit51");
        ui::bindEdit(DBEdit51, source, QStringLiteral("DATE"));
        dt51 = datePicker(group, "dt51");
        auto *dateRow = new QHBoxLayout;
        dateRow->addWidget(DBEdit51);
        dateRow->addWidget(dt51);
        form->addRow(QStringLiteral("Remind date"), dateRow);
        DBEdit52 = namedControl<QLineEdit>(group, "DBEdit52");
        ui::bindEdit(DBEdit52, source, QStringLiteral("TIME"));
        dt52 = timePicker(group, "dt52");
        auto *timeRow = new QHBoxLayout;
        timeRow->addWidget(DBEdit52);
        timeRow->addWidget(dt52);
        form->addRow(QStringLiteral("Remind time"), timeRow);
        DBMemo51 = namedControl<QPlainTextEdit>(group, "DBMemo51");
        // Tab moves on to the next control instead of putting a tab character into the content.
        DBMemo51->setTabChangesFocus(true);
        DBMemo51->setFixedHeight(80);
        ui::bindMemo(DBMemo51, source, QStringLiteral("CONTENT"));
        form->addRow(QStringLiteral("Remind content"), DBMemo51);
        auto *kinds = new QGroupBox(QStringLiteral("Remind Kind"), group);
        kinds->setObjectName(QStringLiteral("DBRadioGroup1"));
        auto *kindColumn = new QVBoxLayout(kinds);
        DBRadioGroup1 = new QButtonGroup(kinds);
        // The buttons join the group before it is bound to KIND, so the binding gets a complete
        // group.
        for (const QString &kind : {desk::KindOnce, desk::KindDaily, desk::KindMonFri, desk::KindMonSat}) {
            auto *radio = new QRadioButton(kind, kinds);
            DBRadioGroup1->addButton(radio);
            kindColumn->addWidget(radio);
        }
        ui::bindRadioGroup(DBRadioGroup1, source, QStringLiteral("KIND"));
        form->addRow(kinds);
        DBCheckBox2 = new QCheckBox(QStringLiteral("Enabling this to remind"), group);
        DBCheckBox2->setObjectName(QStringLiteral("DBCheckBox2"));
        ui::bindCheckBox(DBCheckBox2, source, QStringLiteral("ENABLE"));
        form->addRow(DBCheckBox2);
        form->addRow(groupButtons<RemindPage>(group, this,
                                              {{"Button43", "Add", &RemindPage::Button43Click},
                                               {"Button44", "Edit", &RemindPage::Button44Click},
                                               {"Button45", "Delete", &RemindPage::Button45Click},
                                               {"Button42", "Save", &RemindPage::Button42Click}}));
        side->layout()->addWidget(group);
        // Connected only after both edits exist, because the handlers write into DBEdit51 and
        // DBEdit52.
        connect(dt51, &QDateEdit::dateChanged, this, &RemindPage::dt51Change);
        connect(dt52, &QTimeEdit::timeChanged, this, &RemindPage::dt52Change);

        auto *shut = new QGroupBox(QStringLiteral("Automatic shut down the computer"), side);
        auto *shutRow = new QHBoxLayout(shut);
        shutRow->addWidget(new QLabel(QStringLiteral("Shutdown time"), shut));
        DT54 = timePicker(shut, "DT54");
        shutRow->addWidget(DT54);
        QPushButton *set = namedButton(shut, "Button84", QStringLiteral("Set"));
        Button85 = namedButton(shut, "Button85", QStringLiteral("Cancel"));
        // Nothing can be cancelled at first. Button84Click enables the button, and checkPowerOff
        // disables it again when the set time is due.
        Button85->setEnabled(false);
        connect(set, &QPushButton::clicked, this, &RemindPage::Button84Click);
        connect(Button85, &QPushButton::clicked, this, &RemindPage::Button85Click);
        shutRow->addWidget(set);
        shutRow->addWidget(Button85);
        side->layout()->addWidget(shut);
        // addStretch belongs to the box layouts, not to QLayout, hence the cast. It is unchecked,
        // so the side area must keep a QVBoxLayout. The stretch takes the spare height and keeps
        // both groups at the top.
        static_cast<QVBoxLayout *>(side->layout())->addStretch(1);
    });
}

// The page is opened first because the pickers are null until its widgets are made. They then
// start from today's date and the current time.
void RemindPage::Image7Click()
{
    page->OpenPage();
    showInPicker(dt51, clock_now::today());
    showInPicker(dt52, currentTime());
}

// Uses the same DateToStr as "Save", so the text shown and the value stored have one format.
// dt52Change does likewise with TimeToStr.
void RemindPage::dt51Change()
{
    DBEdit51->setText(locale_fmt::DateToStr(dt51->date()));
}

void RemindPage::dt52Change()
{
    DBEdit52->setText(locale_fmt::TimeToStr(dt52->time()));
}

// Copies the current row's DATE and TIME into the pickers. Each is parsed on its own: if the text
// of one does not parse, that picker keeps its value and the other is still set.
void RemindPage::loadPickers()
{
    page->make();
    if (const auto date = locale_fmt::StrToDate(page->query().asText(QStringLiteral("DATE"))))
        showInPicker(dt51, *date);
    if (const auto time = locale_fmt::StrToTime(page->query().asText(QStringLiteral("TIME"))))
        showInPicker(dt52, *time);
}

// Opens the query if it is closed and gives up if that fails. The pickers are set after the new
// row is begun, so that a reminder saved without touching them gets today's date and the current
// time.
void RemindPage::Button43Click()
{
    page->make();
    if (!page->query().Active() && !page->query().Open())
        return;
    page->query().Append();
    showInPicker(dt51, clock_now::today());
    showInPicker(dt52, currentTime());
}

void RemindPage::Button44Click()
{
    if (!page->HasRows())
        return;
    // The pickers show the row's own date and time, so that "Save" keeps them.
    loadPickers();
    page->query().Edit();
}

void RemindPage::Button45Click()
{
    page->DeleteSelected();
}

// Works with or without a preceding "Add" or "Edit". The row is posted only when both the time
// edit and the content hold text; otherwise a message is shown and the row stays unposted, so the
// user can complete it and save again.
void RemindPage::Button42Click()
{
    page->make();
    db::Query &q = page->query();
    if (!q.Active() && !q.Open())
        return;
    // In Browse state no edit has been started, so one is started here: with currentRow() at -1 a
    // row is appended, with 0 or more that row is edited. A row already being added or edited
    // skips this step. If the query refuses, nothing is written.
    if (q.State() == db::DataSetState::Browse && !(q.currentRow() < 0 ? q.Append() : q.Edit()))
        return;
    // Date and time are taken from the pickers, which is why "Edit" must load them from the row
    // beforehand.
    q.setValue(QStringLiteral("DATE"), locale_fmt::DateToStr(dt51->date()));
    q.setValue(QStringLiteral("TIME"), locale_fmt::TimeToStr(dt52->time()));
    if (DBEdit52->text().isEmpty()) {
        ui::message(&page->frame(), QStringLiteral("Remind time can not be empty!"));
        return;
    }
    if (DBMemo51->toPlainText().isEmpty()) {
        ui::message(&page->frame(), QStringLiteral("Remind Content can not be empty!"));
        return;
    }
    q.Post();
    // Comes after Post so that the count read from the database takes in the saved row.
    UpdateRemindStatus();
}

// The filter is built from dt53 at each click, and make() must come first because dt53 is filled
// only when the widgets are made.
void RemindPage::Button47Click()
{
    page->make();
    page->RunStatement(AwakeFilter(tickedDate(dt53)));
}

void RemindPage::Button101Click()
{
    page->ShowAll();
}

// Hands the chosen time to the shared schedule together with the present moment. Nothing is
// switched off here; Timer1Timer looks at the schedule on its later ticks.
void RemindPage::Button84Click()
{
    page->make();
    powerOffSchedule().Set(DT54->time(), clock_now::now());
    Button85->setEnabled(true);
}

void RemindPage::Button85Click()
{
    powerOffSchedule().Cancel();
}

}  // namespace desk_ui
