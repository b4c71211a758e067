/*
 * Runs the contacts page over linkman: a filter row, a grid and buttons that add, edit, delete,
 * print and query. The constructor only describes the page and leaves a callback with it; the
 * callback makes the filter widgets and wires the buttons, so those pointers are null until the
 * page is made. Handlers then work through the PersonalPage and its query, and TlinkmanFrm edits
 * the row through the shared linkmanDS.
 */
#include "client/desk/forms/AddressBookPage.h"

#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/PersonalControls.h"
#include "client/desk/forms/PersonalDialogs.h"
#include "client/desk/forms/PersonalFilters.h"
#include "client/desk/forms/PersonalReports.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <memory>

namespace desk_ui {

AddressBookPage::AddressBookPage(TmainFrm &frame) : QObject(&frame)
{
    // Each pair is a field name and its column heading. They need not agree: the QQ field stands
    // under the heading "MSN".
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
    // The widgets wait for the page's first showing.
    page->whenMade([this] {
        Edit41 = filterEdit(page, "Edit41", QStringLiteral("Name"));
        Edit42 = filterEdit(page, "Edit42", QStringLiteral("Address"));
        Edit43 = filterEdit(page, "Edit43", QStringLiteral("Company"));
        auto *kindLabel = new QLabel(QStringLiteral("Kind"), page->filterBar());
        ComboBox4 = namedControl<QComboBox>(page->filterBar(), "ComboBox4");
        ComboBox4->setEditable(true);
        QStringList kinds = ContactKinds();
        // Every kind but the last gets a trailing blank: of three kinds, items 0 and 1 change and
        // item 2 stays. The blank is part of the item text, so currentText() hands it on to
        // LinkmanFilter. An empty list skips the loop.
        for (int i = 0; i + 1 < kinds.size(); ++i)
            kinds[i] += QLatin1Char(' ');
        ComboBox4->addItems(kinds);
        // Must follow addItems, because filling an empty combo box selects its first item and puts
        // that text into the edit field.
        ComboBox4->setEditText(QStringLiteral("All"));
        kindLabel->setBuddy(ComboBox4);
        page->filterBar()->layout()->addWidget(kindLabel);
        page->filterBar()->layout()->addWidget(ComboBox4);
        pageButtons<AddressBookPage>(page, this,
                                     {{"Button36", "Add", &AddressBookPage::Button36Click},
                                      {"Button37", "Edit", &AddressBookPage::Button37Click},
                                      {"Button38", "Delete", &AddressBookPage::Button38Click},
                                      {"Button39", "Print", &AddressBookPage::Button39Click},
                                      {"Button40", "Query", &AddressBookPage::Button40Click},
                                      {"Button100", "All", &AddressBookPage::Button100Click}});
        connect(page->grid(), &QTableView::doubleClicked, this, [this] { Button37Click(); });
    });
}

void AddressBookPage::Image6Click()
{
    page->OpenPage();
}

void AddressBookPage::Button36Click()
{
    // The page gets a factory, not a dialog, so no TlinkmanFrm exists until the page calls it.
    page->AddWithDialog([this] { return new TlinkmanFrm(DataM->linkmanDS, &page->frame()); });
}

void AddressBookPage::Button37Click()
{
    // Without a row the edit request becomes a new contact.
    if (page->HasRows()) {
        page->EditWithDialog([this] { return new TlinkmanFrm(DataM->linkmanDS, &page->frame()); },
                             QStringLiteral("Edit"));
        return;
    }
    std::unique_ptr<QDialog> dialog(new TlinkmanFrm(DataM->linkmanDS, &page->frame()));
    dialog->setWindowTitle(QStringLiteral("Edit"));
    // The tests run left to right: an active query is not opened again, and Append is reached only
    // with an open one. If opening or appending fails, the dialog is never shown and the
    // unique_ptr deletes it.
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
    // The filter fields are null before the page is made, and this handler can be called without
    // the page having been shown.
    page->make();
    page->RunStatement(LinkmanFilter(Edit41->text(), Edit42->text(), Edit43->text(), ComboBox4->currentText()));
}

void AddressBookPage::Button100Click()
{
    page->ShowAll();
}

}  // namespace desk_ui
