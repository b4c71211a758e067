#include "client/core/forms/TmainFrm.h"

#include "client/core/Globals.h"
#include "client/core/ReceiveFolder.h"
#include "client/core/Lifecycle.h"
#include "platform/locale/Locale.h"
#include "platform/thread/GuiThread.h"
#include "platform/ui/LazyIcon.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TmainFrm *mainFrm = nullptr;

namespace {

// The page panels, in the order of the window's layout.
const char *const PageNames[] = {"Panel1",  "Panel2",  "Panel3",  "Panel4",  "Panel5",  "Panel6",  "Panel7",
                                 "Panel8",  "Panel10", "Panel12", "Panel13", "Panel14", "Panel15", "Panel18",
                                 "Panel19", "Panel20", "Panel21", "Panel23", "Panel24", "Panel25", "Panel26",
                                 "Panel36", "Panel37", "Panel38", "Panel39", "Panel40", "Panel41", "Panel42"};

struct CategoryInfo {
    const char *panel;
    const char *caption;
    const char *exitButton;
};
// Each category panel carries all five category buttons, in this order, and an "Exit" button.
const CategoryInfo Categories[] = {
    {"leftPanel1", "Day-to-day affairs", "Button7"}, {"leftPanel6", "Corporate Affairs", "Button78"},
    {"leftPanel3", "Network", "Button110"},          {"leftPanel4", "Utility", "Button112"},
    {"leftPanel5", "System Settings", "Button146"},
};

const QString StatusContactLine = QStringLiteral("Quorvel Tavrel office suite - support: ext. 8000");

// A scroll area for one of the window's panels, which fills its width.
QScrollArea *makePanelScroll(QWidget *parent, const QString &name)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    return scroll;
}

// Moves `widget`, made later than the window, to right after `before` in the window's focus
// chain, where it would have stood had it been made with the window, so that Tab visits the
// window as it always did.
void placeInTabOrder(QWidget *before, QWidget *widget)
{
    // setTabOrder moves only between widgets that take focus: the one before lends it a moment.
    const Qt::FocusPolicy policy = before->focusPolicy();
    if (policy == Qt::NoFocus)
        before->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(before, widget);
    before->setFocusPolicy(policy);
}

// The window's icon, a letter on a rounded square. Its letter loads a font engine of its own (a
// bold face), which nothing before the login draws: the picture is made when the window or the
// tray first shows it.
QIcon makeAppIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 1, 30, 30, 6, 6);
    p.setPen(Qt::white);
    QFont f;
    f.setBold(true);
    f.setPixelSize(20);
    p.setFont(f);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Q"));
    return QIcon(pixmap);
}

}  // namespace

TmainFrm::TmainFrm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainFrm"));
    setWindowTitle(MainCaption);
    setWindowIcon(ui::LazyIcon(makeAppIcon));
    resize(1024, 768);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    pmPopIcon = new QMenu(this);
    pmPopIcon->setObjectName(QStringLiteral("pmPopIcon"));
    fileMenu = menuBar()->addMenu(QStringLiteral("File"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    auto makeAction = [this](QMenu *menu, const char *name, const char *text) {
        QAction *action = menu->addAction(QLatin1String(text));
        action->setObjectName(QLatin1String(name));
        return action;
    };
    N1 = makeAction(pmPopIcon, "N1", "Show / Hide Window");
    pmPopIcon->addSeparator();
    N2 = makeAction(pmPopIcon, "N2", "Exit");
    N76 = makeAction(fileMenu, "N76", "Show / Hide Window");
    fileMenu->addSeparator();
    N128 = makeAction(fileMenu, "N128", "Exit");
    for (QAction *toggle : {N1, N76})
        connect(toggle, &QAction::triggered, this, &TmainFrm::N1Click);
    for (QAction *exit : {N2, N128})
        connect(exit, &QAction::triggered, this, &QWidget::close);

    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setCentralWidget(central);
    // Made in the widget that holds them: moving a filled panel there later would style all of
    // its widgets again.
    buildLeftPanel(central);
    buildRightPanel(central);
    row->addWidget(leftPanel);
    row->addWidget(rightPanel, 1);
    // Made at the first showing: a status bar measures its labels when they are added, which
    // loads a font engine that nothing before the login needs.
    addFirstShowStep([this] { buildStatusBar(); });

    auto makeTimer = [this](const char *name, int interval, bool enabled) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QLatin1String(name));
        timer->setInterval(interval);
        if (enabled)
            timer->start();
        return timer;
    };
    Timer1 = makeTimer("Timer1", 60000, true);
    Timer2 = makeTimer("Timer2", 1000, true);
    Timer3 = makeTimer("Timer3", 1000, false);
    Timer4 = makeTimer("Timer4", 1000, true);
    Timer5 = makeTimer("Timer5", sendPumpInterval(), true);
    connect(Timer4, &QTimer::timeout, this, &TmainFrm::Timer4Timer);
    connect(Timer5, &QTimer::timeout, this, &TmainFrm::Timer5Timer);

    mainFrm = this;
    // Until the window is first shown, its widgets are styled when they are first shown instead
    // of at the next turn of the event loop, the login's.
    qApp->installEventFilter(this);
}

