/*
 * Carries notification texts and record counts to the panel in the main window's corner, to the
 * separate notification window and to a counter label on the record pages. Labels are made late,
 * so a write may come before its label: panelWrites_ keeps what is meant for the panel and
 * pagePending_ what is meant for the pages, until those labels are made. The notification window
 * is written only while it exists. The constructor registers the object to receive texts and
 * counts, and InstallNotifications ties the rest to the main window's creation, showing,
 * activation and closing.
 */
#include "client/exchange/forms/Notifications.h"

#include "client/core/Lifecycle.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/forms/NotifyLabels.h"
#include "client/exchange/forms/TnotifyFrm.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int PanelWidth = 268;
constexpr int PanelHeight = 182;
constexpr int PanelMargin = 4;

QPixmap closePicture()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    p.drawLine(3, 3, 11, 11);
    p.drawLine(11, 3, 3, 11);
    return pixmap;
}

// Keeps the panel in the bottom right corner of the work area.
class CornerAnchor : public QObject {
public:
    // The panel is the parent, so the anchor goes away with it, and Qt then drops the event filter
    // on the area.
    CornerAnchor(QWidget *area, QWidget *panel) : QObject(panel), area_(area), panel_(panel)
    {
        area->installEventFilter(this);
        place();
    }

    // The area already has its new size when the resize event arrives, so place() can read it.
    // Returning false lets the area handle the event as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == area_ && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    void place()
    {
        // In an area of 1000 by 700 the panel lands at x = 1000 - 268 - 4 = 728 and y = 700 - 182
        // - 4 = 514. An area smaller than the panel gives negative positions, which cut off its
        // left or top edge.
        panel_->move(area_->width() - panel_->width() - PanelMargin, area_->height() - panel_->height() - PanelMargin);
    }

    QWidget *area_;
    QWidget *panel_;
};

}  // namespace

// Both registrations at the end refer to this object by plain pointer, so the destructor has to
// take them back.
NotificationWindows::NotificationWindows(TmainFrm &frame) : QObject(&frame), frame_(frame), panelWrites_(frame.Panel35)
{
    setObjectName(QStringLiteral("notificationWindows"));
    buildPanel();
    buildCommands();
    buildPageLabels();
    setNotificationSurfaces(this);
    setCounterDisplay([this](const CounterTable &table, CounterCounts counts) { showCounts(table, counts); });
}

// Unregisters first, so that no text or count reaches a half-destroyed object. The window was
// given no parent by createNotifyWindow and is deleted here; if it was freed earlier the pointer
// is null and the delete does nothing.
NotificationWindows::~NotificationWindows()
{
    setNotificationSurfaces(nullptr);
    setCounterDisplay(nullptr);
    delete notifyFrm_;
}

void NotificationWindows::buildPanel()
{
    QWidget *panel = frame_.Panel35;
    // The size is fixed before the anchor is made, because the anchor's constructor already
    // computes the position from it.
    panel->setFixedSize(PanelWidth, PanelHeight);
    ui::setOwnBackground(panel, ui::systemColour(ui::SystemColour::SkyBlue));
    new CornerAnchor(frame_.rightPanel, panel);
    panel->hide();
}

