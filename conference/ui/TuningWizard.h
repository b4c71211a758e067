#pragma once
// The tuning dialog: the microphone, speaker and camera the engine lists, chosen for every later
// call. The engine keeps the choice in its settings file.

#include <QDialog>

class CRtcClient;
class QComboBox;

class CTuningWizardDlg : public QDialog {
    Q_OBJECT
public:
    CTuningWizardDlg(CRtcClient &client, QWidget *parent = nullptr);

    void accept() override;

private:
    CRtcClient &client_;
    QComboBox *microphone_;
    QComboBox *speaker_;
    QComboBox *camera_;
};
