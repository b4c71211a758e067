// The music player without sound: the lyric rules and their display on the page, the time text,
// the playlist over a real database file, the library's Open of audio files and the settings
// dialog writing the configuration file.

#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/Library.h"
#include "client/desk/Lyrics.h"
#include "client/desk/Playlist.h"
#include "client/desk/forms/InstallLibrary.h"
#include "client/desk/forms/InstallPlayer.h"
#include "client/desk/forms/LibraryPage.h"
#include "client/desk/forms/PlayerPage.h"
#include "client/desk/forms/TfrmSetPlay.h"
#include "client/exchange/forms/InstallSharedResources.h"
#include "client/exchange/forms/NotifyLabels.h"
#include "platform/ansi/Ansi.h"
#include "platform/shell/Shell.h"
#include "platform/sound/MediaPlayer.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "tests/records_ui/RecordsUiFixture.h"
#include "tests/support/ProgramFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks the player's pure rules as tables of input and expected result, and its page, playlist
// and dialog by pressing their handlers on a real main window over a fresh program folder. Before
// each case the global settings are set again, and message boxes and shell opens are diverted into
// lists the case can read. Cases that need widgets or the database call startFrame first; the
// others work on strings and small files alone. Afterwards the window goes before the folder, so
// nothing carries over. No check waits for sound: each looks at the state right after a call.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Creates the parent folders first, so names such as "sub/f.Mp3" need no mkdir by the caller.
// Writing to an existing path replaces its contents. A failed open is recorded and leaves this
// helper only; the calling case goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Flattens each line to "tag seconds text", for example "[01:30.50] 90 both", so that one list
// comparison covers order, normalised tag, whole seconds and text, and a mismatch is readable.
QStringList lineTexts(const Lyrics &lyrics)
{
    QStringList out;
    for (const LyricLine &l : lyrics.lines)
        out << QStringLiteral("%1 %2 %3").arg(l.tag).arg(l.seconds).arg(l.text);
    return out;
}

QStringList numberedLrc(int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("[00:%1.00]line %2").arg(i, 2, 10, QLatin1Char('0')).arg(i);
    return rows;
}

}  // namespace

class PlayerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { gui_thread::init(); }
    void init();
    void cleanup();
    void lyricParsingTable();
    void lyricBlocksAndTicks();
    void playTimeText();
    void m3uListsAndTrackKinds();
    void lyricsOnThePage();
    void playlistFromTheLibrary();
    void libraryOpenPlaysAudioInThePlayer();
    void settingsDialogWritesPlayKind();

private:
    // Called by the cases that need the window, not by init(), so the table cases run without a
    // database.
    void startFrame();
    // Declared before frame_, so that even without cleanup() the window would be destroyed first.
    std::unique_ptr<TestProgramFolder> folder_;
    std::unique_ptr<TmainFrm> frame_;
    // Not owned. Set by startFrame and good only until cleanup() destroys the window; a case that
    // skips startFrame must not use it.
    PlayerPage *page_ = nullptr;
    // Texts of the message boxes asked for during the case, oldest first.
    QStringList messages_;
    // Paths handed to the shell during the case, in order; empty means nothing left the program.
    QStringList opened_;
};

// The settings are globals that the cases overwrite, so each case starts from the same values: two
// kinds, Loop and Repeat off.
void PlayerTest::init()
{
    LoggedIn = true;
    AppClosing = false;
    lifecycle::reset();
    ConfigAudioKinds = QStringLiteral(".MP3;.WMA");
    ConfigPlayLoop = QStringLiteral("0");
    ConfigPlayRepeat = QStringLiteral("0");
    messages_.clear();
    opened_.clear();
    // Answers at once, so no box blocks the run. The Yes also lets "Clear" go through with its
    // deletion.
    ui::setMessageHandler([this](const ui::MessageRequest &r) {
        messages_ << r.text;
        return ui::Answer::Yes;
    });
    // Records the path and reports success in place of starting another program.
    shell::setHandler([this](shell::Verb, const QString &path, const QString &) {
        opened_ << path;
        return true;
    });
}

