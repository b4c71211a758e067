/*
 * Runs a four-page dialog that chooses microphone, speaker and camera, plays a test tone, meters
 * the microphone and previews the camera. Page changes go through showPage, which leaves the old
 * page, stopping its listener or preview, before it enters the new one. Volumes and the previewed
 * camera reach the client while the dialog is open, so reject puts the opening values back; the
 * audio devices are set only in accept. The tone and the listener run on threads of their own and
 * share only flags and a level with the dialog, through handles they copy.
 */
#include "conference/ui/TuningWizard.h"

#include "conference/rtc/RtcClient.h"
#include "conference/ui/SessionWindows.h"
#include "platform/speech/PcmSink.h"
#include "platform/thread/WorkerGroup.h"

#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cmath>
#include <vector>

namespace {

constexpr int VolumeMax = 65535;
// Samples per second, one channel, for both the test tone and the microphone.
constexpr int Rate = 16000;
// The speaker test: 1.5 s of 1000 Hz at half of full scale; the speaker volume does the rest.
constexpr int ToneHz = 1000;
constexpr double ToneSeconds = 1.5;
constexpr double ToneAmplitude = 0.5;
// The meter shows the microphone's power between -90 dBFS (silence) and 0, every 50 ms.
constexpr double LevelFloorDb = -90.0;
constexpr int BlockSamples = Rate / 20;
// The meter looks every 100 ms while a block lasts 50 ms, so about every second level is
// overwritten before it is shown.
constexpr int MeterMs = 100;

// Each item carries its name as data, and "(none)" carries an empty string, so currentData() can
// go straight to the client.
QComboBox *chooser(QWidget *parent, const QString &name, const QStringList &items, const QString &current, bool allowNone)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(name);
    if (allowNone)
        box->addItem(QStringLiteral("(none)"), QString());
    for (const QString &item : items)
        box->addItem(item, item);
    // If the current device is not in the list, the box stays on its first entry, which is
    // "(none)" where that is allowed.
    const int at = box->findData(current);
    if (at >= 0)
        box->setCurrentIndex(at);
    return box;
}

// The value is set before the caller connects valueChanged, so opening the wizard does not write a
// volume to the client.
QSlider *volumeSlider(QWidget *parent, const QString &name, int value)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setAccessibleName(name);
    slider->setRange(0, VolumeMax);
    slider->setPageStep(VolumeMax / 10);
    slider->setValue(value);
    return slider;
}

// The page is made without a parent and belongs to the stack once added there. Callers append
// their own controls to its layout, below the heading and the text.
QWidget *wizardPage(const QString &title, const QString &text)
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    auto *heading = new QLabel(title, w);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *explain = new QLabel(text, w);
    explain->setWordWrap(true);
    layout->addWidget(explain);
    return w;
}

// Turns a block's mean power, relative to full scale, into 0 to 100 on a decibel scale. Samples
// all at 16384 give 0.25, about -6 dB, and so (90 - 6.02) * 100 / 90, cut to 93; -45 dB gives 50.
// The block must not be empty, as its size is a divisor.
int levelOf(const std::vector<std::int16_t> &block)
{
    double power = 0;
    for (std::int16_t s : block)
        power += double(s) * s;
    power /= double(block.size()) * 32768.0 * 32768.0;
    // Digital silence has no logarithm to work with, so it is answered before log10.
    if (power <= 0)
        return 0;
    const double db = 10.0 * std::log10(power);
    if (db <= LevelFloorDb)
        return 0;
    return db >= 0 ? 100 : int((db - LevelFloorDb) * 100.0 / -LevelFloorDb);
}

}  // namespace

