#pragma once
// The windows that ShowSessionWindow places and shows for a session: the call window and the
// chat window. Each holds its client (not owned) and its session (owned until the session ends).
// The call window records the last session state it was told of; a non-zero state means an
// audio-video call is in progress.

#include "conference/rtc/RtcClient.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QSlider;

// A black area into which the engine draws a picture, through a native window of its own inside
// the area (`surfaceOf`), which the area clips whatever size the engine gives its drawing. The
// engine draws a picture at its own size, so each area has the size of what it shows: the far
// side's picture (CIF) and the local preview at a quarter of it.
QWidget *videoArea(QWidget *parent, const QString &name, QSize size);
WId surfaceOf(QWidget *area);
// The surface's window when it has been made, else 0 (a window about to go makes none).
WId existingSurfaceOf(QWidget *area);

// "Video and audio request": the far side's picture and the local preview, a level meter, a
// volume slider (applied when the user lets go of it) and a mute box for the speaker and the
// microphone, and "Disconnect". Esc does nothing and there is no close box.
class CCallDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCallDlg(QWidget *parent = nullptr);
    ~CCallDlg() override;

    void SetClient(CRtcClient *client);
    void SetSession(std::shared_ptr<CRtcSession> session);
    const std::shared_ptr<CRtcSession> &session() const { return session_; }

    void SetSessionState(int state) { sessionState_ = state; }
    int GetSessionState() const { return sessionState_; }

    void OnClientChange(int clientEventType);
    void OnMediaChange(int mediaType, int mediaEventType, int reason);
    // Direction 0 is the speaker, 1 the microphone; other directions change nothing.
    void SetLevel(int direction, int percent);
    int level(int direction) const;

    // Handlers of the controls.
    void OnSpeakerVolume();
    void OnMicrophoneVolume();
    void OnSpeakerMute();
    void OnMicrophoneMute();
    void OnOK();

    bool RefreshAudioControls();
    bool ShowVideo(rtc::VideoDevice device, bool show);
    bool remoteVideoShown() const { return RemoteVideoShown; }
    bool localVideoShown() const { return LocalVideoShown; }

    // The call is over: idle again, the session let go, the window hidden and destroyed. The
    // next call gets a new window.
    void EndCall();

signals:
    void callEnded();

protected:
    void reject() override {}

private:
    struct AudioRow {
        QCheckBox *mute = nullptr;
        QProgressBar *meter = nullptr;
        QSlider *volume = nullptr;
    };
    void ApplyVolume(rtc::AudioDevice device, int value);
    void ApplyMute(rtc::AudioDevice device);
    AudioRow *row(int direction);
    void releaseVideoWindows();

    // The main dialog's client, which may go before the window does (the engine's clean-up).
    QPointer<CRtcClient> client_;
    std::shared_ptr<CRtcSession> session_;
    int sessionState_ = 0;
    AudioRow rows_[2];
    QWidget *remoteArea_ = nullptr;
    QWidget *localArea_ = nullptr;
    bool RemoteVideoShown = false;
    bool LocalVideoShown = false;
    // Levels fall back to silence when no level has been reported for a while (no audio
    // arrives, the far side muted, the call stalled).
    QTimer levelDecay_;
    qint64 lastLevelMs_[2] = {0, 0};
};

// "Text chat" with one colleague: the message lines, the input box, "Send", "Clear", "Close"
// and the typing notice of the far side. Our own typing is sent as composing state.
class CChatDlg : public QDialog {
    Q_OBJECT
public:
    explicit CChatDlg(QWidget *parent = nullptr);

    void SetClient(CRtcClient *client) { client_ = client; }
    // A new chat session replaces the one held; the typing notice of the old one goes.
    void SetSession(std::shared_ptr<CRtcSession> session);
    const std::shared_ptr<CRtcSession> &session() const { return session_; }
    // The identity shown for a message: the contact list's entry for the address it came from,
    // its participant's Source (empty when the address is not listed).
    void SetContactNamer(std::function<QString(const QString &uri)> namer) { namer_ = std::move(namer); }
    // The text that names the local user at the front of every sent body.
    void SetLocalDisplayName(const QString &name) { localDisplayName_ = name; }

    void ShowIncoming(const CRtcParticipant &participant, const QString &header, const QString &body);
    void ShowStatus(const CRtcParticipant &participant, int status);

    void OnSend();
    void OnClear();
    void OnOK();

    QStringList lines() const;
    QString statusText() const;

protected:
    void reject() override {}

private:
    void EchoOwnMessage(const QString &text);
    void appendMessage(const QString &who, const QString &text);
    void OnInputChanged();

    CRtcClient *client_ = nullptr;
    std::shared_ptr<CRtcSession> session_;
    std::function<QString(const QString &)> namer_;
    QString localDisplayName_;
    QListWidget *messages_ = nullptr;
    QPlainTextEdit *input_ = nullptr;
    QLabel *status_ = nullptr;
};
