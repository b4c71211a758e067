// The music player against a real sound server: MP3 files made by the test (a sox tone through
// lame) play through GStreamer into a PulseAudio null sink of the test's own, in real time. The
// lyric lines change at their times and stay in step with a pause and a seek; three short tracks
// follow one another as "Loop" and "Repeat" say. The other formats of the play settings play too:
// WMA (encoded by GStreamer), MIDI (notes written by the test, played by a software synthesizer),
// WAV and an .m3u list of two of them; a .CDA stub and a file no decoder takes say why in the
// status line, and the next track plays.

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/Library.h"
#include "client/desk/forms/InstallPlayer.h"
#include "client/desk/forms/PlayerPage.h"
#include "client/exchange/forms/NotifyLabels.h"
#include "platform/sound/MediaPlayer.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/PulseServer.h"
#include "tests/support/ProgramFolder.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QSlider>
#include <QTableView>
#include <QtTest>

using namespace pulse_test;

namespace {

// A sine tone of `seconds` as an MP3 file.
bool makeMp3(const QString &path, double seconds, int frequency)
{
    QProcess p;
    p.start(QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("sox -n -r 44100 -c 1 -b 16 -t wav - synth %1 sine %2 vol 0.5 | "
                                                  "lame --quiet -b 64 - '%3'")
                                       .arg(seconds)
                                       .arg(frequency)
                                       .arg(path)});
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFileInfo(path).size() > 0;
}

// Runs a shell command line; true when it ends well and `path` then holds something.
bool makeFile(const QString &path, const QString &command)
{
    QProcess p;
    p.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFileInfo(path).size() > 0;
}

// A sine tone of about `seconds` as WMA, encoded by GStreamer.
bool makeWma(const QString &path, double seconds)
{
    return makeFile(path, QStringLiteral("gst-launch-1.0 -q audiotestsrc num-buffers=%1 freq=550 volume=0.5 ! "
                                         "audioconvert ! avenc_wmav2 ! asfmux ! filesink location='%2'")
                              .arg(int(seconds * 44100 / 1024))
                              .arg(path));
}

bool makeWav(const QString &path, double seconds)
{
    return makeFile(path,
                    QStringLiteral("sox -n -r 44100 -c 1 -b 16 '%1' synth %2 sine 330 vol 0.5").arg(path).arg(seconds));
}

// A standard MIDI file: a piano playing four notes of half a second each.
QByteArray midiNotes()
{
    QByteArray track;
    track += QByteArray::fromHex("00C000");  // program 0, acoustic grand piano
    for (const char note : {60, 64, 67, 72}) {
        track += QByteArray::fromHex("0090") + note + char(127);
        track += QByteArray::fromHex("8360") + QByteArray::fromHex("80") + note + char(0);  // 480 ticks later
    }
    track += QByteArray::fromHex("00FF2F00");
    QByteArray file = QByteArray::fromHex("4D546864000000060000000101E0");  // MThd, one track, 480 per quarter
    const quint32 length = quint32(track.size());
    file += "MTrk";
    for (int shift = 24; shift >= 0; shift -= 8)
        file += char((length >> shift) & 0xFF);
    return file + track;
}

// The stub that stands for an audio CD's track: a RIFF "CDDA" header and no sound.
QByteArray cdaStub()
{
    return QByteArray::fromHex("524946462400000043444441666D7420180000000100010002000000A0C30000000000000096000000000000");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

}  // namespace

class PlayerPulseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void lyricsFollowThePlayPosition();
    void threeTracksByLoopAndRepeat();
    void everyFormatOfThePlaySettingsPlays();

private:
    // The index of the line label shown as current (yellow), -1 for none.
    int currentLabel() const;
    QString currentText() const;
    void playRow(int row);

    QTemporaryDir dir_;
    std::unique_ptr<PulseServer> server_;
    std::unique_ptr<TestProgramFolder> folder_;
    std::unique_ptr<TmainFrm> frame_;
    PlayerPage *page_ = nullptr;
    QStringList started_;
};

