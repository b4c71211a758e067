/*
 * Builds the bulk mail page, whose fields are gathered into one settings value that is saved,
 * loaded or handed to a run on a worker thread. The run works on copies; its log lines and its end
 * are posted to the GUI thread behind a guarded page pointer, so the page may be destroyed while
 * the run goes on. running_ and the enabled state of the start and stop buttons change together
 * and only on the GUI thread. A run needs the address list file, which the import provides.
 */
#include "client/mail/forms/MassMailPage.h"

#include "client/core/forms/Controls.h"
#include "client/core/Globals.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/forms/LaunchEntry.h"
#include "client/mail/MassMail.h"
#include "platform/thread/GuiThread.h"
#include "platform/thread/WorkerGroup.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// The standard SMTP port unless SetMassMailSmtpPort sets another. Button236Click copies the value
// when it starts a run, so a later change counts for the next run only.
int massMailPort = 25;

// The run calls this from its worker thread, where widgets must not be touched, so log and
// clearLog only post work. The page pointer is tested inside the posted function, on the GUI
// thread, so the page cannot disappear between the test and the use.
class PageListener : public MassMailListener {
public:
    explicit PageListener(QPointer<MassMailPage> page) : page_(std::move(page)) {}
    void log(const QString &line) override
    {
        // The pointer and the line are captured by value, because the posted function may run
        // after the listener and the caller's string are gone.
        gui_thread::post([page = page_, line] {
            if (page)
                page->Memo1->appendPlainText(line);
        });
    }
    void clearLog() override
    {
        gui_thread::post([page = page_] {
            if (page)
                page->Memo1->clear();
        });
    }
    // Sleeps on the worker thread, so the window stays responsive. The sleep is not interrupted: a
    // stop asked for meanwhile can be noticed only after the full time.
    void pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // Reports the closing of the program only. The Stop button works through MassMailStop, which
    // is not consulted here.
    bool stopping() override { return AppClosing || gui_thread::shuttingDown(); }

private:
    QPointer<MassMailPage> page_;
};

}  // namespace

void SetMassMailSmtpPort(int port)
{
    massMailPort = port;
}

MassMailPage::MassMailPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MassMailPage"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Mass e-mail"), this);
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);

    auto *grid = new QGridLayout;
    auto edit = [&](QLineEdit *&e, const char *name) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(QLatin1String(name));
    };
    edit(Edit10, "Edit10");
    edit(Edit11, "Edit11");
    // Hides the characters on screen only; text() still returns what was typed, and settings()
    // relies on that.
    Edit11->setEchoMode(QLineEdit::Password);
    edit(Edit12, "Edit12");
    edit(Edit13, "Edit13");
    edit(Edit14, "Edit14");
    Button239 = namedButton(this, "Button239", QStringLiteral("Attach"));
    CheckBox12 = new QCheckBox(QStringLiteral("Anonymous"), this);
    CheckBox12->setObjectName(QStringLiteral("CheckBox12"));
    grid->addWidget(new QLabel(QStringLiteral("E-mail"), this), 0, 0);
    grid->addWidget(Edit10, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password"), this), 0, 2);
    grid->addWidget(Edit11, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("SMTP"), this), 1, 0);
    grid->addWidget(Edit12, 1, 1);
    grid->addWidget(CheckBox12, 1, 3);
    grid->addWidget(Button239, 2, 0);
    grid->addWidget(Edit13, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Subject"), this), 3, 0);
    grid->addWidget(Edit14, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Content"), this), 4, 0, Qt::AlignTop);
    Memo5 = new QPlainTextEdit(this);
    Memo5->setObjectName(QStringLiteral("Memo5"));
    Memo5->setAccessibleName(QStringLiteral("Memo5"));
    grid->addWidget(Memo5, 4, 1, 1, 3);
    layout->addLayout(grid, 2);

    auto *buttons = new QHBoxLayout;
    Button56 = namedButton(this, "Button56", QStringLiteral("Import e-mail address"));
    Button232 = namedButton(this, "Button232", QStringLiteral("Open the configuration"));
    Button233 = namedButton(this, "Button233", QStringLiteral("Save Configuration"));
    Button236 = namedButton(this, "Button236", QStringLiteral("Began to send"));
    Button238 = namedButton(this, "Button238", QStringLiteral("Stop"));
    for (QPushButton *b : {Button56, Button232, Button233, Button236, Button238})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1, 1);
    // There is nothing to stop yet. Button236Click enables this button, and the end of the run
    // disables it again.
    Button238->setEnabled(false);

    connect(Button56, &QPushButton::clicked, this, &MassMailPage::Button56Click);
    connect(Button232, &QPushButton::clicked, this, &MassMailPage::Button232Click);
    connect(Button233, &QPushButton::clicked, this, &MassMailPage::Button233Click);
    connect(Button236, &QPushButton::clicked, this, &MassMailPage::Button236Click);
    connect(Button238, &QPushButton::clicked, this, &MassMailPage::Button238Click);
    connect(Button239, &QPushButton::clicked, this, &MassMailPage::Button239Click);
    Edit10->installEventFilter(this);
    Edit14->installEventFilter(this);
}