void NotificationWindows::makePanelLabels()
{
    // A second run would add every label again under the same names, and look-ups by name could
    // then find the wrong one.
    if (panelWrites_.made())
        return;
    QWidget *panel = frame_.Panel35;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 4, 6, 6);
    column->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Notification"), panel);
    title->setObjectName(QStringLiteral("Label191"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    setLabelColour(title, Qt::red);
    auto *close = new ClickLabel(QStringLiteral("Image50"), QString(), panel);
    close->setPixmap(closePicture());
    close->setAccessibleName(QStringLiteral("Image50"));
    // Closing only hides the panel. Its labels stay and go on taking writes, so the next showing
    // has the latest texts.
    connect(close, &ClickLabel::clicked, panel, &QWidget::hide);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    addNotifyLabels(panel, grid, 0, true, [this](const NotifyLabel &entry) { panelLabelClick(entry); });
    column->addLayout(grid);
    column->addStretch(1);
    // Has to come after all labels are added: it looks them up by name under the panel to write
    // what was kept for them.
    panelWrites_.labelsMade();
}

void NotificationWindows::buildCommands()
{
    auto *view = new ClickLabel(QStringLiteral("Label202"), QStringLiteral("View the notification "), frame_.Panel30);
    // Under the status lines, at their right.
    frame_.Panel30Lines->addWidget(view, 0, Qt::AlignRight);
    connect(view, &ClickLabel::clicked, this, &NotificationWindows::Label202Click);

    // The tray menu and the File menu carry it just above their "Exit".
    auto addBefore = [this](QMenu *menu, QAction *exit, const char *name) {
        auto *action = new QAction(QStringLiteral("View the notification"), menu);
        action->setObjectName(QLatin1String(name));
        menu->insertAction(exit, action);
        connect(action, &QAction::triggered, this, &NotificationWindows::Label202Click);
    };
    addBefore(frame_.pmPopIcon, frame_.N2, "N73");
    addBefore(frame_.fileMenu, frame_.N128, "N127");
}

void NotificationWindows::buildPageLabels()
{
    // The address of a table entry is captured here and is also the key of pageLabels_ and
    // pagePending_, so counterTables() must give the same lasting entries on each call.
    for (const CounterTable &table : counterTables()) {
        if (!frame_.page(QLatin1String(table.page)))
            continue;
        // Made with their page unless made before; sized with it, since measuring a label
        // styles it, which waits for the page as well.
        frame_.addPageMaker(QLatin1String(table.page), [alive = QPointer(this), table = &table] {
            // The page may be made after this object is gone; the guarded pointer then skips the
            // label.
            if (QLabel *label = alive ? alive->pageCounterLabel(*table) : nullptr)
                label->adjustSize();
        });
    }
}

void NotificationWindows::makePageLabels()
{
    for (const CounterTable &table : counterTables())
        pageCounterLabel(table);
}

QLabel *NotificationWindows::makePageLabel(const CounterTable &table)
{
    QWidget *page = frame_.page(QLatin1String(table.page));
    if (!page)
        return nullptr;
    const QString name = QLatin1String(table.pageLabel);
    // A page module that was made first may have made its own.
    auto *label = page->findChild<QLabel *>(name);
    if (!label) {
        label = new QLabel(counterPageInitialText(), page);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        setLabelColour(label, Qt::red);
        label->move(8, 8);
    }
    // A count that came before the label replaces the initial text, also on a label the page
    // module made. It is erased because later counts go straight to the label.
    if (const auto pending = pagePending_.find(&table); pending != pagePending_.end()) {
        label->setText(pending->second);
        pagePending_.erase(pending);
    }
    return label;
}

void NotificationWindows::setStatusText(const QString &text)
{
    frame_.SetStatusText(text);
}

bool NotificationWindows::chatPageShown() const
{
    if (!frame_.isVisible())
        return false;
    // The chat log can take the focus only while it and every widget holding it are visible
    // and enabled; before the chat page is filled its page panel stands for it.
    const QWidget *log = frame_.findChild<QWidget *>(QStringLiteral("RichEdit1"));
    if (!log)
        log = frame_.page(QStringLiteral("Panel13"));
    // Qt reports a widget as visible only if its ancestors are visible too, so a log on a page
    // that is not in front counts as not shown.
    return log && log->isVisible() && log->isEnabled();
}

void NotificationWindows::setChatText(const QString &text)
{
    panelWrites_.setText(QStringLiteral("Label190"), text);
    if (notifyFrm_)
        notifyFrm_->setLabelText(QStringLiteral("Label190"), text);
}

void NotificationWindows::setChatColour(bool red)
{
    const QColor colour = red ? QColor(Qt::red) : QColor(Qt::blue);
    panelWrites_.setColour(QStringLiteral("Label190"), colour);
    if (notifyFrm_)
        notifyFrm_->setLabelTextColour(QStringLiteral("Label190"), colour);
}

// The panel is raised as well as shown, since sibling widgets could otherwise cover it.
void NotificationWindows::showPanel()
{
    // Made while the panel is still hidden, so that its first layout and paint include them.
    makePanelLabels();
    frame_.Panel35->show();
    frame_.Panel35->raise();
}

// Picks one surface: the panel if the main window is visible, else the separate window.
void NotificationWindows::showSurface()
{
    if (frame_.isVisible()) {
        showPanel();
        return;
    }
    TnotifyFrm *window = createNotifyWindow();
    // Placed before it is shown, so that it does not first appear somewhere else.
    window->placeBy(&frame_);
    window->show();
    // The window's frame is known once it is shown for the first time.
    window->placeBy(&frame_);
}

// The surface does not wait for the update; new counts are written to it by showCounts when they
// are reported.
void NotificationWindows::Label202Click()
{
    StartCounterUpdate();
    showSurface();
}

void NotificationWindows::panelLabelClick(const NotifyLabel &entry)
{
    frame_.OpenPage(QLatin1String(entry.page));
}

// The main window is brought up first, so that the page opens in a window the user can see.
void NotificationWindows::popupLabelClick(const NotifyLabel &entry)
{
    frame_.WMTrayIcon(TmainFrm::WM_LBUTTONDOWN);
    panelLabelClick(entry);
}

// Keeps to one window at a time. The pointer turns null when the window is deleted, so a call
// after freeNotifyWindow makes a new one. The click handler uses this object, which is why the
// destructor must not leave the window behind.
TnotifyFrm *NotificationWindows::createNotifyWindow()
{
    if (!notifyFrm_)
        notifyFrm_ = new TnotifyFrm([this](const NotifyLabel &entry) { popupLabelClick(entry); });
    return notifyFrm_;
}

TnotifyFrm *NotificationWindows::notifyWindow() const
{
    return notifyFrm_;
}

void NotificationWindows::freeNotifyWindow()
{
    // The guarded pointer becomes null here, so later texts and counts skip the window.
    delete notifyFrm_;
}

void NotificationWindows::mainWindowShown()
{
    // With no visible notification window nothing happens: showing the main window does not open
    // the panel by itself.
    if (notifyFrm_ && notifyFrm_->isVisible()) {
        notifyFrm_->hide();
        showPanel();
    }
}

QLabel *NotificationWindows::panelLabel(const QString &name)
{
    makePanelLabels();
    return frame_.Panel35->findChild<QLabel *>(name);
}

// An entry in pageLabels_ means that making the label was tried, even if it holds null because the
// page does not exist. The page is therefore looked for once per table, and a page label deleted
// later is not made again.
QLabel *NotificationWindows::pageCounterLabel(const CounterTable &table)
{
    const auto [made, added] = pageLabels_.try_emplace(&table);
    if (added)
        made->second = makePageLabel(table);
    return made->second;
}

void NotificationWindows::showCounts(const CounterTable &table, CounterCounts counts)
{
    // Three cases: not tried yet, so the text is kept and a newer count overwrites it; label
    // present, so it is written; tried but null, so the page text is dropped.
    if (const auto made = pageLabels_.find(&table); made == pageLabels_.end())
        pagePending_[&table] = counterPageText(counts);
    else if (made->second)
        made->second->setText(counterPageText(counts));
    const QString text = counterSurfaceText(table, counts.received);
    // Only the received count decides the colour: 3 received with an empty queue is red, 0
    // received with 5 in the queue is blue. The page label keeps its own colour.
    const QColor colour = counts.received > 0 ? QColor(Qt::red) : QColor(Qt::blue);
    panelWrites_.setText(QLatin1String(table.panelLabel), text);
    panelWrites_.setColour(QLatin1String(table.panelLabel), colour);
    if (notifyFrm_) {
        notifyFrm_->setLabelText(QLatin1String(table.popupLabel), text);
        notifyFrm_->setLabelTextColour(QLatin1String(table.popupLabel), colour);
    }
}

void InstallNotifications(TmainFrm &frame)
{
    auto *windows = new NotificationWindows(frame);
    // The frame owns the object, but the steps below are held elsewhere and may run after it is
    // gone, so each one checks this pointer.
    QPointer<NotificationWindows> alive(windows);
    frame.addCreateStep(TmainFrm::CreateStep::CreateNotifyWindow, [alive] {
        if (alive)
            alive->createNotifyWindow();
    });
    // The panel's labels and the pages' counter labels wait for the main window: hidden, they
    // are there from its first showing on (for whatever reads the window), the way they were
    // made with it before.
    frame.addFirstShowStep([alive] {
        if (alive) {
            alive->makePanelLabels();
            alive->makePageLabels();
        }
    });
    frame.addShowStep([alive] {
        if (alive)
            alive->mainWindowShown();
    });
    lifecycle::onActivate(StartCounterUpdate);
    lifecycle::onClose(lifecycle::ClosePhase::FreeResources, [alive] {
        if (alive)
            alive->freeNotifyWindow();
        // Counter threads that are still running end before the database goes away.
        WaitForCounterThreads(std::chrono::seconds(5));
    });
}
