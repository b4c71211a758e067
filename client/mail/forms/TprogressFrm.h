#pragma once
// The progress window of a mail run: a borderless window on top of the others, centred on the
// screen, with one line of text, a bar and "Hide", which only hides it.

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class TprogressFrm : public QWidget {
    Q_OBJECT
public:
    explicit TprogressFrm(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button1 = nullptr;  // "Hide"

    void Button1Click();
    // One step of the bar.
    void StepIt();
};
