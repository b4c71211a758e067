// The resource library: filing a folder tree into `doc`, and the library page on a real main
// window over a real database file, its commands answered through the message-box, file-dialog
// and desktop seams.

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/Library.h"
#include "client/desk/forms/InstallLibrary.h"
#include "client/desk/forms/InstallPlayer.h"
#include "client/desk/forms/PlayerPage.h"
#include "client/desk/forms/LibraryPage.h"
#include "platform/shell/Shell.h"
#include "platform/sound/MediaPlayer.h"
#include "client/exchange/forms/InstallSharedResources.h"
#include "client/exchange/forms/ResourceTabs.h"
#include "tests/exchange/ResourceOwner.h"
#include "tests/support/SocketTestSupport.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "tests/db/TestDatabase.h"
#include "tests/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Wraps UTF-8 literals that hold Chinese text. QLatin1String would read each byte as its own
// character, so names such as 报告.txt would not match what the program stores.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Creates missing parent folders first, so a caller can name a file in a folder that does not
// exist yet. An existing file is truncated and replaced, and the default content is a single byte.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// The main window with the library page and the shared-resource tabs, made over the open
// program folder.
std::unique_ptr<TmainFrm> libraryWindow(SharedResourceOptions options = {})
{
    // The parts are installed before FormCreate, in the same order wherever this file builds a
    // window by hand. The caller must have opened the program folder already and owns the frame.
    // It should destroy the frame before it calls lifecycle::reset().
    auto frame = std::make_unique<TmainFrm>();
    InstallSharedResources(*frame, options);
    InstallLibrary(*frame);
    frame->FormCreate();
    return frame;
}

// A search hit for 王五's report at the loopback address, made the current row of the hits.
bool listReportHit(const char *length, int downcount)
{
    db::Query hit(DataM->ADOConnection1, u("insert into netdoc (title, length, kind, Author, downcount, ip) values "
                                           "('报告.txt', :length, 'Document', '(技术部)王五', :downcount, '127.0.0.1')"));
    hit.bind(QStringLiteral("length"), QLatin1String(length));
    hit.bind(QStringLiteral("downcount"), downcount);
    if (!hit.ExecSQL() || !DataM->netDocQuery.Open())
        return false;
    DataM->netDocQuery.First();
    return true;
}

}  // namespace

// Each test that needs a window sets LoggedIn, resets the lifecycle, opens its own program folder
// and builds the frame, in that order, and takes it all down again at its end. The handlers, the
// save path and the lifecycle are shared by the whole process, so whatever a test leaves set would
// reach the next one.
class LibraryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { gui_thread::init(); }
    void scanFilesTheTreeWithTitlesAndSkipsDotEntries();
    void pageCommandsAndTheirMessages();
    void titleClicksSortTheRowsOfASearch();
    void downloadOfAHitMakesOneTaskAndOpensOnlyWhenComplete();
    void downloadWhoseNameIsTakenOpensAndDeletesOnlyItsOwnFile();
    void pageIsMadeAtItsFirstShowingAsTheStartLeftIt();
};

