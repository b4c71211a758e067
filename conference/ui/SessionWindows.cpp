/*
 * Builds the call dialog and the chat dialog and drives them from the engine's events. A call
 * dialog is given a client and a session; media events then attach or hide the pictures through
 * ShowVideo, client events read the audio controls again, and reported levels move the meters. A
 * media stop leads to EndCall, which makes the engine let go of the video windows while they still
 * exist, then drops the session. In a chat, typed text is cut, echoed and sent behind the local
 * user's name, and an incoming body is split back into name and text. Both dialogs end with
 * deleteLater, so a plain pointer to one must not outlive that.
 */
#include "conference/ui/SessionWindows.h"

#include "conference/contacts/Contacts.h"
#include "platform/ansi/Ansi.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Full scale of the client's volume as the sliders show it; a page step is a tenth of it, 6553.
constexpr int VolumeMax = 65535;
// A meter with no new level for this long shows silence.
constexpr int LevelHoldMs = 1000;
// What a message may hold: the input box takes 256 characters, and 255 bytes (GBK) travel.
constexpr int InputLimit = 256;
// With two-byte GBK characters 127 fit in 254 bytes; a 128th would need 256 and is left out.
constexpr int TextBytes = 255;

}  // namespace

// The surface is found again by its name, the area's name plus "Surface". Renaming the area
// afterwards would make surfaceOf and existingSurfaceOf fall back to the area's own window.
QWidget *videoArea(QWidget *parent, const QString &name, QSize size)
{
    auto *area = new QWidget(parent);
    area->setObjectName(name);
    area->setAccessibleName(name);
    area->setFixedSize(size);
    // Without this the palette's black would not be painted, and the area would show its parent's
    // background until a picture comes.
    area->setAutoFillBackground(true);
    QPalette p = area->palette();
    p.setColor(QPalette::Window, Qt::black);
    area->setPalette(p);
    // The engine draws the picture into a window of its own inside the area; the area's own
    // window clips it, whatever size the engine gives its drawing.
    area->setAttribute(Qt::WA_NativeWindow);
    // Keeps Qt from turning the dialog's other parent widgets into native windows just because
    // this one is native.
    area->setAttribute(Qt::WA_DontCreateNativeAncestors);
    auto *surface = new QWidget(area);
    surface->setObjectName(name + QStringLiteral("Surface"));
    surface->setGeometry(0, 0, size.width(), size.height());
    surface->setAttribute(Qt::WA_NativeWindow);
    return area;
}

// winId() creates the native window when there is none yet, so this works for an area that is
// still hidden, as the local one is when SetClient asks for it.
WId surfaceOf(QWidget *area)
{
    auto *surface = area->findChild<QWidget *>(area->objectName() + QStringLiteral("Surface"));
    return surface ? surface->winId() : area->winId();
}

// For the release paths: internalWinId() only reads the handle, so a dialog being torn down does
// not create a window just to give it up.
WId existingSurfaceOf(QWidget *area)
{
    auto *surface = area->findChild<QWidget *>(area->objectName() + QStringLiteral("Surface"));
    return surface ? surface->internalWinId() : area->internalWinId();
}

