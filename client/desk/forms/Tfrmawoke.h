#pragma once
// The reminder popup ("To remind"): the texts of the current announcement, a blinking icon and
// "I know". Created by the first tick of the reminder timer, owned by the main window and hidden
// between announcements. The texts are shown as plain text.

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class Tfrmawoke : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmawoke(QWidget *parent);

    // The announcement so far: each due text followed by a carriage return.
    QString text() const { return text_; }
    void appendText(const QString &text);
    // Starts the blink and shows the popup modally; while it is already showing, the texts
    // appended meanwhile are only shown in it.
    void Announce();

    void Button75Click();  // "I know"
    void Timer1Timer();

    QLabel *strMsg = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *Button75 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString text_;
};
