/*
 * Builds the personal desk's pages and hooks them into the main window. InstallDesk creates the
 * pages first, because the launch entries, creation steps and label clicks that follow capture
 * pointers to them. Much of the work is merely registered here and runs later: at the window's
 * creation, at its showing, on a timer tick or on a click. Other code reaches the pages through
 * deskPages(), which is emptied when the window is destroyed.
 */
#include "client/desk/forms/InstallDesk.h"
#include "client/desk/forms/InstallWebPages.h"

#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/BmpClock.h"
#include "client/desk/forms/DeskIcons.h"
#include "client/desk/forms/OBCalendar.h"
#include "client/desk/forms/TfrmDraw.h"
#include "client/desk/forms/PersonalPages.h"
#include "client/desk/forms/ReminderTimer.h"
#include "client/exchange/forms/InstallChat.h"
#include "client/exchange/forms/LaunchEntry.h"
#include "platform/ui/LazyIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using namespace desk_ui;

// Runs a handler on a left click of a status line.
class LabelClick : public QObject {
public:
    // The label is the parent and deletes this object, so callers create it with new and keep no
    // pointer.
    LabelClick(QLabel *label, std::function<void()> click) : QObject(label), click_(std::move(click))
    {
        label->installEventFilter(this);
        label->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts on the release of the left button and returns true, which keeps that event from the
        // label. Other events take the normal way.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            click_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> click_;
};

// The month calendar and the picture clocks on the top panel.
void makeCalendarAndClocks(TmainFrm &frame)
{
    auto *calendar = new TOBCalendar(frame.Panel30);
    calendar->setFixedSize(251, 161);
    calendar->Loaded();
    // The two clocks: one on the status-line panel, one on the panel beneath it.
    const auto makeClock = [](QWidget *parent, const QString &name) {
        auto *clock = new TBmpClock(parent);
        clock->setObjectName(name);
        clock->setFixedSize(100, 100);
        clock->SecHandColor = Qt::blue;
        clock->BgColor = Qt::black;
        clock->SetBgPicture(ClockFacePicture());
        clock->setPixmap(clock->BgPicture());
        return clock;
    };
    frame.Panel30Controls->addWidget(calendar, 0, Qt::AlignVCenter);
    frame.Panel30Controls->addWidget(makeClock(frame.Panel30, QStringLiteral("BmpClock2")), 0, Qt::AlignTop);
    frame.topLowerRow->addWidget(makeClock(frame.topLowerPanel, QStringLiteral("BmpClock1")), 0,
                                 Qt::AlignTop | Qt::AlignRight);
}

// The calendar and the clocks at the main window's first showing (nothing of them is seen
// before: a start that waits at the login never makes them), the paint tool under "Utility".
void installControlsAndPaint(TmainFrm &frame)
{
    // A show step can run at more than one showing, so the flag lets the first one build and the
    // later ones pass. It is shared through a pointer because the stored function may be copied,
    // and the copies must see the same flag.
    frame.addShowStep([&frame, made = std::make_shared<bool>(false)] {
        if (!*made) {
            *made = true;
            makeCalendarAndClocks(frame);
        }
    });

    // The paint tool is made once, on its first opening, and lives with the main window.
    auto frmDraw = std::make_shared<QPointer<TfrmDraw>>();
    // The QPointer turns null by itself when the window deletes the paint tool, so the entry's
    // handler never reaches a dead one. It is shared so that each copy of the handler finds the
    // same tool.
    TmainFrm *owner = &frame;
    // The icon is given as a function, so the picture need not be drawn at installation.
    AddLaunchEntry(frame, QStringLiteral("leftPanel4"), "Image12", "Label39", QStringLiteral("Paint"),
                   ui::LazyIcon([] { return deskIcon(DeskIcon::Paint); }), [frmDraw, owner] {
                       if (!*frmDraw)
                           *frmDraw = new TfrmDraw(owner);
                       (*frmDraw)->exec();
                   });
}

}  // namespace