void PlayerTest::cleanup()
{
    // Queued events run while the window and page they may refer to still exist.
    QCoreApplication::processEvents();
    frame_.reset();
    folder_.reset();
    // A case may have pointed this at a Config.ini inside the folder just dropped.
    ConfigIni.reset();
    // Both handlers captured this case object, so they are taken out again.
    ui::setMessageHandler(nullptr);
    shell::setHandler(nullptr);
    lifecycle::reset();
}

// The order matters: the folder is opened before the window is built, the pages are installed
// before FormCreate, and the page pointer is fetched last. A failed check here returns from this
// function only, not from the calling case.
void PlayerTest::startFrame()
{
    folder_ = std::make_unique<TestProgramFolder>();
    QString error;
    QVERIFY2(folder_->open(&error), qPrintable(error));
    frame_ = std::make_unique<TmainFrm>();
    InstallSharedResources(*frame_);
    InstallLibrary(*frame_);
    InstallPlayer(*frame_);
    frame_->FormCreate();
    page_ = playerPage();
    QVERIFY(page_);
}

void PlayerTest::lyricParsingTable()
{
    struct Case {
        const char *name;
        QString text;
        QString title;
        QStringList lines;  // tag, seconds, text
    };
    // Times are minutes * 60 + seconds with the hundredths dropped: [01:30.50] gives 90. In the
    // last row a non-digit, a missing bracket and 75 seconds lose their lines. [1:05] is padded to
    // [01:05.00], 65 s, a second colon counts as the dot, so [02:03:45] gives 123 s, and the
    // unknown tag [zz] is swallowed. The result is in time order, 30, 65, 123, not in file order.
    const Case cases[] = {
        {"two tags on one line",
         QStringLiteral("[00:12.00][01:30.50]both\r\n"),
         {},
         {QStringLiteral("[00:12.00] 12 both"), QStringLiteral("[01:30.50] 90 both")}},
        {"sorted by time, title and other tags",
         u("[ti:晴天]\n[ar:someone]\n[00:20.00]b\n\n  [00:10.00]a  \nplain\n"),
         u("Title: 晴天"),
         {QStringLiteral("[00:10.00] 10 a"), QStringLiteral("[00:20.00] 20 b")}},
        {"no time-tagged line", QStringLiteral("[ti:Only]\n[by:x]\nno tags\n"), QStringLiteral("Title: Only"), {}},
        {"bad tags show what they can",
         QStringLiteral("[0x:12.00]bad\n[00:12.00\n[1:05]short\n[00:75.00]sec\n"
                        "[00:30.00][zz]mixed\n[02:03:45]colon\n"),
         {},
         {QStringLiteral("[00:30.00] 30 mixed"), QStringLiteral("[01:05.00] 65 short"),
          QStringLiteral("[02:03.45] 123 colon")}},
    };
    for (const Case &c : cases) {
        const Lyrics lyrics = ParseLyrics(c.text);
        // Holds even for text with a title and no timed line; an empty list of lines does not mean
        // that no lyrics were found.
        QVERIFY2(lyrics.found, c.name);
        QCOMPARE(lyrics.title, c.title);
        QCOMPARE(lineTexts(lyrics), c.lines);
    }

    // Both results fit a swap of the last three characters for "lrc": "wma" goes entirely, while
    // "midi" keeps its "m" and gives "mlrc".
    QCOMPARE(LyricFileName(QStringLiteral("/m/song.wma")), QStringLiteral("/m/song.lrc"));
    QCOMPARE(LyricFileName(QStringLiteral("/m/x.midi")), QStringLiteral("/m/x.mlrc"));

    // UTF-8 (with or without its mark) and GBK give the same text.
    const QString chinese = u("[00:01.00]故乡的云");
    QCOMPARE(DecodeLyricText(chinese.toUtf8()), chinese);
    QCOMPARE(DecodeLyricText("\xEF\xBB\xBF" + chinese.toUtf8()), chinese);
    QCOMPARE(DecodeLyricText(ansi::encode(chinese)), chinese);
}

