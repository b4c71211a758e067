// The mail, mass mail, player and configuration pages of the main window as velbo builds it from
// all its modules: none of their widgets exists before the page is first shown through its
// left-panel entry, and once shown each page holds what the window's creation put into it.

#include "VelboWindow.h"

#include "client/desk/Library.h"
#include "client/mail/MassMail.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>
#include <set>

namespace {

const QString MassMailSender = QStringLiteral("sender@example.org");
const QString HomePage = QStringLiteral("http://intranet.example/start");
const QString Department = QString::fromUtf8("研发部");
const QString Song = QStringLiteral("song.mp3");

// A grid's shown column titles, or its first column's texts, joined by "|".
QString titles(const QTableView *grid)
{
    QStringList shown;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (!grid->isColumnHidden(c))
            shown << grid->model()->headerData(c, Qt::Horizontal).toString();
    }
    return shown.join(QLatin1Char('|'));
}

QString firstColumn(const QTableView *grid)
{
    QStringList shown;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        shown << grid->model()->index(r, 0).data().toString();
    return shown.join(QLatin1Char('|'));
}

template <class T>
T *on(QWidget *panel, const char *name)
{
    return panel->findChild<T *>(QLatin1String(name));
}

struct PageCase {
    const char *entry;  // the left-panel entry that opens the page
    const char *panel;
    const char *widget;  // a widget of the page's own
    // What the page shows once made, and what it must be.
    std::function<QString(QWidget *panel)> shown;
    QString expected;
};

}  // namespace

class PagesFirstShownTest : public QObject {
    Q_OBJECT

    std::unique_ptr<VelboWindow> window_;
    TmainFrm *frame_ = nullptr;

private slots:
    void initTestCase()
    {
        window_ = std::make_unique<VelboWindow>();
        QString error;
        QVERIFY2(window_->openData(&error), qPrintable(error));
        DataM->ExecQuery.setSQL(QStringLiteral("insert into T_department (NAME) values ('%1')").arg(Department));
        QVERIFY(DataM->ExecQuery.ExecSQL());
        QVERIFY(DataM->departmentT.Requery());

        // What the window's creation puts into the pages: the stored settings, the playlist of
        // the library's music, and the mass mail's stored account, which its entry loads.
        ConfigHomePage = HomePage;
        ConfigCloseAD = 0;
        ConfigAudioKinds = QStringLiteral(".MP3;.WMA");
        const QString song = QDir(window_->folder()).filePath(Song);
        QFile file(song);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(AddFileToLibrary(DataM->ADOConnection1, song, QStringLiteral("Music")));
        QVERIFY(QDir().mkpath(AppDir + QStringLiteral("Data")));
        MassMailSettings mass;
        mass.address = MassMailSender;
        mass.subject = QStringLiteral("News");
        QVERIFY(SaveMassMailSettings(mass));

        frame_ = &window_->build();
        LoggedIn = true;
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_));
    }

    void cleanupTestCase()
    {
        frame_ = nullptr;
        window_.reset();
    }

    void eachPageIsMadeAtItsFirstShowing()
    {
        const PageCase cases[] = {
            {"Image16", "Panel6", "DBGrid10", [](QWidget *panel) { return titles(on<QTableView>(panel, "DBGrid10")); },
             QStringLiteral(" |Subject|From| Date| Size(KB)")},
            {"Image48", "Panel36", "Edit10", [](QWidget *panel) { return on<QLineEdit>(panel, "Edit10")->text(); },
             MassMailSender},
            {"Image25", "Panel15", "DBGrid12",
             [](QWidget *panel) { return firstColumn(on<QTableView>(panel, "DBGrid12")); }, Song},
            // The personal settings above the staff directory, filled from the stored settings.
            {"Image22", "Panel14", "GroupBoxPersonal",
             [](QWidget *panel) {
                 QStringList shown;
                 for (int i = 0; i < panel->layout()->count(); ++i)
                     shown << panel->layout()->itemAt(i)->widget()->objectName();
                 return shown.join(QLatin1Char('|')) + QLatin1Char(' ') + on<QLineEdit>(panel, "etHome")->text();
             },
             QStringLiteral("GroupBoxPersonal|StaffDirectoryGroup ") + HomePage},
            {"Image22", "Panel14", "StaffDirectoryGroup",
             [](QWidget *panel) {
                 const auto *grid = on<QTableView>(panel, "DBGrid26");
                 return titles(grid) + QLatin1Char(' ') + firstColumn(grid);
             },
             QStringLiteral("Department List ") + Department},
        };

        std::set<QString> shownPanels;
        // The widgets of the pages not shown yet that exist already.
        const auto madeTooEarly = [&] {
            QStringList made;
            for (const PageCase &c : cases) {
                if (!shownPanels.count(QLatin1String(c.panel))
                    && on<QWidget>(frame_->page(QLatin1String(c.panel)), c.widget))
                    made << QStringLiteral("%1 on %2").arg(QLatin1String(c.widget), QLatin1String(c.panel));
            }
            return made.join(QStringLiteral(", "));
        };
        QCOMPARE(madeTooEarly(), QString());
        for (const PageCase &c : cases) {
            auto *entry = qobject_cast<QAbstractButton *>(frame_->launchEntry(QLatin1String(c.entry)));
            QVERIFY2(entry, c.entry);
            entry->click();
            QWidget *panel = frame_->page(QLatin1String(c.panel));
            QCOMPARE(frame_->currentPage(), panel);
            QTRY_VERIFY(panel->isVisible());
            QVERIFY2(on<QWidget>(panel, c.widget), c.widget);
            QCOMPARE(c.shown(panel), c.expected);
            shownPanels.insert(QLatin1String(c.panel));
            // Showing one page makes none of the others.
            QCOMPARE(madeTooEarly(), QString());
        }
    }
};

QTEST_MAIN(PagesFirstShownTest)
#include "pages_first_shown_test.moc"
