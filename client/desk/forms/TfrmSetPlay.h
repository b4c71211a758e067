#pragma once
// The player settings dialog "Play set": which file extensions count as audio, and how the
// playlist goes on at the end of a track (Loop, Repeat). Showing it loads the settings; "OK"
// writes them to the section "PlayKind" of the configuration file.

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;

class TfrmSetPlay : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetPlay(QWidget *parent);

    QListWidget *ListBox1 = nullptr;
    QListWidget *listAudio = nullptr;
    QPushButton *Button1 = nullptr;  // ">"
    QPushButton *Button2 = nullptr;  // "<"
    QPushButton *Button3 = nullptr;  // ">>"
    QPushButton *Button4 = nullptr;  // "<<"
    QCheckBox *CheckBox1 = nullptr;  // "Loop"
    QCheckBox *CheckBox2 = nullptr;  // "Repeat"
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;

    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void btOKClick();

protected:
    void showEvent(QShowEvent *event) override;
};