void PlayerTest::lyricBlocksAndTicks()
{
    // 23 lines make two full blocks of ten and a short third one.
    const Lyrics lyrics = ParseLyrics(numberedLrc(23).join(QLatin1Char('\n')));
    QCOMPARE(int(lyrics.lines.size()), 23);

    // The last block: lines 21 to 23, seven empty labels, the current one third.
    LyricBlock last = LyricBlockAt(lyrics.lines, 22);
    QCOMPARE(last.texts.mid(0, 3),
             QStringList({QStringLiteral("line 21"), QStringLiteral("line 22"), QStringLiteral("line 23")}));
    QCOMPARE(last.texts.mid(3), QStringList(7, QString()));
    QCOMPARE(last.current, 2);
    const LyricBlock first = LyricBlockAt(lyrics.lines, 4);
    QCOMPARE(first.texts.first(), QStringLiteral("line 1"));
    QCOMPARE(first.texts.last(), QStringLiteral("line 10"));
    QCOMPARE(first.current, 4);
    // Before the first line is due the index is -1, and the block is ten empty texts rather than
    // the first ten lines.
    QCOMPARE(LyricBlockAt(lyrics.lines, -1).texts, QStringList(10, QString()));

    // A tick moves at most one line, hundredths unused; after a seek it goes straight to the line
    // of the position, earlier or later.
    struct Tick {
        // Current line before the tick, -1 for none.
        int index;
        // Milliseconds.
        qint64 position;
        // True for the first look after a seek.
        bool jump;
        int expected;
    };
    // Index n is due at second n + 1. At 999 ms no whole second has passed, so -1 stays. 5990 ms
    // counts as 5 s: a plain tick goes from 0 to 1 only, a jump straight to 4. 2500 ms after a
    // jump goes back from 20 to 1. Past the end the index stops at 22, and a jump to 0 ms, before
    // the first line, gives -1.
    const Tick ticks[] = {
        {-1, 999, false, -1}, {-1, 1000, false, 0},   {0, 5990, false, 1},   {1, 5990, true, 4},
        {20, 2500, true, 1},  {22, 60000, false, 22}, {-1, 60000, true, 22}, {5, 0, true, -1},
    };
    for (const Tick &t : ticks)
        QCOMPARE(NextLyricIndex(lyrics.lines, t.index, t.position, t.jump), t.expected);
}

void PlayerTest::playTimeText()
{
    struct Case {
        qint64 position, length;
        const char *text;
    };
    // Milliseconds are cut, not rounded: 59999 shows 59 seconds and 36061999 shows 10:01:01.
    // 3725000 is 3600 + 120 + 5 seconds, hence 01:02:05. A length of zero still gives a full text.
    const Case cases[] = {{59999, 3600000, "00:00:59/01:00:00"},
                          {187000, 3725000, "00:03:07/01:02:05"},
                          {0, 0, "00:00:00/00:00:00"},
                          {36000000, 36061999, "10:00:00/10:01:01"}};
    for (const Case &c : cases)
        QCOMPARE(PlayTimeText(c.position, c.length), QLatin1String(c.text));
}

void PlayerTest::m3uListsAndTrackKinds()
{
    struct Kind {
        const char *name;
        TrackKind kind;
    };
    // The extension decides, in either case; the files need not exist.
    for (const Kind &k :
         {Kind{"a.mp3", TrackKind::Sound}, Kind{"b.CDA", TrackKind::CdStub}, Kind{"c.cda", TrackKind::CdStub},
          Kind{"d.m3u", TrackKind::List}, Kind{"e.M3U8", TrackKind::List}, Kind{"f.midi", TrackKind::Sound}})
        QVERIFY2(TrackKindOf(QLatin1String(k.name)) == k.kind, k.name);

    // Comments and blank lines left out; "\" paths and relative entries from the list's folder; a
    // file address as its file; nothing from the network; GBK when the list is no UTF-8.
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("lists/l.m3u"));
    // Only the list itself is on disk, so entries are resolved without a look at whether the
    // tracks exist. The mark before #EXTM3U has to go first, or that line would not be seen as a
    // comment. Line ends are mixed on purpose, and the blanks around ../two.wma must be trimmed
    // before the path is joined and its ".." resolved.
    writeFile(list, "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:3,one\r\nsub\\one.mp3\r\n\r\n  ../two.wma  \n"
                    "file:///music/three.mid\nhttp://radio.example/stream\n/abs/four.wav\n");
    const QString folder = dir.filePath(QStringLiteral("lists"));
    QCOMPARE(M3uTracks(list),
             QStringList({folder + QStringLiteral("/sub/one.mp3"), dir.filePath(QStringLiteral("two.wma")),
                          QStringLiteral("/music/three.mid"), QStringLiteral("/abs/four.wav")}));
    // Overwrites the same list with bytes that are not valid UTF-8.
    writeFile(list, ansi::encode(u("歌曲.mp3\r\n")));
    QCOMPARE(M3uTracks(list), QStringList{folder + u("/歌曲.mp3")});
    // A list that cannot be read gives no tracks, not an error.
    QVERIFY(M3uTracks(dir.filePath(QStringLiteral("none.m3u"))).isEmpty());
}

