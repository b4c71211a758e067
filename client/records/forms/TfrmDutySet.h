#pragma once
// The attendance settings ("Attendance set"): the latest on-time check-in, the earliest on-time
// check-out and the attendance server's address, kept in section Duty of the configuration.

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTimeEdit;

class TfrmDutySet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDutySet(QWidget *parent = nullptr);

    void FormCreate();
    void Button1Click();  // "Save"
    void Button2Click();  // "Cancel"

    QTimeEdit *DateTimePicker1 = nullptr;  // "Start Time"
    QTimeEdit *DateTimePicker2 = nullptr;  // "End Time"
    QLineEdit *Edit1 = nullptr;            // "Attendance Server IP"
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
};

// True when an attendance server is configured; otherwise the settings dialog first, and
// whether one is configured after it.
bool EnsureDutyServer();
