// The media player's backend: a QMediaPlayer with an attached output.

#include "platform/sound/engine/SoundModule.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include <memory>

namespace soundengine {
namespace {

// Passes the signals of one QMediaPlayer on as the three events. The difficulty is lifetime: a
// handler may destroy this backend while it runs, so the events and the count of running handlers
// live in a shared State, and the destructor uses that count to choose how the player goes.
class QtMediaBackend final : public sound::MediaBackend {
public:
    explicit QtMediaBackend(Events events) : player_(new QMediaPlayer), state_(std::make_shared<State>())
    {
        // Without an attached output the GStreamer backend plays nothing and reports no end.
        player_->setAudioOutput(new QAudioOutput(player_));
        state_->events = std::move(events);
        // The handlers hold the state themselves: they may destroy this backend while they run.
        QMediaPlayer *player = player_;
        // Each connected lambda keeps its own reference to the state, so the events outlast the
        // backend until the handler returns. A count is needed rather than a flag, since a handler
        // can call into the player and set off another event inside the first.
        auto tell = [state = state_](const std::function<void(const Events &)> &what) {
            ++state->running;
            what(state->events);
            --state->running;
        };
        QObject::connect(player, &QMediaPlayer::durationChanged, player, [tell](qint64 duration) {
            tell([duration](const Events &on) {
                if (on.lengthChanged)
                    on.lengthChanged(duration);
            });
        });
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                         [tell, player](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::InvalidMedia) {
                                 // Bad media can be reported both here and through errorOccurred,
                                 // so failed may come twice for one file; MediaPlayer::fail acts
                                 // on the first only.
                                 const QString reason = player->errorString();
                                 tell([reason](const Events &on) {
                                     if (on.failed)
                                         on.failed(reason);
                                 });
                             } else if (status == QMediaPlayer::EndOfMedia) {
                                 tell([](const Events &on) {
                                     if (on.endOfMedia)
                                         on.endOfMedia();
                                 });
                             }
                         });
        QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                         [tell](QMediaPlayer::Error error, const QString &text) {
                             if (error == QMediaPlayer::NoError)
                                 return;
                             tell([text](const Events &on) {
                                 if (on.failed)
                                     on.failed(text);
                             });
                         });
    }

    ~QtMediaBackend() override
    {
        // Comes before stop(), whose signals would otherwise still reach the owner's events during
        // destruction.
        QObject::disconnect(player_, nullptr, player_, nullptr);
        player_->stop();
        // From within one of the player's own signals it goes once that has returned.
        if (state_->running)
            player_->deleteLater();
        else
            delete player_;
    }

    void setSource(const QString &fileName) override
    {
        // Local paths become file URLs, and source() turns them back, which lets MediaPlayer::open
        // compare the result with an absolute path and skip setting the same file again.
        player_->setSource(fileName.isEmpty() ? QUrl() : QUrl::fromLocalFile(fileName));
    }
    QString source() const override { return player_->source().toLocalFile(); }
    bool hasError() const override { return player_->error() != QMediaPlayer::NoError; }
    void play() override { player_->play(); }
    void pause() override { player_->pause(); }
    void stop() override { player_->stop(); }
    void setPosition(qint64 milliseconds) override { player_->setPosition(milliseconds); }
    qint64 position() const override { return player_->position(); }
    qint64 duration() const override { return player_->duration(); }

private:
    // Shared by the backend and its signal handlers, whichever lasts longer.
    struct State {
        Events events;
        int running = 0;  // handlers under way
    };

    // A plain pointer without a parent, because the destructor must choose between delete and
    // deleteLater.
    QMediaPlayer *player_;
    std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<sound::MediaBackend> makeMediaBackend(sound::MediaBackend::Events events)
{
    // Called before the player is constructed, the same order that playbackContext keeps for the
    // rings.
    selectMediaBackend();
    return std::make_unique<QtMediaBackend>(std::move(events));
}

}  // namespace soundengine