void PlayerPulseTest::initTestCase()
{
    gui_thread::init();
    QVERIFY(dir_.isValid());
    server_ = std::make_unique<PulseServer>(dir_);
    QVERIFY(server_->waitReady());
    // Before the first media object: the backend reads it once.
    useServer(dir_, server_->address());

    QVERIFY(makeMp3(dir_.filePath(QStringLiteral("song.mp3")), 7, 440));
    QFile lrc(dir_.filePath(QStringLiteral("song.lrc")));
    QVERIFY(lrc.open(QIODevice::WriteOnly));
    lrc.write(
        QStringLiteral("[ti:Tone]\r\n[00:00.50]one\r\n[00:02.00]two\r\n[00:04.00]three\r\n[00:05.00]four\r\n").toUtf8());
    lrc.close();
    for (const char *name : {"t1.mp3", "t2.mp3", "t3.mp3"})
        QVERIFY(makeMp3(dir_.filePath(QLatin1String(name)), 1.2, 660));

    LoggedIn = true;
    AppClosing = false;
    lifecycle::reset();
    ui::setMessageHandler([](const ui::MessageRequest &) { return ui::Answer::Yes; });
    ConfigAudioKinds = QStringLiteral(".MP3");
    ConfigPlayLoop = QStringLiteral("0");
    ConfigPlayRepeat = QStringLiteral("0");
    folder_ = std::make_unique<TestProgramFolder>();
    QString error;
    QVERIFY2(folder_->open(&error), qPrintable(error));
    for (const char *name : {"song.mp3", "t1.mp3", "t2.mp3", "t3.mp3"})
        QVERIFY(AddFileToLibrary(DataM->ADOConnection1, dir_.filePath(QLatin1String(name)), QStringLiteral("Music")));
    frame_ = std::make_unique<TmainFrm>();
    InstallPlayer(*frame_);
    frame_->FormCreate();
    page_ = playerPage();
    QVERIFY(page_);
    page_->Image25Click();
    QCOMPARE(DataM->playQuery.RecordCount(), 4);
    connect(page_->MediaPlayer1, &sound::MediaPlayer::started, this,
            [this] { started_ << QFileInfo(page_->MediaPlayer1->fileName()).fileName(); });
}

// A case that failed half-way leaves no music playing and no Loop or Repeat for the next one.
void PlayerPulseTest::cleanup()
{
    page_->StopMusicClick();
    ConfigPlayLoop = QStringLiteral("0");
    ConfigPlayRepeat = QStringLiteral("0");
}

void PlayerPulseTest::cleanupTestCase()
{
    frame_.reset();
    folder_.reset();
    server_.reset();
    ui::setMessageHandler(nullptr);
    lifecycle::reset();
}

int PlayerPulseTest::currentLabel() const
{
    for (int i = 0; i < LyricBlockLines; ++i) {
        if (labelColour(page_->LyricLabels[size_t(i)]) == QColor(Qt::yellow))
            return i;
    }
    return -1;
}

QString PlayerPulseTest::currentText() const
{
    const int i = currentLabel();
    return i < 0 ? QString() : page_->LyricLabels[size_t(i)]->text();
}

void PlayerPulseTest::playRow(int row)
{
    DataM->playQuery.setCurrentRow(row);
    page_->Button132Click();
}

