#include "client/desk/forms/PersonalPages.h"

#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/Reminders.h"
#include "client/desk/forms/PersonalDialogs.h"
#include "client/desk/forms/PersonalFilters.h"
#include "client/desk/forms/PersonalReports.h"
#include "client/desk/forms/ReminderTimer.h"
#include "platform/db/Query.h"
#include "platform/locale/Clock.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace desk_ui {

namespace {

QLineEdit *filterEdit(PersonalPage *page, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, page->filterBar());
    auto *edit = namedControl<QLineEdit>(page->filterBar(), name);
    edit->setMinimumWidth(120);
    label->setBuddy(edit);
    page->filterBar()->layout()->addWidget(label);
    page->filterBar()->layout()->addWidget(edit);
    return edit;
}

std::optional<QDate> tickedDate(const TickedPicker &picker)
{
    if (!picker.ticked())
        return std::nullopt;
    return picker.picker->date();
}

QTimeEdit *timePicker(QWidget *parent, const char *name)
{
    auto *picker = namedControl<QTimeEdit>(parent, name);
    picker->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    return picker;
}

QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *picker = namedControl<QDateEdit>(parent, name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

// Sets a picker from the program's side without the change handler of a user's pick.
template <class Picker, class Value>
void showInPicker(Picker *picker, const Value &value)
{
    const QSignalBlocker block(picker);
    if constexpr (std::is_same_v<Value, QDate>)
        picker->setDate(value);
    else
        picker->setTime(value);
}

QTime currentTime()
{
    const QTime now = clock_now::now().time();
    return QTime(now.hour(), now.minute(), now.second());
}

}  // namespace

DeskPages &deskPages()
{
    static DeskPages pages;
    return pages;
}

// Plan ----------------------------------------------------------------------------------------

PlanPage::PlanPage(TmainFrm &frame) : QObject(&frame)
{
    page = new PersonalPage(frame, {QStringLiteral("Panel1"),
                                    QStringLiteral("My Plan"),
                                    QStringLiteral("DBGrid1"),
                                    &DataM->planQuery,
                                    &DataM->planDS,
                                    {{QStringLiteral("NAME"), QStringLiteral("Project Title")},
                                     {QStringLiteral("CONTENT"), QStringLiteral("Content")},
                                     {QStringLiteral("FROMDATE"), QStringLiteral("Make Date")},
                                     {QStringLiteral("TODATE"), QStringLiteral("Realize Date")},
                                     {QStringLiteral("AUTHOR"), QStringLiteral("Author")}},
                                    QStringLiteral("select * from plan"),
                                    QStringLiteral("select * from plan"),
                                    1});
    PlanName = filterEdit(page, "PlanName", QStringLiteral("Plan Name"));
    dt1 = makeTickedPicker(page->filterBar(), "dt1", QStringLiteral("Make Date"), true);
    dt2 = makeTickedPicker(page->filterBar(), "dt2", QStringLiteral("Realize Date"), false);
    pageButtons<PlanPage>(page, this, {{"Button14", "Prior", &PlanPage::Button14Click},
                            {"Button15", "Next", &PlanPage::Button15Click},
                            {"Button16", "Add", &PlanPage::Button16Click},
                            {"Button17", "Edit", &PlanPage::Button17Click},
                            {"Button18", "Delete", &PlanPage::Button18Click},
                            {"Button19", "Query", &PlanPage::Button19Click},
                            {"Button97", "All", &PlanPage::Button97Click},
                            {"printBt", "Print", &PlanPage::printBtClick}});
    page->addReadingButtons("Button53", "Button226");
    connect(page->grid(), &QTableView::doubleClicked, this, [this] { Button17Click(); });
}

void PlanPage::Image3Click()
{
    page->OpenPage();
}

void PlanPage::Button14Click()
{
    page->query().Prior();
}

void PlanPage::Button15Click()
{
    page->query().Next();
}