void PlayerTest::lyricsOnThePage()
{
    startFrame();
    page_->Image25Click();
    QCOMPARE(frame_->page(QStringLiteral("Panel15"))->isVisibleTo(frame_.get()), true);
    QCOMPARE(page_->Panel28->palette().color(QPalette::Window), QColor(0, 0, 128));
    QCOMPARE(page_->LabelTime1->text(), QStringLiteral("00:00:00/00:00:00"));
    QTemporaryDir dir;
    // Reads the labels at the moment of the call, so it can be used again after each load.
    auto texts = [this] {
        QStringList out;
        for (QLabel *l : page_->LyricLabels)
            out << l->text();
        return out;
    };

    // No lyric file: the three texts, the third in yellow; the title label empty.
    page_->LabelMP31->setText(QStringLiteral("old"));
    // The argument is the track's path; the lyric file's name is derived from it. Neither file
    // exists here, and the old title must not survive the load.
    page_->LoadLyrics(dir.filePath(QStringLiteral("none.mp3")));
    QCOMPARE(texts().mid(0, 3), QStringList({QStringLiteral("Quorvel -- MP3 player display lyrics"),
                                             QStringLiteral("Please download the lyrics of the same name LRC document"),
                                             QStringLiteral("The song have not lyrics file")}));
    QCOMPARE(texts().mid(3), QStringList(7, QString()));
    QCOMPARE(labelColour(page_->LyricLabels[0]), QColor(Qt::white));
    QCOMPARE(labelColour(page_->LyricLabels[2]), QColor(Qt::yellow));
    QVERIFY(page_->LabelMP31->text().isEmpty());
    QVERIFY(!frame_->Timer3->isActive());

    // Only a title and other tags: ten empty labels, the title shown.
    writeFile(dir.filePath(QStringLiteral("tags.lrc")), "[ti:Tags only]\r\n[ar:x]\r\n");
    // The track is missing, yet its lyrics load: only the .lrc has to be there. The three texts of
    // the load before must be gone.
    page_->LoadLyrics(dir.filePath(QStringLiteral("tags.mp3")));
    QCOMPARE(texts(), QStringList(10, QString()));
    QCOMPARE(page_->LabelMP31->text(), QStringLiteral("Title: Tags only"));

    // A GBK file whose first line is due at once: the first tick shows it, current in yellow.
    writeFile(dir.filePath(QStringLiteral("gbk.lrc")),
              ansi::encode(u("[ti:故乡]\r\n[00:00.00]故乡的云\r\n[00:30.00]第二行\r\n")));
    page_->LoadLyrics(dir.filePath(QStringLiteral("gbk.wma")));
    QVERIFY(frame_->Timer3->isActive());
    QCOMPARE(page_->LabelMP31->text(), u("Title: 故乡"));
    // The tick is called by hand, so the case need not wait for Timer3. Nothing plays, the
    // position is 0 and the first line is due at second 0, so the index moves from -1 to 0 and the
    // block is drawn.
    page_->Timer3Timer();
    QCOMPARE(texts().mid(0, 3), QStringList({u("故乡的云"), u("第二行"), QString()}));
    QCOMPARE(labelColour(page_->LyricLabels[0]), QColor(Qt::yellow));
    QCOMPARE(labelColour(page_->LyricLabels[1]), QColor(Qt::white));

    // The time text comes from the bar.
    page_->TrackBar1->setRange(0, 3600000);
    page_->TrackBar1->setValue(59999);
    // The bar holds milliseconds, position as value and length as maximum; no media is open.
    page_->ShowPlayTime();
    QCOMPARE(page_->LabelTime1->text(), QStringLiteral("00:00:59/01:00:00"));
}