namespace {

// Buttons in a QDialog are auto-default unless told otherwise, and a focused one would then take
// Enter. With that off, Enter goes to the button marked with setDefault.
QPushButton *dialogButton(QWidget *parent, const QString &text, const QString &name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// --- CCallDlg ------------------------------------------------------------------------------------

CCallDlg::CCallDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CCallDlg"));
    setWindowTitle(QStringLiteral("Video and audio request"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(QFont(QStringLiteral("Arial"), 9));

    auto *layout = new QVBoxLayout(this);
    auto *video = new QGridLayout;
    video->addWidget(new QLabel(QStringLiteral("Remote"), this), 0, 0);
    video->addWidget(new QLabel(QStringLiteral("Local"), this), 0, 1);
    remoteArea_ = videoArea(this, QStringLiteral("Video1032"), QSize(352, 288));
    localArea_ = videoArea(this, QStringLiteral("Video1033"), QSize(176, 144));
    video->addWidget(remoteArea_, 1, 0, Qt::AlignTop);
    video->addWidget(localArea_, 1, 1, Qt::AlignTop);
    // The local picture shows once video send has started; a call without it never shows it.
    // Its place is kept, so the window placed at the screen's edge stays there.
    QSizePolicy keep = localArea_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    localArea_->setSizePolicy(keep);
    localArea_->hide();
    video->setRowStretch(1, 1);
    layout->addLayout(video);

    // One row per device: its label, meter, "Volume" slider and "Mute" box.
    auto *audio = new QGridLayout;
    // The device value is also the index into rows_, which has two places, so it must be 0 or 1.
    // The four numbers serve only as parts of the widgets' object names.
    const struct {
        int device, label, meter, slider, mute;
        const char *text;
    } devices[] = {
        {rtc::RTCAD_SPEAKER, 1009, 1007, 1011, 1013, "Speaker"},
        {rtc::RTCAD_MICROPHONE, 1008, 1010, 1012, 1014, "Microphone"},
    };
    int line = 0;
    for (const auto &d : devices) {
        AudioRow &r = rows_[d.device];
        auto *label = new QLabel(QString::fromLatin1(d.text), this);
        label->setObjectName(QStringLiteral("Static%1").arg(d.label));
        r.meter = new QProgressBar(this);
        r.meter->setObjectName(QStringLiteral("Progress%1").arg(d.meter));
        r.meter->setAccessibleName(r.meter->objectName());
        r.meter->setRange(0, 100);
        r.meter->setValue(0);
        r.meter->setTextVisible(false);
        r.volume = new QSlider(Qt::Horizontal, this);
        r.volume->setObjectName(QStringLiteral("Slider%1").arg(d.slider));
        r.volume->setAccessibleName(r.volume->objectName());
        r.volume->setRange(0, VolumeMax);
        r.volume->setPageStep(VolumeMax / 10);
        r.mute = new QCheckBox(QStringLiteral("Mute"), this);
        r.mute->setObjectName(QStringLiteral("Check%1").arg(d.mute));
        r.mute->setAccessibleName(r.mute->objectName());
        audio->addWidget(label, line, 0);
        audio->addWidget(r.meter, line, 1);
        audio->addWidget(r.mute, line, 2);
        audio->addWidget(new QLabel(QStringLiteral("Volume"), this), line + 1, 0);
        audio->addWidget(r.volume, line + 1, 1, 1, 2);
        line += 2;
    }
    layout->addLayout(audio);
    // sliderReleased comes from the user's drag and not from setValue, so RefreshAudioControls can
    // move the sliders without sending the volume back to the client.
    connect(rows_[rtc::RTCAD_SPEAKER].volume, &QSlider::sliderReleased, this, &CCallDlg::OnSpeakerVolume);
    connect(rows_[rtc::RTCAD_MICROPHONE].volume, &QSlider::sliderReleased, this, &CCallDlg::OnMicrophoneVolume);
    // A box's change applies at once, however it is made (a click, the keyboard, an assistive
    // tool); showing the client's own state applies what it already has.
    connect(rows_[rtc::RTCAD_SPEAKER].mute, &QCheckBox::toggled, this, &CCallDlg::OnSpeakerMute);
    connect(rows_[rtc::RTCAD_MICROPHONE].mute, &QCheckBox::toggled, this, &CCallDlg::OnMicrophoneMute);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *disconnect = dialogButton(this, QStringLiteral("Disconnect"), QStringLiteral("IDOK"));
    disconnect->setDefault(true);
    buttons->addWidget(disconnect);
    layout->addLayout(buttons);
    connect(disconnect, &QPushButton::clicked, this, &CCallDlg::OnOK);

    // Checking twice per hold time clears a meter between 1000 and 1500 ms after its last level.
    // With a level at 0 and ticks at 500, 1000 and 1500, the tick at 1000 still keeps it, as the
    // test asks for more than 1000.
    levelDecay_.setInterval(LevelHoldMs / 2);
    connect(&levelDecay_, &QTimer::timeout, this, [this] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (int d : {rtc::RTCAD_SPEAKER, rtc::RTCAD_MICROPHONE})
            if (now - lastLevelMs_[d] > LevelHoldMs)
                rows_[d].meter->setValue(0);
    });
    levelDecay_.start();
}

// A null client is accepted: the controls keep their state and no window is handed out.
void CCallDlg::SetClient(CRtcClient *client)
{
    client_ = client;
    RefreshAudioControls();
    // The local picture goes into the (still hidden) local area from the start of the call.
    if (client_)
        client_->setVideoWindow(rtc::RTCVD_PREVIEW, surfaceOf(localArea_));
}

// The session held before is let go without being terminated; ending it is up to OnOK or the far
// side.
void CCallDlg::SetSession(std::shared_ptr<CRtcSession> session)
{
    session_ = std::move(session);
}

// Guards rows_ against directions that come from outside: 0 and 1 give a row, others null.
CCallDlg::AudioRow *CCallDlg::row(int direction)
{
    return direction == rtc::RTCAD_SPEAKER || direction == rtc::RTCAD_MICROPHONE ? &rows_[direction] : nullptr;
}

// A device whose capability is missing is skipped and keeps its last shown state; that is no
// failure. False means no client, or a client that could not tell a value. If the microphone's
// query fails, the speaker's row has already been updated.
bool CCallDlg::RefreshAudioControls()
{
    if (!client_)
        return false;
    const int caps = client_->mediaCapabilities();
    const struct {
        rtc::AudioDevice device;
        int capability;
    } devices[] = {{rtc::RTCAD_SPEAKER, rtc::RTCMT_AUDIO_RECEIVE}, {rtc::RTCAD_MICROPHONE, rtc::RTCMT_AUDIO_SEND}};
    for (const auto &d : devices) {
        if (!(caps & d.capability))
            continue;
        bool muted = false;
        int volume = 0;
        if (!client_->audioMuted(d.device, &muted) || !client_->volume(d.device, &volume))
            return false;
        AudioRow &r = rows_[d.device];
        r.mute->setChecked(muted);
        // toggled fires only when the box really changes, so the slider's state is set here as
        // well for the case where the box already had the right value.
        r.volume->setEnabled(!muted);
        r.volume->setValue(volume);
    }
    return true;
}

void CCallDlg::ApplyVolume(rtc::AudioDevice device, int value)
{
    if (client_)
        client_->setVolume(device, value);
}

// Reads the box instead of taking a value, so it has to run after the box has changed, as it does
// from toggled.
void CCallDlg::ApplyMute(rtc::AudioDevice device)
{
    if (client_)
        client_->setAudioMuted(device, rows_[device].mute->isChecked());
}

void CCallDlg::OnSpeakerVolume()
{
    ApplyVolume(rtc::RTCAD_SPEAKER, rows_[rtc::RTCAD_SPEAKER].volume->value());
}

void CCallDlg::OnMicrophoneVolume()
{
    ApplyVolume(rtc::RTCAD_MICROPHONE, rows_[rtc::RTCAD_MICROPHONE].volume->value());
}

void CCallDlg::OnSpeakerMute()
{
    AudioRow &r = rows_[rtc::RTCAD_SPEAKER];
    r.volume->setEnabled(!r.mute->isChecked());
    ApplyMute(rtc::RTCAD_SPEAKER);
}

void CCallDlg::OnMicrophoneMute()
{
    AudioRow &r = rows_[rtc::RTCAD_MICROPHONE];
    r.volume->setEnabled(!r.mute->isChecked());
    ApplyMute(rtc::RTCAD_MICROPHONE);
}

// Attaches a picture when it is wanted and the client has the capability for it. The flags record
// what was attached, not what was asked for, and OnClientChange uses them to repeat the call. The
// local area is visible only while attached; the remote one stays in view even without a picture.
// With nothing to attach the result is true, and the engine's window is not released here:
// releaseVideoWindows does that.
bool CCallDlg::ShowVideo(rtc::VideoDevice device, bool show)
{
    if (!client_)
        return false;
    const int caps = client_->mediaCapabilities();
    bool attach = false;
    QWidget *area = nullptr;
    if (device == rtc::RTCVD_PREVIEW) {
        attach = show && (caps & rtc::RTCMT_VIDEO_SEND);
        LocalVideoShown = attach;
        area = localArea_;
        area->setVisible(attach);
    } else if (device == rtc::RTCVD_RECEIVE) {
        attach = show && (caps & rtc::RTCMT_VIDEO_RECEIVE);
        RemoteVideoShown = attach;
        area = remoteArea_;
        area->setVisible(true);
    } else {
        return false;
    }
    if (attach)
        return client_->setVideoWindow(device, surfaceOf(area));
    return true;
}

// Video send belongs to the local preview, video receive to the remote picture; T120 data has no
// picture and counts only when it stops. A stop of any of the three ends the whole call, while a
// failure only takes its picture away: a failed send hides the local area and the call goes on.
void CCallDlg::OnMediaChange(int mediaType, int mediaEventType, int)
{
    rtc::VideoDevice device;
    if (mediaType == rtc::RTCMT_VIDEO_SEND)
        device = rtc::RTCVD_PREVIEW;
    else if (mediaType == rtc::RTCMT_VIDEO_RECEIVE)
        device = rtc::RTCVD_RECEIVE;
    else if (mediaType != rtc::RTCMT_T120_SENDRECV)
        return;  // audio media change nothing here
    // Tested before the T120 return below, since a stopped T120 stream ends the call too.
    if (mediaEventType == rtc::RTCMET_STOPPED) {
        EndCall();
        return;
    }
    // For T120 no device was assigned above, so the code must not get as far as ShowVideo.
    if (mediaType == rtc::RTCMT_T120_SENDRECV)
        return;
    if (mediaEventType == rtc::RTCMET_STARTED)
        ShowVideo(device, true);
    else if (mediaEventType == rtc::RTCMET_FAILED)
        ShowVideo(device, false);
}

// After a device change the capabilities may differ, so both pictures go through ShowVideo again
// with their recorded state; one that was not shown stays off.
void CCallDlg::OnClientChange(int clientEventType)
{
    if (clientEventType == rtc::RTCCET_VOLUME_CHANGE) {
        RefreshAudioControls();
    } else if (clientEventType == rtc::RTCCET_DEVICE_CHANGE) {
        RefreshAudioControls();
        ShowVideo(rtc::RTCVD_PREVIEW, LocalVideoShown);
        ShowVideo(rtc::RTCVD_RECEIVE, RemoteVideoShown);
    }
}

// QProgressBar ignores a value outside its range, so without the clamp a level of 130 would leave
// the old reading standing instead of showing 100. The time stored here is what the decay timer
// compares with.
void CCallDlg::SetLevel(int direction, int percent)
{
    if (AudioRow *r = row(direction)) {
        r->meter->setValue(std::clamp(percent, 0, 100));
        lastLevelMs_[direction] = QDateTime::currentMSecsSinceEpoch();
    }
}

// Returns what the meter shows, so it drops to 0 once the decay timer has cleared it.
int CCallDlg::level(int direction) const
{
    return direction == rtc::RTCAD_SPEAKER || direction == rtc::RTCAD_MICROPHONE ? rows_[direction].meter->value() : 0;
}

// The session stays held after terminate, because the media events that lead to EndCall are still
// to come.
void CCallDlg::OnOK()
{
    // The window goes at once; it is destroyed when the call's media stop.
    if (session_)
        session_->terminate(rtc::RTCTR_NORMAL);
    hide();
}

// Covers a dialog destroyed without EndCall, for example with its parent. The areas are child
// widgets and still exist here; QWidget's destructor deletes them later.
CCallDlg::~CCallDlg()
{
    releaseVideoWindows();
}

// client_ turns null by itself when the client is destroyed first, and then nothing is left to
// release.
void CCallDlg::releaseVideoWindows()
{
    // The engine lets go of the areas' windows before they go.
    if (client_) {
        client_->releaseVideoWindow(rtc::RTCVD_PREVIEW, existingSurfaceOf(localArea_));
        client_->releaseVideoWindow(rtc::RTCVD_RECEIVE, existingSurfaceOf(remoteArea_));
    }
}

// The windows are released first, while the areas and their handles are still there.
void CCallDlg::EndCall()
{
    releaseVideoWindows();
    remoteArea_->hide();
    localArea_->hide();
    sessionState_ = 0;
    session_.reset();
    levelDecay_.stop();
    hide();
    // State and session are cleared before the signal, so a slot sees state 0 and no session. The
    // dialog is still valid during the slots, as deleteLater acts only once control is back in the
    // event loop.
    emit callEnded();
    deleteLater();
}

// --- CChatDlg ------------------------------------------------------------------------------------

CChatDlg::CChatDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CChatDlg"));
    setWindowTitle(QStringLiteral("Text chat"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(QFont(QStringLiteral("Arial"), 9));

    auto *layout = new QVBoxLayout(this);
    messages_ = new QListWidget(this);
    messages_->setObjectName(QStringLiteral("List1017"));
    messages_->setAccessibleName(messages_->objectName());
    messages_->setSortingEnabled(false);
    messages_->setWordWrap(true);
    layout->addWidget(messages_, 3);
    status_ = new QLabel(QStringLiteral("State"), this);
    status_->setObjectName(QStringLiteral("Static1020"));
    status_->setTextFormat(Qt::PlainText);
    layout->addWidget(status_);
    input_ = new QPlainTextEdit(this);
    input_->setObjectName(QStringLiteral("Edit1018"));
    input_->setAccessibleName(input_->objectName());
    // Tab moves on to the buttons instead of putting a tab character into the message.
    input_->setTabChangesFocus(true);
    layout->addWidget(input_, 1);

    auto *buttons = new QHBoxLayout;
    auto *send = dialogButton(this, QStringLiteral("Send"), QStringLiteral("Button1019"));
    auto *clear = dialogButton(this, QStringLiteral("Clear"), QStringLiteral("Button1021"));
    auto *close = dialogButton(this, QStringLiteral("Close"), QStringLiteral("IDOK"));
    // Enter in the input box makes a new line, as QPlainTextEdit takes the key itself; the default
    // button answers Enter from elsewhere in the dialog.
    send->setDefault(true);
    buttons->addWidget(send);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(send, &QPushButton::clicked, this, &CChatDlg::OnSend);
    connect(clear, &QPushButton::clicked, this, &CChatDlg::OnClear);
    connect(close, &QPushButton::clicked, this, &CChatDlg::OnOK);
    connect(input_, &QPlainTextEdit::textChanged, this, &CChatDlg::OnInputChanged);
    resize(380, 360);
}

// The comparison has to come before the move, which empties the argument. Setting the same session
// again keeps a typing notice that is showing.
void CChatDlg::SetSession(std::shared_ptr<CRtcSession> session)
{
    if (session != session_)
        status_->setText(QStringLiteral("State"));
    session_ = std::move(session);
}

// Runs on each change of the box, including the clear() after a message is sent; the test for
// empty text keeps that from being reported as typing.
void CChatDlg::OnInputChanged()
{
    const QString text = input_->toPlainText();
    if (text.size() > InputLimit) {
        // The box holds at most 256 characters; what is pasted beyond them is dropped.
        QSignalBlocker block(input_);
        // With 300 characters pasted, the first 256 stay. Signals are blocked because setPlainText
        // would otherwise call this handler again from within itself.
        input_->setPlainText(text.left(InputLimit));
        // setPlainText puts the cursor at the start; without this the user would go on typing in
        // front of the text.
        input_->moveCursor(QTextCursor::End);
    }
    // While the user types, the far side is told so.
    if (session_ && !text.isEmpty())
        session_->setComposing();
}

QStringList CChatDlg::lines() const
{
    QStringList out;
    for (int i = 0; i < messages_->count(); ++i)
        out << messages_->item(i)->text();
    return out;
}

QString CChatDlg::statusText() const
{
    return status_->text();
}

void CChatDlg::appendMessage(const QString &who, const QString &text)
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
    messages_->addItem(time + QStringLiteral("  ") + who);
    messages_->addItem(QStringLiteral("   ") + text);
    messages_->addItem(QString());
    messages_->scrollToBottom();
}

void CChatDlg::EchoOwnMessage(const QString &text)
{
    appendMessage(QStringLiteral("I said:"), text);
    input_->clear();
}

// Empty input sends nothing, but blanks alone do count as text.
void CChatDlg::OnSend()
{
    // 255 bytes of GBK travel, cut at a whole character.
    const QString text = ansi::cut(input_->toPlainText(), TextBytes);
    if (text.isEmpty())
        return;
    // The separator follows the name, so a text "hello" travels as the name, ";" and "hello". The
    // echo shows the cut text without the name, so the user sees which part was kept.
    const QString body = localDisplayName_ + QLatin1Char(';') + text;
    EchoOwnMessage(text);
    if (session_)
        session_->sendMessage(QString(), body, 0);
}

void CChatDlg::ShowIncoming(const CRtcParticipant &participant, const QString &, const QString &body)
{
    // The limit counts bytes, so the body is encoded before it is cut. The name has to be taken
    // off the front first, because what remains in `rest` is then read as the text.
    QByteArray rest = ansi::leftBytes(ansi::encode(body), TextBytes);
    const QString identity = ansi::decode(NextField(rest));
    const QString text = ansi::decode(rest);
    // A listed address is shown as its entry in the contact list, whatever the text or the
    // request's From claims: the address the message came from.
    const QString listed = namer_ ? namer_(participant.Source) : QString();
    appendMessage((listed.isEmpty() ? identity : listed) + QStringLiteral(" said:"), text);
    // The far side's message ends its typing.
    status_->setText(QStringLiteral("State"));
}

// Whatever is not idle counts as typing; ShowIncoming and a new session also reset the notice.
void CChatDlg::ShowStatus(const CRtcParticipant &, int status)
{
    status_->setText(status != rtc::RTCMUS_IDLE ? QStringLiteral("The other is typing ...") : QStringLiteral("State"));
}

void CChatDlg::OnClear()
{
    messages_->clear();
}

// Unlike the call window, this one does not wait for the session's events: it ends the session,
// lets go of it and destroys itself. Without a session it only closes.
void CChatDlg::OnOK()
{
    if (session_) {
        session_->terminate(rtc::RTCTR_NORMAL);
        session_.reset();
    }
    hide();
    deleteLater();
}