void PlanPage::Button16Click()
{
    const QString today = locale_fmt::DateToStr(clock_now::today());
    page->AddWithDialog([this] { return new TplanFrm(DataM->planDS, &page->frame()); },
                        {{QStringLiteral("FROMDATE"), today}, {QStringLiteral("TODATE"), today}});
    UpdatePlanStatus();
}

void PlanPage::Button17Click()
{
    if (page->EditWithDialog([this] { return new TplanFrm(DataM->planDS, &page->frame()); },
                             QStringLiteral("Edit Plan")))
        UpdatePlanStatus();
}

void PlanPage::Button18Click()
{
    page->DeleteSelected();
}

void PlanPage::Button19Click()
{
    page->RunStatement(PlanFilter(PlanName->text(), tickedDate(dt1), tickedDate(dt2)));
}

void PlanPage::Button97Click()
{
    page->ShowAll();
}

void PlanPage::printBtClick()
{
    planPrintFrm()->Preview();
}

// Memo ----------------------------------------------------------------------------------------

MemoPage::MemoPage(TmainFrm &frame) : QObject(&frame)
{
    page = new PersonalPage(frame, {QStringLiteral("Panel2"),
                                    QStringLiteral("Memo"),
                                    QStringLiteral("DBGrid2"),
                                    &DataM->memoQuery,
                                    &DataM->memoDS,
                                    {{QStringLiteral("TITLE"), QStringLiteral("Title")},
                                     {QStringLiteral("CONTENT"), QStringLiteral("Content")},
                                     {QStringLiteral("DATE"), QStringLiteral("Date")}},
                                    QStringLiteral("select * from workMemo"),
                                    QStringLiteral("select * from workmemo"),
                                    1});
    Edit21 = filterEdit(page, "Edit21", QStringLiteral("Title"));
    dt21 = makeTickedPicker(page->filterBar(), "dt21", QStringLiteral("Date"), false);
    pageButtons<MemoPage>(page, this, {{"Button22", "Add", &MemoPage::Button22Click},
                            {"Button23", "Edit", &MemoPage::Button23Click},
                            {"Button24", "Delete", &MemoPage::Button24Click},
                            {"Button25", "Query", &MemoPage::Button25Click},
                            {"Button26", "Print", &MemoPage::Button26Click},
                            {"Button98", "All", &MemoPage::Button98Click}});
    page->addReadingButtons("Button227", "Button228");
    connect(page->grid(), &QTableView::doubleClicked, this, [this] { Button23Click(); });
}

void MemoPage::Image4Click()
{
    page->OpenPage();
}

void MemoPage::Button22Click()
{
    page->AddWithDialog([this] { return new TmemoFrm(DataM->memoDS, &page->frame()); });
}

void MemoPage::Button23Click()
{
    page->EditWithDialog([this] { return new TmemoFrm(DataM->memoDS, &page->frame()); }, QStringLiteral("Edit Memo"));
}

void MemoPage::Button24Click()
{
    page->DeleteSelected();
}

void MemoPage::Button25Click()
{
    page->RunStatement(MemoFilter(Edit21->text(), tickedDate(dt21)));
}

void MemoPage::Button26Click()
{
    memoPrintFrm()->Preview();
}

void MemoPage::Button98Click()
{
    page->ShowAll();
}

// Diary ---------------------------------------------------------------------------------------