TmainFrm::~TmainFrm()
{
    if (mainFrm == this)
        mainFrm = nullptr;
}

void TmainFrm::buildLeftPanel(QWidget *parent)
{
    leftPanel = new QWidget(parent);
    leftPanel->setObjectName(QStringLiteral("leftPanel"));
    leftPanel->setFixedWidth(137);
    leftPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(leftPanel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmPopIcon->popup(leftPanel->mapToGlobal(pos)); });
    auto *stack = new QVBoxLayout(leftPanel);
    stack->setContentsMargins(2, 2, 2, 2);

    // A category's buttons, its scroll area and its launch entries are made when the category
    // is first shown (each styled widget costs the start its style sheet's matching; four of the
    // five categories wait for a click). Entries looked up before that wait, hidden, in the
    // panel's list that the scroll area then takes.
    for (const CategoryInfo &info : Categories) {
        auto *panel = new QFrame(leftPanel);
        panel->setObjectName(QLatin1String(info.panel));
        panel->setFrameShape(QFrame::StyledPanel);
        auto *entries = new QWidget(panel);
        entries->setObjectName(QLatin1String(info.panel) + QStringLiteral("EntryList"));
        entries->hide();
        auto *area = new QVBoxLayout(entries);
        area->setContentsMargins(0, 0, 0, 0);
        area->setSpacing(4);
        area->setAlignment(Qt::AlignTop);
        launchEntries_[panel].area = area;
        unmadeCategories_.insert(panel);
        stack->addWidget(panel);
        if (!categories_.empty())
            panel->hide();
        categories_.push_back(panel);
    }
    shownCategory_ = categories_.front();
    showCategoryAtFirstShowing();
}

