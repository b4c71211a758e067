// The colours that the forms give their texts, labels, controls and panels, read from the
// rendered pixels on a real main window: under the default look and under two skins, whose
// style sheets colour every label and ground of the program.

#include "DeskFixture.h"

#include "client/desk/forms/ReminderTimer.h"
#include "client/desk/forms/TfrmPic.h"
#include "client/exchange/Exchange.h"
#include "client/exchange/forms/InstallChat.h"
#include "client/exchange/forms/Navigation.h"
#include "client/exchange/forms/Notifications.h"
#include "platform/ui/SystemColours.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include <functional>

using namespace desk_test;
using ui::SystemColour;

namespace {

// The share of a widget's rendered pixels within a small distance of a colour (smoothed glyph
// edges are not counted, but the stems of a glyph are).
double share(QWidget *widget, const QColor &colour)
{
    const QImage image = widget->grab().toImage();
    qint64 near = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.alpha() > 200 && std::abs(p.red() - colour.red()) <= 6 && std::abs(p.green() - colour.green()) <= 6
                && std::abs(p.blue() - colour.blue()) <= 6)
                ++near;
        }
    }
    return image.isNull() ? 0 : double(near) / (image.width() * image.height());
}

QString skin(int number)
{
    QFile f(QStringLiteral(TAV_SKINS_DIR "/%1.skn").arg(number));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

class ColoursTest : public QObject, public DeskFixture {
    Q_OBJECT

    // A widget of any window; the main window's pages are made first, as their first showing would.
    // A label of the notification panel, made at its first look-up.
    QWidget *panelLabel(const char *name)
    {
        return frame->findChild<NotificationWindows *>()->panelLabel(QLatin1String(name));
    }

    QWidget *named(const char *name)
    {
        frame->makeAllPages();
        for (QWidget *w : QApplication::allWidgets()) {
            if (w->objectName() == QLatin1String(name))
                return w;
        }
        return nullptr;
    }

private slots:
    void init() { setUpDesk(QDateTime(QDate(2026, 12, 16), QTime(10, 0))); }
    void cleanup()
    {
        qApp->setStyleSheet(QString());
        tearDownDesk();
    }

    void everyGivenColourShowsUnderEveryLook()
    {
        exec(QStringLiteral("insert into T_user (NAME, DEPARTMENT, IP) values ('Wang Wu', 'Sales', '10.9.0.3')"));
        startFrame(
            [](TmainFrm &f) {
                // The chat on ports of the system's choosing; nothing is sent.
                InstallExchange(f, ExchangeOptions{0, nullptr});
                InstallNotifications(f);
                InstallChat(f, ChatOptions{0, 0, 0, nullptr});
            },
            navigation::InstallNavigation);
        frame->resize(1024, 768);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        auto *calendar = named("OBCalendar1");
        QVERIFY(calendar);
        auto *status = frame->Label153;
        TfrmPic album({}, frame.get());
        album.resize(400, 300);

        // What is set up first, the widget, the colour, and the least share of its pixels in it
        // (a text: a few stems; a ground: most of the widget).
        struct Row {
            const char *what;
            std::function<void()> setUp;
            std::function<QWidget *()> widget;
            QColor colour;
            double least;
        };
        const double text = 0.002, ground = 0.3;
        const Row rows[] = {
            {"two new short messages: the status line in red",
             [this] {
                 exec(QStringLiteral("insert into message (state) values ('New')"));
                 exec(QStringLiteral("insert into message (state) values ('New')"));
                 desk_ui::UpdateMessageStatus();
             },
             [status] { return status; }, Qt::red, text},
            {"no new short message: the active caption's gradient colour",
             [this] {
                 exec(QStringLiteral("delete from message"));
                 desk_ui::UpdateMessageStatus();
             },
             [status] { return status; }, ui::systemColour(SystemColour::GradientActiveCaption), text},
            {"the calendar's ground: button shadow",
             {},
             [calendar] { return calendar; },
             ui::systemColour(SystemColour::BtnShadow),
             0.02},
            {"the calendar's caption: white", {}, [calendar] { return calendar->findChild<QLabel *>(); }, Qt::white, text},
            {"the calendar's month buttons: button face arrows",
             {},
             [calendar] { return calendar->findChild<QToolButton *>(QStringLiteral("prevMonth")); },
             ui::systemColour(SystemColour::BtnFace),
             0.01},
            {"the calendar's header row: button face to window",
             {},
             [calendar] { return calendar; },
             ui::systemColour(SystemColour::BtnFace),
             0.005},
            {"a shortcut label: the active caption's gradient colour",
             {},
             [this] { return named("Label172"); },
             ui::systemColour(SystemColour::GradientActiveCaption),
             text},
            {"the notification panel: sky blue",
             {},
             [this] { return named("Panel35"); },
             ui::systemColour(SystemColour::SkyBlue),
             ground},
            {"the notification panel's title: red", {}, [this] { return panelLabel("Label191"); }, Qt::red, text},
            {"a count on the notification panel: blue", {}, [this] { return panelLabel("LabelTPlan"); }, Qt::blue, text},
            {"the notification window: inactive caption text",
             {},
             [this] { return named("notifyFrm"); },
             ui::systemColour(SystemColour::InactiveCaptionText),
             ground},
            {"the chat page's contact fields: blue text", [] { DataM->userT.Open(); },
             [this] { return named("DBEdit5"); }, Qt::blue, text},
            {"the picture album: white", {}, [&album] { return &album; }, Qt::white, 0.05},
        };
        for (const auto &[look, sheet] :
             {std::pair{"default look", QString()}, {"skin 0", skin(0)}, {"skin 3", skin(3)}}) {
            if (*look == 's')
                QVERIFY2(!sheet.isEmpty(), look);
            qApp->setStyleSheet(sheet);
            for (const Row &row : rows) {
                if (row.setUp)
                    row.setUp();
                QWidget *widget = row.widget();
                QVERIFY2(widget, row.what);
                QCoreApplication::processEvents();
                const double found = share(widget, row.colour);
                QVERIFY2(found >= row.least, qPrintable(QStringLiteral("%1, %2: %3 of the pixels %4")
                                                            .arg(QLatin1String(look), QLatin1String(row.what))
                                                            .arg(found)
                                                            .arg(row.colour.name())));
            }
        }
    }
};

QTEST_MAIN(ColoursTest)
#include "colours_test.moc"
