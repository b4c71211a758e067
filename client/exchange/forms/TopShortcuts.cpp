/*
 * Builds two rows of clickable labels from one static table and ties each click to a navigation
 * entry. InstallShortcuts only queues the work; makeShortcuts later creates the widgets and
 * connects each label to run. The entry is looked up at the click, not when the label is made, so
 * a click acts on the entries as they are at that moment. The click handlers refer to the table's
 * elements directly, so the table must not change once the labels exist.
 */
#include "client/exchange/forms/TopShortcuts.h"

#include "client/core/forms/TmainFrm.h"
#include "client/exchange/forms/Navigation.h"
#include "client/exchange/forms/NotifyLabels.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/SystemColours.h"

#include <QAction>
#include <QStyle>
#include <QVBoxLayout>

#include <cstring>

namespace navigation {

namespace {

using Does = Shortcut::Does;

// A shortcut label: a click runs its command, the pointer colours it.
class ShortcutLabel : public ClickLabel {
public:
    using ClickLabel::ClickLabel;

protected:
    void enterEvent(QEnterEvent *event) override
    {
        // The base class goes first, so the blue is set after whatever it does with the event.
        ClickLabel::enterEvent(event);
        Label125MouseEnter(this);
    }
    void leaveEvent(QEvent *event) override
    {
        ClickLabel::leaveEvent(event);
        Label125MouseLeave(this);
    }
};

// Compares the texts, not the pointers, and takes the first entry that matches. A null opener or
// an unknown one gives nullptr, which run takes as nothing to do.
const Entry *entryOf(const char *opener)
{
    if (!opener)
        return nullptr;
    for (const Entry &entry : Entries()) {
        if (std::strcmp(entry.opener, opener) == 0)
            return &entry;
    }
    return nullptr;
}

void run(TmainFrm &frame, const Shortcut &shortcut)
{
    // Must come before the lookup: a ToggleLeft shortcut has no opener, so entryOf would give
    // nullptr and the click would be dropped.
    if (shortcut.does == Does::ToggleLeft) {
        Image1Click(frame);
        return;
    }
    const Entry *entry = entryOf(shortcut.opener);
    if (!entry)
        return;
    switch (shortcut.does) {
    case Does::Open:
        Open(frame, *entry);
        break;
    case Does::OpenCategory:
        // The category is shown before the page opens; for Label25 it is the category of the entry
        // whose opener is Image36.
        frame.Button1Click(QLatin1String(entry->category));
        Open(frame, *entry);
        break;
    case Does::ViaTray:
        // An entry without a tray action leaves the click without effect.
        if (QAction *tray = TrayAction(frame, *entry))
            tray->trigger();
        break;
    // Neither value gets here from the table: ToggleLeft returned above, and the Nothing lines
    // have a null opener. The cases keep the switch complete.
    case Does::Nothing:
    case Does::ToggleLeft:
        break;
    }
}

QWidget *makeRow(QWidget *rows, const char *name)
{
    auto *row = new QWidget(rows);
    row->setObjectName(QLatin1String(name));
    // Constructing the layout on the row also installs it there, which is why makeShortcuts can
    // reach it again through row->layout().
    auto *flow = new ui::FlowLayout(row, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    return row;
}

}  // namespace

const std::vector<Shortcut> &Shortcuts()
{
    // Built once, at the first call, and never changed, so references to its elements stay valid.
    // Fields left out take the defaults of Shortcut: the Label172 line is a text label on the
    // English row that opens Image4. The order of the lines is the order in which labels join
    // their row.
    static const std::vector<Shortcut> shortcuts = {
        // The English row.
        {"Image1", "Show / Hide Left ", nullptr, Does::ToggleLeft, false, true},
        {"Label172", "Memo", "Image4"},
        {"Label163", "Diary", "Image5"},
        {"Label171", "Address Book", "Image6"},
        {"Label25", "Corporate Affairs", "Image36", Does::OpenCategory},
        {"Label173", "Library resources", "Image24"},
        {"Label157", "Web site address", "Image14"},
        {"Image42", "Web browser", "Image15", Does::Open, false, true},
        {"Image39", "Web browser", "Image15", Does::Open, false, true},
        {"Label162", "E-mail", "Image16"},
        {"Label166", "Intranet chat", "Image17"},
        {"Label170", "Video Meeting", "Image18"},
        {"Label174", "Paint", "Image12"},
        {"Label175", "E-map", "Image13"},
        {"Label222", "Mass e-mail", "Image48", Does::ViaTray},
        {"Label160", "Music", "Image25"},
        {"Label161", "Configuration", "Image22"},
        {"Label169", "Data Backup", "Image19"},
        {"Image43", "Help", "Image21", Does::Open, false, true},
        {"Label35", "Contact Us", "Image45"},
        {"Image2", "Show / Hide Left ", nullptr, Does::ToggleLeft, false, true},
        // The Chinese row.
        {"Image41", "显示/隐藏菜单", nullptr, Does::ToggleLeft, true, true},
        {"Label128", "网址本", "Image14", Does::Open, true},
        {"Label130", "小游戏", "Image38", Does::Open, true},
        {"Label142", "通讯录", "Image38", Does::Open, true},
        {"Label143", "备忘录", "Image38", Does::Open, true},
        {"Label144", "资料库", "Image38", Does::Open, true},
        {"Label145", "小画家", "Image38", Does::Open, true},
        {"Label146", "小便笺", "Image38", Does::Open, true},
        {"Label125", "MP3播放", "Image25", Does::Open, true},
        {"Label132", "MP3播放", "Image25", Does::Open, true},
        {"Label140", "MP3播放", "Image25", Does::Open, true},
        {"Label133", "收发邮件", "Image25", Does::Open, true},
        {"Label134", "心情日记", "Image25", Does::Open, true},
        {"Label135", "网络电视", "Image25", Does::Open, true},
        {"Label136", "半仙算命", "Image25", Does::Open, true},
        {"Label137", "及时通讯", "Image25", Does::Open, true},
        {"Label138", "信息查询", "Image25", Does::Open, true},
        {"Label139", "语音阅读", "Image25", Does::Open, true},
        {"Label141", "远程协助", "Image25", Does::Open, true},
        {"Label129", "拼音字典", nullptr, Does::Nothing, true},
        {"Label127", "影视播放", nullptr, Does::Nothing, true},
        {"Label126", "我的相册", nullptr, Does::Nothing, true},
    };
    return shortcuts;
}

// Used both for a new label and when the pointer leaves it, so the two colours agree.
QColor ShortcutTextColour()
{
    return ui::systemColour(ui::SystemColour::GradientActiveCaption);
}

// Serves every shortcut label, not only the one it is named after.
void Label125MouseEnter(QLabel *label)
{
    setLabelColour(label, Qt::blue);
}

void Label125MouseLeave(QLabel *label)
{
    // The rows' own colour, not what a skin made of their palette.
    setLabelColour(label, ShortcutTextColour());
}

namespace {

void makeShortcuts(TmainFrm &frame)
{
    // The rows are made in the widget that holds them: moved there later they would be styled
    // again with all their labels.
    auto *rows = new QWidget(frame.topLowerPanel);
    rows->setObjectName(QStringLiteral("topShortcutRows"));
    QWidget *english = makeRow(rows, "Panel31");
    QWidget *chinese = makeRow(rows, "Panel29");
    // Taken by reference on purpose: the click handler below captures this reference, which must
    // lead to the table's element and not to a copy that ends with the loop.
    for (const Shortcut &shortcut : Shortcuts()) {
        QWidget *row = shortcut.chinese ? chinese : english;
        // Captions hold Chinese text and need UTF-8 decoding; the object names are plain ASCII.
        const QString caption = QString::fromUtf8(shortcut.caption);
        auto *label = new ShortcutLabel(QLatin1String(shortcut.name), shortcut.image ? QString() : caption, row);
        setLabelColour(label, ShortcutTextColour());
        if (shortcut.image) {
            // ToggleLeft is tested first because its opener is null and strcmp must not get it. So
            // Image1 gets the arrow, Image43 with opener Image21 the help button, and Image42 with
            // Image15 the network drive.
            const QStyle::StandardPixmap picture = shortcut.does == Does::ToggleLeft ? QStyle::SP_ArrowLeft
                                                   : std::strcmp(shortcut.opener, "Image21") == 0
                                                       ? QStyle::SP_DialogHelpButton
                                                       : QStyle::SP_DriveNetIcon;
            label->setPixmap(frame.style()->standardIcon(picture).pixmap(16, 16));
            label->setToolTip(caption);
        }
        // With the frame as context object, Qt drops the connection when the frame is destroyed,
        // so the handler does not run with a dead frame.
        QObject::connect(label, &ClickLabel::clicked, &frame, [&frame, &shortcut] { run(frame, shortcut); });
        row->layout()->addWidget(label);
    }
    // Beneath the status-line panel, left of what the modules put there.
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(english);
    column->addWidget(chinese);
    // The stretch takes the spare height, which keeps both rows together at the top.
    column->addStretch(1);
    frame.topLowerRow->insertWidget(0, rows, 1);
}

}  // namespace

void InstallShortcuts(TmainFrm &frame)
{
    // Nothing opens through them before the window is shown.
    frame.addFirstShowStep([&frame] { makeShortcuts(frame); });
}

}  // namespace navigation
