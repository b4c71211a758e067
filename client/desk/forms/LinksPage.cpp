/*
 * Keeps the user's collected web links and holds two small dialogs. LinksPage sets up a
 * PersonalPage over the links table and adds edit and search boxes once that page's widgets are
 * made. Its edit fields are bound to the current row, so "Add" and "Edit" change the query's state
 * and "Save" posts the row. TfrmFavor writes to the same linksQuery from plain fields, and
 * TfrmAbout shows the contact lines and closes on a click.
 */
#include "client/desk/forms/LinksPage.h"

#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/BrowserPage.h"
#include "client/desk/forms/PersonalFilters.h"
#include "platform/db/Query.h"
#include "platform/ui/FieldBinding.h"
#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#ifndef TAV_CONTACT_EMAIL
// A build can define either contact macro itself. The value must be a string literal, because it
// is handed to QStringLiteral.
#define TAV_CONTACT_EMAIL "support@example.com"
#endif
#ifndef TAV_CONTACT_WEB
#define TAV_CONTACT_WEB "http://www.example.com/"
#endif

namespace desk_ui {

namespace {

// A QPointer turns null by itself when the page is destroyed with its frame, so linksPage() does
// not return a dangling pointer. Being a static inside a function, it is made on first use.
QPointer<LinksPage> &installedLinks()
{
    static QPointer<LinksPage> page;
    return page;
}

// The edit is tied to one field of linksDS under the given object name, so it works on the current
// link and needs no code here to copy text to and fro.
QLineEdit *boundLinkEdit(QWidget *group, const char *name, const char *field)
{
    auto *edit = namedControl<QLineEdit>(group, name);
    ui::bindEdit(edit, &DataM->linksDS, QLatin1String(field));
    return edit;
}

// Both boxes sit in the middle of the screen, not of the main window.
void centreOnScreen(QWidget *box)
{
    // move() sets the top left corner, so the box's own centre is subtracted from the screen's. On
    // a free area of 1920 by 1040 at the origin, a box of 360 by 180 goes to 959 - 179 = 780 and
    // 519 - 89 = 430. If no screen is found the box stays where it is.
    if (QScreen *screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen())
        box->move(screen->availableGeometry().center() - box->rect().center());
}

}  // namespace

LinksPage *linksPage()
{
    return installedLinks().data();
}

void setLinksPage(LinksPage *page)
{
    installedLinks() = page;
}

// Links page ----------------------------------------------------------------------------------

LinksPage::LinksPage(TmainFrm &frame) : QObject(&frame)
{
    // linksQuery is named here and also used by TfrmFavor, so a link added in the dialog goes
    // through the same query as this page.
    page = new PersonalPage(frame, {QStringLiteral("Panel8"),
                                    QStringLiteral("Collection site"),
                                    QStringLiteral("DBGrid8"),
                                    &DataM->linksQuery,
                                    &DataM->linksDS,
                                    {{QStringLiteral("NAME"), QStringLiteral("Title")},
                                     {QStringLiteral("LINK"), QStringLiteral("URL")},
                                     {QStringLiteral("KIND"), QStringLiteral("Kind")}},
                                    QStringLiteral("select * from links"),
                                    QStringLiteral("select * from links"),
                                    -1});
    // The widgets wait for the page's first showing.
    page->whenMade([this] {
        // The addresses are the longest texts of the page.
        page->grid()->setColumnWidth(1, 320);
        // The row's index is not passed on; the handler reads the address from the query's current
        // row.
        connect(page->grid(), &QTableView::doubleClicked, this, [this] { DBGrid8DblClick(); });

        QWidget *side = page->sideArea();
        auto *edit = new QGroupBox(QStringLiteral("Add / Edit"), side);
        auto *editForm = new QFormLayout(edit);
        DBEdit81 = boundLinkEdit(edit, "DBEdit81", "NAME");
        DBEdit82 = boundLinkEdit(edit, "DBEdit82", "LINK");
        DBEdit83 = boundLinkEdit(edit, "DBEdit83", "KIND");
        DBEdit82->setMinimumWidth(220);
        editForm->addRow(QStringLiteral("Title"), DBEdit81);
        editForm->addRow(QStringLiteral("URL"), DBEdit82);
        editForm->addRow(QStringLiteral("Kind"), DBEdit83);
        // Each entry gives a button's object name, its caption and the member function it calls on
        // this page.
        editForm->addRow(groupButtons<LinksPage>(edit, this,
                                                 {{"Button63", "Add", &LinksPage::Button63Click},
                                                  {"Button64", "Edit", &LinksPage::Button64Click},
                                                  {"Button65", "Delete", &LinksPage::Button65Click},
                                                  {"Button66", "Save", &LinksPage::Button66Click}}));
        side->layout()->addWidget(edit);

        auto *query = new QGroupBox(QStringLiteral("Query"), side);
        auto *queryForm = new QFormLayout(query);
        // Unlike the three fields above, this one is not bound to a row; its text is read when
        // "Query" is clicked.
        Edit81 = namedControl<QLineEdit>(query, "Edit81");
        queryForm->addRow(QStringLiteral("Keyword"), Edit81);
        queryForm->addRow(groupButtons<LinksPage>(query, this,
                                                  {{"Button67", "Query", &LinksPage::Button67Click},
                                                   {"Button48", "Prior", &LinksPage::Button48Click},
                                                   {"Button62", "Next", &LinksPage::Button62Click},
                                                   {"Button103", "All", &LinksPage::Button103Click}}));
        side->layout()->addWidget(query);
        // The stretch comes last so that both groups stay at the top of the side area. The cast
        // relies on that area having a QVBoxLayout.
        static_cast<QVBoxLayout *>(side->layout())->addStretch(1);
    });
}

void LinksPage::Image14Click()
{
    page->OpenPage();
}

// The check comes first because the address is read from the current row, and an empty list has
// none.
void LinksPage::DBGrid8DblClick()
{
    if (page->HasRows())
        OpenLinkInBrowserPage(page->query().asText(QStringLiteral("LINK")));
}

// Opens the query if need be, appends a row and presets its kind to "Other". The row stays pending
// while the user fills in the bound fields; "Save" posts it.
void LinksPage::Button63Click()
{
    db::Query &q = page->query();
    if (!q.Active() && !q.Open())
        return;
    if (q.Append())
        q.setValue(QStringLiteral("KIND"), QStringLiteral("Other"));
}

void LinksPage::Button64Click()
{
    if (page->HasRows())
        page->query().Edit();
}

void LinksPage::Button65Click()
{
    page->DeleteSelected();
}

// Title and URL are checked before anything is written, and a refusal leaves the row as it was, so
// typing can go on. The fields are null until the page is made, hence make() first. After "Add" or
// "Edit" the state is no longer Browse and the row is posted directly.
void LinksPage::Button66Click()
{
    page->make();
    if (DBEdit81->text().isEmpty()) {
        ui::message(&page->frame(), QStringLiteral("Title can not be empty!"));
        return;
    }
    if (DBEdit82->text().isEmpty()) {
        ui::message(&page->frame(), QStringLiteral("URL can not be empty!"));
        return;
    }
    db::Query &q = page->query();
    // A row shown but neither being added nor edited is stored as it stands.
    if (q.State() == db::DataSetState::Browse && !q.Edit())
        return;
    // A failing post leaves the row pending.
    q.Post();
}

// The keyword box exists only once the widgets are made, so make() has to run before its text is
// read.
void LinksPage::Button67Click()
{
    page->make();
    page->RunStatement(LinksFilter(Edit81->text()));
}

void LinksPage::Button48Click()
{
    page->query().Prior();
}

void LinksPage::Button62Click()
{
    page->query().Next();
}

void LinksPage::Button103Click()
{
    page->ShowAll();
}

// Favourite-site dialog -----------------------------------------------------------------------

TfrmFavor::TfrmFavor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFavor"));
    setWindowTitle(QStringLiteral("Collection site"));
    auto *form = new QFormLayout(this);
    Edit1 = namedControl<QLineEdit>(this, "Edit1");
    Edit2 = namedControl<QLineEdit>(this, "Edit2");
    Edit3 = namedControl<QLineEdit>(this, "Edit3");
    Edit2->setMinimumWidth(300);
    form->addRow(QStringLiteral("Title"), Edit1);
    form->addRow(QStringLiteral("URL"), Edit2);
    form->addRow(QStringLiteral("Kind"), Edit3);
    form->addRow(groupButtons<TfrmFavor>(this, this,
                                         {{"Button63", "OK", &TfrmFavor::Button63Click},
                                          {"Button64", "Cancel", &TfrmFavor::Button64Click}}));
    // The size is fixed after all rows are in, since sizeHint() depends on them.
    setFixedSize(sizeHint());
}

