// The collected links on a real main window over a real database file: the page's checks and
// its query, the favourite-site dialog, the contact box and the menu items that reach them.

#include "DeskFixture.h"

#include "client/desk/forms/BrowserPage.h"
#include "client/desk/forms/LinksPage.h"
#include "client/exchange/forms/Navigation.h"
#include "platform/db/Query.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace desk_test;

class DeskLinksTest : public QObject, public DeskFixture {
    Q_OBJECT
private slots:
    void init() { setUpDesk(QDateTime(QDate(2026, 12, 21), QTime(9, 30))); }
    void cleanup() { tearDownDesk(); }

    void pageSaveChecksTitleThenUrlAndStoresTheRow()
    {
        startFrame();
        desk_ui::LinksPage *links = desk_ui::linksPage();
        QVERIFY(links);
        links->Image14Click();
        QVERIFY(DataM->linksQuery.Active());

        // "Add" starts a row of kind "Other"; the checks stop at the first empty field.
        links->Button63Click();
        QCOMPARE(links->DBEdit83->text(), QStringLiteral("Other"));
        links->Button66Click();
        links->DBEdit81->setText(QStringLiteral("检索"));
        links->Button66Click();
        QCOMPARE(messages,
                 QStringList({QStringLiteral("Title can not be empty!"), QStringLiteral("URL can not be empty!")}));
        QCOMPARE(rows(QStringLiteral("select count(*) from links")), QStringList{QStringLiteral("0")});
        links->DBEdit82->setText(QStringLiteral("http://find.example/"));
        links->Button66Click();
        QCOMPARE(rows(QStringLiteral("select NAME, LINK, KIND from links")),
                 QStringList{QStringLiteral("检索|http://find.example/|Other")});

        // "Edit" and "Save" change the current row; "Save" on a row shown as it is keeps it.
        links->Button64Click();
        links->DBEdit83->setText(QStringLiteral("Tools"));
        links->Button66Click();
        links->Button66Click();
        QCOMPARE(rows(QStringLiteral("select NAME, LINK, KIND from links")),
                 QStringList{QStringLiteral("检索|http://find.example/|Tools")});
        QCOMPARE(messages.size(), 2);
    }

    void queryLooksAtKindAndTitleOnly()
    {
        exec(QStringLiteral("insert into links (NAME, LINK, KIND) values "
                            "('Search', 'http://find.example/', 'Tools'), "
                            "('News', 'http://daily.example/', 'Reading'), "
                            "('Mail', 'http://tools.example/', 'Office'), "
                            "(null, 'http://nameless.example/', null), "
                            "('', 'http://blank.example/', '')"));
        startFrame();
        desk_ui::LinksPage *links = desk_ui::linksPage();
        links->Image14Click();
        QTableView *grid = links->page->grid();
        QCOMPARE(grid->objectName(), QStringLiteral("DBGrid8"));

        struct Case {
            const char *keyword;
            QStringList links;
        } cases[] = {
            // By kind, case-insensitively; the address holding the word does not count.
            {"tools", {QStringLiteral("http://find.example/")}},
            {"new", {QStringLiteral("http://daily.example/")}},
            // Without a keyword: every link that has a kind or a title, an empty one included.
            {"",
             {QStringLiteral("http://find.example/"), QStringLiteral("http://daily.example/"),
              QStringLiteral("http://tools.example/"), QStringLiteral("http://blank.example/")}},
            {"it's", {}},
        };
        for (const Case &c : cases) {
            links->Edit81->setText(QString::fromUtf8(c.keyword));
            links->Button67Click();
            QCOMPARE(column(grid, 1), c.links);
        }
        links->Button103Click();
        QCOMPARE(grid->model()->rowCount(), 5);
    }

    void favouritesDialogNeedsOnlyTheAddress()
    {
        startFrame();
        desk_ui::TfrmFavor favor(frame.get());
        QCOMPARE(favor.windowTitle(), QStringLiteral("Collection site"));
        favor.Edit1->setText(QStringLiteral("unused"));
        favor.Button63Click();
        QCOMPARE(messages, QStringList{QStringLiteral("URL can not be empty")});
        QVERIFY(favor.result() != QDialog::Accepted);
        QCOMPARE(rows(QStringLiteral("select count(*) from links")), QStringList{QStringLiteral("0")});

        // Title and kind are stored as typed, empty ones too, and the page lists the link.
        favor.Edit1->clear();
        favor.Edit2->setText(QStringLiteral("http://intranet.example/a?b=1"));
        favor.Button63Click();
        QCOMPARE(favor.result(), int(QDialog::Accepted));
        QCOMPARE(rows(QStringLiteral("select NAME is null, NAME, LINK, KIND from links")),
                 QStringList{QStringLiteral("0||http://intranet.example/a?b=1|")});
        desk_ui::LinksPage *links = desk_ui::linksPage();
        links->Image14Click();
        links->Edit81->clear();
        links->Button67Click();
        QCOMPARE(column(links->page->grid(), 0), QStringList{QString()});
        QCOMPARE(column(links->page->grid(), 1), QStringList{QStringLiteral("http://intranet.example/a?b=1")});

        // "Cancel" stores nothing.
        desk_ui::TfrmFavor other(frame.get());
        other.Edit2->setText(QStringLiteral("http://other.example/"));
        other.Button64Click();
        QCOMPARE(rows(QStringLiteral("select count(*) from links")), QStringList{QStringLiteral("1")});
    }

    void contactBoxAndTheMenuItemsOfThePages()
    {
        startFrame();
        navigation::InstallNavigation(*frame);
        // The items of the pages built here are enabled: "Web site address", "Web browser",
        // "E-map", "Manual", "Contact us".
        for (const char *item : {"N49", "N105", "N50", "N104", "N62", "N108", "N66", "N120", "N69", "N117"}) {
            auto *action = frame->findChild<QAction *>(QLatin1String(item));
            QVERIFY2(action && action->isEnabled(), item);
        }

        // "Contact us": the product and the contact lines; a click on the panel closes the box,
        // which is made once and shown again.
        desk_ui::TfrmAbout *first = nullptr;
        bool seen = false;
        onNextModal<desk_ui::TfrmAbout>(
            [&first](desk_ui::TfrmAbout *box) {
                first = box;
                QCOMPARE(box->windowTitle(), QStringLiteral("Contact us"));
                QStringList texts;
                for (QLabel *label : box->findChildren<QLabel *>())
                    texts << label->text();
                QCOMPARE(texts, QStringList({QStringLiteral("Quorvel Tavrel 7.0"), desk_ui::TfrmAbout::ContactMailLine(),
                                             desk_ui::TfrmAbout::ContactWebLine()}));
                QVERIFY(desk_ui::TfrmAbout::ContactMailLine().contains(QStringLiteral("@example.com")));
                QTest::mouseClick(box->Panel1, Qt::LeftButton, {}, QPoint(5, 5));
                QVERIFY(!box->isVisible());
            },
            &seen);
        frame->findChild<QAction *>(QStringLiteral("N69"))->trigger();
        QVERIFY(seen && first);
        onNextModal<desk_ui::TfrmAbout>([first](desk_ui::TfrmAbout *box) { QCOMPARE(box, first); }, &seen);
        frame->findChild<QAction *>(QStringLiteral("N117"))->trigger();
        QVERIFY(seen);
    }
};

QTEST_MAIN(DeskLinksTest)
#include "links_test.moc"