DiaryPage::DiaryPage(TmainFrm &frame) : QObject(&frame)
{
    page = new PersonalPage(frame, {QStringLiteral("Panel3"),
                                    QStringLiteral("Mood diary"),
                                    QStringLiteral("DBGrid3"),
                                    &DataM->diaryQuery,
                                    &DataM->diaryDS,
                                    {{QStringLiteral("DATE"), QStringLiteral("Date")},
                                     {QStringLiteral("TIME"), QStringLiteral("Writing time")},
                                     {QStringLiteral("WEATHER"), QStringLiteral("Weathe")},
                                     {QStringLiteral("HEART"), QStringLiteral("Mood")},
                                     {QStringLiteral("CONTENT"), QStringLiteral("Content")}},
                                    QStringLiteral("select * from diary"),
                                    QStringLiteral("select * from diary"),
                                    4});
    dt31 = makeTickedPicker(page->filterBar(), "dt31", QStringLiteral("From"), true);
    dt32 = makeTickedPicker(page->filterBar(), "dt32", QStringLiteral("To"), true);
    pageButtons<DiaryPage>(page, this, {{"Button29", "Add", &DiaryPage::Button29Click},
                            {"Button30", "Edit", &DiaryPage::Button30Click},
                            {"Button31", "Delete", &DiaryPage::Button31Click},
                            {"Button32", "Print", &DiaryPage::Button32Click},
                            {"Button33", "Query", &DiaryPage::Button33Click},
                            {"Button99", "All", &DiaryPage::Button99Click}});
    page->addReadingButtons("Button229", "Button230");
    connect(page->grid(), &QTableView::doubleClicked, this, [this] { Button30Click(); });
}

void DiaryPage::Image5Click()
{
    page->OpenPage();
}

void DiaryPage::Button29Click()
{
    page->AddWithDialog([this] { return new TdiaryFrm(DataM->diaryDS, &page->frame()); });
}

void DiaryPage::Button30Click()
{
    page->EditWithDialog([this] { return new TdiaryFrm(DataM->diaryDS, &page->frame()); },
                         QStringLiteral("Edit Diary"));
}

void DiaryPage::Button31Click()
{
    page->DeleteSelected();
}

void DiaryPage::Button32Click()
{
    diaryPrintFrm()->Preview();
}

void DiaryPage::Button33Click()
{
    if (!dt31.ticked() || !dt32.ticked()) {
        ui::message(&page->frame(), QStringLiteral("Please select the date range!"));
        return;
    }
    page->RunStatement(DiaryFilter(dt31.picker->date(), dt32.picker->date()));
}

void DiaryPage::Button99Click()
{
    page->ShowAll();
}

// Address book --------------------------------------------------------------------------------

AddressBookPage::AddressBookPage(TmainFrm &frame) : QObject(&frame)
{
    page = new PersonalPage(frame, {QStringLiteral("Panel4"),
                                    QStringLiteral("Address Book"),
                                    QStringLiteral("DBGrid4"),
                                    &DataM->linkmanQuery,
                                    &DataM->linkmanDS,
                                    {{QStringLiteral("NAME"), QStringLiteral("Name")},
                                     {QStringLiteral("MOBILE"), QStringLiteral("Mobile")},
                                     {QStringLiteral("QQ"), QStringLiteral("MSN")},
                                     {QStringLiteral("EMAIL"), QStringLiteral("E-mail")},
                                     {QStringLiteral("ADDR"), QStringLiteral("Address")},
                                     {QStringLiteral("COMPANY"), QStringLiteral("Company")},
                                     {QStringLiteral("POSITION"), QStringLiteral("Position")},
                                     {QStringLiteral("KIND"), QStringLiteral("Kind")}},
                                    QStringLiteral("select * from linkman"),
                                    QStringLiteral("select * from linkman"),
                                    -1});
    Edit41 = filterEdit(page, "Edit41", QStringLiteral("Name"));
    Edit42 = filterEdit(page, "Edit42", QStringLiteral("Address"));
    Edit43 = filterEdit(page, "Edit43", QStringLiteral("Company"));
    auto *kindLabel = new QLabel(QStringLiteral("Kind"), page->filterBar());
    ComboBox4 = namedControl<QComboBox>(page->filterBar(), "ComboBox4");
    ComboBox4->setEditable(true);
    QStringList kinds = ContactKinds();
    for (int i = 0; i + 1 < kinds.size(); ++i)
        kinds[i] += QLatin1Char(' ');
    ComboBox4->addItems(kinds);
    ComboBox4->setEditText(QStringLiteral("All"));
    kindLabel->setBuddy(ComboBox4);
    page->filterBar()->layout()->addWidget(kindLabel);
    page->filterBar()->layout()->addWidget(ComboBox4);
    pageButtons<AddressBookPage>(page, this, {{"Button36", "Add", &AddressBookPage::Button36Click},
                            {"Button37", "Edit", &AddressBookPage::Button37Click},
                            {"Button38", "Delete", &AddressBookPage::Button38Click},
                            {"Button39", "Print", &AddressBookPage::Button39Click},
                            {"Button40", "Query", &AddressBookPage::Button40Click},
                            {"Button100", "All", &AddressBookPage::Button100Click}});
    connect(page->grid(), &QTableView::doubleClicked, this, [this] { Button37Click(); });
}