// Centring on each showing, not once in the constructor, lets the box follow the screen it is on
// at that time.
void TfrmFavor::showEvent(QShowEvent *event)
{
    centreOnScreen(this);
    QDialog::showEvent(event);
}

// Only the URL is required here; title and kind may be empty. Every failed step returns with the
// dialog still open, and accept() runs only after Post succeeds, so an accepted result means that
// the link was stored.
void TfrmFavor::Button63Click()
{
    if (Edit2->text().isEmpty()) {
        ui::message(this, QStringLiteral("URL can not be empty"));
        return;
    }
    db::Query &q = DataM->linksQuery;
    if (!q.Active() && !q.Open())
        return;
    if (!q.Append())
        return;
    q.setValue(QStringLiteral("NAME"), Edit1->text());
    q.setValue(QStringLiteral("LINK"), Edit2->text());
    q.setValue(QStringLiteral("KIND"), Edit3->text());
    if (q.Post())
        accept();
}

void TfrmFavor::Button64Click()
{
    reject();
}

// Contact box ---------------------------------------------------------------------------------

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Contact us"));
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setCursor(Qt::PointingHandCursor);
    // The event filter compares against Panel1, so it is set before the filter is installed below.
    Panel1 = panel;
    fill->addWidget(panel);
    auto *lines = new QVBoxLayout(panel);
    lines->setContentsMargins(24, 18, 24, 18);
    auto *product = new QLabel(QStringLiteral("Quorvel Tavrel 7.0"), panel);
    QFont big = product->font();
    big.setBold(true);
    // The product line is scaled from the default font: 10 points become 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    product->setFont(big);
    lines->addWidget(product, 0, Qt::AlignHCenter);
    lines->addSpacing(12);
    for (const QString &text : {ContactMailLine(), ContactWebLine()}) {
        auto *line = new QLabel(text, panel);
        // Plain text keeps characters such as "<" or "&" in the contact lines from being read as
        // markup.
        line->setTextFormat(Qt::PlainText);
        lines->addWidget(line, 0, Qt::AlignHCenter);
    }
    // The lines let clicks through, so that a click anywhere on the panel closes the box.
    for (QLabel *label : panel->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A QFrame has no clicked signal, so the dialog watches the panel's mouse events through
    // eventFilter().
    panel->installEventFilter(this);
    // The box is at least 360 by 180 and grows with longer lines: a hint of 420 by 150 gives 420
    // by 180.
    setFixedSize(qMax(360, sizeHint().width()), qMax(180, sizeHint().height()));
}

QString TfrmAbout::ContactMailLine()
{
    return QStringLiteral("E-mail: ") + QStringLiteral(TAV_CONTACT_EMAIL);
}

QString TfrmAbout::ContactWebLine()
{
    return QStringLiteral("Web site: ") + QStringLiteral(TAV_CONTACT_WEB);
}

void TfrmAbout::Panel1Click()
{
    accept();
}

// Acts when the left button is released over the panel and returns true so that the event goes no
// further. Other buttons and events go on to QDialog.
bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Panel1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAbout::showEvent(QShowEvent *event)
{
    centreOnScreen(this);
    QDialog::showEvent(event);
}

}  // namespace desk_ui
