#pragma once
// Announcing an arrival from a peer: the status text, the ring, the notification panel of the
// visible main window or the notification window while it is hidden, and a counter run.
//
// The window side is reached through NotificationSurfaces, which the forms install; it is only
// ever touched on the GUI thread, so ShowNotification may be called from any thread.

#include <QString>

#include <optional>

// What arrived. The numbers are those the raising handlers pass; 3 is not used.
enum class NotificationKind {
    Chat = 1,
    FileOffer = 2,
    WorkPlan = 4,
    WorkLog = 5,
    Attendance = 6,
    ExpenseLoan = 7,
    Evaluation = 8,
    SupplyPurchase = 9,
    Leave = 10,
    BusinessTrip = 11,
    Document = 12,
    StaffFile = 13,
    Salary = 14,
    Meeting = 15,
    SupplyRequisition = 16,
    Asset = 17,
    Finance = 18,
};

// How far an arrival of a kind goes beyond its status text.
enum class NotificationEffect {
    ChatLike,  // as Full, but nothing more while the chat page of the visible window is shown
    Full,      // chat label colour, ring, panel or window, counters
    RingOnly,
};

struct NotificationKindInfo {
    NotificationKind kind;
    bool timed;          // the status text starts with the current time
    const char *suffix;  // follows the sender in the status text
    NotificationEffect effect;
};

// The row of a kind; nothing for a number that names no kind.
std::optional<NotificationKindInfo> notificationKindInfo(NotificationKind kind);

// The status text of an arrival (the time is the current time for the timed kinds).
QString notificationStatusText(NotificationKind kind, const QString &who);

// The ring: app/ring.wav in the program folder.
QString RingFileName();

// Announces an arrival. `who` is the sender's text as the peer sent it; it is shown as plain
// text. The ring plays on the calling thread, which waits for its end.
void ShowNotification(NotificationKind kind, const QString &who);

// The window side, installed by the forms. Every method runs on the GUI thread.
class NotificationSurfaces {
public:
    virtual ~NotificationSurfaces() = default;
    virtual void setStatusText(const QString &text) = 0;
    // The chat page of the visible main window is the page shown (its chat log can take focus).
    virtual bool chatPageShown() const = 0;
    // The chat label of both surfaces.
    virtual void setChatText(const QString &text) = 0;
    virtual void setChatColour(bool red) = 0;
    // The panel of the visible main window, else the notification window, placed and shown.
    virtual void showSurface() = 0;
};

// Installed and removed on the GUI thread; nullptr removes. Without surfaces an arrival only
// rings and starts the counters.
void setNotificationSurfaces(NotificationSurfaces *surfaces);
