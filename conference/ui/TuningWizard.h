#pragma once
// The tuning wizard, page by page: the microphone, speaker and camera chosen from what the
// engine lists; a speaker test (a tone played at the speaker volume that its slider sets); a
// microphone test (a level meter that follows what the microphone hears, with its volume); and
// the camera's picture. "Finish" keeps the choice (the engine's settings file) and the volumes;
// "Cancel" puts back the volumes and the camera it found and chooses nothing.

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

class CRtcClient;
class QComboBox;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;

class CTuningWizardDlg : public QDialog {
    Q_OBJECT
public:
    enum Page { DevicesPage, SpeakerPage, MicrophonePage, CameraPage, PageCount };

    CTuningWizardDlg(CRtcClient &client, QWidget *parent = nullptr);
    ~CTuningWizardDlg() override;

    void accept() override;
    void reject() override;

    int page() const;
    void showPage(int page);
    // The speaker test: a short tone on the sound server's speaker.
    void PlayTestTone();
    int microphoneLevel() const;

private:
    struct Original {
        QString camera;
        int volume[2] = {0, 0};
        bool known[2] = {false, false};
    };
    void leavePage(int page);
    void enterPage(int page);
    void startListening();
    void stopListening();
    void stopPreview();

    CRtcClient &client_;
    Original original_;
    QStackedWidget *pages_;
    QComboBox *microphone_;
    QComboBox *speaker_;
    QComboBox *camera_;
    QSlider *speakerVolume_;
    QSlider *microphoneVolume_;
    QProgressBar *microphoneLevel_;
    QWidget *preview_;
    QPushButton *back_;
    QPushButton *next_;
    QPushButton *finish_;
    bool previewOn_ = false;

    // The microphone test listens on a thread of its own; the meter reads its last level.
    std::shared_ptr<std::atomic<int>> level_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> listening_ = std::make_shared<std::atomic<bool>>(false);
    std::thread listener_;
    QTimer meter_;
    std::shared_ptr<std::atomic<bool>> toneOn_ = std::make_shared<std::atomic<bool>>(false);
};