void TmainFrm::buildRightPanel(QWidget *parent)
{
    rightPanel = new QWidget(parent);
    rightPanel->setObjectName(QStringLiteral("rightPanel"));
    auto *column = new QVBoxLayout(rightPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    topPanel = new QWidget(rightPanel);
    topPanel->setObjectName(QStringLiteral("topPanel"));
    topPanel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(topPanel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmPopIcon->popup(topPanel->mapToGlobal(pos)); });
    auto *topLayout = new QVBoxLayout(topPanel);
    topLayout->setContentsMargins(0, 0, 0, 0);
    Panel30 = new QFrame(topPanel);
    Panel30->setObjectName(QStringLiteral("Panel30"));
    Panel30->setFixedHeight(167);
    Panel30->setAutoFillBackground(true);
    QPalette white = Panel30->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel30->setPalette(white);
    auto *panel30Row = new QHBoxLayout(Panel30);
    Panel30Lines = new QVBoxLayout;
    auto *lines = Panel30Lines;
    panel30Row->addLayout(lines, 1);
    Panel30Controls = new QHBoxLayout;
    panel30Row->addLayout(Panel30Controls);
    auto makeLabel = [this](const char *name) {
        auto *label = new QLabel(Panel30);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    Label147 = makeLabel("Label147");
    Label148 = makeLabel("Label148");
    Label149 = makeLabel("Label149");
    Label150 = makeLabel("Label150");
    Label153 = makeLabel("Label153");
    for (QLabel *label : {Label147, Label148, Label149, Label150, Label153})
        lines->addWidget(label);
    lines->addStretch(1);
    topLayout->addWidget(Panel30);
    // Beneath Panel30: the rows of shortcut labels, and a second clock at their right.
    topLowerPanel = new QWidget(topPanel);
    topLowerPanel->setObjectName(QStringLiteral("topLowerPanel"));
    topLowerRow = new QHBoxLayout(topLowerPanel);
    topLowerRow->setContentsMargins(6, 2, 6, 2);
    topLayout->addWidget(topLowerPanel);
    column->addWidget(topPanel);

    pageStack_ = new QStackedWidget(rightPanel);
    pageStack_->setObjectName(QStringLiteral("pageStack"));
    // Each panel scrolls when its page needs more height than the window leaves it, so that a
    // tall page neither grows the window beyond the screen nor cuts off its own bottom. The
    // scroll area is made with the page (a scroll area styles its scroll bars when made); until
    // then the panel waits, hidden, in a plain widget that keeps its place in the stack, where
    // the accessibility tree finds it, and no change of style or layout measures (and so styles)
    // the widgets of a page nobody has opened.
    for (const char *name : PageNames) {
        auto *place = new QWidget(pageStack_);
        place->setObjectName(QLatin1String(name) + QStringLiteral("Place"));
        auto *panel = new QWidget(place);
        panel->setObjectName(QLatin1String(name));
        panel->hide();
        pageStack_->addWidget(place);
        pages_.push_back(panel);
    }
    column->addWidget(pageStack_, 1);

    // The notification panel floats over the work area; its owner places and fills it.
    Panel35 = new QFrame(rightPanel);
    Panel35->setObjectName(QStringLiteral("Panel35"));
    Panel35->hide();
}

void TmainFrm::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    statusPanel0_ = new QLabel(StatusContactLine, bar);
    statusPanel0_->setObjectName(QStringLiteral("StatusBar1Panel0"));
    statusPanel0_->setFixedWidth(600);
    statusPanel1_ = new QLabel(statusLine_, bar);
    statusPanel1_->setObjectName(QStringLiteral("StatusBar1Panel1"));
    statusPanel1_->setTextFormat(Qt::PlainText);
    statusPanel1_->setMinimumWidth(350);
    bar->addWidget(statusPanel0_);
    bar->addWidget(statusPanel1_, 1);
}

void TmainFrm::buildTray()
{
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setObjectName(QStringLiteral("TrayIcon"));
    tray_->setToolTip(AppTitle);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            WMTrayIcon(WM_LBUTTONDOWN);
        else if (reason == QSystemTrayIcon::Context)
            WMTrayIcon(WM_RBUTTONDOWN);
    });
}

QWidget *TmainFrm::page(const QString &name) const
{
    for (QWidget *p : pages_) {
        if (p->objectName() == name)
            return p;
    }
    return nullptr;
}

