/*
 * Ties the plan table to the common page pattern. The constructor passes PersonalPage the plan
 * query, its data source and columns, and registers a maker for the filter controls and buttons.
 * The handlers hand their work to the pattern or the query, and adding or editing also refreshes
 * the plan status. The filter controls are null until the maker has run.
 */
#include "client/desk/forms/PlanPage.h"

#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/PersonalControls.h"
#include "client/desk/forms/PersonalDialogs.h"
#include "client/desk/forms/PersonalFilters.h"
#include "client/desk/forms/PersonalReports.h"
#include "client/desk/forms/ReminderTimer.h"
#include "platform/db/Query.h"
#include "platform/locale/Clock.h"
#include "platform/locale/Locale.h"

#include <QLineEdit>
#include <QTableView>

namespace desk_ui {

// As a child of the frame, the object is deleted together with it.
PlanPage::PlanPage(TmainFrm &frame) : QObject(&frame)
{
    // The two equal statements are separate settings, first the one for "All" and then the one for
    // title clicks. The closing 1 is the hint column, counted from 0, which is CONTENT.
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
    // The widgets wait for the page's first showing.
    page->whenMade([this] {
        PlanName = filterEdit(page, "PlanName", QStringLiteral("Plan Name"));
        // Make Date starts ticked, so the first "Query" finds only plans whose FROMDATE contains
        // today's date, until the user unticks it or picks another day.
        dt1 = makeTickedPicker(page->filterBar(), "dt1", QStringLiteral("Make Date"), true);
        dt2 = makeTickedPicker(page->filterBar(), "dt2", QStringLiteral("Realize Date"), false);
        pageButtons<PlanPage>(page, this,
                              {{"Button14", "Prior", &PlanPage::Button14Click},
                               {"Button15", "Next", &PlanPage::Button15Click},
                               {"Button16", "Add", &PlanPage::Button16Click},
                               {"Button17", "Edit", &PlanPage::Button17Click},
                               {"Button18", "Delete", &PlanPage::Button18Click},
                               {"Button19", "Query", &PlanPage::Button19Click},
                               {"Button97", "All", &PlanPage::Button97Click},
                               {"printBt", "Print", &PlanPage::printBtClick}});
        page->addReadingButtons("Button53", "Button226");
        // The pattern's own maker has already set the grid at this point, so grid() returns it
        // without making the page again.
        connect(page->grid(), &QTableView::doubleClicked, this, [this] { Button17Click(); });
    });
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
    // Both dates are preset in the text form that PlanFilter searches for, so a plan stored with
    // them is found by today's date.
    const QString today = locale_fmt::DateToStr(clock_now::today());
    page->AddWithDialog([this] { return new TplanFrm(DataM->planDS, &page->frame()); },
                        {{QStringLiteral("FROMDATE"), today}, {QStringLiteral("TODATE"), today}});
    // AddWithDialog does not tell whether a row was stored, so the status is refreshed in either
    // case.
    UpdatePlanStatus();
}

void PlanPage::Button17Click()
{
    if (page->EditWithDialog([this] { return new TplanFrm(DataM->planDS, &page->frame()); }, QStringLiteral("Edit Plan")))
        UpdatePlanStatus();
}

void PlanPage::Button18Click()
{
    page->DeleteSelected();
}

void PlanPage::Button19Click()
{
    // On a page never shown, `PlanName` and the pickers would still be null here.
    page->make();
    // With "road" typed and only Make Date ticked, the statement asks for NAME like '%road%' and
    // FROMDATE like the picked date between wildcards; TODATE is left out.
    page->RunStatement(PlanFilter(PlanName->text(), tickedDate(dt1), tickedDate(dt2)));
}

void PlanPage::Button97Click()
{
    // The filter controls keep their contents, so a later "Query" applies them again.
    page->ShowAll();
}

void PlanPage::printBtClick()
{
    planPrintFrm()->Preview();
}

}  // namespace desk_ui
