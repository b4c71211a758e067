/*
 * Plays the playlist and shows position and lyrics. startRow tells stubs, lists and sound files
 * apart and playTrack opens one file; its end or failure leads through MediaPlayer1Notify or
 * trackFailed to nextTrack, which starts the following one. Timer2 moves the track bar along with
 * the player, and while it is active a change of the bar is not taken as a seek by the user.
 * Timer3 advances the lyrics. Player and timers are connected from construction but the widgets
 * come later, so handlers that may run earlier call make() or check made().
 */
#include "client/desk/forms/PlayerPage.h"

#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/core/forms/Controls.h"
#include "client/core/forms/PageMaker.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/Library.h"
#include "client/desk/forms/TfrmSetPlay.h"
#include "client/exchange/SharedResources.h"
#include "client/exchange/forms/NotifyLabels.h"
#include "platform/shell/Shell.h"
#include "platform/sound/MediaPlayer.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/GridBinding.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace {

db::Query &playlist()
{
    return DataM->playQuery;
}

// The steady clock never runs backwards, so a change of the system time cannot upset the interval
// between two seeks.
qint64 tickCount()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr int SeekIntervalMs = 100;
const QColor Navy(0, 0, 128);

// The skins colour every label; a lyric label keeps its own colour on the navy panel.
void paintLabel(QLabel *label, const QColor &colour)
{
    setLabelColour(label, colour);
    // name() gives the colour in the "#rrggbb" form that style sheets accept, "#ffffff" for white.
    label->setStyleSheet(QStringLiteral("QLabel { background: transparent; color: %1; }").arg(colour.name()));
}

}  // namespace

PlayerPage::PlayerPage(TmainFrm &frame, QWidget *parent) : QWidget(parent), frame_(frame)
{
    setObjectName(QStringLiteral("PlayerPage"));
    // The player, the playlist's source and the timers are set up now, whether or not the page
    // is ever shown: the playlist is built and the music menu items play while the main window
    // is made. The media engine itself waits for the first file played.
    MediaPlayer1 = new sound::MediaPlayer(this);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));
    DataM->playDS.setColumns({{QStringLiteral("title"), QStringLiteral("Title")}});
    connect(frame_.Timer2, &QTimer::timeout, this, &PlayerPage::Timer2Timer);
    connect(frame_.Timer3, &QTimer::timeout, this, &PlayerPage::Timer3Timer);
    connect(MediaPlayer1, &sound::MediaPlayer::endOfMedia, this, &PlayerPage::MediaPlayer1Notify);
    connect(MediaPlayer1, &sound::MediaPlayer::failed, this, [this](const QString &file, const QString &reason) {
        // A late failure of a file that has since been replaced is dropped; otherwise it would
        // skip the track now playing.
        if (file == MediaPlayer1->fileName())
            trackFailed(UnplayableText(file, reason));
    });
    connect(MediaPlayer1, &sound::MediaPlayer::lengthChanged, this, [this](qint64 length) {
        // Before the page is made there is no bar. While Timer2 is stopped the user is working
        // with the bar, and its range is left alone.
        if (made() && frame_.Timer2->isActive())
            TrackBar1->setMaximum(int(length));
    });
    // The widgets at the page's first showing.
    addPageMakerOf(frame, QStringLiteral("Panel15"), this, &PlayerPage::build);
}

void PlayerPage::make() const
{
    if (!made())
        frame_.makePage(QStringLiteral("Panel15"));
}

