#include "conference/ui/TuningWizard.h"

#include "conference/rtc/RtcClient.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>

namespace {

QComboBox *chooser(QWidget *parent, const QString &name, const QStringList &items, const QString &current,
                   bool allowNone)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(name);
    if (allowNone)
        box->addItem(QStringLiteral("(none)"), QString());
    for (const QString &item : items)
        box->addItem(item, item);
    const int at = box->findData(current);
    if (at >= 0)
        box->setCurrentIndex(at);
    return box;
}

}  // namespace

CTuningWizardDlg::CTuningWizardDlg(CRtcClient &client, QWidget *parent) : QDialog(parent), client_(client)
{
    setObjectName(QStringLiteral("CTuningWizardDlg"));
    setWindowTitle(QStringLiteral("Tuning Wizard"));
    setFont(QFont(QStringLiteral("Arial"), 9));
    auto *form = new QFormLayout(this);
    microphone_ = chooser(this, QStringLiteral("Microphone"), client.audioCaptureDevices(),
                          client.audioCaptureDevice(), false);
    speaker_ = chooser(this, QStringLiteral("Speaker"), client.audioPlaybackDevices(), client.audioPlaybackDevice(),
                       false);
    camera_ = chooser(this, QStringLiteral("Camera"), client.videoCaptureDevices(), client.videoCaptureDevice(), true);
    form->addRow(QStringLiteral("Microphone"), microphone_);
    form->addRow(QStringLiteral("Speaker"), speaker_);
    form->addRow(QStringLiteral("Camera"), camera_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CTuningWizardDlg::accept()
{
    if (microphone_->count() > 0)
        client_.setAudioCaptureDevice(microphone_->currentData().toString());
    if (speaker_->count() > 0)
        client_.setAudioPlaybackDevice(speaker_->currentData().toString());
    client_.setVideoCaptureDevice(camera_->currentData().toString());
    QDialog::accept();
}