void PlayerPulseTest::lyricsFollowThePlayPosition()
{
    MonitorRecorder recorder;
    QVERIFY(recorder.start());
    playRow(0);
    QCOMPARE(page_->LabelMP31->text(), QStringLiteral("Title: Tone"));
    QCOMPARE(page_->MediaPlayer1->mode(), sound::MediaPlayer::Mode::Playing);

    // Each line turns current once the position has reached its second.
    for (const auto &[text, second] : {std::pair{"one", 0}, std::pair{"two", 2}}) {
        QTRY_COMPARE_WITH_TIMEOUT(currentText(), QLatin1String(text), 30000);
        QVERIFY2(page_->MediaPlayer1->position() >= second * 1000, text);
        QVERIFY2(page_->MediaPlayer1->position() < second * 1000 + 2500, text);
    }
    QTRY_VERIFY_WITH_TIMEOUT(recorder.peak() >= 2000, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(page_->LabelTime1->text().endsWith(QLatin1String("/00:00:07")), 30000);
    QVERIFY(!page_->LabelTime1->text().startsWith(QLatin1String("00:00:00")));
    QCOMPARE(page_->TrackBar1->maximum() / 1000, 7);

    // Paused, the position and the lyrics stand still; resumed, they go on together.
    page_->Button133Click();
    QCOMPARE(page_->MediaPlayer1->mode(), sound::MediaPlayer::Mode::Paused);
    const qint64 held = page_->MediaPlayer1->position();
    QTest::qWait(2500);
    QVERIFY(qAbs(page_->MediaPlayer1->position() - held) < 300);
    QCOMPARE(currentText(), QStringLiteral("two"));
    page_->Button133Click();
    QCOMPARE(page_->MediaPlayer1->mode(), sound::MediaPlayer::Mode::Playing);
    QTRY_COMPARE_WITH_TIMEOUT(currentText(), QStringLiteral("three"), 30000);
    QVERIFY(page_->MediaPlayer1->position() >= 4000);

    // A seek through the bar (which has the focus, so the position timer is off) takes the
    // lyrics straight to the line of the new position, backwards too.
    page_->TrackBar1Enter();
    QVERIFY(!frame_->Timer2->isActive());
    page_->TrackBar1->setValue(2300);
    page_->TrackBar1Exit();
    QTRY_COMPARE_WITH_TIMEOUT(currentText(), QStringLiteral("two"), 30000);
    QCOMPARE(page_->LyricIndex, 1);
    QVERIFY(page_->MediaPlayer1->position() < 4000);
    // A second seek within 100 ms of the last is dropped: the lyrics reach the line of the first.
    page_->TrackBar1Enter();
    page_->TrackBar1->setValue(5200);
    page_->TrackBar1->setValue(1000);
    page_->TrackBar1Exit();
    QTRY_COMPARE_WITH_TIMEOUT(currentText(), QStringLiteral("four"), 30000);

    // The page's "Stop" goes back to the beginning; the menu's "Stop the music" stays.
    page_->Button134Click();
    QTRY_COMPARE_WITH_TIMEOUT(currentText(), QStringLiteral("one"), 30000);
    QCOMPARE(page_->LyricIndex, 0);
    QVERIFY(page_->MediaPlayer1->position() < 500);
    page_->StopMusicClick();
}

void PlayerPulseTest::threeTracksByLoopAndRepeat()
{
    const QStringList three = {QStringLiteral("t1.mp3"), QStringLiteral("t2.mp3"), QStringLiteral("t3.mp3")};
    int ends = 0;
    // The counter goes with this case, also when a check of it fails half-way.
    QObject counting;
    connect(page_->MediaPlayer1, &sound::MediaPlayer::endOfMedia, &counting, [&ends] { ++ends; });

    // Loop off, Repeat off: after the third track playing ends.
    started_.clear();
    playRow(1);
    QTRY_COMPARE_WITH_TIMEOUT(ends, 3, 60000);
    QCOMPARE(started_, three);
    QTest::qWait(1500);
    QCOMPARE(started_, three);
    QCOMPARE(page_->MediaPlayer1->mode(), sound::MediaPlayer::Mode::Stopped);
    QCOMPARE(DataM->playQuery.currentRow(), 3);
    // The last track had no lyric file.
    QCOMPARE(page_->LyricLabels[2]->text(), QStringLiteral("The song have not lyrics file"));

    // Moving the current row while a track plays: the row after the new one comes next.
    started_.clear();
    ends = 0;
    playRow(1);
    DataM->playQuery.setCurrentRow(2);
    QTRY_COMPARE_WITH_TIMEOUT(ends, 2, 60000);
    QCOMPARE(started_, QStringList({QStringLiteral("t1.mp3"), QStringLiteral("t3.mp3")}));
    QCOMPARE(page_->MediaPlayer1->mode(), sound::MediaPlayer::Mode::Stopped);

    // Loop on: the first row follows the last.
    ConfigPlayLoop = QStringLiteral("1");
    started_.clear();
    playRow(2);
    QTRY_COMPARE_WITH_TIMEOUT(started_.size(), 3, 60000);
    QCOMPARE(started_, QStringList({QStringLiteral("t2.mp3"), QStringLiteral("t3.mp3"), QStringLiteral("song.mp3")}));
    QCOMPARE(DataM->playQuery.currentRow(), 0);
    page_->StopMusicClick();

    // Repeat on: the same track again, whatever Loop says.
    ConfigPlayRepeat = QStringLiteral("1");
    started_.clear();
    ends = 0;
    playRow(3);
    QTRY_COMPARE_WITH_TIMEOUT(started_.size(), 3, 60000);
    QCOMPARE(started_, QStringList(3, QStringLiteral("t3.mp3")));
    QCOMPARE(DataM->playQuery.currentRow(), 3);
    page_->StopMusicClick();
    QCOMPARE(page_->MediaPlayer1->mode(), sound::MediaPlayer::Mode::Stopped);
    ConfigPlayRepeat = QStringLiteral("0");
    ConfigPlayLoop = QStringLiteral("0");
}

void PlayerPulseTest::everyFormatOfThePlaySettingsPlays()
{
    const QString wma = dir_.filePath(QStringLiteral("tone.wma"));
    const QString midi = dir_.filePath(QStringLiteral("notes.mid"));
    const QString wav = dir_.filePath(QStringLiteral("tone.wav"));
    QVERIFY(makeWma(wma, 2.5));
    writeBytes(midi, midiNotes());
    QVERIFY(makeWav(wav, 2));
    writeBytes(dir_.filePath(QStringLiteral("stub.CDA")), cdaStub());
    writeBytes(dir_.filePath(QStringLiteral("broken.wav")), "no sound in here, only words");
    QDir(dir_.path()).mkdir(QStringLiteral("lists"));
    writeBytes(dir_.filePath(QStringLiteral("lists/two.m3u")),
               "#EXTM3U\r\n#EXTINF:2,tone\r\n..\\tone.wma\r\n\r\n" + midi.toUtf8() + "\r\n");
    // Each failing row is followed by one that plays, so that its status text stays a while.
    const QStringList rows = {wma,
                              midi,
                              dir_.filePath(QStringLiteral("stub.CDA")),
                              wav,
                              dir_.filePath(QStringLiteral("broken.wav")),
                              dir_.filePath(QStringLiteral("lists/two.m3u"))};
    for (const QString &file : rows)
        QVERIFY(AddFileToLibrary(DataM->ADOConnection1, file, QStringLiteral("Music")));
    ConfigAudioKinds = QStringLiteral(".MP3;.WMA;.MID;.MIDI;.m3u;.CDA;.WAV");
    page_->BuildPlayList();
    QCOMPARE(DataM->playQuery.RecordCount(), 4 + int(rows.size()));

    // Which track plays, how loud the sink's monitor is while it plays (after it has settled),
    // and the status texts, sampled as the tracks follow one another from the WMA row on.
    MonitorRecorder recorder;
    QVERIFY(recorder.start());
    started_.clear();
    QList<int> peaks;
    QStringList statuses;
    QElapsedTimer sinceStart;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        if (statuses.isEmpty() || statuses.last() != frame_->statusText())
            statuses << frame_->statusText();
        const int peak = recorder.takePeak();
        while (peaks.size() < started_.size()) {
            peaks << 0;
            sinceStart.start();
        }
        if (!peaks.isEmpty() && sinceStart.elapsed() > 500
            && page_->MediaPlayer1->mode() == sound::MediaPlayer::Mode::Playing)
            peaks.last() = std::max(peaks.last(), peak);
    });
    sampler.start(50);
    playRow(4);
    // The broken file starts and fails; the stub never starts.
    const QString broken = QStringLiteral("broken.wav");
    const QStringList played = {QStringLiteral("tone.wma"), QStringLiteral("notes.mid"),
                                QStringLiteral("tone.wav"), broken,
                                QStringLiteral("tone.wma"), QStringLiteral("notes.mid")};
    QTRY_COMPARE_WITH_TIMEOUT(started_, played, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(page_->MediaPlayer1->mode(), sound::MediaPlayer::Mode::Stopped, 60000);
    sampler.stop();
    QCOMPARE(DataM->playQuery.currentRow(), DataM->playQuery.RecordCount() - 1);
    // Silence is 0; the synthesizer plays softer than the tones.
    QString loudness;
    for (int i = 0; i < played.size(); ++i)
        loudness += played[i] + QLatin1Char(' ') + QString::number(peaks.value(i)) + QLatin1Char(';');
    for (int i = 0; i < played.size(); ++i) {
        if (played[i] != broken)
            QVERIFY2(peaks.value(i) >= 100, qPrintable(loudness));
    }
    QVERIFY2(statuses.contains(CdStubText(QStringLiteral("stub.CDA"))), qPrintable(statuses.join(QLatin1Char('|'))));
    const QString unplayable = UnplayableText(broken, {});
    const auto reason = std::find_if(statuses.begin(), statuses.end(),
                                     [&](const QString &text) { return text.startsWith(unplayable); });
    QVERIFY2(reason != statuses.end() && reason->size() > unplayable.size(), qPrintable(statuses.join(QLatin1Char('|'))));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    PlayerPulseTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "player_pulse_test.moc"
