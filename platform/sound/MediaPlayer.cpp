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
    player_ = new QMediaPlayer(this);
    // Without an attached output the GStreamer backend plays nothing and reports no end.
    output_ = new QAudioOutput(player_);
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::durationChanged, this, &MediaPlayer::lengthChanged);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status != QMediaPlayer::EndOfMedia || mode_ != Mode::Playing)
            return;
        mode_ = Mode::Stopped;
        emit endOfMedia();
    });
}

bool MediaPlayer::open(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return false;
    makePlayer();
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (player_->source() == url)
        player_->stop();
    else
        player_->setSource(url);
    fileName_ = fileName;
    mode_ = Mode::Stopped;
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
