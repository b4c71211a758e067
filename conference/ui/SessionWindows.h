#pragma once
// The windows that ShowSessionWindow places and shows for a session: the call window and the
// chat window. Each holds its client (not owned) and its session (owned until the session ends).
// The call window records the last session state it was told of; a non-zero state means an
// audio-video call is in progress.

#include "conference/rtc/RtcClient.h"

#include <QDialog>

#include <memory>

class CCallDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCallDlg(QWidget *parent = nullptr);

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

    // The call is over: idle again, the session let go, the window hidden and destroyed. The
    // next call gets a new window.
    void EndCall();

signals:
    void callEnded();

private:
    CRtcClient *client_ = nullptr;
    std::shared_ptr<CRtcSession> session_;
    int sessionState_ = 0;
    int levels_[2] = {0, 0};
};

class CChatDlg : public QDialog {
    Q_OBJECT
public:
    explicit CChatDlg(QWidget *parent = nullptr);

    void SetClient(CRtcClient *client) { client_ = client; }
    // A new chat session replaces the one held.
    void SetSession(std::shared_ptr<CRtcSession> session) { session_ = std::move(session); }
    const std::shared_ptr<CRtcSession> &session() const { return session_; }

    void ShowIncoming(const CRtcParticipant &participant, const QString &header, const QString &body);
    void ShowStatus(const CRtcParticipant &participant, int status);

private:
    CRtcClient *client_ = nullptr;
    std::shared_ptr<CRtcSession> session_;
};
