#pragma once
// The music player: one audio file at a time, opened, played, paused and resumed, stopped,
// positioned and measured in milliseconds, with a notice when it has played to its end. It lives
// on the GUI thread and plays through the sound engine's media player (SoundEngine.h).
//
// "Stop" keeps the position (a later play goes on from there); opening the file that is already
// open puts it back to its beginning. Errors of the media (a file that is no sound, a missing
// decoder, a missing output) never raise: the player stops and says why, once per opened file.
//
// The engine's player (and with it the engine and its plugins) is made when the first file is
// opened: a session that never plays loads none of them.

#include <QObject>
#include <QString>

#include <memory>

namespace sound {

class MediaBackend;

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Closed, Stopped, Playing, Paused };

    explicit MediaPlayer(QObject *parent = nullptr);
    ~MediaPlayer() override;

    // Sets the file and opens it, stopped at its beginning; false when it is no file. Without a
    // sound engine the file opens and then fails.
    bool open(const QString &fileName);
    void close();
    const QString &fileName() const { return fileName_; }
    bool isOpen() const { return mode_ != Mode::Closed; }
    Mode mode() const { return mode_; }

    // Plays from the current position.
    void play();
    void pause();
    void resume();
    void stop();
    void seek(qint64 milliseconds);
    qint64 position() const;
    // 0 until the media has told its length.
    qint64 length() const;

signals:
    void started();
    void lengthChanged(qint64 milliseconds);
    // The file has played to its end; the player is stopped there.
    void endOfMedia();
    // The opened file `fileName` cannot be played; the player is stopped.
    void failed(const QString &fileName, const QString &reason);

private:
    // A fresh backend, at the first opened file and after a failure; null without an engine.
    void makeBackend();
    void fail(const QString &reason);

    std::unique_ptr<MediaBackend> player_;
    QString fileName_;
    Mode mode_ = Mode::Closed;
    bool failed_ = false;
};

}  // namespace sound