bool MassMailPage::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the address or the subject field offers a server name. The event is still passed on
    // below, so the field handles its own loss of focus.
    if (event->type() == QEvent::FocusOut && (watched == Edit10 || watched == Edit14))
        Edit10Exit();
    return QWidget::eventFilter(watched, event);
}

void MassMailPage::Image48Click()
{
    if (mainFrm)
        mainFrm->ShowPage(parentWidget());
    // Each opening loads the saved configuration, so its values replace what was typed but not
    // saved. When none can be loaded, the fields stay as they are.
    Button232Click();
}

void MassMailPage::Edit10Exit()
{
    const QString address = Edit10->text();
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (Edit12->text().isEmpty() && at >= 0)
        Edit12->setText(QStringLiteral("smtp.") + address.mid(at + 1));
}

// Stops at the first empty field in table order, so the user gets one message at a time. Content
// and attachment are not required, and only emptiness is tested: a single blank passes.
bool MassMailPage::fieldsFilled()
{
    const std::pair<QLineEdit *, const char *> required[] = {
        {Edit10, "E-mail address can not be empty!"},
        {Edit11, "Password can not be empty!"},
        {Edit12, "SMTP can not be empty!"},
        {Edit14, "Subject can not be empty!"},
    };
    for (const auto &[field, message] : required) {
        if (field->text().isEmpty()) {
            ui::inform(this, QString::fromLatin1(message));
            return false;
        }
    }
    return true;
}

// Reads the widgets and must therefore be called on the GUI thread; the worker gets the returned
// copy.
MassMailSettings MassMailPage::settings() const
{
    MassMailSettings s;
    s.address = Edit10->text();
    s.password = Edit11->text();
    s.host = Edit12->text();
    s.attach = Edit13->text();
    s.subject = Edit14->text();
    s.body = Memo5->toPlainText();
    s.anonymous = CheckBox12->isChecked();
    return s;
}

void MassMailPage::Button56Click()
{
    const QString file = ui::getOpenFileName(this);
    if (file.isEmpty())
        return;
    if (!ImportMassMailAddresses(file)) {
        ui::inform(this, QStringLiteral("The address list could not be written."));
        return;
    }
    Memo1->appendPlainText(QStringLiteral(">E-mail address import success!"));
}