// Five files lie in the tree, and three are to be filed: a.mp3, sub/b.MP3 and sub/c.txt. The
// hidden file, the file in the hidden folder and the link back to the top must add nothing.
void LibraryTest::scanFilesTheTreeWithTitlesAndSkipsDotEntries()
{
    TestDatabase db;
    QVERIFY(db.ok());
    QTemporaryDir root;
    // The name has 34 characters, four more than a title keeps of a folder name, so the cut falls
    // inside it and is visible in the expected title.
    const QString longName = u("一个名字很长很长的文件夹用来测试标题只取前三十个字符是否正确截断了吧");
    const QString top = root.filePath(longName);
    touch(top + QStringLiteral("/a.mp3"));
    touch(top + QStringLiteral("/sub/b.MP3"));
    touch(top + QStringLiteral("/sub/c.txt"));
    touch(top + QStringLiteral("/.hidden.mp3"));
    touch(top + QStringLiteral("/.dot/d.mp3"));
    QFile::link(top, top + QStringLiteral("/sub/loop"));  // a linked folder is not followed

    QCOMPARE(ScanFolderIntoLibrary(db.connection, top, QStringLiteral("all"), QStringLiteral("Music")), 3);
    const QString cut = longName.left(30);
    // The columns of a row come back joined by a bar. The title is built from the name of the
    // file's own folder, a dash and the file name, so files in sub get "sub-" and not the name of
    // the top folder. The path is stored without a closing slash.
    QCOMPARE(db.rows(QStringLiteral("select fname, path, kind, title from doc order by fname")),
             QStringList({u("a.mp3|") + top + QStringLiteral("|Music|") + cut + QStringLiteral("-a.mp3"),
                          u("b.MP3|") + top + QStringLiteral("/sub|Music|sub-b.MP3"),
                          u("c.txt|") + top + QStringLiteral("/sub|Music|sub-c.txt")}));
    // The filter compares the upper-cased extension exactly; a second scan files everything again.
    QCOMPARE(ScanFolderIntoLibrary(db.connection, top, QStringLiteral(".MP3"), QStringLiteral("Music")), 2);
    QCOMPARE(ScanFolderIntoLibrary(db.connection, top, QStringLiteral(".mp3"), QStringLiteral("Music")), 0);
    // Three rows from the first scan, two from ".MP3", which matches both a.mp3 and b.MP3, and
    // none from ".mp3" make five.
    QCOMPARE(db.rows(QStringLiteral("select count(*) from doc")), QStringList{QStringLiteral("5")});
    // The root folder has no name, so the part before the dash is empty.
    QCOMPARE(ScannedTitle(QStringLiteral("/"), QStringLiteral("f.txt")), QStringLiteral("-f.txt"));
    // Only the fixed categories become part of a statement.
    QCOMPARE(LibraryStatement(QStringLiteral("Music' or '1'='1")), QStringLiteral("select * from doc where 1=2"));
}

