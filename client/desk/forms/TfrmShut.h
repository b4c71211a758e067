#pragma once
// The countdown before the timed power-off ("Turn off the computer"): ten seconds, then the
// computer is switched off through the login manager unless "Cancel" is pressed first. When the
// login manager refuses, the user is told and nothing else happens.

#include <QDialog>

class QLabel;
class QTimer;

class TfrmShut : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShut(QWidget *parent);

    void FormShow();
    void Timer1Timer();
    void Button1Click();  // "OK": the power-off now
    void Button2Click();  // "Cancel"

    int counter() const { return counter_; }

    QLabel *Label1 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int counter_ = 10;
    bool fired_ = false;
};
