#pragma once
// The page "MP3 Player" (Panel15): the playlist DBGrid12 over playQuery (the library's audio
// rows), the player MediaPlayer1 with its position bar and time text, and the lyric display
// Panel28 with the title label and ten line labels. Tracks follow one another by the settings
// "Repeat" and "Loop"; an .m3u row plays the tracks it lists, one after another; a track that
// does not play (a .CDA stub, a file no decoder takes) says why in the status line and the next
// one follows. The current lyric line follows the play position.

#include "client/desk/Lyrics.h"
#include "client/desk/Playlist.h"

#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QTableView;
class TfrmSetPlay;
class TmainFrm;

namespace sound {
class MediaPlayer;
}

class PlayerPage : public QWidget {
    Q_OBJECT
public:
    PlayerPage(TmainFrm &frame, QWidget *parent);

    // The page's widgets are made at its first showing; make() makes them now (once). The
    // handlers that touch a widget make the page first.
    void make() const;

    QPushButton *Button119 = nullptr;  // "Add directory"
    QPushButton *Button120 = nullptr;  // "Add file"
    QPushButton *Button121 = nullptr;  // "Remove"
    QPushButton *Button175 = nullptr;  // "Clear"
    QLineEdit *Edit3 = nullptr;        // "Title"
    QPushButton *Button200 = nullptr;  // "Query"
    QPushButton *Button201 = nullptr;  // "All"
    QPushButton *Button132 = nullptr;  // "Play"
    QPushButton *Button133 = nullptr;  // "Pause"
    QPushButton *Button134 = nullptr;  // "Stop"
    QPushButton *Button135 = nullptr;  // "Set"
    QTableView *DBGrid12 = nullptr;
    QMenu *menu = nullptr;
    QSlider *TrackBar1 = nullptr;
    QLabel *LabelTime1 = nullptr;
    QFrame *Panel28 = nullptr;
    QLabel *LabelMP31 = nullptr;                          // the title label
    std::array<QLabel *, LyricBlockLines> LyricLabels{};  // LabelMP32 ... LabelMP311
    sound::MediaPlayer *MediaPlayer1 = nullptr;
    TfrmSetPlay *frmSetPlay = nullptr;  // made on first use, then kept

    PlayListQuery PlayListSQL;
    std::vector<LyricLine> LyricLines;
    int LyricIndex = -1;

    // The page entry.
    void Image25Click();
    // The playlist statement from the audio extensions, and the playlist opened with it.
    void BuildPlayList();
    void Button119Click();
    void Button120Click();
    void Button121Click();
    void Button175Click();
    void Button200Click();
    void Button201Click();
    // Play: the current row's file, from where the player stands.
    void Button132Click();
    void Button133Click();
    void Button134Click();
    void Button135Click();
    void ShareClick();
    void OpenFolderClick();
    // The tray and main menu's "Stop the music": stops where it is.
    void StopMusicClick();
    // The library's Open of an audio file: the page, the file played, its lyrics.
    void PlayLibraryFile(const QString &fileName);

    void LoadLyrics(const QString &audioFile);
    void ShowPlayTime();
    // The position timer (Timer2) and the lyric timer (Timer3).
    void Timer2Timer();
    void Timer3Timer();
    // The bar: entering it stops the position timer, leaving it starts it; a change seeks.
    void TrackBar1Enter();
    void TrackBar1Exit();
    void TrackBar1Change();
    // The end of a track.
    void MediaPlayer1Notify();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    bool made() const { return DBGrid12 != nullptr; }
    QString currentFile() const;
    // Plays a playlist row's file (or a list's tracks); `playTrack` one sound file.
    void startRow(const QString &rowFile);
    void playTrack(const QString &fileName);
    // The next track of the list or of the playlist, by "Loop"; false when playing ends.
    bool nextTrack();
    // The status line says why a track does not play; the next one follows, until every track
    // has failed in a row.
    void trackFailed(const QString &reason);
    void showLyricBlock();
    void lyricsFollowSeek();
    TmainFrm &frame_;
    bool lyricJump_ = false;
    QString rowFile_;         // the file of the row being played
    QStringList listTracks_;  // the tracks of an .m3u row, else empty
    int listIndex_ = 0;
    int failures_ = 0;  // tracks that failed since the last one played to its end
};
