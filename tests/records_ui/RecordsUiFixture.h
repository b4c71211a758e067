#pragma once
// What the widget tests of the record pages share: a real main window with the record pages over
// a real database file, the staff dialogs and message boxes answered by the test, and send runs
// that go to a port nobody listens on.

#include "../db/TestDatabase.h"

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/exchange/Counters.h"
#include "client/exchange/forms/Notifications.h"
#include "client/records/RecordEngine.h"
#include "client/records/forms/InstallRecords.h"
#include "client/records/forms/RecordChoosers.h"
#include "client/records/forms/RecordPage.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>
#include <QTableView>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace records_ui_test {

using records_ui::RecipientChoice;

inline const QString Me = QStringLiteral("张三");
inline const QString MyDepartment = QStringLiteral("财务");

// A port on loopback that nobody listens on: the send runs of these tests reach nobody.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Runs `work` on the modal window the code under test is about to open, from inside its event
// loop, and closes it if `work` left it open; `seen` tells whether one was open.
template <typename Window>
void onNextModal(std::function<void(Window *)> work, bool *seen = nullptr)
{
    QTimer::singleShot(0, [work = std::move(work), seen] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (seen)
            *seen = window != nullptr;
        if (!window)
            return;
        work(window);
        // A failed check inside `work` must not leave the code under test waiting.
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
            dialog->reject();
    });
}

// The text of a PDF file, as pdftotext reads it.
inline QString pdfText(const QString &fileName)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), fileName, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The texts of one column of a page's grid, top to bottom.
inline QStringList gridOf(const records_ui::RecordPage &on, int column)
{
    QStringList texts;
    const QAbstractItemModel *model = on.grid()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

class RecordsUiFixture {
protected:
    // The main window with the record pages over a fresh database; the chooser, the password
    // prompt and message boxes answered by the test; send runs reaching nobody.
    void setUpRecords()
    {
        LoggedIn = true;
        AppClosing = false;
        lifecycle::reset();
        CurrentUserName = Me;
        CurrentDepartment = MyDepartment;
        SignerIdentity = QStringLiteral("(") + MyDepartment + QStringLiteral(")") + Me;
        PublishIdentity();
        LocalIP = QStringLiteral("127.0.0.1");
        ConfigDutyInTime = QStringLiteral("08:30:00");
        ConfigDutyOutTime = QStringLiteral("17:30:00");
        messages.clear();
        ui::setMessageHandler([this](const ui::MessageRequest &request) {
            messages << request.text;
            return ui::Answer::Ok;
        });

        database = std::make_unique<TestDatabase>();
        QVERIFY2(database->ok(), qPrintable(database->error()));
        for (const char *d : {"财务", "销售", "O'Brien"})
            QVERIFY(database->exec(QStringLiteral("insert into T_department (NAME) values ('%1')")
                                       .arg(QString::fromUtf8(d).replace(QLatin1Char('\''), QStringLiteral("''")))));
        QVERIFY(database->exec(QStringLiteral("insert into T_user (NAME, DEPARTMENT, IP) values "
                                              "('张三','财务','127.0.0.11'), ('李四','销售','127.0.0.12'),"
                                              "('王五','财务','127.0.0.13')")));
        QString error;
        module = TDataM::Create(database->path(), &error);
        QVERIFY2(module, qPrintable(error));
        DataM = module.get();

        frame = std::make_unique<TmainFrm>();
        InstallNotifications(*frame);
        InstallRecords(*frame);
        frame->FormCreate();
        // The test answers the chooser and the password prompt in place of the staff dialogs.
        choices = 0;
        nextChoice.reset();
        records_ui::SetRecipientChooser([this](QWidget *) {
            ++choices;
            return nextChoice;
        });
        prompts = 0;
        passwordRight = false;
        records_ui::SetPasswordPrompt([this](QWidget *) {
            ++prompts;
            return passwordRight;
        });
        const quint16 port = closedPort();
        records::SetContextProvider([port] {
            records::RecordContext context = records::ProgramContext();
            context.status = [](const QString &text) {
                if (mainFrm)
                    mainFrm->SetStatusText(text);
            };
            context.peerPort = [port](const QString &) { return port; };
            return context;
        });
    }

    void tearDownRecords()
    {
        QVERIFY(records::WaitForSendThreads(60000));
        QVERIFY(WaitForCounterThreads(std::chrono::seconds(30)));
        QCoreApplication::processEvents();
        frame.reset();
        DataM = nullptr;
        module.reset();
        database.reset();
        records::SetContextProvider(nullptr);
        lifecycle::reset();
    }

    // A control anywhere in the window; the pages are made first, as their first showing would.
    template <typename T>
    T *control(const char *name) const
    {
        frame->makeAllPages();
        T *found = frame->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no control %s", name);
        return found;
    }

    // A launch entry's image or label in its category, made with the category's entries when
    // they are not yet (the category is not shown).
    template <typename T>
    T *launchEntry(const char *category, const char *name) const
    {
        QWidget *entry = frame->launchEntry(QLatin1String(name));
        return frame->category(QLatin1String(category))->isAncestorOf(entry) ? qobject_cast<T *>(entry) : nullptr;
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<TDataM> module;
    std::unique_ptr<TmainFrm> frame;
    QStringList messages;
    std::optional<RecipientChoice> nextChoice;
    int choices = 0;
    bool passwordRight = false;
    int prompts = 0;
    bool dialogSeen = false;
};

}  // namespace records_ui_test