QWidget *TmainFrm::currentPage() const
{
    const int index = pageStack_->currentIndex();
    return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

void TmainFrm::ShowPage(QWidget *panel)
{
    const auto it = std::find(pages_.begin(), pages_.end(), panel);
    if (!panel || it == pages_.end())
        return;
    // The start page, shown while the hidden window is created, is made when the window first
    // shows, so that it costs the start nothing before the login; whatever page is current then
    // is the one made. Every other showing makes the page at once: its handler goes on to use
    // the page's widgets. A page is made before it becomes current, so that what its makers
    // place on it is shown with it.
    if (!creating_ || isVisible()) {
        makePage(panel);
    } else if (!currentPageWaits_) {
        currentPageWaits_ = true;
        addFirstShowStep([this] {
            currentPageWaits_ = false;
            makePage(currentPage());
        });
    }
    pageStack_->setCurrentIndex(int(it - pages_.begin()));
    panel->raise();
}

void TmainFrm::addPageMaker(const QString &pageName, std::function<void()> make)
{
    if (QWidget *panel = page(pageName))
        pageMakers_[panel].push_back(std::move(make));
}

QWidget *TmainFrm::makePage(const QString &pageName)
{
    QWidget *panel = page(pageName);
    makePage(panel);
    return panel;
}

void TmainFrm::makePage(QWidget *panel)
{
    if (!panel)
        return;
    // The panel's scroll area takes its place in the stack.
    if (QWidget *place = panel->parentWidget(); place && place->parentWidget() == pageStack_) {
        QScrollArea *scroll = makePanelScroll(pageStack_, panel->objectName() + QStringLiteral("Scroll"));
        placeInTabOrder(place, scroll);
        const bool current = pageStack_->currentWidget() == place;
        pageStack_->insertWidget(pageStack_->indexOf(place), scroll);
        scroll->setWidget(panel);
        pageStack_->removeWidget(place);
        delete place;
        if (current)
            pageStack_->setCurrentWidget(scroll);
    }
    const auto it = pageMakers_.find(panel);
    if (it == pageMakers_.end())
        return;
    // Taken out first: a maker that asks for its own panel again finds nothing left to run.
    const std::vector<std::function<void()>> makers = std::move(it->second);
    pageMakers_.erase(it);
    for (const auto &make : makers)
        make();
}

void TmainFrm::makeAllPages()
{
    for (QWidget *panel : pages_)
        makePage(panel);
}

void TmainFrm::setPageOpener(const QString &pageName, std::function<void()> opener)
{
    pageOpeners_[pageName] = std::move(opener);
}

void TmainFrm::OpenPage(const QString &pageName)
{
    const auto it = pageOpeners_.find(pageName);
    if (it != pageOpeners_.end() && it->second)
        it->second();
    else
        ShowPage(page(pageName));
}

QWidget *TmainFrm::category(const QString &name) const
{
    for (QWidget *c : categories_) {
        if (c->objectName() == name)
            return c;
    }
    return nullptr;
}

void TmainFrm::ShowCategory(QWidget *panel)
{
    // As with the pages: the category the hidden window's creation shows is made and shown when
    // the window first shows (showing a widget polishes it with all of its children at once),
    // any other at once.
    shownCategory_ = panel;
    if (creating_ && !isVisible())
        showCategoryAtFirstShowing();
    else
        showCategoryNow();
}

void TmainFrm::showCategoryAtFirstShowing()
{
    if (categoryWaits_)
        return;
    categoryWaits_ = true;
    addFirstShowStep([this] {
        categoryWaits_ = false;
        showCategoryNow();
    });
}

void TmainFrm::showCategoryNow()
{
    if (shownCategory_)
        makeCategory(shownCategory_);
    hideCategories();
    if (shownCategory_)
        shownCategory_->setVisible(true);
}

void TmainFrm::hideCategories()
{
    for (QWidget *c : categories_)
        c->setVisible(false);
}

void TmainFrm::makeCategory(QWidget *panel)
{
    if (!unmadeCategories_.erase(panel))
        return;
    const auto info = std::find_if(std::begin(Categories), std::end(Categories), [panel](const CategoryInfo &c) {
        return panel->objectName() == QLatin1String(c.panel);
    });
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    // Tab visits them where they stood when they were made with the window: right after the
    // panel, before the panels that follow it.
    QWidget *previous = panel;
    auto place = [&previous](QWidget *widget) {
        placeInTabOrder(previous, widget);
        previous = widget;
    };
    int index = 0;
    for (const CategoryInfo &button : Categories) {
        auto *b = new QPushButton(QLatin1String(button.caption), panel);
        b->setObjectName(QLatin1String(info->panel) + QStringLiteral("Category") + QString::number(++index));
        connect(b, &QPushButton::clicked, this, [this, b] { Button1Click(b->text()); });
        column->addWidget(b);
        place(b);
        // The launch entries of the panel's own category sit under its button, in a column
        // that scrolls when a category holds more entries than the window's height.
        if (qstrcmp(button.panel, info->panel) == 0) {
            QScrollArea *scroll = makePanelScroll(panel, QLatin1String(info->panel) + QStringLiteral("Entries"));
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            column->addWidget(scroll, 1);
            place(scroll);
            LaunchEntries &entries = launchEntries_.at(panel);
            scroll->setWidget(entries.area->parentWidget());
            entries.scroll = scroll;
        }
    }
    auto *exit = new QPushButton(QStringLiteral("Exit"), panel);
    exit->setObjectName(QLatin1String(info->exitButton));
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    column->addWidget(exit);
    place(exit);
    makeLaunchEntries(panel);
    placeLaunchEntries(panel);
}

void TmainFrm::addLaunchEntry(const QString &categoryName, const QString &image, const QString &label,
                              std::function<void(QVBoxLayout *)> make)
{
    const auto it = launchEntries_.find(category(categoryName));
    if (it == launchEntries_.end())
        return;
    it->second.entries.push_back({image, label, std::move(make)});
    if (it->second.wanted) {
        makeLaunchEntries(it->first);
        placeLaunchEntries(it->first);
    }
}

QWidget *TmainFrm::launchEntryCategory(const QString &name) const
{
    for (const auto &[panel, category] : launchEntries_) {
        for (const LaunchEntry &entry : category.entries) {
            if (entry.image == name || entry.label == name)
                return panel;
        }
    }
    return nullptr;
}

bool TmainFrm::hasLaunchEntry(const QString &name) const
{
    return launchEntryCategory(name) != nullptr;
}

QWidget *TmainFrm::launchEntry(const QString &name)
{
    QWidget *panel = launchEntryCategory(name);
    if (!panel)
        return nullptr;
    makeLaunchEntries(panel);
    // Only the list's own: other windows of the frame (the paint tool) have controls of the
    // entries' names.
    return launchEntries_.at(panel).area->parentWidget()->findChild<QWidget *>(name);
}

void TmainFrm::makeLaunchEntries(QWidget *panel)
{
    LaunchEntries &category = launchEntries_.at(panel);
    category.wanted = true;
    // Counted before each maker runs: a maker that looks up an entry of its own category finds
    // nothing left to make twice.
    while (category.made < category.entries.size())
        category.entries[category.made++].make(category.area);
}

void TmainFrm::placeLaunchEntries(QWidget *panel)
{
    const LaunchEntries &category = launchEntries_.at(panel);
    if (!category.scroll)
        return;  // made with the category, which places them
    // Only what takes focus moves in the Tab order; the labels stay out of it.
    QWidget *previous = category.scroll;
    for (int i = 0; i < category.area->count(); ++i) {
        QWidget *widget = category.area->itemAt(i)->widget();
        if (!widget || widget->focusPolicy() == Qt::NoFocus)
            continue;
        placeInTabOrder(previous, widget);
        previous = widget;
    }
}

void TmainFrm::Button1Click(const QString &caption)
{
    for (const CategoryInfo &info : Categories) {
        if (caption == QLatin1String(info.caption)) {
            ShowCategory(category(QLatin1String(info.panel)));
            return;
        }
    }
}

void TmainFrm::SetStatusText(const QString &text)
{
    if (!gui_thread::isGuiThread()) {
        gui_thread::post([text] {
            if (mainFrm)
                mainFrm->SetStatusText(text);
        });
        return;
    }
    statusLine_ = text;
    if (statusPanel1_)
        statusPanel1_->setText(text);
}

QString TmainFrm::statusText() const
{
    return statusLine_;
}

void TmainFrm::addCreateStep(CreateStep step, std::function<void()> work)
{
    createSteps_[step].push_back(std::move(work));
}

void TmainFrm::addShowStep(std::function<void()> work)
{
    showSteps_.push_back(std::move(work));
}

void TmainFrm::addFirstShowStep(std::function<void()> make)
{
    firstShowSteps_.push_back(std::move(make));
}

void TmainFrm::makeShownWidgets()
{
    // Taken out first: a step that shows the window finds nothing left to run.
    const std::vector<std::function<void()>> steps = std::move(firstShowSteps_);
    firstShowSteps_.clear();
    for (const auto &make : steps)
        make();
}

void TmainFrm::setVisible(bool visible)
{
    // Made while the window is still hidden, so that the first layout and paint include them.
    if (visible)
        makeShownWidgets();
    QMainWindow::setVisible(visible);
}

void TmainFrm::runCreateStep(CreateStep step)
{
    const auto it = createSteps_.find(step);
    if (it == createSteps_.end())
        return;
    for (const auto &work : it->second)
        work();
}

void TmainFrm::FormCreate()
{
    // An error in any step ends the creation there and goes to the exception handler.
    creating_ = true;
    try {
        QDir::setCurrent(AppDir);
        runCreateStep(CreateStep::ResetDeskValues);
        runCreateStep(CreateStep::ResetDatePickers);
        runCreateStep(CreateStep::LibraryCategory);
        runCreateStep(CreateStep::FillConfigurationPage);
        if (!ConfigSavePath.isEmpty())
            ReceiveFolder(ConfigSavePath);
        runCreateStep(CreateStep::ApplySkin);
        runCreateStep(CreateStep::NavigateHomePage);
        runCreateStep(CreateStep::ExpandLibraryTree);
        ShowCategory(category(QStringLiteral("leftPanel1")));
        ShowPage(page(QStringLiteral("Panel1")));
        runCreateStep(CreateStep::OpenPlanPage);
        Timer1->start();
        runCreateStep(CreateStep::ReminderStatusLines);
        runCreateStep(CreateStep::CreateNotifyWindow);
        try {
            runCreateStep(CreateStep::BuildPlaylist);
        } catch (...) {
        }
        runCreateStep(CreateStep::WriteLinkmans);
    } catch (...) {
        AppEventsException();
    }
    creating_ = false;
    Timer4Timer();
    // The tray icon goes when the window closes.
    lifecycle::onClose(lifecycle::ClosePhase::FreeResources, [this] {
        if (tray_)
            tray_->hide();
        trayAdded_ = false;
    });
}

void TmainFrm::FormShow()
{
    // The tray icon is made at the window's first showing, which also shows it first: nothing
    // before the login has it.
    if (!tray_)
        buildTray();
    if (!trayAdded_) {
        tray_->show();
        trayAdded_ = true;
    }
    for (const auto &work : showSteps_)
        work();
}

void TmainFrm::FormActivate()
{
    if (!LoggedIn) {
        ui::message(this, QStringLiteral("The program has not been logged in!"));
        lifecycle::terminateProgram();
    }
    lifecycle::runActivate();
}

void TmainFrm::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    lifecycle::closeProgram([this] { hide(); });
}