void PlayerTest::playlistFromTheLibrary()
{
    startFrame();
    QTemporaryDir dir;
    for (const char *name : {"a.mp3", "b.MP3", "c.wma", "d.m3u", "e.txt", "sub/f.Mp3", "g.mp3x"})
        writeFile(dir.filePath(QLatin1String(name)), "x");
    // All seven files go in, the one in "sub" too, as "Video", so that the playlist cannot owe its
    // rows to the category "Music".
    QCOMPARE(ScanFolderIntoLibrary(DataM->ADOConnection1, dir.path(), QStringLiteral("all"), QStringLiteral("Video")), 7);
    // Sorted, so the checks do not depend on the row order of the query. The walk leaves the query
    // past its last row.
    auto titles = [] {
        QStringList out;
        db::Query &q = DataM->playQuery;
        for (q.First(); !q.Eof(); q.Next())
            out << q.asText(QStringLiteral("fname"));
        out.sort();
        return out;
    };

    // Any category; the upper-cased name ends with an extension.
    page_->BuildPlayList();
    // "g.mp3x" contains .MP3 but does not end with it, and .m3u is not in the setting yet.
    QCOMPARE(titles(), QStringList({QStringLiteral("a.mp3"), QStringLiteral("b.MP3"), QStringLiteral("c.wma"),
                                    QStringLiteral("f.Mp3")}));
    // Setting the text is enough to narrow the list; no button is pressed.
    page_->Edit3->setText(QStringLiteral("-b."));
    QCOMPARE(titles(), QStringList{QStringLiteral("b.MP3")});
    page_->Button201Click();
    QCOMPARE(DataM->playQuery.RecordCount(), 4);

    // No extension gives nothing; what the setting holds never becomes part of the statement.
    struct Case {
        const char *kinds;
        int rows;
    };
    // "%" and "_" would match any name if taken as wildcards, ".M_3" would match .MP3, and the
    // quote would close the string and make the condition true. Each must count as plain text and
    // find nothing. ".TXT" finds e.txt, which shows that the query itself still works.
    const Case cases[] = {{"", 0}, {";", 0}, {"%", 0}, {"_", 0}, {".MP3') or (1=1", 0}, {".M_3", 0}, {".TXT", 1}};
    for (const Case &c : cases) {
        ConfigAudioKinds = QLatin1String(c.kinds);
        page_->BuildPlayList();
        // Even with nothing to look for the query is open, so RecordCount is a real 0.
        QVERIFY2(DataM->playQuery.Active(), c.kinds);
        QCOMPARE(DataM->playQuery.RecordCount(), c.rows);
    }
    // A condition that is never true keeps the statement valid with no kinds given.
    QCOMPARE(BuildPlayListQuery({}).sql, QStringLiteral("select * from doc where 1=2"));

    // "Add directory" files the audio files as "Music", one scan per extension; a lower-case
    // extension matches nothing there.
    ConfigAudioKinds = QStringLiteral(".WMA;.m3u");
    page_->BuildPlayList();
    // Answers the folder dialog in advance, so it has to come before the click.
    ui::setNextFileName(dir.path());
    page_->Button119Click();
    db::Query music(DataM->ADOConnection1, QStringLiteral("select fname from doc where kind='Music'"));
    QVERIFY(music.Open());
    // The .WMA scan adds c.wma. The .m3u scan compares with the upper-cased ".M3U" and adds
    // nothing.
    QCOMPARE(music.RecordCount(), 1);
    QCOMPARE(music.asText(QStringLiteral("fname")), QStringLiteral("c.wma"));
    QVERIFY(!IsAudioFile(QStringLiteral("d.m3u"), ConfigAudioKinds));
    QVERIFY(IsAudioFile(QStringLiteral("c.wma"), ConfigAudioKinds));
    // The dot belongs to the extension: the bare name "wma" does not end with ".WMA".
    QVERIFY(!IsAudioFile(QStringLiteral("wma"), ConfigAudioKinds));

    // "Clear" asks, then removes the category "Music" only.
    page_->Button175Click();
    QCOMPARE(messages_.last(), u("Are you sure？"));
    // Opened again, because the result read before the deletion would still hold the row.
    QVERIFY(music.Open());
    QCOMPARE(music.RecordCount(), 0);
}