void PlayerPage::build()
{
    fillPanel(parentWidget(), this);
    Button119 = namedButton(this, "Button119", QStringLiteral("Add directory"));
    Button120 = namedButton(this, "Button120", QStringLiteral("Add file"));
    Button121 = namedButton(this, "Button121", QStringLiteral("Remove"));
    Button175 = namedButton(this, "Button175", QStringLiteral("Clear"));
    auto *titleLabel = new QLabel(QStringLiteral("Title"), this);
    Edit3 = namedControl<QLineEdit>(this, "Edit3");
    titleLabel->setBuddy(Edit3);
    Button200 = namedButton(this, "Button200", QStringLiteral("Query"));
    Button201 = namedButton(this, "Button201", QStringLiteral("All"));
    Button132 = namedButton(this, "Button132", QStringLiteral("Play"));
    Button133 = namedButton(this, "Button133", QStringLiteral("Pause"));
    Button134 = namedButton(this, "Button134", QStringLiteral("Stop"));
    Button135 = namedButton(this, "Button135", QStringLiteral("Set"));

    DBGrid12 = namedControl<QTableView>(this, "DBGrid12");
    ui::bindGrid(DBGrid12, &DataM->playDS);
    DBGrid12->horizontalHeader()->setStretchLastSection(true);
    connect(DBGrid12, &QTableView::doubleClicked, this, &PlayerPage::Button132Click);

    TrackBar1 = namedControl<QSlider>(this, "TrackBar1");
    TrackBar1->setOrientation(Qt::Horizontal);
    // With the range 0 to 0 the bar cannot be moved until a track's length is known.
    TrackBar1->setRange(0, 0);
    // Strong focus comes by mouse click as well as by Tab. The event filter needs these focus
    // events to stop and restart Timer2.
    TrackBar1->setFocusPolicy(Qt::StrongFocus);
    TrackBar1->installEventFilter(this);
    connect(TrackBar1, &QSlider::valueChanged, this, &PlayerPage::TrackBar1Change);
    LabelTime1 = new QLabel(QStringLiteral("00:00:00/00:00:00"), this);
    LabelTime1->setObjectName(QStringLiteral("LabelTime1"));

    Panel28 = new QFrame(this);
    Panel28->setObjectName(QStringLiteral("Panel28"));
    Panel28->setAutoFillBackground(true);
    Panel28->setMinimumWidth(360);
    auto *lyrics = new QVBoxLayout(Panel28);
    LabelMP31 = new QLabel(Panel28);
    LabelMP31->setObjectName(QStringLiteral("LabelMP31"));
    paintLabel(LabelMP31, Qt::red);
    lyrics->addWidget(LabelMP31);
    // The numbering goes on from the title label LabelMP31: i = 0 makes LabelMP32, i = 1 makes
    // LabelMP33.
    for (int i = 0; i < LyricBlockLines; ++i) {
        auto *line = new QLabel(Panel28);
        line->setObjectName(QStringLiteral("LabelMP3%1").arg(i + 2));
        // Lyric lines come from a file; as plain text, anything in them that looks like a tag is
        // shown as written.
        line->setTextFormat(Qt::PlainText);
        paintLabel(line, Qt::white);
        lyrics->addWidget(line);
        LyricLabels[size_t(i)] = line;
    }
    LabelMP31->setTextFormat(Qt::PlainText);
    lyrics->addStretch();

    menu = new QMenu(this);
    struct Item {
        const char *name;
        const char *text;
        void (PlayerPage::*handler)();
    };
    // Play, Pause and Stop share their handlers with the buttons, so menu and buttons cannot drift
    // apart.
    const Item items[] = {
        {"N_Play", "Play", &PlayerPage::Button132Click},
        {"N_Pause", "Pause", &PlayerPage::Button133Click},
        {"N_Stop", "Stop", &PlayerPage::Button134Click},
        {"N_PlayShare", "Share", &PlayerPage::ShareClick},
        {"N_PlayOpenFolder", "Open the folder where the", &PlayerPage::OpenFolderClick},
    };
    for (const Item &i : items) {
        QAction *a = menu->addAction(QString::fromLatin1(i.text));
        a->setObjectName(QLatin1String(i.name));
        connect(a, &QAction::triggered, this, i.handler);
    }
    DBGrid12->setContextMenuPolicy(Qt::CustomContextMenu);
    // A table reports the position relative to its viewport, not to the whole widget. Mapping from
    // the table itself would shift the menu by the height of the header.
    connect(DBGrid12, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { menu->popup(DBGrid12->viewport()->mapToGlobal(at)); });

    const std::pair<QPushButton *, void (PlayerPage::*)()> buttons[] = {
        {Button119, &PlayerPage::Button119Click}, {Button120, &PlayerPage::Button120Click},
        {Button121, &PlayerPage::Button121Click}, {Button175, &PlayerPage::Button175Click},
        {Button200, &PlayerPage::Button200Click}, {Button201, &PlayerPage::Button201Click},
        {Button132, &PlayerPage::Button132Click}, {Button133, &PlayerPage::Button133Click},
        {Button134, &PlayerPage::Button134Click}, {Button135, &PlayerPage::Button135Click},
    };
    for (const auto &[button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, handler);
    // The playlist is searched again at each change of the text, so the "Query" button only
    // repeats the search.
    connect(Edit3, &QLineEdit::textChanged, this, &PlayerPage::Button200Click);

    // The button rows wrap on a narrow window instead of widening it.
    auto *searchBar = new QWidget(this);
    auto *searchRow = new ui::FlowLayout(searchBar);
    Edit3->setMinimumWidth(160);
    for (QWidget *w : std::initializer_list<QWidget *>{Button119, Button120, Button121, Button175, titleLabel, Edit3,
                                                       Button200, Button201})
        searchRow->addWidget(w);
    auto *commandBar = new QWidget(this);
    auto *commands = new ui::FlowLayout(commandBar);
    for (QPushButton *b : {Button132, Button133, Button134, Button135})
        commands->addWidget(b);
    auto *position = new QHBoxLayout;
    position->addWidget(TrackBar1, 1);
    position->addWidget(LabelTime1);
    auto *left = new QVBoxLayout;
    left->addWidget(searchBar);
    left->addWidget(DBGrid12, 1);
    left->addLayout(position);
    left->addWidget(commandBar);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(left, 1);
    row->addWidget(Panel28);
}

void PlayerPage::Image25Click()
{
    // Showing the page comes first, because it makes the widgets and `Panel28` is null before
    // that.
    frame_.ShowPage(frame_.page(QStringLiteral("Panel15")));
    QPalette palette = Panel28->palette();
    palette.setColor(QPalette::Window, Navy);
    Panel28->setPalette(palette);
    // The selector names the panel because QLabel is itself a QFrame: a plain "QFrame" rule would
    // also give the lyric labels inside a navy background.
    Panel28->setStyleSheet(QStringLiteral("QFrame#Panel28 { background-color: %1; }").arg(Navy.name()));
}

void PlayerPage::BuildPlayList()
{
    // The statement is kept for "Query" and "All", which both start from it, so this has to run
    // before either of them. A change of ConfigAudioKinds reaches the playlist only when this is
    // called again.
    PlayListSQL = BuildPlayListQuery(ConfigAudioKinds);
    Button201Click();
}

// Gives an empty text when the query is closed, has no rows or has no current row, which Play and
// the folder command take as nothing to do.
QString PlayerPage::currentFile() const
{
    const db::Query &q = playlist();
    if (!q.Active() || q.IsEmpty() || q.currentRow() < 0)
        return {};
    return DocFilePath(q.asText(QStringLiteral("path")), q.asText(QStringLiteral("fname")));
}

void PlayerPage::Button119Click()
{
    const QString folder = ui::getExistingDirectory(this, QStringLiteral("select"));
    if (!folder.isEmpty()) {
        // The folder is scanned once for each audio kind, and everything found is filed under
        // "Music".
        for (const QString &kind : AudioKinds(ConfigAudioKinds))
            ScanFolderIntoLibrary(DataM->ADOConnection1, folder, kind, QStringLiteral("Music"));
    }
    // Runs also when the folder choice was cancelled, and shows the whole playlist without a title
    // filter.
    Button201Click();
}

void PlayerPage::Button120Click()
{
    const QString file = ui::getOpenFileName(this);
    if (file.isEmpty())
        return;
    AddFileToLibrary(DataM->ADOConnection1, file, QStringLiteral("Music"));
    // The present statement is run again, so a title filter stays in force and may hide the file
    // just added.
    playlist().Requery();
}

void PlayerPage::Button121Click()
{
    // The selection is read from the grid, so the grid has to exist.
    make();
    if (playlist().Active() && !playlist().IsEmpty())
        DataM->playDS.deleteRows(ui::selectedRows(DBGrid12));
}

void PlayerPage::Button175Click()
{
    if (!playlist().Active() || playlist().IsEmpty())
        return;
    if (ui::message(this, QStringLiteral("Are you sure？"), {}, ui::Icon::Warning, ui::Buttons::YesNo) == ui::Answer::No)
        return;
    // This removes every "Music" row of the table, also those a title filter hides at the moment.
    // The sound files on disk are not touched.
    db::Query(DataM->ADOConnection1, QStringLiteral("delete from doc where kind='Music'")).ExecSQL();
    playlist().Requery();
}

void PlayerPage::Button200Click()
{
    make();
    SetPlayListStatement(playlist(), PlayListSQL, Edit3->text());
    playlist().Open();
}

// Touches no widget, so BuildPlayList can call it before the page has been made.
void PlayerPage::Button201Click()
{
    SetPlayListStatement(playlist(), PlayListSQL);
    playlist().Open();
}

void PlayerPage::Button132Click()
{
    make();
    // Started first, so that the changes the code below makes to the bar are not taken as a seek
    // in TrackBar1Change.
    frame_.Timer2->start();
    const QString file = currentFile();
    if (file.isEmpty())
        return;
    // A start by the user gives the playlist a fresh allowance of failures.
    failures_ = 0;
    // The comparison is with the row's file, not the player's: for a list row the player holds one
    // of the list's tracks. If the same row is still open, playback goes on in that track instead
    // of starting the list again.
    if (file != rowFile_ || !MediaPlayer1->isOpen()) {
        startRow(file);
    } else {
        MediaPlayer1->play();
        TrackBar1->setMaximum(int(MediaPlayer1->length()));
    }
    ShowPlayTime();
}

void PlayerPage::Button133Click()
{
    if (!MediaPlayer1->isOpen())
        return;
    // One button does both: it resumes when paused and pauses in any other mode.
    if (MediaPlayer1->mode() == sound::MediaPlayer::Mode::Paused)
        MediaPlayer1->resume();
    else
        MediaPlayer1->pause();
}

void PlayerPage::Button134Click()
{
    if (!MediaPlayer1->isOpen())
        return;
    MediaPlayer1->stop();
    // Opening the same file again leaves it loaded, so the next Play on this row skips startRow
    // and a list keeps its place.
    MediaPlayer1->open(MediaPlayer1->fileName());
    lyricsFollowSeek();
}

void PlayerPage::Button135Click()
{
    // The dialog is made at the first use and kept for later ones.
    if (!frmSetPlay)
        frmSetPlay = new TfrmSetPlay(this);
    frmSetPlay->exec();
}

void PlayerPage::ShareClick()
{
    db::Query &q = playlist();
    if (!q.Active() || q.IsEmpty())
        return;
    // The steps run from left to right and end at the first that fails; Cancel then drops the
    // pending edit, so the row is not left half changed.
    if (!q.Edit() || !q.setValue(QStringLiteral("share"), QStringLiteral("Shared")) || !q.Post())
        q.Cancel();
}

void PlayerPage::OpenFolderClick()
{
    const QString file = currentFile();
    if (!file.isEmpty())
        shell::exploreFolderOf(file);
}

// Needs no widgets, so it works from the menu before the page is made. Unlike Button134Click, it
// does not open the file again.
void PlayerPage::StopMusicClick()
{
    if (MediaPlayer1->isOpen())
        MediaPlayer1->stop();
}

void PlayerPage::startRow(const QString &rowFile)
{
    rowFile_ = rowFile;
    // Clearing the old list matters for nextTrack, which would otherwise go on with the tracks of
    // the previous row.
    listTracks_.clear();
    listIndex_ = 0;
    switch (TrackKindOf(rowFile)) {
    case TrackKind::CdStub:
        // The player is closed first, so that the previous track does not stay open under the
        // message.
        MediaPlayer1->close();
        trackFailed(CdStubText(rowFile));
        return;
    case TrackKind::List:
        listTracks_ = M3uTracks(rowFile);
        if (listTracks_.isEmpty()) {
            MediaPlayer1->close();
            trackFailed(EmptyListText(rowFile));
            return;
        }
        // The rest of the list is left to nextTrack: with three tracks, it plays those at 1 and 2
        // and then moves to the next playlist row.
        playTrack(listTracks_.front());
        return;
    case TrackKind::Sound:
        playTrack(rowFile);
        return;
    }
}

void PlayerPage::playTrack(const QString &fileName)
{
    make();
    // Checked again here because a list may also name stubs, and its tracks do not pass through
    // startRow.
    if (TrackKindOf(fileName) == TrackKind::CdStub) {
        MediaPlayer1->close();
        trackFailed(CdStubText(fileName));
        return;
    }
    // Only a failure to open shows here; one that turns up later arrives through the player's
    // `failed` signal.
    if (!MediaPlayer1->open(fileName)) {
        MediaPlayer1->close();
        trackFailed(UnplayableText(fileName, QStringLiteral("the file is missing")));
        return;
    }
    MediaPlayer1->play();
    // Sets the length known at this moment; lengthChanged and Timer2Timer put in a later value.
    TrackBar1->setMaximum(int(MediaPlayer1->length()));
    LoadLyrics(fileName);
}

// The playlist's current row is not moved, so when this file ends, playback goes on from that row
// and not from the file's own place in the list.
void PlayerPage::PlayLibraryFile(const QString &fileName)
{
    Image25Click();
    failures_ = 0;
    startRow(fileName);
    frame_.Timer2->start();
}

// Takes the next track of the current list, then the next playlist row, then the first row if
// looping is on. False means that nothing further was started.
bool PlayerPage::nextTrack()
{
    if (listIndex_ + 1 < listTracks_.size()) {
        ++listIndex_;
        playTrack(listTracks_.at(listIndex_));
        return true;
    }
    db::Query &q = playlist();
    if (!q.Active() || q.IsEmpty())
        return false;
    // With 5 rows, rows 0 to 3 step forward; row 4 goes back to the first when ConfigPlayLoop is
    // "1" and otherwise ends the playback.
    if (q.currentRow() >= 0 && q.currentRow() < q.RecordCount() - 1)
        q.Next();
    else if (ConfigPlayLoop == QLatin1String("1"))
        q.First();
    else
        return false;
    startRow(currentFile());
    return true;
}

void PlayerPage::MediaPlayer1Notify()
{
    // A track that reached its end proves that something can be played, so the count of failures
    // in a row starts again.
    failures_ = 0;
    // Repeat comes before everything else: while it is on, neither the list nor the playlist moves
    // forward.
    if (ConfigPlayRepeat == QLatin1String("1")) {
        MediaPlayer1->seek(0);
        MediaPlayer1->play();
        lyricsFollowSeek();
        return;
    }
    nextTrack();
}

void PlayerPage::trackFailed(const QString &reason)
{
    frame_.SetStatusText(reason);
    // Later, so that a playlist of stubs does not nest one call in the next.
    QTimer::singleShot(0, this, [this] {
        const db::Query &q = playlist();
        // The limit ends the search when nothing can be played. With three bad rows, no list and
        // looping on, failures 1 to 3 each try the next row, and the fourth, on the first row
        // again, stops it.
        const int tracks = (q.Active() ? q.RecordCount() : 0) + int(listTracks_.size());
        if (++failures_ > tracks)
            return;
        nextTrack();
    });
}

void PlayerPage::ShowPlayTime()
{
    make();
    // The time is read from the bar, not from the player, so the text also follows the bar while
    // the user moves it.
    LabelTime1->setText(PlayTimeText(TrackBar1->value(), TrackBar1->maximum()));
}

void PlayerPage::Timer2Timer()
{
    // Nothing plays before the page is made: no position to show.
    if (!made())
        return;
    if (MediaPlayer1->isOpen()) {
        // The maximum goes first because a slider cuts a value to its range: with the maximum
        // still 0, any position would end up as 0.
        TrackBar1->setMaximum(int(MediaPlayer1->length()));
        TrackBar1->setValue(int(MediaPlayer1->position()));
    }
    ShowPlayTime();
}

// From here on the bar no longer follows the player, and moving it seeks, until it loses the focus
// or Play starts the timer again.
void PlayerPage::TrackBar1Enter()
{
    frame_.Timer2->stop();
}

void PlayerPage::TrackBar1Exit()
{
    frame_.Timer2->start();
}

void PlayerPage::TrackBar1Change()
{
    make();
    // A running timer means that the code moved the bar; seeking then would send the player back
    // to its own position at every tick.
    if (frame_.Timer2->isActive())
        return;
    const qint64 now = tickCount();
    // Limits seeks while the bar is dragged: after one at 1000, a change at 1040 is ignored and
    // one at 1100 is taken. Zero stands for no seek so far.
    if (::LastSeekTick != 0 && now - ::LastSeekTick < SeekIntervalMs)
        return;
    if (MediaPlayer1->isOpen()) {
        MediaPlayer1->seek(TrackBar1->value());
        lyricsFollowSeek();
    }
    ShowPlayTime();
    ::LastSeekTick = now;
}

bool PlayerPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TrackBar1) {
        if (event->type() == QEvent::FocusIn)
            TrackBar1Enter();
        else if (event->type() == QEvent::FocusOut)
            TrackBar1Exit();
    }
    // The event is passed on, so the bar still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void PlayerPage::LoadLyrics(const QString &audioFile)
{
    make();
    const Lyrics lyrics = LoadLyricFile(audioFile);
    LyricLines = lyrics.lines;
    // -1 means that no line has been reached yet, and clearing the jump flag keeps a seek in the
    // previous song from affecting this one.
    LyricIndex = -1;
    lyricJump_ = false;
    LabelMP31->clear();
    for (QLabel *line : LyricLabels) {
        line->clear();
        // Resets the yellow that the previous song or message may have left on a line.
        paintLabel(line, Qt::white);
    }
    if (!lyrics.found) {
        // The message takes three labels, so LyricBlockLines must not fall below 3.
        LyricLabels[0]->setText(QStringLiteral("Quorvel -- MP3 player display lyrics"));
        LyricLabels[1]->setText(QStringLiteral("Please download the lyrics of the same name LRC document"));
        LyricLabels[2]->setText(QStringLiteral("The song have not lyrics file"));
        paintLabel(LyricLabels[2], Qt::yellow);
        // There are no lines to advance, so the lyric timer rests until the next song or seek.
        frame_.Timer3->stop();
        return;
    }
    LabelMP31->setText(lyrics.title);
    frame_.Timer3->start();
}

