#pragma once
// The main window. It hosts every page; modules fill their pages into it when velbo starts.

#include <QMainWindow>

class TmainFrm : public QMainWindow {
    Q_OBJECT
public:
    // Window message numbers the frame answers (kept for the wake message of a second copy).
    static constexpr int WM_TRAY_CALLBACK = 1124;
    static constexpr int WM_LBUTTONDOWN = 513;
    static constexpr int WM_RBUTTONDOWN = 516;

    explicit TmainFrm(QWidget *parent = nullptr);

    // The tray callback: 513 shows, restores and focuses the window.
    void WMTrayIcon(int lParam);

    void FormActivate();
    void FormClose();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool closed_ = false;
};

// The one main window of the process, set while it exists.
extern TmainFrm *mainFrm;