void PlayerTest::libraryOpenPlaysAudioInThePlayer()
{
    startFrame();
    QTemporaryDir dir;
    for (const char *name : {"song.mp3", "paper.doc", "list.m3u"})
        writeFile(dir.filePath(QLatin1String(name)), "x");
    ConfigAudioKinds = QStringLiteral(".MP3;.m3u");
    LibraryPage *library = libraryPage();
    QVERIFY(library);
    QCOMPARE(ScanFolderIntoLibrary(DataM->ADOConnection1, dir.path(), QStringLiteral("all"), QStringLiteral("Music")), 3);
    library->Image24Click();
    db::Query &doc = DataM->docQuery;
    // The rows came in through the connection, behind this query's back.
    doc.Requery();
    // Stops on the wanted row and leaves it current, because the button opens the current row. The
    // name must exist; otherwise the query stands past its end.
    auto openRow = [&](const char *fname) {
        for (doc.First(); !doc.Eof(); doc.Next()) {
            if (doc.asText(QStringLiteral("fname")) == QLatin1String(fname))
                break;
        }
        library->Button241Click();
    };

    openRow("song.mp3");
    QCOMPARE(page_->MediaPlayer1->fileName(), dir.filePath(QStringLiteral("song.mp3")));
    // The file holds a single "x" and no sound, so this is the state right after the click, before
    // events are handled.
    QVERIFY(page_->MediaPlayer1->mode() == sound::MediaPlayer::Mode::Playing);
    // The tray menu and the File menu begin with "Music" and "Stop the music"; the latter stops.
    for (QMenu *menu : {frame_->pmPopIcon, frame_->fileMenu}) {
        const QList<QAction *> items = menu->actions();
        QVERIFY(items.size() > 2);
        QCOMPARE(items.at(0)->text(), QStringLiteral("Music"));
        QCOMPARE(items.at(1)->text(), QStringLiteral("Stop the music"));
    }
    // Index 1 is "Stop the music", as checked in the loop above.
    frame_->pmPopIcon->actions().at(1)->trigger();
    QVERIFY(page_->MediaPlayer1->mode() == sound::MediaPlayer::Mode::Stopped);
    QVERIFY(frame_->page(QStringLiteral("Panel15"))->isVisibleTo(frame_.get()));
    QCOMPARE(page_->LyricLabels[2]->text(), QStringLiteral("The song have not lyrics file"));
    QVERIFY(frame_->Timer2->isActive());
    // An audio file stays in the player and never reaches the shell.
    QVERIFY(opened_.isEmpty());
    // Upper-casing the file's extension makes a lower-case setting never match.
    openRow("list.m3u");
    openRow("paper.doc");
    // The setting's ".m3u" is compared with ".M3U", so the list goes to the shell just like the
    // document.
    QCOMPARE(opened_, QStringList({dir.filePath(QStringLiteral("list.m3u")), dir.filePath(QStringLiteral("paper.doc"))}));
    // Closed while the folder of the song still exists; dir removes it when the case returns.
    page_->MediaPlayer1->close();
}

