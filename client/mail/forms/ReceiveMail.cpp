#include "client/mail/forms/ReceiveMail.h"

#include "client/core/Config.h"
#include "client/core/Globals.h"
#include "client/core/forms/TmainFrm.h"
#include "client/mail/MailReceive.h"
#include "client/mail/MailStore.h"
#include "client/mail/forms/TprogressFrm.h"
#include "client/mail/forms/TsetAccountFrm.h"
#include "platform/thread/GuiThread.h"
#include "platform/thread/WorkerGroup.h"
#include "platform/ui/MessageBox.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

int pop3Port = 110;
std::function<void()> previewRefresh;

const QString ConnectingText = QStringLiteral("Connecting server, please wait ...");
const QString ConnectFailedText = QStringLiteral(
    "E-mail server connection failure, network congestion or incorrect account setup!");
const QString ReceivingText = QStringLiteral("Receiving e-mail, Please wait ...");

void setStatus(const QString &text)
{
    if (mainFrm)
        mainFrm->SetStatusText(text);
}

bool closing()
{
    return AppClosing || gui_thread::shuttingDown();
}

// Runs `work` on the GUI thread and gives its result. Nothing once the program is closing: the
// work is then skipped even if it still comes to run, so the answer cannot arrive late.
template <typename Result, typename Work>
std::optional<Result> onGuiThread(Work work)
{
    auto result = std::make_shared<std::optional<Result>>();
    gui_thread::runAndWait([result, work] {
        if (!closing())
            *result = work();
    });
    return *result;
}

// The GUI side of one run: the progress window lives exactly as long as the run.
struct Run {
    bool shown = false;
    QPointer<TprogressFrm> progress;
    QString host;

    void freeProgress() { delete progress.data(); }
};

class GuiListener : public ReceiveListener {
public:
    explicit GuiListener(std::shared_ptr<Run> run) : run_(std::move(run)) {}

    void receiving(int count) override
    {
        gui_thread::post([run = run_, count] {
            if (!run->shown || !run->progress)
                return;
            run->progress->Label1->setText(ReceivingText);
            setStatus(ReceivingText);
            run->progress->ProgressBar1->setMaximum(count);
            run->progress->ProgressBar1->setValue(0);
        });
    }

    void messageDone(int index, int count, bool fetched) override
    {
        gui_thread::post([run = run_, index, count, fetched] {
            if (!run->progress)
                return;
            if (fetched && run->shown)
                run->progress->Label1->setText(QString::number(index * 100 / count) + QLatin1Char('%'));
            run->progress->StepIt();
        });
    }

    bool knownMessageId(const QString &messageId) override
    {
        const std::optional<std::optional<bool>> known = onGuiThread<std::optional<bool>>(
            [messageId] { return MailIdKnown(messageId); });
        if (!known)
            throw ReceiveStopped();
        if (!*known)
            throw std::runtime_error("mailid lookup failed");
        return **known;
    }

    bool storeMail(const InboxMail &mail, const QString &messageId) override
    {
        const std::optional<bool> stored = onGuiThread<bool>(
            [mail, messageId] { return StoreInboxMail(mail, messageId); });
        if (!stored)
            throw ReceiveStopped();
        return *stored;
    }

    bool stopping() override { return closing(); }

private:
    std::shared_ptr<Run> run_;
};

// The end of a run, on the GUI thread: after a failed connection or login, or after QUIT.
void finishRun(const std::shared_ptr<Run> &run, const ReceiveResult &result)
{
    // A server that has offered TLS gets no plain session from then on.
    if (result.secure)
        RememberMailTls(MailServer::Pop3, run->host);
    if (!result.connected) {
        const QString text = result.ended.isEmpty() ? ConnectFailedText
                                                    : ConnectFailedText + QLatin1Char(' ') + result.ended;
        if (run->shown)
            ui::message(mainFrm, text);
        setStatus(text);
        run->freeProgress();
        MailReceiving = false;
        return;
    }
    run->freeProgress();
    if (result.storeFailed) {
        // A database failure ends the run as the application's error handler does.
        TmainFrm::AppEventsException();
        return;
    }
    ReopenMailQuery();
    QString status = result.newCount == 0 ? QStringLiteral("No new mail")
                                          : QStringLiteral("You have ") + QString::number(result.newCount)
                                                + QStringLiteral(" new e-mail");
    if (result.unsavedCount > 0)
        status += QStringLiteral("; ") + QString::number(result.unsavedCount)
                  + QStringLiteral(" e-mail left on the server, its attachment cannot be saved: ") + result.unsaved;
    if (result.leftOutCount > 0)
        status += QStringLiteral("; ") + QString::number(result.leftOutCount)
                  + QStringLiteral(" e-mail stored without an attachment that cannot be saved: ") + result.leftOut;
    const QString bounds = ReceiveBoundsText(result);
    if (!bounds.isEmpty())
        status += QStringLiteral("; ") + bounds;
    setStatus(status);
    if (previewRefresh)
        previewRefresh();
    MailReceiving = false;
}

}  // namespace

void SetMailPop3Port(int port)
{
    pop3Port = port;
}

void SetInboxPreviewRefresh(std::function<void()> refresh)
{
    previewRefresh = std::move(refresh);
}

void ReceiveMail(bool ShowProgress)
{
    if (MailReceiving)
        return;
    if (MailAddress.isEmpty()) {
        TsetAccountFrm dialog(mainFrm);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    MailReceiving = true;

    auto run = std::make_shared<Run>();
    run->shown = ShowProgress;
    run->progress = new TprogressFrm;
    if (ShowProgress) {
        run->progress->Label1->setText(ConnectingText);
        run->progress->show();
    }
    setStatus(ConnectingText);

    ReceiveAccount account;
    account.host = MailPop3Host;
    account.port = pop3Port;
    account.user = MailAddress;
    account.password = MailPassword;
    account.keepCopy = MailKeepCopy;
    account.requireTls = MailTlsRequired(MailPop3TlsHost, MailPop3Host);
    run->host = MailPop3Host;
    // Never destroyed, and not waited for at the close: the run reaches the database only through
    // the GUI thread, and a run still going ends with the process.
    static workers::Group &receiveThread = workers::Group::forProcess();
    const bool started = receiveThread.start([run, account] {
        // The shown window gets its moment to paint before the connection is tried.
        if (run->shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        GuiListener listener(run);
        const ReceiveResult result = RunMailReceive(account, listener);
        gui_thread::post([run, result] { finishRun(run, result); });
    });
    if (!started)
        finishRun(run, ReceiveResult{});
}
