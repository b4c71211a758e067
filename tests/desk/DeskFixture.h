#pragma once
// What the widget tests of the personal desk share: a real main window with the desk's pages
// over a real database file, message boxes answered by the test, and the clock fixed by it.

#include "../db/TestDatabase.h"
#include "../records_ui/RecordsUiFixture.h"

#include "client/core/Globals.h"
#include "client/core/Lifecycle.h"
#include "client/core/TDataM.h"
#include "client/core/forms/TmainFrm.h"
#include "client/desk/forms/InstallDesk.h"
#include "client/desk/forms/PersonalPages.h"
#include "platform/locale/Clock.h"
#include "platform/ui/MessageBox.h"

#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

namespace desk_test {

using records_ui_test::onNextModal;
using records_ui_test::pdfText;

inline const QString Me = QStringLiteral("张三");

// The texts of one column of a grid, top to bottom.
inline QStringList column(QTableView *grid, int col)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, col).data().toString();
    return texts;
}

class DeskFixture {
protected:
    void setUpDesk(const QDateTime &now)
    {
        clock_now::setClock([this] { return clockNow; });
        clockNow = now;
        LoggedIn = true;
        AppClosing = false;
        lifecycle::reset();
        CurrentUserName = Me;
        messages.clear();
        answer = ui::Answer::Yes;
        ui::setMessageHandler([this](const ui::MessageRequest &request) {
            messages << request.text;
            return request.buttons == ui::Buttons::Ok ? ui::Answer::Ok : answer;
        });
        database = std::make_unique<TestDatabase>();
        QVERIFY2(database->ok(), qPrintable(database->error()));
    }

    // The main window over the database as the test has filled it; other modules' fill steps
    // may run before and after the desk's.
    void startFrame(const std::function<void(TmainFrm &)> &before = {}, const std::function<void(TmainFrm &)> &after = {})
    {
        QString error;
        module = TDataM::Create(database->path(), &error);
        QVERIFY2(module, qPrintable(error));
        DataM = module.get();
        frame = std::make_unique<TmainFrm>();
        if (before)
            before(*frame);
        InstallDesk(*frame);
        if (after)
            after(*frame);
        frame->FormCreate();
        pages = desk_ui::deskPages();
    }

    void tearDownDesk()
    {
        QCoreApplication::processEvents();
        frame.reset();
        DataM = nullptr;
        module.reset();
        database.reset();
        lifecycle::reset();
        ui::setMessageHandler(nullptr);
        clock_now::setClock(nullptr);
    }

    template <typename T>
    T *control(const char *name) const
    {
        T *found = frame->findChild<T *>(QLatin1String(name));
        if (!found)
            qWarning("no control %s", name);
        return found;
    }

    void exec(const QString &sql) { QVERIFY2(database->exec(sql), qPrintable(database->error())); }
    QStringList rows(const QString &sql) { return database->rows(sql); }

    QDateTime clockNow;
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<TDataM> module;
    std::unique_ptr<TmainFrm> frame;
    desk_ui::DeskPages pages;
    QStringList messages;
    ui::Answer answer = ui::Answer::Yes;
};

}  // namespace desk_test
