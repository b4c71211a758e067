#include "platform/sound/MediaPlayer.h"

#include "platform/sound/Sound.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace sound {

MediaPlayer::MediaPlayer(QObject *parent) : QObject(parent) {}

MediaPlayer::~MediaPlayer()
{
    if (player_)
        player_->stop();
}

void MediaPlayer::makePlayer()
{
    if (player_)
        return;
    SelectMediaBackend();
    makeBackend();
}

void MediaPlayer::makeBackend()
{
    player_ = new QMediaPlayer(this);
    // Without an attached output the GStreamer backend plays nothing and reports no end.
    output_ = new QAudioOutput(player_);
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::durationChanged, this, &MediaPlayer::lengthChanged);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia) {
            fail(player_->errorString());
            return;
        }
        if (status != QMediaPlayer::EndOfMedia || mode_ != Mode::Playing)
            return;
        mode_ = Mode::Stopped;
        emit endOfMedia();
    });
    connect(player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString &text) {
                if (error != QMediaPlayer::NoError)
                    fail(text);
            });
}

void MediaPlayer::fail(const QString &reason)
{
    if (mode_ == Mode::Closed || failed_)
        return;
    failed_ = true;
    if (mode_ == Mode::Playing)
        player_->pause();
    mode_ = Mode::Stopped;
    emit failed(fileName_, reason.isEmpty() ? QStringLiteral("no decoder takes this file") : reason);
}

bool MediaPlayer::open(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return false;
    makePlayer();
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (failed_ || player_->error() != QMediaPlayer::NoError) {
        // After a failure the backend plays the next file silently: a fresh one takes over.
        // (The old one goes later: this may run inside one of its own signals.)
        player_->disconnect(this);
        player_->stop();
        player_->deleteLater();
        makeBackend();
    }
    fileName_ = fileName;
    mode_ = Mode::Stopped;
    failed_ = false;
    if (player_->source() == url) {
        player_->stop();
    } else {
        // From a stopped backend: a new file set while the last one was paused stays silent.
        player_->stop();
        player_->setSource(url);
    }
    return true;
}

void MediaPlayer::close()
{
    if (player_) {
        player_->stop();
        player_->setSource(QUrl());
    }
    fileName_.clear();
    mode_ = Mode::Closed;
}

void MediaPlayer::play()
{
    if (mode_ == Mode::Closed)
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
    if (mode_ != Mode::Closed)
        player_->setPosition(std::max<qint64>(0, milliseconds));
}

qint64 MediaPlayer::position() const
{
    return mode_ == Mode::Closed ? 0 : player_->position();
}

qint64 MediaPlayer::length() const
{
    return mode_ == Mode::Closed ? 0 : std::max<qint64>(0, player_->duration());
}

}  // namespace sound
