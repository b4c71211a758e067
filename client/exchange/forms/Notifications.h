#pragma once
// The window side of the notifications and queue counters: the main window's notification
// panel Panel35, the notification window TnotifyFrm, the command "View the notification" (the
// label Label202, the tray item N73 and the File item N127), the counter label of every record
// page, and the steps of the main window's creation, showing, activation and closing.
//
// The panel's title, close box and fourteen labels are made at the main window's first showing,
// at the panel's first showing or at the first look-up through panelLabel, whichever comes
// first; what is written to them before that is kept and shown on them when they are made.
//
// The record pages' counter labels (TPlanMsg, Label211, ... Label258, "0 received,   0 in the
// queue" in red) are made here as children of their page panels, at the main window's first
// showing, when their page is made or at the first look-up through pageCounterLabel, whichever
// comes first; a count written before is kept and shown on the label when it is made. A page
// module places its own by finding it by name when its page is made.

#include <QObject>
#include <QPointer>

#include <map>

#include "client/exchange/Counters.h"
#include "client/exchange/Notification.h"
#include "client/exchange/forms/NotifyLabels.h"

class QLabel;
class QWidget;
class TmainFrm;
class TnotifyFrm;

class NotificationWindows : public QObject, public NotificationSurfaces {
    Q_OBJECT
public:
    explicit NotificationWindows(TmainFrm &frame);
    ~NotificationWindows() override;

    // NotificationSurfaces
    void setStatusText(const QString &text) override;
    bool chatPageShown() const override;
    void setChatText(const QString &text) override;
    void setChatColour(bool red) override;
    void showSurface() override;

    // "View the notification" (Label202Click, N73Click, N127Click).
    void Label202Click();
    // A click on a label of the panel opens its page (Label190Click ... Label240Click).
    void panelLabelClick(const NotifyLabel &entry);
    // A click on a label of the window shows the main window, then runs the panel's handler.
    void popupLabelClick(const NotifyLabel &entry);

    // The notification window, created hidden unless it exists; and freeing it.
    TnotifyFrm *createNotifyWindow();
    void freeNotifyWindow();
    TnotifyFrm *notifyWindow() const;

    // The main window was shown: a visible notification window gives way to the panel.
    void mainWindowShown();

    // Writes one table's counts on its page, panel and window labels.
    void showCounts(const CounterTable &table, CounterCounts counts);

    // A label of the notification panel; the panel's labels are made at the first look-up.
    QLabel *panelLabel(const QString &name);
    // Makes the panel's labels unless they are made.
    void makePanelLabels();
    // The counter label of a table's record page, made at the first look-up; nullptr when the
    // window has no such page.
    QLabel *pageCounterLabel(const CounterTable &table);
    // Makes the counter labels of the record pages unless they are made.
    void makePageLabels();

private:
    void buildPanel();
    void buildCommands();
    void buildPageLabels();
    QLabel *makePageLabel(const CounterTable &table);
    void showPanel();

    TmainFrm &frame_;
    QPointer<TnotifyFrm> notifyFrm_;
    LateLabelWrites panelWrites_;
    // The pages' counter labels by table once made, and the texts written to those not yet made.
    std::map<const CounterTable *, QPointer<QLabel>> pageLabels_;
    std::map<const CounterTable *, QString> pagePending_;
};

// Fills the main window; called through VelboModules::fillMainWindow.
void InstallNotifications(TmainFrm &frame);
