#include "platform/sound/engine/SoundModule.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>

namespace soundengine {
namespace {

// Until the player knows the length of its file it gets this long to load it; afterwards the
// length and the margin.
constexpr int LoadTimeoutMs = 5000;
constexpr int EndMarginMs = 3000;
// The caller's own bound, should the playback thread itself stop answering.
constexpr auto CallerTimeout = std::chrono::seconds(60);

// The playback thread and the object whose thread affinity the media objects share.
struct PlaybackThread {
    QThread thread;
    QObject *context = nullptr;
};

std::mutex threadMutex;
PlaybackThread *playback = nullptr;

void stopPlaybackThread()
{
    PlaybackThread *stopping = nullptr;
    {
        std::lock_guard lock(threadMutex);
        stopping = playback;
        playback = nullptr;
    }
    if (!stopping)
        return;
    // Deleting the context ends every playback still running; each waiting caller gets false.
    QMetaObject::invokeMethod(
        stopping->context, [context = stopping->context] { delete context; }, Qt::BlockingQueuedConnection);
    stopping->thread.quit();
    stopping->thread.wait();
    delete stopping;
}

// Started on first use; stopped when the application object goes away, while Qt still works.
QObject *playbackContext()
{
    std::lock_guard lock(threadMutex);
    if (playback)
        return playback->context;
    if (!QCoreApplication::instance())
        return nullptr;
    selectMediaBackend();
    playback = new PlaybackThread;
    playback->thread.setObjectName(QStringLiteral("sound"));
    playback->context = new QObject;
    playback->context->moveToThread(&playback->thread);
    playback->thread.start();
    qAddPostRoutine(stopPlaybackThread);
    return playback->context;
}

// One playback: the caller's promise is kept exactly once, also when the player is destroyed
// before it reported anything.
struct Job {
    std::promise<bool> done;
    bool finished = false;

    void finish(bool played)
    {
        if (finished)
            return;
        finished = true;
        done.set_value(played);
    }
};

bool outputAvailable()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

// Runs on the playback thread.
void startPlayback(QObject *context, const QString &fileName, const std::shared_ptr<Job> &job)
{
    if (!outputAvailable()) {
        job->finish(false);
        return;
    }
    auto *player = new QMediaPlayer(context);
    // Without an attached output the GStreamer backend plays nothing and reports no end.
    auto *output = new QAudioOutput(player);
    player->setAudioOutput(output);
    auto *watchdog = new QTimer(player);
    watchdog->setSingleShot(true);

    auto end = [player, job](bool played) {
        if (job->finished)
            return;
        job->finish(played);
        player->stop();
        player->deleteLater();
    };
    QObject::connect(player, &QObject::destroyed, [job] { job->finish(false); });
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [end](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            end(true);
        else if (status == QMediaPlayer::InvalidMedia)
            end(false);
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, [end] { end(false); });
    QObject::connect(player, &QMediaPlayer::durationChanged, watchdog, [watchdog](qint64 duration) {
        if (duration > 0)
            watchdog->start(int(std::min<qint64>(duration, qint64(10) * 60 * 1000)) + EndMarginMs);
    });
    QObject::connect(watchdog, &QTimer::timeout, player, [end] { end(false); });
    watchdog->start(LoadTimeoutMs);
    player->setSource(QUrl::fromLocalFile(fileName));
    player->play();
}

}  // namespace

bool playAndWait(const QString &fileName)
{
    QObject *context = playbackContext();
    if (!context)
        return false;
    auto job = std::make_shared<Job>();
    std::future<bool> played = job->done.get_future();
    if (!QMetaObject::invokeMethod(
            context, [context, fileName, job] { startPlayback(context, fileName, job); }, Qt::QueuedConnection))
        return false;
    if (played.wait_for(CallerTimeout) != std::future_status::ready)
        return false;
    return played.get();
}

bool hasAudioOutput()
{
    QObject *context = playbackContext();
    if (!context)
        return false;
    auto job = std::make_shared<Job>();
    std::future<bool> available = job->done.get_future();
    QMetaObject::invokeMethod(
        context, [job] { job->finish(outputAvailable()); }, Qt::QueuedConnection);
    if (available.wait_for(CallerTimeout) != std::future_status::ready)
        return false;
    return available.get();
}

}  // namespace soundengine
