#include "client/desk/forms/InstallDesk.h"

#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/BmpClock.h"
#include "client/desk/forms/DeskIcons.h"
#include "client/desk/forms/OBCalendar.h"
#include "client/desk/forms/TfrmDraw.h"
#include "client/exchange/forms/LaunchEntry.h"

#include <QHBoxLayout>
#include <QPointer>

void InstallDesk(TmainFrm &frame)
{
    auto *calendar = new TOBCalendar(frame.Panel30);
    calendar->setFixedSize(251, 161);
    calendar->Loaded();
    auto *clock = new TBmpClock(frame.Panel30);
    clock->setObjectName(QStringLiteral("BmpClock2"));
    clock->setFixedSize(100, 100);
    clock->SecHandColor = Qt::blue;
    clock->BgColor = Qt::black;
    clock->SetBgPicture(ClockFacePicture());
    clock->setPixmap(clock->BgPicture());
    frame.Panel30Controls->addWidget(calendar, 0, Qt::AlignVCenter);
    frame.Panel30Controls->addWidget(clock, 0, Qt::AlignTop);

    // The paint tool is made once, on its first opening, and lives with the main window.
    auto frmDraw = std::make_shared<QPointer<TfrmDraw>>();
    TmainFrm *owner = &frame;
    AddLaunchEntry(frame, QStringLiteral("leftPanel4"), "Image12", "Label39", QStringLiteral("Paint"),
                   deskIcon(DeskIcon::Paint), [frmDraw, owner] {
                       if (!*frmDraw)
                           *frmDraw = new TfrmDraw(owner);
                       (*frmDraw)->exec();
                   });
}
