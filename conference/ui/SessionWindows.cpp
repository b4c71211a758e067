#include "conference/ui/SessionWindows.h"

#include <QFont>

CCallDlg::CCallDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CCallDlg"));
    setWindowTitle(QStringLiteral("Video and audio request"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(QFont(QStringLiteral("Arial"), 9));
    resize(480, 300);
}

void CCallDlg::SetClient(CRtcClient *client)
{
    client_ = client;
}

void CCallDlg::SetSession(std::shared_ptr<CRtcSession> session)
{
    session_ = std::move(session);
}

void CCallDlg::OnClientChange(int) {}

void CCallDlg::OnMediaChange(int mediaType, int mediaEventType, int)
{
    const bool video = mediaType == rtc::RTCMT_VIDEO_SEND || mediaType == rtc::RTCMT_VIDEO_RECEIVE ||
                       mediaType == rtc::RTCMT_T120_SENDRECV;
    if (video && mediaEventType == rtc::RTCMET_STOPPED)
        EndCall();
}

void CCallDlg::SetLevel(int direction, int percent)
{
    if (direction == rtc::RTCAD_SPEAKER || direction == rtc::RTCAD_MICROPHONE)
        levels_[direction] = percent;
}

int CCallDlg::level(int direction) const
{
    return direction == rtc::RTCAD_SPEAKER || direction == rtc::RTCAD_MICROPHONE ? levels_[direction] : 0;
}

void CCallDlg::EndCall()
{
    sessionState_ = 0;
    session_.reset();
    hide();
    emit callEnded();
    deleteLater();
}

CChatDlg::CChatDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CChatDlg"));
    setWindowTitle(QStringLiteral("Text chat"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(QFont(QStringLiteral("Arial"), 9));
    resize(360, 320);
}

void CChatDlg::ShowIncoming(const CRtcParticipant &, const QString &, const QString &) {}

void CChatDlg::ShowStatus(const CRtcParticipant &, int) {}