void PlayerTest::settingsDialogWritesPlayKind()
{
    startFrame();
    writeFile(folder_->filePath(QStringLiteral("Config.ini")), "[PlayKind]\r\nAudio=.MP3\r\nLoop=1\r\nRepeat=0\r\n");
    // The file says .MP3 alone, the global below .MP3;.WAV. The two entries counted in the dialog
    // show that it loads from the globals, not from the file.
    ConfigIni = std::make_unique<IniFile>(folder_->filePath(QStringLiteral("Config.ini")));
    ConfigAudioKinds = QStringLiteral(".MP3;.WAV");
    ConfigPlayLoop = QStringLiteral("1");

    bool seen = false;
    // Must be set up before the click, which returns only when the dialog has closed. Without
    // "seen", a dialog that never appeared would pass unnoticed.
    records_ui_test::onNextModal<QDialog>(
        [this](QDialog *window) {
            auto *dialog = qobject_cast<TfrmSetPlay *>(window);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Play set"));
            QVERIFY(dialog->CheckBox1->isChecked());
            QVERIFY(!dialog->CheckBox2->isChecked());
            QCOMPARE(dialog->listAudio->count(), 2);
            // ">" without a choice asks for one; a choice already there is not added twice.
            dialog->Button1->click();
            QCOMPARE(messages_, QStringList{u("请先选择音乐类型, 再点击添加!")});
            // Row 0 is in the list already, so the count stays 2.
            dialog->ListBox1->setCurrentRow(0);
            dialog->Button1->click();
            QCOMPARE(dialog->listAudio->count(), 2);
            dialog->Button3->click();
            QCOMPARE(dialog->listAudio->count(), 7);
            dialog->Button4->click();
            QCOMPARE(dialog->listAudio->count(), 0);
            // From the emptied list: rows 1 and 3 are added, the first entry is removed again,
            // then row 0 is added. The two left are .MIDI and .MP3, stored joined by ";".
            dialog->ListBox1->setCurrentRow(1);
            dialog->Button1->click();
            dialog->ListBox1->setCurrentRow(3);
            dialog->Button1->click();
            dialog->listAudio->setCurrentRow(0);
            dialog->Button2->click();
            dialog->ListBox1->setCurrentRow(0);
            dialog->Button1->click();
            dialog->CheckBox1->setChecked(false);
            dialog->CheckBox2->setChecked(true);
            dialog->btOK->click();
        },
        &seen);
    page_->Button135Click();
    QVERIFY(seen);
    QCOMPARE(ConfigAudioKinds, QStringLiteral(".MIDI;.MP3"));
    QCOMPARE(ConfigPlayLoop, QStringLiteral("0"));
    QCOMPARE(ConfigPlayRepeat, QStringLiteral("1"));
    // Read through a new object, so the values come from the file on disk and not from what the
    // old one held.
    ConfigIni = std::make_unique<IniFile>(folder_->filePath(QStringLiteral("Config.ini")));
    QCOMPARE(ReadConfigValue(QStringLiteral("Audio"), QStringLiteral("PlayKind")), QStringLiteral(".MIDI;.MP3"));
    QCOMPARE(ReadConfigValue(QStringLiteral("Loop"), QStringLiteral("PlayKind")), QStringLiteral("0"));
    QCOMPARE(ReadConfigValue(QStringLiteral("Repeat"), QStringLiteral("PlayKind")), QStringLiteral("1"));

    // The dialog is kept; showing it again loads the settings anew, "Cancel" changes nothing.
    TfrmSetPlay *kept = page_->frmSetPlay;
    records_ui_test::onNextModal<QDialog>([](QDialog *window) {
        auto *dialog = qobject_cast<TfrmSetPlay *>(window);
        QVERIFY(dialog);
        // Two entries and Repeat ticked are the values saved by the first dialog.
        QCOMPARE(dialog->listAudio->count(), 2);
        QVERIFY(dialog->CheckBox2->isChecked());
        // Empties the list before "Cancel", so a dialog that wrote its state anyway would show up
        // in the setting below.
        dialog->Button4->click();
        dialog->btCancel->click();
    });
    page_->Button135Click();
    QCOMPARE(page_->frmSetPlay, kept);
    QCOMPARE(ConfigAudioKinds, QStringLiteral(".MIDI;.MP3"));
}

int main(int argc, char **argv)
{
    // Has to exist before any widget is made, and outlives the test object. The exit code is
    // qExec's count of failures, 0 when all passed.
    QApplication app(argc, argv);
    PlayerTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "player_test.moc"
