#include "platform/sound/MediaPlayer.h"

#include "platform/sound/SoundEngine.h"

#include <QFileInfo>
#include <QPointer>

namespace sound {

MediaPlayer::MediaPlayer(QObject *parent) : QObject(parent)
{
}

MediaPlayer::~MediaPlayer() = default;

void MediaPlayer::makeBackend()
{
    player_.reset();
    Engine *source = engine();
    if (!source)
        return;
    // The events may come after this player is gone (the backend is destroyed later than its
    // owner on the way out of one of them): they go to a guarded pointer.
    QPointer<MediaPlayer> self(this);
    MediaBackend::Events events;
    events.lengthChanged = [self](qint64 milliseconds) {
        if (self)
            emit self->lengthChanged(milliseconds);
    };
    events.endOfMedia = [self] {
        if (!self || self->mode_ != Mode::Playing)
            return;
        self->mode_ = Mode::Stopped;
        emit self->endOfMedia();
    };
    events.failed = [self](const QString &reason) {
        if (self)
            self->fail(reason);
    };
    player_ = source->makeMediaBackend(std::move(events));
}

void MediaPlayer::fail(const QString &reason)
{
    if (mode_ == Mode::Closed || failed_)
        return;
    failed_ = true;
    if (mode_ == Mode::Playing && player_)
        player_->pause();
    mode_ = Mode::Stopped;
    emit failed(fileName_, reason.isEmpty() ? QStringLiteral("no decoder takes this file") : reason);
}

bool MediaPlayer::open(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return false;
    const QString absolute = info.absoluteFilePath();
    // After a failure the backend plays the next file silently: a fresh one takes over. (This may
    // run inside one of the old one's events; the backend ends them there.)
    if (!player_ || failed_ || player_->hasError())
        makeBackend();
    fileName_ = fileName;
    mode_ = Mode::Stopped;
    failed_ = false;
    if (!player_) {
        // As a backend's failure would: later, for this file.
        QMetaObject::invokeMethod(
            this,
            [this, fileName] {
                if (fileName_ == fileName && !player_)
                    fail(QStringLiteral("this installation has no sound engine"));
            },
            Qt::QueuedConnection);
        return true;
    }
    // From a stopped backend: a new file set while the last one was paused stays silent.
    player_->stop();
    if (player_->source() != absolute)
        player_->setSource(absolute);
    return true;
}

void MediaPlayer::close()
{
    if (player_) {
        player_->stop();
        player_->setSource(QString());
    }
    fileName_.clear();
    mode_ = Mode::Closed;
}

void MediaPlayer::play()
{
    if (mode_ == Mode::Closed || !player_)
        return;
    // At its end the backend starts the file again from its beginning.
    player_->play();
    mode_ = Mode::Playing;
    emit started();
}

void MediaPlayer::pause()
{
    if (mode_ != Mode::Playing)
        return;
    player_->pause();
    mode_ = Mode::Paused;
}

void MediaPlayer::resume()
{
    if (mode_ != Mode::Paused)
        return;
    player_->play();
    mode_ = Mode::Playing;
}

void MediaPlayer::stop()
{
    if (mode_ == Mode::Closed)
        return;
    // The backend's own stop goes back to the beginning; this one stays where it is.
    if (mode_ == Mode::Playing)
        player_->pause();
    mode_ = Mode::Stopped;
}

void MediaPlayer::seek(qint64 milliseconds)
{
    if (mode_ != Mode::Closed && player_)
        player_->setPosition(std::max<qint64>(0, milliseconds));
}

qint64 MediaPlayer::position() const
{
    return mode_ == Mode::Closed || !player_ ? 0 : player_->position();
}

qint64 MediaPlayer::length() const
{
    return mode_ == Mode::Closed || !player_ ? 0 : std::max<qint64>(0, player_->duration());
}

}  // namespace sound
