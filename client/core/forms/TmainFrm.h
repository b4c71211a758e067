#pragma once
// The main window: left category panels, the top panel with the clock line and status lines, the
// page panels of which one is shown at a time, the status bar, the tray icon and the timers.
// Modules fill their pages, menu entries and creation steps into it when velbo starts; the frame
// itself knows none of them.

#include "client/core/SendPump.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <set>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QSystemTrayIcon;
class QTimer;
class QFrame;
class QPushButton;
class QScrollArea;
class QHBoxLayout;
class QVBoxLayout;

class TmainFrm : public QMainWindow {
    Q_OBJECT
public:
    // Window message numbers the frame answers (kept for the wake message of a second copy).
    static constexpr int WM_TRAY_CALLBACK = 1124;
    static constexpr int WM_LBUTTONDOWN = 513;
    static constexpr int WM_RBUTTONDOWN = 516;

    // The steps of the window's creation that belong to other modules, in the order they run.
    enum class CreateStep {
        ResetDeskValues,   // status-line values and the lyric list
        ResetDatePickers,  // date pickers of the record pages
        LibraryCategory,   // the library's current category
        FillConfigurationPage,
        ApplySkin,
        NavigateHomePage,
        ExpandLibraryTree,
        OpenPlanPage,         // after the first category is shown
        ReminderStatusLines,  // after Timer1 is enabled
        CreateNotifyWindow,
        BuildPlaylist,
        WriteLinkmans,
    };

    explicit TmainFrm(QWidget *parent = nullptr);
    ~TmainFrm() override;

    // The 28 page panels by name ("Panel1" ... "Panel42"), and every one of them.
    QWidget *page(const QString &name) const;
    const std::vector<QWidget *> &pagePanels() const { return pages_; }
    // Makes the panel the current page and makes its widgets; a page shown while the hidden
    // window is created waits for the window's first showing (or a makePage).
    void ShowPage(QWidget *panel);
    QWidget *currentPage() const;  // the page panel shown
    // A module's widgets on a page panel, made the first time the panel is shown or asked for
    // through makePage, so that a page nobody opens costs the start nothing. A panel's makers
    // run once each, in the order they were added; what the module does beside its widgets
    // (queries, timers, hooks) stays where it was.
    void addPageMaker(const QString &pageName, std::function<void()> make);
    // Runs the makers of the panel that have not run yet, and returns the panel.
    QWidget *makePage(const QString &pageName);
    void makePage(QWidget *panel);
    // Every page panel made: for whatever looks for a control through the whole window.
    void makeAllPages();
    // The opener of a page (its module's handler that shows the page and opens its data), and
    // running it by the page panel's name; a page without an opener is only shown.
    void setPageOpener(const QString &pageName, std::function<void()> opener);
    void OpenPage(const QString &pageName);

    // The five category panels by name ("leftPanel1" ...).
    QWidget *category(const QString &name) const;
    void ShowCategory(QWidget *panel);
    // A category's launch entries (an image and the label under it each), as the modules add
    // them at their fills: a record of their names and their maker, from which the widgets are
    // made, in the order added, when the category is made (its first showing) or when one of its
    // entries is looked up, so that a category nobody opens costs the start nothing. `make`
    // puts the entry's widgets, named `image` and `label`, into the column it is given. An entry
    // of an unknown category is dropped.
    void addLaunchEntry(const QString &categoryName, const QString &image, const QString &label,
                        std::function<void(QVBoxLayout *)> make);
    // Whether an entry's image or label bears the name, made or not.
    bool hasLaunchEntry(const QString &name) const;
    // The widget of that name among the launch entries, made with the rest of its category's
    // entries when they are not yet; nullptr when no entry bears the name.
    QWidget *launchEntry(const QString &name);

    // The handler of all 25 category buttons: picks the panel by the clicked button's caption.
    void Button1Click(const QString &caption);

    // Status bar panel 1 (progress texts); callable from any thread. The status bar is made at the
    // window's first showing and shows the last text written before.
    void SetStatusText(const QString &text);
    QString statusText() const;

    // A creation step of a module; runs inside FormCreate at its place.
    void addCreateStep(CreateStep step, std::function<void()> work);
    // Work of a module at the end of every FormShow.
    void addShowStep(std::function<void()> work);
    // A module's widgets that only the shown window needs (nothing looks at them while it is
    // hidden): made once, just before the window is first shown, or when asked for through
    // makeShownWidgets.
    void addFirstShowStep(std::function<void()> make);
    void makeShownWidgets();
    // Runs once after the modules have filled the window.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void Timer4Timer();
    // The send pump's tick (Timer5): the steps of `sendPump` in their order.
    void Timer5Timer();

    // The tray callback: 513 shows, restores and focuses; 516 opens the tray menu.
    void WMTrayIcon(int lParam);
    bool trayIconAdded() const { return trayAdded_; }

    // An exception that reaches the GUI loop: only the mail-receive mark is cleared.
    static void AppEventsException();