void InstallDesk(TmainFrm &frame)
{
    installControlsAndPaint(frame);
    ResetReminderTimer();
    // A reference to the shared set: the assignments below are what other code sees through
    // deskPages().
    DeskPages &pages = deskPages();
    pages.plan = new PlanPage(frame);
    pages.memo = new MemoPage(frame);
    pages.diary = new DiaryPage(frame);
    pages.addressBook = new AddressBookPage(frame);
    pages.remind = new RemindPage(frame);
    pages.appointment = new AppointmentPage(frame);
    // Clears the shared pointers when the window goes, so that later callers find null instead of
    // deleted pages.
    QObject::connect(&frame, &QObject::destroyed, [] { deskPages() = {}; });

    // One row describes a launch entry together with the panel it opens.
    struct Entry {
        const char *panel, *image, *label, *caption;
        QColor colour;
        std::function<void()> open;
    };
    // Each function holds its own copy of the page pointer, so it does not depend on deskPages()
    // when it is called. Panel names are not consecutive: the appointments use Panel7.
    const Entry entries[] = {
        {"Panel1", "Image3", "Label27", "Plan", QColor(0x1e, 0x88, 0xe5), [p = pages.plan] { p->Image3Click(); }},
        {"Panel2", "Image4", "Label28", "Memo", QColor(0xf9, 0xa8, 0x25), [p = pages.memo] { p->Image4Click(); }},
        {"Panel3", "Image5", "Label29", "Mood diary", QColor(0xd8, 0x1b, 0x60), [p = pages.diary] { p->Image5Click(); }},
        {"Panel4", "Image6", "Label30", "Address Book", QColor(0x43, 0xa0, 0x47),
         [p = pages.addressBook] { p->Image6Click(); }},
        {"Panel5", "Image7", "Label31", "To remind", QColor(0xe6, 0x51, 0x00), [p = pages.remind] { p->Image7Click(); }},
        {"Panel7", "Image8", "Label32", "My appointment", QColor(0x5e, 0x35, 0xb1),
         [p = pages.appointment] { p->Image8Click(); }},
    };
    for (const Entry &e : entries) {
        AddLaunchEntry(frame, QStringLiteral("leftPanel1"), e.image, e.label, QString::fromLatin1(e.caption),
                       SheetIcon(e.colour), e.open);
        // The entry's click and the panel's opener share one function, so both ways run the page's
        // own click handler.
        frame.setPageOpener(QLatin1String(e.panel), e.open);
    }

    // PlanDaysLeft() returns a reference, so this resets the stored number itself. Like the steps
    // below, it is registered now and runs when the window reaches that step.
    frame.addCreateStep(TmainFrm::CreateStep::ResetDeskValues, [] { PlanDaysLeft() = 0; });
    frame.addCreateStep(TmainFrm::CreateStep::OpenPlanPage, [p = pages.plan] { p->Image3Click(); });
    frame.addCreateStep(TmainFrm::CreateStep::ReminderStatusLines, [] {
        UpdatePlanStatus();
        UpdateRemindStatus();
        UpdateAppointmentStatus();
        UpdateMessageStatus();
    });
    // Hands on the same function that fills the message line at creation, so that line can be
    // refreshed from elsewhere too.
    SetUpdateMessageStatus(UpdateMessageStatus);
    // The frame as context ends the connection when the window is destroyed.
    QObject::connect(frame.Timer1, &QTimer::timeout, &frame, [] { Timer1Timer(); });

    // The plan line opens the last plan in its dialog; the others show their pages.
    new LabelClick(frame.Label148, [p = pages.plan] {
        // The order matters: Button17Click is given no record, so the query has to stand on the
        // last plan before it is called.
        p->page->query().Last();
        p->Button17Click();
    });
    // The panel is looked up by name at the click, not at installation.
    new LabelClick(frame.Label149, [&frame] { frame.ShowPage(frame.page(QStringLiteral("Panel7"))); });
    new LabelClick(frame.Label150, [&frame] { frame.ShowPage(frame.page(QStringLiteral("Panel5"))); });

    InstallWebPages(frame);
}