void AddressBookPage::Image6Click()
{
    page->OpenPage();
}

void AddressBookPage::Button36Click()
{
    page->AddWithDialog([this] { return new TlinkmanFrm(DataM->linkmanDS, &page->frame()); });
}

void AddressBookPage::Button37Click()
{
    // Without a row the edit request becomes a new contact.
    if (page->HasRows()) {
        page->EditWithDialog([this] { return new TlinkmanFrm(DataM->linkmanDS, &page->frame()); }, QStringLiteral("Edit"));
        return;
    }
    std::unique_ptr<QDialog> dialog(new TlinkmanFrm(DataM->linkmanDS, &page->frame()));
    dialog->setWindowTitle(QStringLiteral("Edit"));
    if ((page->query().Active() || page->query().Open()) && page->query().Append())
        dialog->exec();
}

void AddressBookPage::Button38Click()
{
    page->DeleteSelected();
}

void AddressBookPage::Button39Click()
{
    linkmanPrintFrm()->Preview();
}

void AddressBookPage::Button40Click()
{
    page->RunStatement(LinkmanFilter(Edit41->text(), Edit42->text(), Edit43->text(), ComboBox4->currentText()));
}

void AddressBookPage::Button100Click()
{
    page->ShowAll();
}

// Reminders -----------------------------------------------------------------------------------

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
    dt53 = makeTickedPicker(page->filterBar(), "dt53", QStringLiteral("Remind date"), false);
    pageButtons<RemindPage>(page, this, {{"Button47", "Query", &RemindPage::Button47Click},
                            {"Button101", "All", &RemindPage::Button101Click}});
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
    DBMemo51->setTabChangesFocus(true);
    DBMemo51->setFixedHeight(80);
    ui::bindMemo(DBMemo51, source, QStringLiteral("CONTENT"));
    form->addRow(QStringLiteral("Remind content"), DBMemo51);
    auto *kinds = new QGroupBox(QStringLiteral("Remind Kind"), group);
    kinds->setObjectName(QStringLiteral("DBRadioGroup1"));
    auto *kindColumn = new QVBoxLayout(kinds);
    DBRadioGroup1 = new QButtonGroup(kinds);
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
    form->addRow(groupButtons<RemindPage>(group, this, {{"Button43", "Add", &RemindPage::Button43Click},
                   {"Button44", "Edit", &RemindPage::Button44Click},
                   {"Button45", "Delete", &RemindPage::Button45Click},
                   {"Button42", "Save", &RemindPage::Button42Click}}));
    side->layout()->addWidget(group);
    connect(dt51, &QDateEdit::dateChanged, this, &RemindPage::dt51Change);
    connect(dt52, &QTimeEdit::timeChanged, this, &RemindPage::dt52Change);

    auto *shut = new QGroupBox(QStringLiteral("Automatic shut down the computer"), side);
    auto *shutRow = new QHBoxLayout(shut);
    shutRow->addWidget(new QLabel(QStringLiteral("Shutdown time"), shut));
    DT54 = timePicker(shut, "DT54");
    shutRow->addWidget(DT54);
    QPushButton *set = namedButton(shut, "Button84", QStringLiteral("Set"));
    Button85 = namedButton(shut, "Button85", QStringLiteral("Cancel"));
    Button85->setEnabled(false);
    connect(set, &QPushButton::clicked, this, &RemindPage::Button84Click);
    connect(Button85, &QPushButton::clicked, this, &RemindPage::Button85Click);
    shutRow->addWidget(set);
    shutRow->addWidget(Button85);
    side->layout()->addWidget(shut);
    static_cast<QVBoxLayout *>(side->layout())->addStretch(1);
}