    // Controls other modules drive.
    QWidget *leftPanel = nullptr;
    QWidget *rightPanel = nullptr;
    QWidget *topPanel = nullptr;
    QFrame *Panel30 = nullptr;
    QLabel *Label147 = nullptr;  // clock line
    QLabel *Label148 = nullptr;  // status lines
    QLabel *Label149 = nullptr;
    QLabel *Label150 = nullptr;
    QLabel *Label153 = nullptr;
    QHBoxLayout *Panel30Controls = nullptr;  // right of the status lines: the calendar and the clock
    QVBoxLayout *Panel30Lines = nullptr;     // the status lines of the top panel, one under the other
    QWidget *topLowerPanel = nullptr;        // beneath Panel30
    QHBoxLayout *topLowerRow = nullptr;      // its row: the shortcut labels, then the second clock
    QWidget *Panel35 = nullptr;              // notification panel
    QMenu *pmPopIcon = nullptr;              // tray menu, also the context menu of the left and top panels
    QMenu *fileMenu = nullptr;
    QAction *N1 = nullptr;     // tray "Show / Hide Window"
    QAction *N2 = nullptr;     // tray "Exit"
    QAction *N76 = nullptr;    // File "Show / Hide Window"
    QAction *N128 = nullptr;   // File "Exit"
    void N1Click();            // toggles the window between shown and hidden
    QTimer *Timer1 = nullptr;  // reminders, 60 s
    QTimer *Timer2 = nullptr;  // player position, 1 s
    QTimer *Timer3 = nullptr;  // lyric line, 1 s, off at start
    QTimer *Timer4 = nullptr;  // clock line, 1 s
    QTimer *Timer5 = nullptr;  // send pump, 15 min
    // The send pump's interval. Tests may shorten it through the environment variable
    // VELBO_TEST_SEND_PUMP_MS (milliseconds), which nothing else sets.
    static constexpr int SendPumpInterval = 900000;
    static int sendPumpInterval();
    SendPump sendPump;  // the steps Timer5Timer runs, filled by the modules

    void setVisible(bool visible) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLeftPanel(QWidget *parent);
    void buildRightPanel(QWidget *parent);
    void buildStatusBar();
    void buildTray();
    // Makes a category panel's buttons and its scroll area of launch entries, once.
    void makeCategory(QWidget *panel);
    // Makes the category's launch entries that are not made yet; from then on an entry added to
    // it is made at once.
    void makeLaunchEntries(QWidget *panel);
    // The category's entries in the Tab order after its scroll area, once it has one.
    void placeLaunchEntries(QWidget *panel);
    // The category panel of the entry whose image or label bears the name, or nullptr.
    QWidget *launchEntryCategory(const QString &name) const;
    void hideCategories();
    // Shows `shownCategory_` (or none), making it first; at the window's first showing when
    // asked for while the hidden window is created.
    void showCategoryNow();
    void showCategoryAtFirstShowing();
    void runCreateStep(CreateStep step);
    // Whether the widget is this window or one of its own, in it or in a window it owns.
    bool isOwnWidget(const QWidget *widget) const;

    std::vector<QWidget *> pages_;
    std::vector<QWidget *> categories_;
    struct LaunchEntry {
        QString image;
        QString label;
        std::function<void(QVBoxLayout *)> make;
    };
    struct LaunchEntries {
        QVBoxLayout *area = nullptr;    // in the hidden list that the category's scroll area takes
        QScrollArea *scroll = nullptr;  // made with the category
        std::vector<LaunchEntry> entries;
        size_t made = 0;      // the first `made` entries have their widgets
        bool wanted = false;  // made once: later entries are made as they come
    };
    std::map<QWidget *, LaunchEntries> launchEntries_;
    std::set<QWidget *> unmadeCategories_;  // category panels not shown yet: no buttons yet
    QWidget *shownCategory_ = nullptr;      // the category shown, or to be shown at the first showing
    bool categoryWaits_ = false;            // shownCategory_ is shown at the window's first showing
    QStackedWidget *pageStack_ = nullptr;
    QLabel *statusPanel0_ = nullptr;
    QLabel *statusPanel1_ = nullptr;
    QString statusLine_ = QStringLiteral("On-line work");  // status panel 1, made or not
    QSystemTrayIcon *tray_ = nullptr;
    bool trayAdded_ = false;
    bool closed_ = false;
    std::map<CreateStep, std::vector<std::function<void()>>> createSteps_;
    std::vector<std::function<void()>> showSteps_;
    std::vector<std::function<void()>> firstShowSteps_;
    bool creating_ = false;          // inside FormCreate
    bool currentPageWaits_ = false;  // the current page is made at the window's first showing
    std::map<QString, std::function<void()>> pageOpeners_;
    std::map<QWidget *, std::vector<std::function<void()>>> pageMakers_;
};

// The one main window of the process, set while it exists.
extern TmainFrm *mainFrm;