void TmainFrm::Timer4Timer()
{
    Label147->setText(QStringLiteral("Hello, now is   ") + locale_fmt::DateTimeToStr(QDateTime::currentDateTime()));
}

void TmainFrm::Timer5Timer()
{
    sendPump.tick();
}

int TmainFrm::sendPumpInterval()
{
    bool ok = false;
    const int shortened = qEnvironmentVariableIntValue("VELBO_TEST_SEND_PUMP_MS", &ok);
    return ok && shortened > 0 && shortened < SendPumpInterval ? shortened : SendPumpInterval;
}

void TmainFrm::WMTrayIcon(int lParam)
{
    if (lParam == WM_LBUTTONDOWN) {
        show();
        if (isMinimized())
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        raise();
        activateWindow();
    } else if (lParam == WM_RBUTTONDOWN) {
        raise();
        activateWindow();
        pmPopIcon->popup(QCursor::pos());
    }
}

void TmainFrm::N1Click()
{
    if (isVisible())
        hide();
    else
        WMTrayIcon(WM_LBUTTONDOWN);
}

void TmainFrm::AppEventsException()
{
    MailReceiving = false;
}

bool TmainFrm::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

bool TmainFrm::isOwnWidget(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == this)
            return true;
    }
    return false;
}

bool TmainFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Showing polishes a window with all of its widgets: this window at its first showing (a
    // page not made yet at its own), the menus and windows it owns at theirs.
    if (event->type() == QEvent::PolishRequest && watched->isWidgetType() && isOwnWidget(static_cast<QWidget *>(watched)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void TmainFrm::showEvent(QShowEvent *event)
{
    qApp->removeEventFilter(this);
    QMainWindow::showEvent(event);
    FormShow();
}

void TmainFrm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimising hides the window into the tray. Without a tray to bring it back from, the
    // window stays an ordinary minimised window instead of becoming unreachable.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && trayAdded_
        && QSystemTrayIcon::isSystemTrayAvailable()) {
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            hide();
        });
    }
}

void TmainFrm::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
    QApplication::quit();
}
