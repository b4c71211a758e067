/*
 * Sets up the memo page: a PersonalPage over the memo table with a title and date filter and a row
 * of command buttons. The filter widgets and buttons are made in the whenMade callback, and the
 * handlers pass the work on to the page, which runs the statements and opens the dialogs. TmemoFrm
 * edits through the same memoDS that the grid shows.
 */
#include "client/desk/forms/MemoPage.h"

#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/PersonalControls.h"
#include "client/desk/forms/PersonalDialogs.h"
#include "client/desk/forms/PersonalFilters.h"
#include "client/desk/forms/PersonalReports.h"

#include <QLineEdit>
#include <QTableView>

namespace desk_ui {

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
    // The widgets wait for the page's first showing.
    page->whenMade([this] {
        // Edit21 and dt21 are null until this callback runs, so code that reads them must call
        // page->make() first, as the "Query" handler does.
        Edit21 = filterEdit(page, "Edit21", QStringLiteral("Title"));
        dt21 = makeTickedPicker(page->filterBar(), "dt21", QStringLiteral("Date"), false);
        pageButtons<MemoPage>(page, this,
                              {{"Button22", "Add", &MemoPage::Button22Click},
                               {"Button23", "Edit", &MemoPage::Button23Click},
                               {"Button24", "Delete", &MemoPage::Button24Click},
                               {"Button25", "Query", &MemoPage::Button25Click},
                               {"Button26", "Print", &MemoPage::Button26Click},
                               {"Button98", "All", &MemoPage::Button98Click}});
        page->addReadingButtons("Button227", "Button228");
        // A double click on a row does the same as the "Edit" button.
        connect(page->grid(), &QTableView::doubleClicked, this, [this] { Button23Click(); });
    });
}

void MemoPage::Image4Click()
{
    page->OpenPage();
}

// A factory is passed instead of a finished dialog, so the page decides when, and whether, a
// TmemoFrm is made. The main window becomes its parent.
void MemoPage::Button22Click()
{
    page->AddWithDialog([this] { return new TmemoFrm(DataM->memoDS, &page->frame()); });
}

// Uses the same dialog class as "Add"; the added text "Edit Memo" marks this use.
void MemoPage::Button23Click()
{
    page->EditWithDialog([this] { return new TmemoFrm(DataM->memoDS, &page->frame()); }, QStringLiteral("Edit Memo"));
}

void MemoPage::Button24Click()
{
    page->DeleteSelected();
}

// Both filter values go into one statement built by MemoFilter, which then replaces the list
// through RunStatement.
void MemoPage::Button25Click()
{
    page->make();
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

}  // namespace desk_ui
