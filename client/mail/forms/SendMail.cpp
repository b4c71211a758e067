#include "client/mail/forms/SendMail.h"

#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/mail/MailOutbox.h"
#include "client/mail/forms/TprogressFrm.h"
#include "platform/thread/GuiThread.h"
#include "platform/thread/WorkerGroup.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

int smtpPort = 25;
std::atomic<bool> running{false};

// How long the data module waits, before it goes, for an outbox run that is still going: the
// run stops after the mail under way once the program is closing.
constexpr std::chrono::seconds CloseWait{30};

// The outbox runs; never destroyed: a run still going after the close's wait ends with the process.
workers::Group &sendThreads()
{
    static workers::Group &group = workers::Group::forProcess();
    return group;
}
QPointer<TprogressFrm> progressWindow;

bool closing()
{
    return AppClosing || gui_thread::shuttingDown();
}

class GuiListener : public OutboxListener {
public:
    void progress(const QString &text, int position, int maximum) override
    {
        gui_thread::runAndWait([text, position, maximum] {
            if (!MailShowProgress || !progressWindow)
                return;
            progressWindow->Label1->setText(text);
            progressWindow->ProgressBar1->setMaximum(maximum);
            progressWindow->ProgressBar1->setValue(position);
            progressWindow->show();
            progressWindow->repaint();
        });
    }

    void hideProgress() override
    {
        gui_thread::runAndWait([] {
            if (progressWindow)
                progressWindow->hide();
        });
    }

    void pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    bool stopping() override { return closing(); }
};

}  // namespace

void StartSendMail(bool ShowProgress)
{
    if (!progressWindow)
        progressWindow = new TprogressFrm;
    MailShowProgress = ShowProgress;
    if (running.exchange(true))
        return;
    if (!DataM) {
        running = false;
        return;
    }
    SendAccount account;
    account.host = MailSmtpHost;
    account.port = smtpPort;
    account.user = MailAddress;
    account.password = MailPassword;
    account.requireTls = MailTlsRequired(MailSmtpTlsHost, MailSmtpHost);
    // The data module does not go while an outbox run may still use its connection.
    [[maybe_unused]] static const bool waitedFor = [] {
        TDataM::addBeforeDestroy([] { return sendThreads().waitAll(CloseWait); });
        return true;
    }();
    db::Connection *connection = &DataM->ADOConnection1;
    const bool started = sendThreads().start([account, connection] {
        GuiListener listener;
        const OutboxResult result = RunOutbox(account, *connection, listener);
        gui_thread::post([result, host = account.host] {
            // A server that has offered TLS gets no plain session from then on.
            if (result.secure)
                RememberMailTls(MailServer::Smtp, host);
            // A run that left mails in the outbox says so, also when started quietly.
            if (result.rows > 0 && result.sent < result.rows && mainFrm)
                mainFrm->SetStatusText(result.finalText);
            running = false;
        });
    });
    if (!started)
        running = false;
}

bool SendMailRunning()
{
    return running;
}

TprogressFrm *SendMailProgressWindow()
{
    return progressWindow;
}

void SetMailSmtpPort(int port)
{
    smtpPort = port;
}