void RemindPage::Image7Click()
{
    page->OpenPage();
    showInPicker(dt51, clock_now::today());
    showInPicker(dt52, currentTime());
}

void RemindPage::dt51Change()
{
    DBEdit51->setText(locale_fmt::DateToStr(dt51->date()));
}

void RemindPage::dt52Change()
{
    DBEdit52->setText(locale_fmt::TimeToStr(dt52->time()));
}

void RemindPage::loadPickers()
{
    if (const auto date = locale_fmt::StrToDate(page->query().asText(QStringLiteral("DATE"))))
        showInPicker(dt51, *date);
    if (const auto time = locale_fmt::StrToTime(page->query().asText(QStringLiteral("TIME"))))
        showInPicker(dt52, *time);
}

void RemindPage::Button43Click()
{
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

void RemindPage::Button42Click()
{
    db::Query &q = page->query();
    if (!q.Active() && !q.Open())
        return;
    if (q.State() == db::DataSetState::Browse && !(q.currentRow() < 0 ? q.Append() : q.Edit()))
        return;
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
    UpdateRemindStatus();
}

void RemindPage::Button47Click()
{
    page->RunStatement(AwakeFilter(tickedDate(dt53)));
}

void RemindPage::Button101Click()
{
    page->ShowAll();
}

void RemindPage::Button84Click()
{
    powerOffSchedule().Set(DT54->time(), clock_now::now());
    Button85->setEnabled(true);
}

void RemindPage::Button85Click()
{
    powerOffSchedule().Cancel();
}

// Appointments --------------------------------------------------------------------------------

AppointmentPage::AppointmentPage(TmainFrm &frame) : QObject(&frame)
{
    page = new PersonalPage(frame, {QStringLiteral("Panel7"),
                                    QStringLiteral("My appointment"),
                                    QStringLiteral("DBGrid7"),
                                    &DataM->appointQuery,
                                    &DataM->appointDS,
                                    {{QStringLiteral("LINKMAN"), QStringLiteral("Object")},
                                     {QStringLiteral("ADATE"), QStringLiteral("Date")},
                                     {QStringLiteral("TIME"), QStringLiteral("Time")},
                                     {QStringLiteral("PLACE"), QStringLiteral("Place")}},
                                    QStringLiteral("select * from appointment"),
                                    QStringLiteral("select * from appointment"),
                                    -1,
                                    QStringLiteral("There is no record to delete!"),
                                    QStringLiteral("Are you sure delete it?")});
    Edit71 = filterEdit(page, "Edit71", QStringLiteral("Object"));
    dt73 = makeTickedPicker(page->filterBar(), "dt73", QStringLiteral("Date"), false);
    pageButtons<AppointmentPage>(page, this, {{"Button61", "Query", &AppointmentPage::Button61Click},
                            {"Button102", "All", &AppointmentPage::Button102Click}});
    connect(page->grid(), &QTableView::clicked, this, [this] { DBGrid7CellClick(); });

    QWidget *side = page->sideArea();
    auto *group = new QGroupBox(QStringLiteral("Add / Edit"), side);
    auto *form = new QFormLayout(group);
    db::DataSource *source = &DataM->appointDS;
    DBEdit71 = namedControl<QLineEdit>(group, "DBEdit71");
    ui::bindEdit(DBEdit71, source, QStringLiteral("LINKMAN"));
    DBLookupComboBox1 = namedControl<QComboBox>(group, "DBLookupComboBox1");
    ui::bindLookup(DBLookupComboBox1, source, QStringLiteral("LINKMAN"), &DataM->linkmanDS, QStringLiteral("NAME"));
    auto *objectRow = new QHBoxLayout;
    objectRow->addWidget(DBEdit71, 1);
    objectRow->addWidget(DBLookupComboBox1);
    form->addRow(QStringLiteral("Object"), objectRow);
    dt71 = datePicker(group, "dt71");
    form->addRow(QStringLiteral("Date"), dt71);
    dt72 = timePicker(group, "dt72");
    form->addRow(QStringLiteral("Time"), dt72);
    auto *place = namedControl<QLineEdit>(group, "DBEdit74");
    ui::bindEdit(place, source, QStringLiteral("PLACE"));
    form->addRow(QStringLiteral("Place"), place);
    auto *content = namedControl<QPlainTextEdit>(group, "DBMemo71");
    content->setTabChangesFocus(true);
    content->setFixedHeight(80);
    ui::bindMemo(content, source, QStringLiteral("CONTENT"));
    form->addRow(QStringLiteral("Content"), content);
    DBCheckBox1 = new QCheckBox(QStringLiteral("To remind"), group);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    ui::bindCheckBox(DBCheckBox1, source, QStringLiteral("ENABLE"));
    form->addRow(DBCheckBox1);
    form->addRow(groupButtons<AppointmentPage>(group, this, {{"Button57", "Add", &AppointmentPage::Button57Click},
                   {"Button58", "Edit", &AppointmentPage::Button58Click},
                   {"Button59", "Delete", &AppointmentPage::Button59Click},
                   {"Button60", "Save", &AppointmentPage::Button60Click}}));
    side->layout()->addWidget(group);
    static_cast<QVBoxLayout *>(side->layout())->addStretch(1);
}

void AppointmentPage::loadPickers()
{
    if (const auto date = locale_fmt::StrToDate(page->query().asText(QStringLiteral("ADATE"))))
        showInPicker(dt71, *date);
    if (const auto time = locale_fmt::StrToTime(page->query().asText(QStringLiteral("TIME"))))
        showInPicker(dt72, *time);
}

void AppointmentPage::Image8Click()
{
    page->OpenPage();
    if (!page->HasRows())
        Button57Click();
    else
        loadPickers();
}

void AppointmentPage::DBGrid7CellClick()
{
    if (!page->HasRows())
        return;
    page->query().Edit();
    loadPickers();
}

void AppointmentPage::Button57Click()
{
    if (!page->query().Active() && !page->query().Open())
        return;
    page->query().Append();
    showInPicker(dt71, clock_now::today());
    showInPicker(dt72, currentTime());
    // A new appointment starts disabled.
    page->query().setValue(QStringLiteral("ENABLE"), false);
}

void AppointmentPage::Button58Click()
{
    if (page->HasRows()) {
        // The pickers show the row's own date and time, so that "Save" keeps them.
        loadPickers();
        page->query().Edit();
    }
}

void AppointmentPage::Button59Click()
{
    page->DeleteSelected();
}

void AppointmentPage::Button60Click()
{
    if (DBEdit71->text().isEmpty()) {
        ui::message(&page->frame(), QStringLiteral("Object can not be empty!"));
        return;
    }
    db::Query &q = page->query();
    // A row that is neither being added nor edited is not saved.
    if (q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert) {
        q.setValue(QStringLiteral("ADATE"), locale_fmt::DateToStr(dt71->date()));
        q.setValue(QStringLiteral("TIME"), locale_fmt::TimeToStr(dt72->time()));
        if (q.Post())
            q.Requery();
    }
    UpdateAppointmentStatus();
}

void AppointmentPage::Button61Click()
{
    page->RunStatement(AppointmentFilter(Edit71->text(), tickedDate(dt73)));
}

void AppointmentPage::Button102Click()
{
    page->ShowAll();
}

}  // namespace desk_ui
