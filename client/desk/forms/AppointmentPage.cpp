/*
 * Shows the appointments in a grid with an editing group beside it. The text fields and the check
 * box are bound to appointDS and follow its current row, but the date and time pickers are not:
 * loadPickers copies the row's ADATE and TIME into them, and "Save" writes them back. A path that
 * readies a row for editing must therefore fill the pickers too, or "Save" would store the date
 * and time left from another row. The widgets are null until the page is made, so methods that
 * touch them make it first.
 */
#include "client/desk/forms/AppointmentPage.h"

#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/PersonalControls.h"
#include "client/desk/forms/PersonalFilters.h"
#include "client/desk/forms/ReminderTimer.h"
#include "platform/db/Query.h"
#include "platform/locale/Clock.h"
#include "platform/locale/Locale.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace desk_ui {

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
    // The widgets wait for the page's first showing.
    page->whenMade([this] {
        Edit71 = filterEdit(page, "Edit71", QStringLiteral("Object"));
        dt73 = makeTickedPicker(page->filterBar(), "dt73", QStringLiteral("Date"), false);
        pageButtons<AppointmentPage>(page, this,
                                     {{"Button61", "Query", &AppointmentPage::Button61Click},
                                      {"Button102", "All", &AppointmentPage::Button102Click}});
        // A single click is enough to start editing, unlike on a page that waits for a double
        // click.
        connect(page->grid(), &QTableView::clicked, this, [this] { DBGrid7CellClick(); });

        QWidget *side = page->sideArea();
        auto *group = new QGroupBox(QStringLiteral("Add / Edit"), side);
        auto *form = new QFormLayout(group);
        db::DataSource *source = &DataM->appointDS;
        DBEdit71 = namedControl<QLineEdit>(group, "DBEdit71");
        ui::bindEdit(DBEdit71, source, QStringLiteral("LINKMAN"));
        DBLookupComboBox1 = namedControl<QComboBox>(group, "DBLookupComboBox1");
        // The edit field and this combo box are bound to the same LINKMAN field, so a name can be
        // typed freely or picked from the contacts' NAME column.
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
        // Tab moves on to the check box instead of putting a tab character into the text.
        content->setTabChangesFocus(true);
        content->setFixedHeight(80);
        ui::bindMemo(content, source, QStringLiteral("CONTENT"));
        form->addRow(QStringLiteral("Content"), content);
        DBCheckBox1 = new QCheckBox(QStringLiteral("To remind"), group);
        DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
        ui::bindCheckBox(DBCheckBox1, source, QStringLiteral("ENABLE"));
        form->addRow(DBCheckBox1);
        form->addRow(groupButtons<AppointmentPage>(group, this,
                                                   {{"Button57", "Add", &AppointmentPage::Button57Click},
                                                    {"Button58", "Edit", &AppointmentPage::Button58Click},
                                                    {"Button59", "Delete", &AppointmentPage::Button59Click},
                                                    {"Button60", "Save", &AppointmentPage::Button60Click}}));
        side->layout()->addWidget(group);
        // addStretch belongs to box layouts, so the cast relies on the side area having a
        // QVBoxLayout. The stretch takes the spare height and keeps the group at the top.
        static_cast<QVBoxLayout *>(side->layout())->addStretch(1);
    });
}

// Copies the current row's date and time into the pickers. Each is handled on its own: where the
// text yields no value, that picker keeps what it showed before.
void AppointmentPage::loadPickers()
{
    page->make();
    if (const auto date = locale_fmt::StrToDate(page->query().asText(QStringLiteral("ADATE"))))
        showInPicker(dt71, *date);
    if (const auto time = locale_fmt::StrToTime(page->query().asText(QStringLiteral("TIME"))))
        showInPicker(dt72, *time);
}

void AppointmentPage::Image8Click()
{
    page->OpenPage();
    // An empty table goes straight to a new row, so the editing group has something to work on;
    // otherwise the pickers are brought in line with the current row.
    if (!page->HasRows())
        Button57Click();
    else
        loadPickers();
}

void AppointmentPage::DBGrid7CellClick()
{
    if (!page->HasRows())
        return;
    // Puts the query into the Edit state, without which "Save" would skip the row.
    page->query().Edit();
    loadPickers();
}

void AppointmentPage::Button57Click()
{
    page->make();
    // An active query is not opened again; if opening fails, nothing is appended and the pickers
    // stay as they are.
    if (!page->query().Active() && !page->query().Open())
        return;
    page->query().Append();
    // Today and the current time go into the pickers only. The new row gets its ADATE and TIME
    // when "Save" copies them over.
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
    page->make();
    // Tested before the state of the query, so the message also appears when no row is being added
    // or edited.
    if (DBEdit71->text().isEmpty()) {
        ui::message(&page->frame(), QStringLiteral("Object can not be empty!"));
        return;
    }
    db::Query &q = page->query();
    // A row that is neither being added nor edited is not saved.
    if (q.State() == db::DataSetState::Edit || q.State() == db::DataSetState::Insert) {
        // The pickers' values are stored as text in the form locale_fmt writes, and loadPickers
        // reads them back with the matching locale_fmt functions. A change of format has to be
        // made on both sides.
        q.setValue(QStringLiteral("ADATE"), locale_fmt::DateToStr(dt71->date()));
        q.setValue(QStringLiteral("TIME"), locale_fmt::TimeToStr(dt72->time()));
        if (q.Post())
            q.Requery();
    }
    // Reached whether or not a row was posted; only the empty "Object" field returns earlier.
    UpdateAppointmentStatus();
}

void AppointmentPage::Button61Click()
{
    page->make();
    page->RunStatement(AppointmentFilter(Edit71->text(), tickedDate(dt73)));
}

void AppointmentPage::Button102Click()
{
    page->ShowAll();
}

}  // namespace desk_ui