CTuningWizardDlg::CTuningWizardDlg(CRtcClient &client, QWidget *parent) : QDialog(parent), client_(client)
{
    setObjectName(QStringLiteral("CTuningWizardDlg"));
    setWindowTitle(QStringLiteral("Tuning Wizard"));
    setFont(QFont(QStringLiteral("Arial"), 9));

    // Taken before a control can change anything; reject goes back to these values. A volume the
    // client could not tell is marked as not known and is left alone then.
    original_.camera = client.videoCaptureDevice();
    for (rtc::AudioDevice d : {rtc::RTCAD_SPEAKER, rtc::RTCAD_MICROPHONE})
        original_.known[d] = client.volume(d, &original_.volume[d]);

    auto *layout = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    layout->addWidget(pages_);

    // The pages are added in the order of the page constants, because showPage uses a constant
    // directly as the index in the stack.
    QWidget *devices = wizardPage(QStringLiteral("Devices"),
                                  QStringLiteral("Choose the microphone, the speaker and the camera for your calls."));
    auto *form = new QFormLayout;
    microphone_ = chooser(devices, QStringLiteral("Microphone"), client.audioCaptureDevices(),
                          client.audioCaptureDevice(), false);
    speaker_ = chooser(devices, QStringLiteral("Speaker"), client.audioPlaybackDevices(), client.audioPlaybackDevice(),
                       false);
    camera_ = chooser(devices, QStringLiteral("Camera"), client.videoCaptureDevices(), client.videoCaptureDevice(), true);
    form->addRow(QStringLiteral("Microphone"), microphone_);
    form->addRow(QStringLiteral("Speaker"), speaker_);
    form->addRow(QStringLiteral("Camera"), camera_);
    devices->layout()->addItem(form);
    pages_->addWidget(devices);

    QWidget *speakerPage = wizardPage(QStringLiteral("Speaker test"),
                                      QStringLiteral(
                                          "Press \"Test\" and set the volume so that the tone is comfortable."));
    speakerVolume_ = volumeSlider(speakerPage, QStringLiteral("SpeakerVolume"), original_.volume[rtc::RTCAD_SPEAKER]);
    auto *test = new QPushButton(QStringLiteral("Test"), speakerPage);
    test->setObjectName(QStringLiteral("Test"));
    test->setAutoDefault(false);
    auto *speakerRow = new QHBoxLayout;
    speakerRow->addWidget(new QLabel(QStringLiteral("Volume"), speakerPage));
    speakerRow->addWidget(speakerVolume_, 1);
    speakerRow->addWidget(test);
    speakerPage->layout()->addItem(speakerRow);
    pages_->addWidget(speakerPage);
    connect(test, &QPushButton::clicked, this, &CTuningWizardDlg::PlayTestTone);
    connect(speakerVolume_, &QSlider::valueChanged, this, [this](int v) { client_.setVolume(rtc::RTCAD_SPEAKER, v); });

    QWidget *microphonePage = wizardPage(QStringLiteral("Microphone test"),
                                         QStringLiteral("Speak: the meter follows what the microphone hears."));
    microphoneLevel_ = new QProgressBar(microphonePage);
    microphoneLevel_->setObjectName(QStringLiteral("MicrophoneLevel"));
    microphoneLevel_->setAccessibleName(microphoneLevel_->objectName());
    microphoneLevel_->setRange(0, 100);
    microphoneLevel_->setValue(0);
    microphoneLevel_->setTextVisible(false);
    microphoneVolume_ = volumeSlider(microphonePage, QStringLiteral("MicrophoneVolume"),
                                     original_.volume[rtc::RTCAD_MICROPHONE]);
    auto *microphoneForm = new QFormLayout;
    microphoneForm->addRow(QStringLiteral("Level"), microphoneLevel_);
    microphoneForm->addRow(QStringLiteral("Volume"), microphoneVolume_);
    microphonePage->layout()->addItem(microphoneForm);
    pages_->addWidget(microphonePage);
    connect(microphoneVolume_, &QSlider::valueChanged, this,
            [this](int v) { client_.setVolume(rtc::RTCAD_MICROPHONE, v); });
    // The listener thread may not touch widgets, so it only stores a level, and this timer carries
    // it to the bar on the window's thread.
    meter_.setInterval(MeterMs);
    connect(&meter_, &QTimer::timeout, this, [this] { microphoneLevel_->setValue(level_->load()); });

    QWidget *cameraPage = wizardPage(QStringLiteral("Camera"), QStringLiteral("This is the picture your camera sends."));
    preview_ = videoArea(cameraPage, QStringLiteral("CameraPreview"), QSize(176, 144));
    cameraPage->layout()->addWidget(preview_);
    pages_->addWidget(cameraPage);

    auto *buttons = new QHBoxLayout;
    back_ = new QPushButton(QStringLiteral("< Back"), this);
    next_ = new QPushButton(QStringLiteral("Next >"), this);
    finish_ = new QPushButton(QStringLiteral("Finish"), this);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton *b : {back_, next_, finish_, cancel}) {
        b->setAutoDefault(false);
        b->setObjectName(b->text());
    }
    // "Next" stays the default on the last page, where showPage disables it, so Enter does not
    // finish the wizard by accident.
    next_->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(back_);
    buttons->addWidget(next_);
    buttons->addWidget(finish_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(back_, &QPushButton::clicked, this, [this] { showPage(page() - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showPage(page() + 1); });
    connect(finish_, &QPushButton::clicked, this, &CTuningWizardDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CTuningWizardDlg::reject);
    resize(420, 300);
    // Also sets the Back and Next buttons for the first page; leaving the page the stack already
    // shows stops nothing.
    showPage(DevicesPage);
}

// A std::thread that is still joinable when destroyed ends the program, so the listener is joined
// here even if the dialog goes without accept or reject. Both calls do no harm when repeated.
CTuningWizardDlg::~CTuningWizardDlg()
{
    stopListening();
    stopPreview();
}

int CTuningWizardDlg::page() const
{
    return pages_->currentIndex();
}

// A page outside the range is ignored. leavePage has to run before the index changes, since page()
// reads the index and would otherwise name the new page.
void CTuningWizardDlg::showPage(int to)
{
    if (to < 0 || to >= PageCount)
        return;
    leavePage(page());
    pages_->setCurrentIndex(to);
    back_->setEnabled(to > DevicesPage);
    next_->setEnabled(to < PageCount - 1);
    enterPage(to);
}

void CTuningWizardDlg::leavePage(int at)
{
    if (at == MicrophonePage)
        stopListening();
    else if (at == CameraPage)
        stopPreview();
}

// The chosen camera goes to the client here, before "Finish", because the preview shows the
// client's current device; reject undoes it.
void CTuningWizardDlg::enterPage(int at)
{
    if (at == MicrophonePage) {
        startListening();
    } else if (at == CameraPage) {
        // The camera chosen on the first page, shown in the page's own window.
        const QString camera = camera_->currentData().toString();
        if (camera != client_.videoCaptureDevice())
            client_.setVideoCaptureDevice(camera);
        client_.setVideoWindow(rtc::RTCVD_PREVIEW, surfaceOf(preview_));
        // Remembers whether the preview really started, so that stopPreview does not switch off
        // one this page did not turn on.
        previewOn_ = client_.setVideoPreview(true);
    }
}

void CTuningWizardDlg::stopPreview()
{
    // The picture stops, and the engine lets go of the page's window before the window goes; the
    // picture goes back to where it was drawn before (the call window's, during a call).
    if (previewOn_)
        client_.setVideoPreview(false);
    previewOn_ = false;
    // Done even when the preview failed to start, since enterPage had already handed the window to
    // the engine.
    client_.releaseVideoWindow(rtc::RTCVD_PREVIEW, existingSurfaceOf(preview_));
}

void CTuningWizardDlg::PlayTestTone()
{
    // exchange tests and sets the flag in one step; it stays set until the tone has been played
    // out, and presses of "Test" until then do nothing.
    if (toneOn_->exchange(true))
        return;  // one tone at a time
    // Never destroyed: the tone uses nothing of the dialog, which may close while it plays, and
    // a tone still playing when the program ends ends with it.
    static workers::Group &toneThread = workers::Group::forProcess();
    // The lambda takes its own copy of the flag's handle and not `this`, so it can still clear the
    // flag after the dialog is gone.
    const bool started = toneThread.start([on = toneOn_] {
        auto sink = pcm::openSink({Rate, 1}, QStringLiteral("parlex speaker test"));
        const int count = int(Rate * ToneSeconds);
        std::vector<std::int16_t> tone(static_cast<std::size_t>(count));
        // 1.5 s make 24000 samples, with 16 to each wave. At i = 4 the sine is 1 and the sample
        // 16383, half of full scale.
        for (int i = 0; i < count; ++i)
            tone[std::size_t(i)] = std::int16_t(ToneAmplitude * 32767 * std::sin(2 * M_PI * ToneHz * i / Rate));
        sink->write(tone.data(), tone.size());
        sink->drain();
        on->store(false);
    });
    // The task will never run to clear the flag, so it is cleared here; otherwise later presses of
    // "Test" would be ignored.
    if (!started)
        toneOn_->store(false);
}

// A thread that has ended but is not yet joined still counts as running here; stopListening has to
// join it before a new one can start.
void CTuningWizardDlg::startListening()
{
    if (listener_.joinable())
        return;
    // Set before the thread starts, which would otherwise find the flag false at its first check
    // and end at once.
    listening_->store(true);
    level_->store(0);
    listener_ = std::thread([on = listening_, level = level_] {
        const pa_sample_spec format{PA_SAMPLE_S16NE, Rate, 1};
        pa_buffer_attr attr{};
        // The value -1 leaves the buffer's greatest length to the sound server.
        attr.maxlength = std::uint32_t(-1);
        // In bytes: 800 samples of two bytes are 1600, or 50 ms. Asking for fragments of one block
        // keeps the server from delivering sound in larger lumps, which would make the meter lag.
        attr.fragsize = BlockSamples * 2;
        int error = 0;
        pa_simple *in = pa_simple_new(nullptr, "parlex", PA_STREAM_RECORD, nullptr, "parlex microphone test", &format,
                                      nullptr, &attr, &error);
        // Without a recording stream the thread just ends, and the meter stays at 0.
        if (!in)
            return;
        std::vector<std::int16_t> block(BlockSamples);
        // The read waits until a whole block has arrived, so the flag is looked at once per block;
        // a failed read ends the loop too.
        while (on->load() && pa_simple_read(in, block.data(), block.size() * 2, &error) == 0)
            level->store(levelOf(block));
        pa_simple_free(in);
    });
    meter_.start();
}

void CTuningWizardDlg::stopListening()
{
    meter_.stop();
    // The thread sees this after the read it is in, so the join below normally waits for about one
    // block.
    listening_->store(false);
    if (listener_.joinable())
        listener_.join();
    // Only after the join, since the thread may store one more level on its way out.
    level_->store(0);
    microphoneLevel_->setValue(0);
}

int CTuningWizardDlg::microphoneLevel() const
{
    return microphoneLevel_->value();
}

// The page is left first, so the listener and the preview have stopped before devices change. The
// volumes need nothing here, as the sliders have already applied them.
void CTuningWizardDlg::accept()
{
    leavePage(page());
    // A box without entries has no data and would set an empty device name, so the client keeps
    // the device it has.
    if (microphone_->count() > 0)
        client_.setAudioCaptureDevice(microphone_->currentData().toString());
    if (speaker_->count() > 0)
        client_.setAudioPlaybackDevice(speaker_->currentData().toString());
    const QString camera = camera_->currentData().toString();
    if (camera != client_.videoCaptureDevice())
        client_.setVideoCaptureDevice(camera);
    QDialog::accept();
}

// Esc and the window's close box come here as well as "Cancel". The audio devices need no
// restoring, because only accept sets them.
void CTuningWizardDlg::reject()
{
    leavePage(page());
    // The camera differs only if the camera page was entered with another choice; setting it again
    // is avoided otherwise.
    if (client_.videoCaptureDevice() != original_.camera)
        client_.setVideoCaptureDevice(original_.camera);
    for (rtc::AudioDevice d : {rtc::RTCAD_SPEAKER, rtc::RTCAD_MICROPHONE})
        if (original_.known[d])
            client_.setVolume(d, original_.volume[d]);
    QDialog::reject();
}