void PlayerPage::lyricsFollowSeek()
{
    // The next tick shows the line of the new position, earlier or later.
    if (LyricLines.empty())
        return;
    lyricJump_ = true;
    // Timer3Timer stops the timer at the last line, so a seek back from there has to start it
    // again.
    frame_.Timer3->start();
}

void PlayerPage::Timer3Timer()
{
    if (LyricLines.empty())
        return;
    const int index = NextLyricIndex(LyricLines, LyricIndex, MediaPlayer1->position(), lyricJump_);
    // The jump counts for one tick only; after that the lines advance from the current index in
    // the normal way.
    lyricJump_ = false;
    // The labels are redrawn only when the line changes, not at every tick.
    if (index != LyricIndex) {
        LyricIndex = index;
        showLyricBlock();
    }
    // With 40 lines the timer stops at index 39, since no later line can come without a seek or a
    // new song.
    if (LyricIndex == int(LyricLines.size()) - 1)
        frame_.Timer3->stop();
}

void PlayerPage::showLyricBlock()
{
    make();
    const LyricBlock block = LyricBlockAt(LyricLines, LyricIndex);
    for (int i = 0; i < LyricBlockLines; ++i) {
        QLabel *line = LyricLabels[size_t(i)];
        // The block must hold a text for each of the LyricBlockLines labels, because at(i) is read
        // for every one.
        line->setText(block.texts.at(i));
        paintLabel(line, i == block.current ? Qt::yellow : Qt::white);
    }
}