void MassMailPage::Button232Click()
{
    const std::optional<LoadedMassMailSettings> loaded = LoadMassMailSettings();
    // No message here, because opening the page comes this way too and a missing configuration is
    // normal then.
    if (!loaded)
        return;
    const MassMailSettings &s = loaded->settings;
    Edit10->setText(s.address);
    Edit11->setText(s.password);
    Edit12->setText(s.host);
    Edit13->setText(s.attach);
    Edit14->setText(s.subject);
    CheckBox12->setChecked(s.anonymous);
    // The body has a file of its own. If it is missing, the other fields are already filled in,
    // and Memo5 keeps the text it had.
    if (loaded->bodyMissing) {
        ui::message(this, QStringLiteral("Cannot open file \"") + MassMailBodyPath() + QStringLiteral("\"."), {},
                    ui::Icon::Critical);
        return;
    }
    Memo5->setPlainText(s.body);
}

void MassMailPage::Button233Click()
{
    // Saving asks for the same fields as sending, so an incomplete form does not replace the saved
    // configuration.
    if (!fieldsFilled())
        return;
    if (!SaveMassMailSettings(settings()))
        ui::message(this, QStringLiteral("Cannot create file \"") + MassMailSettingsPath() + QStringLiteral("\"."), {},
                    ui::Icon::Critical);
}

void MassMailPage::Button236Click()
{
    // running_ comes first, so a second start is refused without any message about the fields.
    if (running_ || !fieldsFilled())
        return;
    // Only the existence of the list is checked here, not whether it holds an address.
    if (!QFile::exists(MassMailAddressListPath())) {
        ui::inform(this, QStringLiteral("No e-mail address, please import!"));
        return;
    }
    // Set before the start, so that the page already counts as busy when the worker begins; a
    // failed start takes it back below.
    running_ = true;
    Button236->setEnabled(false);
    Button238->setEnabled(true);
    // The form and the port are copied now, on the GUI thread. Edits made during the run do not
    // reach it.
    const MassMailSettings s = settings();
    const int port = massMailPort;
    QPointer<MassMailPage> page(this);
    // Never destroyed, and not waited for at the close: the run uses no database, and a run
    // still going ends with the process.
    static workers::Group &massMailThread = workers::Group::forProcess();
    const bool started = massMailThread.start([s, port, page] {
        PageListener listener(page);
        RunMassMail(s, port, listener);
        // Posted after RunMassMail has returned, whether it finished or was stopped, so the start
        // button comes back only when the run is really over.
        gui_thread::post([page] {
            if (!page)
                return;
            page->running_ = false;
            page->Button236->setEnabled(true);
            page->Button238->setEnabled(false);
        });
    });
    // A run that did not start never posts its end, so the three changes made above are undone
    // here.
    if (!started) {
        running_ = false;
        Button236->setEnabled(true);
        Button238->setEnabled(false);
    }
}

void MassMailPage::Button238Click()
{
    // Only raises the flag and does not wait. The buttons change later, through the function
    // posted at the end of the run.
    MassMailStop = true;
}

void MassMailPage::Button239Click()
{
    const QString file = ui::getSaveFileName(this);
    if (!file.isEmpty())
        Edit13->setText(file);
}

// The maker and the opener share one page slot through the shared_ptr: the maker fills it and the
// opener reads it after makePage. With a plain QPointer captured by value, each would hold its own
// copy and the opener's would stay null.
void InstallMassMail(TmainFrm &frame)
{
    const QString panelName = QStringLiteral("Panel36");
    // The page's widgets are made at its first showing; its entry and opener make it first.
    auto page = std::make_shared<QPointer<MassMailPage>>();
    frame.addPageMaker(panelName, [&frame, panelName, page] {
        QWidget *panel = frame.page(panelName);
        *page = new MassMailPage(panel);
        fillPanel(panel, *page);
    });
    const auto open = [&frame, panelName, page] {
        frame.makePage(panelName);
        if (*page)
            (*page)->Image48Click();
    };
    frame.setPageOpener(panelName, open);
    AddLaunchEntry(frame, QStringLiteral("leftPanel3"), "Image48", "Label180", QStringLiteral("Mass e-mail"),
                   frame.style()->standardIcon(QStyle::SP_DirOpenIcon), open);
}