// Walks one page through filing, searching, sharing, opening, clearing and deleting. The steps
// build on each other's rows: it's.txt ends up in doc twice, under Document and under Video, and
// tool.sh once, under Document. Changing an early step changes the counts expected later.
void LibraryTest::pageCommandsAndTheirMessages()
{
    LoggedIn = true;
    lifecycle::reset();
    TestProgramFolder folder;
    QString error;
    QVERIFY2(folder.open(&error), qPrintable(error));
    QStringList messages;
    // The handler captures this variable by reference, so assigning to it later changes the reply
    // to the next question without installing a new handler.
    ui::Answer answer = ui::Answer::Yes;
    ui::setMessageHandler([&](const ui::MessageRequest &r) {
        messages << r.text;
        return answer;
    });
    QStringList opened;
    // Records the path and reports success, so nothing is really launched on the desktop and the
    // test can check exactly what would have been.
    shell::setHandler([&](shell::Verb, const QString &path, const QString &) {
        opened << path;
        return true;
    });
    auto frame = libraryWindow();
    LibraryPage *page = libraryPage();
    QVERIFY(page);
    page->Image24Click();
    QCOMPARE(page->PageControl2->count(), 3);
    QCOMPARE(page->LibraryCategory, QStringLiteral("Music"));

    QTemporaryDir files;
    touch(files.filePath(QStringLiteral("it's.txt")), "text");
    touch(files.filePath(QStringLiteral("tool.sh")), "#!/bin/sh\n");
    // With its execute permission the script is a file that could run, which the opening step
    // below needs as its counterexample.
    QFile::setPermissions(files.filePath(QStringLiteral("tool.sh")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // "All" is no category to file into.
    QTreeWidgetItem *all = page->TreeView2->topLevelItem(0);
    page->TreeView2Click(all);
    // Button86 files a folder and Button87 a single file. Both must refuse while "All" is
    // selected, hence the same message twice.
    page->Button86Click();
    page->Button87Click();
    QCOMPARE(messages, QStringList({u("Please select a category!"), u("Please select a category!")}));
    messages.clear();

    // The children of "All" stand in the order of LibraryCategories(), so the index of a category
    // name is also the index of its tree item.
    page->TreeView2Click(all->child(LibraryCategories().indexOf(QStringLiteral("Document"))));
    // Sets the answer of the next file dialog, so it has to come before the click that opens the
    // dialog.
    ui::setNextFileName(files.path());
    page->Button86Click();
    ui::setNextFileName(files.filePath(QStringLiteral("it's.txt")));
    page->TreeView2Click(all->child(LibraryCategories().indexOf(QStringLiteral("Video"))));
    page->Button87Click();
    // The query shows only the selected category: doc now holds three rows, but just one of them
    // is under Video.
    QCOMPARE(DataM->docQuery.RecordCount(), 1);
    // A file added singly has its path stored with a closing slash, unlike a scanned one. Opening
    // and deleting further down meet one form each: the Document row came from the scan, the Video
    // row from here.
    QCOMPARE(DataM->docQuery.asText(QStringLiteral("path")), files.path() + QLatin1Char('/'));

    // The title search with a quote, within the category.
    page->TreeView2Click(all->child(LibraryCategories().indexOf(QStringLiteral("Document"))));
    page->etFileName->setText(QStringLiteral("it's"));
    // Setting the text is enough to run the search. The apostrophe would end a text literal if it
    // were pasted into the statement as it is, and the search would fail instead of finding its
    // one row.
    QCOMPARE(DataM->docQuery.RecordCount(), 1);
    page->etFileName->clear();
    QCOMPARE(DataM->docQuery.RecordCount(), 2);

    // Share and Cancel on the current row; Cancel All only after Yes.
    DataM->docQuery.First();
    page->Button243Click();
    // The count runs over the whole table, so it also shows that sharing touched no row but the
    // current one.
    QCOMPARE(selectRows(DataM->ADOConnection1, QStringLiteral("select count(*) from doc where share='Shared'")),
             QStringList{QStringLiteral("1")});
    page->Button105Click();
    for (DataM->docQuery.First(); !DataM->docQuery.Eof(); DataM->docQuery.Next()) {
        if (DataM->docQuery.asText(QStringLiteral("share")).isEmpty())
            page->Button243Click();
    }
    // First the refusal, which must leave every row shared, then the consent. The "No" expected in
    // the column afterwards is the stored share state, not the answer given.
    answer = ui::Answer::No;
    page->Button245Click();
    QCOMPARE(selectRows(DataM->ADOConnection1, QStringLiteral("select distinct share from doc")),
             QStringList{QStringLiteral("Shared")});
    answer = ui::Answer::Yes;
    page->Button245Click();
    QCOMPARE(selectRows(DataM->ADOConnection1, QStringLiteral("select distinct share from doc")),
             QStringList{QStringLiteral("No")});
    QCOMPARE(frame->statusText(), QStringLiteral("Completed!"));
    // Two questions, one for each click on Button245, and nothing else: filing, searching and
    // sharing since the last clear went by without a message.
    QCOMPARE(messages, QStringList({u("Are you sure you want to cancel all share?"),
                                    u("Are you sure you want to cancel all share?")}));

    // Open hands documents to the desktop, never a file that could run.
    page->TreeView2Click(all->child(LibraryCategories().indexOf(QStringLiteral("Document"))));
    for (DataM->docQuery.First(); !DataM->docQuery.Eof(); DataM->docQuery.Next())
        page->Button241Click();
    // Both Document rows were tried, but only it's.txt reached the handler; tool.sh was held back.
    // The expected path also shows that folder and name are joined with a single slash.
    QCOMPARE(opened, QStringList{files.filePath(QStringLiteral("it's.txt"))});

    // Clear empties the shown category only; Delete File removes the row and its file.
    messages.clear();
    page->ClearClick();
    QCOMPARE(messages, QStringList{u("Are you sure you want to empty these resources?")});
    // The Video row points to the same it's.txt as the Document row just cleared, and it has to
    // survive because it belongs to another category.
    QCOMPARE(selectRows(DataM->ADOConnection1, QStringLiteral("select kind from doc")),
             QStringList{QStringLiteral("Video")});
    page->TreeView2Click(all->child(LibraryCategories().indexOf(QStringLiteral("Video"))));
    page->DeleteFileClick();
    QCOMPARE(selectRows(DataM->ADOConnection1, QStringLiteral("select count(*) from doc")),
             QStringList{QStringLiteral("0")});
    QVERIFY(!QFile::exists(files.filePath(QStringLiteral("it's.txt"))));

    // Both handlers refer to local variables of this function, so they must be gone before it
    // returns.
    shell::setHandler(nullptr);
    ui::setMessageHandler(nullptr);
    frame.reset();
    lifecycle::reset();
}

// The files are never created on disk, as filing a single file only records its name and folder.
// Such a row has the bare file name as its title, and the names go in unsorted, so a sorted result
// cannot come from the order of insertion.
void LibraryTest::titleClicksSortTheRowsOfASearch()
{
    LoggedIn = true;
    lifecycle::reset();
    TestProgramFolder folder;
    QString error;
    QVERIFY2(folder.open(&error), qPrintable(error));
    QTemporaryDir files;
    for (const char *name : {"b song.mp3", "other.mp3", "a song.mp3", "c song.mp3"})
        QVERIFY(AddFileToLibrary(DataM->ADOConnection1, files.filePath(QLatin1String(name)), QStringLiteral("Music")));
    // A match for "song" outside Music: it must stay out of the category's searches and appear
    // only under "All".
    QVERIFY(AddFileToLibrary(DataM->ADOConnection1, files.filePath(QStringLiteral("d song.txt")), QStringLiteral("Book")));
    auto frame = libraryWindow();
    LibraryPage *page = libraryPage();
    QVERIFY(page);
    page->Image24Click();
    const int titleColumn = 0;
    QCOMPARE(DataM->docDS.fieldOfColumn(titleColumn), QStringLiteral("title"));
    // Reads the titles from the query itself, in its current order, and leaves it after the last
    // row.
    auto titles = [] {
        QStringList shown;
        for (DataM->docQuery.First(); !DataM->docQuery.Eof(); DataM->docQuery.Next())
            shown << DataM->docQuery.asText(QStringLiteral("title"));
        return shown;
    };

    // Found rows of the category, sorted by the title clicks, ascending then descending; a new
    // search text is found in the same category.
    const QStringList found = {QStringLiteral("a song.mp3"), QStringLiteral("b song.mp3"), QStringLiteral("c song.mp3")};
    page->etFileName->setText(QStringLiteral("song"));
    QCOMPARE(DataM->docQuery.RecordCount(), 3);
    page->DBGrid6->sortByColumn(titleColumn, Qt::AscendingOrder);
    QCOMPARE(titles(), found);
    // The argument is the same as before, yet the rows come back reversed: the direction follows
    // from repeated clicks on the same title, not from the order passed here.
    page->DBGrid6->sortByColumn(titleColumn, Qt::AscendingOrder);
    QCOMPARE(titles(), QStringList(found.rbegin(), found.rend()));
    page->etFileName->setText(QStringLiteral("o"));
    // All four Music titles contain an "o", "other.mp3" included. "d song.txt" has one too, so a
    // fifth row would mean that the category had been lost.
    QCOMPARE(DataM->docQuery.RecordCount(), 4);

    // In "All" the search reaches every category, and so does its sorting.
    page->TreeView2Click(page->TreeView2->topLevelItem(0));
    page->etFileName->setText(QStringLiteral("song"));
    page->DBGrid6->sortByColumn(titleColumn, Qt::AscendingOrder);
    QCOMPARE(titles(), found + QStringList{QStringLiteral("d song.txt")});

    frame.reset();
    lifecycle::reset();
}

// The download can never succeed here, so the test marks the task complete by hand to reach the
// opening of finished files.
void LibraryTest::downloadOfAHitMakesOneTaskAndOpensOnlyWhenComplete()
{
    LoggedIn = true;
    lifecycle::reset();
    TestProgramFolder folder;
    QString error;
    QVERIFY2(folder.open(&error), qPrintable(error));
    ConfigSavePath = folder.path();
    // Follows every change of ConfigSavePath in this file, the clearing at the end included, so
    // that no later test works with the folder of an earlier one.
    PublishIdentity();
    QStringList opened;
    shell::setHandler([&](shell::Verb, const QString &path, const QString &) {
        opened << path;
        return true;
    });
    auto frame = std::make_unique<TmainFrm>();
    // The owner is nobody: a port where nothing listens.
    InstallSharedResources(*frame, SharedResourceOptions{socket_test::freePort()});
    InstallLibrary(*frame);
    // Needed for the last part, where a finished song has to reach playerPage().
    InstallPlayer(*frame);
    frame->FormCreate();
    LibraryPage *page = libraryPage();
    ResourceSearchTab *search = resourceSearchTab();
    DownloadTaskTab *tasks = downloadTaskTab();
    QVERIFY(page && search && tasks);
    page->Image24Click();
    // Starts from the search tab, so the check after the click proves that the download itself
    // switched to the task tab.
    page->PageControl2->setCurrentWidget(search);

    QVERIFY(listReportHit("4Byte", 3));
    search->Button246Click();
    QCOMPARE(page->PageControl2->currentWidget(), tasks);
    search->Button246Click();  // the same hit again adds nothing
    QCOMPARE(selectRows(DataM->ADOConnection1, QStringLiteral("select filename, kind, Author, length, ip from download")),
             QStringList{u("报告.txt|Document|(技术部)王五|4Byte|127.0.0.1")});
    // The failed connection is reported later, from the event loop, which qWaitFor keeps running.
    // The name in the text is the Author of the hit.
    QVERIFY(QTest::qWaitFor([&] { return frame->statusText() == u("Prompted: (技术部)王五 is not online"); }, 30000));

    // "Open" only for a completed task.
    DataM->downQuery.Open();
    DataM->downQuery.First();
    // N154 opens the current task. This one is not complete, so the list of opened files must stay
    // empty.
    tasks->N154Click();
    QCOMPARE(opened, QStringList());
    touch(folder.path() + u("/报告.txt"), "done");
    db::Query complete(DataM->ADOConnection1, QStringLiteral("update download set status='Complete', savedpath=:p"));
    complete.bind(QStringLiteral("p"), folder.path() + u("/报告.txt"));
    QVERIFY(complete.ExecSQL());
    // The row was changed by a separate query, so the tab has to read its rows again before it can
    // see the new status and path.
    tasks->refresh();
    tasks->N154Click();
    QCOMPARE(opened, QStringList{folder.path() + u("/报告.txt")});

    // A finished audio download plays in the music player, not on the desktop.
    ConfigAudioKinds = QStringLiteral(".MP3");
    touch(folder.path() + u("/歌.mp3"), "x");
    db::Query song(DataM->ADOConnection1,
                   u("insert into download (filename, status, savedpath) values ('歌.mp3', 'Complete', :p)"));
    song.bind(QStringLiteral("p"), folder.path() + u("/歌.mp3"));
    QVERIFY(song.ExecSQL());
    tasks->refresh();
    // The song was inserted after the report, so it is the last row.
    DataM->downQuery.Last();
    tasks->N154Click();
    // Still only the report from before: the song did not go to the desktop handler.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(playerPage()->MediaPlayer1->fileName(), folder.path() + u("/歌.mp3"));
    playerPage()->MediaPlayer1->close();

    // Ends the network work while the frame it reports to still exists; only then is the frame
    // destroyed.
    lifecycle::runClose(lifecycle::ClosePhase::StopNetwork);
    shell::setHandler(nullptr);
    ConfigSavePath.clear();
    PublishIdentity();
    frame.reset();
    lifecycle::reset();
}

void LibraryTest::downloadWhoseNameIsTakenOpensAndDeletesOnlyItsOwnFile()
{
    LoggedIn = true;
    lifecycle::reset();
    // Serves the file on a local port of its own. Declared before the folder and the frame, it
    // outlives both.
    resource_test::Owner owner;
    owner.share(u("报告.txt"), QStringLiteral("Document"), QStringLiteral("r.txt"), "the new report");
    TestProgramFolder folder;
    QString error;
    QVERIFY2(folder.open(&error), qPrintable(error));
    ConfigSavePath = folder.path();
    PublishIdentity();
    const QString older = folder.path() + u("/报告.txt");
    // Takes the very name that the download would use in the save folder, with different content,
    // so that any overwriting, opening or deleting of the wrong file shows.
    touch(older, "the user's own older report");
    QStringList opened;
    shell::setHandler([&](shell::Verb, const QString &path, const QString &) {
        opened << path;
        return true;
    });
    auto frame = std::make_unique<TmainFrm>();
    InstallSharedResources(*frame, SharedResourceOptions{owner.server.port()});
    InstallLibrary(*frame);
    frame->FormCreate();
    DownloadTaskTab *tasks = downloadTaskTab();
    QVERIFY(tasks);
    libraryPage()->Image24Click();

    // "the new report" is 14 bytes long, so the length in the hit agrees with what the owner
    // sends.
    QVERIFY(listReportHit("14Byte", 0));
    resourceSearchTab()->Button246Click();
    QVERIFY(QTest::qWaitFor(
        [&] {
            return selectRows(DataM->ADOConnection1, QStringLiteral("select status from download"))
                   == QStringList{QStringLiteral("Complete")};
        },
        30000));
    // With no row, value(0) gives an empty string, and the next check fails with a message instead
    // of reading past the end of the list.
    const QString saved = selectRows(DataM->ADOConnection1, QStringLiteral("select savedpath from download")).value(0);
    // The download must have taken another name but stayed in the save folder.
    QVERIFY2(saved != older && QFileInfo(saved).absolutePath() == folder.path(), qPrintable(saved));
    QFile savedFile(saved);
    QVERIFY(savedFile.open(QIODevice::ReadOnly));
    QCOMPARE(savedFile.readAll(), QByteArray("the new report"));
    savedFile.close();

    tasks->refresh();
    DataM->downQuery.First();
    tasks->N154Click();
    QCOMPARE(opened, QStringList{saved});
    // Emits the signal of the grid directly, with no real mouse event. A double click must open
    // the same saved file as N154.
    emit tasks->DBGrid15->doubleClicked(tasks->DBGrid15->model()->index(0, 0));
    QCOMPARE(opened, QStringList({saved, saved}));

    // N152 removes the task and its file. The file has to be found by the saved path: going by the
    // title would delete the user's older report.
    tasks->N152Click();
    QVERIFY(!QFile::exists(saved));
    QFile kept(older);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the user's own older report"));
    QCOMPARE(selectRows(DataM->ADOConnection1, QStringLiteral("select count(*) from download")),
             QStringList{QStringLiteral("0")});

    lifecycle::runClose(lifecycle::ClosePhase::StopNetwork);
    shell::setHandler(nullptr);
    ConfigSavePath.clear();
    PublishIdentity();
    frame.reset();
    lifecycle::reset();
}

void LibraryTest::pageIsMadeAtItsFirstShowingAsTheStartLeftIt()
{
    LoggedIn = true;
    lifecycle::reset();
    TestProgramFolder folder;
    QString error;
    QVERIFY2(folder.open(&error), qPrintable(error));
    ConfigSavePath = folder.path();
    PublishIdentity();
    // A task paused in an earlier session.
    QVERIFY(db::Query(DataM->ADOConnection1, u("insert into download (filename, kind, Author, length, ip, status) values "
                                               "('旧.txt', 'Document', '(技术部)王五', '4Byte', '127.0.0.1', 'Pause')"))
                .ExecSQL());
    // The owner is nobody: a port where nothing listens.
    auto frame = libraryWindow(SharedResourceOptions{socket_test::freePort()});
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));

    // The window is on the screen, the library page is not made.
    QVERIFY(frame->findChildren<QTreeWidget *>().isEmpty());
    // Looked up by its object name, so other tab widgets of the window do not matter.
    QVERIFY(frame->findChildren<QTabWidget *>(QStringLiteral("PageControl2")).isEmpty());
    QVERIFY(frame->findChildren<ResourceSearchTab *>().isEmpty());
    QVERIFY(frame->findChildren<DownloadTaskTab *>().isEmpty());

    // Its entry shows it, made as the start left it: the category "Music", the tree expanded,
    // the shared-resource tabs beside the library's.
    auto *entry = qobject_cast<QToolButton *>(frame->launchEntry(QStringLiteral("Image24")));
    QVERIFY(entry);
    entry->click();
    const auto trees = frame->findChildren<QTreeWidget *>(QStringLiteral("TreeView2"));
    // Exactly one tree: the click made the page once.
    QCOMPARE(trees.size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return trees[0]->isVisible(); }, 10000));
    QTreeWidgetItem *all = trees[0]->topLevelItem(0);
    QVERIFY(all && all->isExpanded());
    QCOMPARE(all->childCount(), LibraryCategories().size());
    const auto tabWidgets = frame->findChildren<QTabWidget *>(QStringLiteral("PageControl2"));
    QCOMPARE(tabWidgets.size(), 1);
    QTabWidget *tabs = tabWidgets[0];
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->tabText(i);
    QCOMPARE(captions, QStringList({QStringLiteral("Local Resources"), QStringLiteral("Network Resources"),
                                    QStringLiteral("Download Task")}));
    QCOMPARE(tabs->currentIndex(), 0);
    // Called only now, after the click, so that the page found above is the work of the entry and
    // not of this call.
    LibraryPage *page = libraryPage();
    QCOMPARE(page->PageControl2, tabs);
    QCOMPARE(page->LibraryCategory, QStringLiteral("Music"));

    // The task tab shows the earlier task when chosen, and a download of a hit adds its task there.
    auto *tasks = frame->findChild<DownloadTaskTab *>();
    auto *search = frame->findChild<ResourceSearchTab *>();
    QVERIFY(tasks && search);
    QCOMPARE(tasks, downloadTaskTab());
    QCOMPARE(search, resourceSearchTab());
    tabs->setCurrentWidget(tasks);
    // The paused task was in the table before the window was built, and choosing the tab is enough
    // to list it.
    QCOMPARE(tasks->DBGrid15->model()->rowCount(), 1);
    QCOMPARE(tasks->DBGrid15->model()->index(0, 0).data().toString(), u("旧.txt"));
    tabs->setCurrentWidget(search);
    QVERIFY(listReportHit("4Byte", 3));
    search->Button246Click();
    QCOMPARE(tabs->currentWidget(), tasks);
    // The new task joins the paused one and is listed after it, at row 1; column 0 holds the file
    // name.
    QCOMPARE(tasks->DBGrid15->model()->rowCount(), 2);
    QCOMPARE(tasks->DBGrid15->model()->index(1, 0).data().toString(), u("报告.txt"));
    QVERIFY(QTest::qWaitFor([&] { return frame->statusText() == u("Prompted: (技术部)王五 is not online"); }, 30000));

    lifecycle::runClose(lifecycle::ClosePhase::StopNetwork);
    ConfigSavePath.clear();
    PublishIdentity();
    frame.reset();
    lifecycle::reset();
}

QTEST_MAIN(LibraryTest)
#include "library_test.moc"
