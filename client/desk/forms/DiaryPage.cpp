/*
 * Sets up a PersonalPage for the diary table and turns the page's button clicks into calls on it.
 * The shared page does the listing, adding, editing and deleting; this code supplies the columns,
 * the statements, the dialog and the date range. Buttons and date pickers come into being when the
 * page makes its widgets, so a handler that reads them has to make the page first.
 */
#include "client/desk/forms/DiaryPage.h"

#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/PersonalDialogs.h"
#include "client/desk/forms/PersonalFilters.h"
#include "client/desk/forms/PersonalReports.h"
#include "platform/ui/MessageBox.h"

#include <QDateEdit>
#include <QTableView>

namespace desk_ui {

// Being a child of the frame, this object is deleted with it. DataM must exist by now, since the
// addresses of its query and data source are taken here.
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
    // The widgets wait for the page's first showing.
    page->whenMade([this] {
        // The pickers are filled in by this callback and hold nothing usable before it has run.
        dt31 = makeTickedPicker(page->filterBar(), "dt31", QStringLiteral("From"), true);
        dt32 = makeTickedPicker(page->filterBar(), "dt32", QStringLiteral("To"), true);
        pageButtons<DiaryPage>(page, this,
                               {{"Button29", "Add", &DiaryPage::Button29Click},
                                {"Button30", "Edit", &DiaryPage::Button30Click},
                                {"Button31", "Delete", &DiaryPage::Button31Click},
                                {"Button32", "Print", &DiaryPage::Button32Click},
                                {"Button33", "Query", &DiaryPage::Button33Click},
                                {"Button99", "All", &DiaryPage::Button99Click}});
        page->addReadingButtons("Button229", "Button230");
        // A double click on a row does the same as "Edit".
        connect(page->grid(), &QTableView::doubleClicked, this, [this] { Button30Click(); });
    });
}

void DiaryPage::Image5Click()
{
    page->OpenPage();
}

void DiaryPage::Button29Click()
{
    // The dialog is passed as a function that makes it, so none is built until PersonalPage asks
    // for one.
    page->AddWithDialog([this] { return new TdiaryFrm(DataM->diaryDS, &page->frame()); });
}

void DiaryPage::Button30Click()
{
    page->EditWithDialog([this] { return new TdiaryFrm(DataM->diaryDS, &page->frame()); }, QStringLiteral("Edit Diary"));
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
    // Runs the callback that fills dt31 and dt32 if the page was not made yet; the test below
    // reads both.
    page->make();
    // Both ends of the range are needed. With "From" ticked and "To" not, the message shows and
    // the list stays as it was.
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

}  // namespace desk_ui
