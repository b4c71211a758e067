// "SendAppoint" as a peer speaks it: a raw line, the minutes of exactly the announced length and
// the attachment trailer over a plain socket, on a workstation whose user is (IT)Li.

#include "ReceiverFixture.h"

#include "client/records/Appoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace records;

namespace {

const QString Minutes = QStringLiteral("一、销售回顾\n二、明年计划; 预算 | 人员");

class MeetingReceiverTest : public records_test::ReceiverFixture {
protected:
    MeetingReceiverTest() : ReceiverFixture(AppointType(), QStringLiteral("IT"), QStringLiteral("Li")) {}

    // A meeting line whose length field announces `length` (the minutes' GBK length when empty).
    static QByteArray line(const QString &subject, const QString &recorder, const char *length = nullptr)
    {
        return ansi::encode(QStringLiteral("SendAppoint;(销售部)李四;发送记录;2026-12-20;14:30:00;销售部;") + subject
                            + QLatin1Char(';') + recorder + QStringLiteral(";(财务)张三, (IT)Li;(IT)Li;")
                            + (length ? QString::fromLatin1(length) : QString::number(ansi::encode(Minutes).size())));
    }
    // The minutes and a trailer naming `name` with `bytes`, or "NO".
    static QByteArray body(const QString &name = {}, const QByteArray &bytes = {})
    {
        const QByteArray trailer = name.isNull() ? QByteArray("NO\r\n")
                                                 : ansi::encode(QStringLiteral("OK;") + name) + "\r\n" + bytes;
        return ansi::encode(Minutes) + trailer;
    }
    QStringList meetings()
    {
        return database.rows(QStringLiteral("select todate, totime, department, subject, recorder, members, members2, "
                                            "sendto, sendstate from T_appoint order by id"));
    }
    QString attach(const QString &subject)
    {
        const QStringList rows = database.rows(
            QStringLiteral("select attach from T_appoint where subject='%1'").arg(subject));
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.front();
    }
    QString saved(const QString &name) const { return QDir(savePath()).filePath(name); }
};

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

TEST_F(MeetingReceiverTest, StoresEveryFieldTheMinutesAndTheFile)
{
    QByteArray file;
    for (int i = 0; i < 70000; ++i)
        file += char(i * 7);
    EXPECT_EQ(exchange(line(QStringLiteral("季度总结会"), QStringLiteral("王五")), body(QStringLiteral("纪要.doc"), file)),
              QByteArray("RpSendAppoint;ret=1"));
    EXPECT_EQ(meetings(),
              QStringList{QStringLiteral("2026-12-20|14:30:00|销售部|季度总结会|王五|(财务)张三, (IT)Li|(IT)Li||新")});
    EXPECT_EQ(database.rows(QStringLiteral("select content from T_appoint")), QStringList{Minutes});
    EXPECT_EQ(attach(QStringLiteral("季度总结会")), saved(QStringLiteral("纪要.doc")));
    EXPECT_EQ(contents(saved(QStringLiteral("纪要.doc"))), file);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("15:(销售部)李四")});

    // The same subject and date again without a file: the one row takes the new values, the
    // file is no longer attached.
    EXPECT_EQ(exchange(line(QStringLiteral("季度总结会"), QStringLiteral("赵六")), body()),
              QByteArray("RpSendAppoint;ret=1"));
    EXPECT_EQ(database.rows(QStringLiteral("select recorder, attach from T_appoint")),
              QStringList{QStringLiteral("赵六|")});
}

TEST_F(MeetingReceiverTest, TheRecorderRefusesAndUnreadableLengthsGetNoReply)
{
    EXPECT_EQ(exchange(line(QStringLiteral("复盘"), QStringLiteral("Li")), body()), QByteArray("RpSendAppoint;ret=0"));
    for (const char *length : {"abc", "-1", "", "1e3", "99999999999"})
        EXPECT_EQ(exchange(line(QStringLiteral("复盘"), QStringLiteral("王五"), length), body()), QByteArray()) << length;
    EXPECT_EQ(meetings(), QStringList());
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(MeetingReceiverTest, TrailerNamesStayInsideTheSaveFolder)
{
    // A name already there gets a number before its extension.
    ASSERT_TRUE(QDir().mkpath(savePath()));
    QFile existing(saved(QStringLiteral("议程.txt")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();

    struct Case {
        const char *subject, *name, *savedAs;
    };
    const Case cases[] = {
        {"s1", "../../上级.txt", "上级.txt"},
        {"s2", "/etc/cron.d/x", "x"},
        {"s3", "C:\\Windows\\win.ini", "win.ini"},
        // The second GBK byte of "圽" is "\": the name is cut only after it is decoded.
        {"s4", "圽表.xls", "圽表.xls"},
        {"s5", "..", ""},
        {"s6", "", ""},
    };
    for (const Case &c : cases) {
        const QString subject = QString::fromUtf8(c.subject);
        EXPECT_EQ(exchange(line(subject, QStringLiteral("王五")), body(QString::fromUtf8(c.name), "data")),
                  QByteArray("RpSendAppoint;ret=1"))
            << c.name;
        const QString expected = *c.savedAs ? saved(QString::fromUtf8(c.savedAs)) : QString();
        EXPECT_EQ(attach(subject), expected) << c.name;
        if (!expected.isEmpty()) {
            EXPECT_EQ(contents(expected), QByteArray("data")) << c.name;
        }
    }
    EXPECT_EQ(exchange(line(QStringLiteral("s7"), QStringLiteral("王五")), body(QStringLiteral("议程.txt"), "new")),
              QByteArray("RpSendAppoint;ret=1"));
    const QFileInfo clash(attach(QStringLiteral("s7")));
    EXPECT_EQ(clash.absolutePath(), QFileInfo(savePath()).absoluteFilePath());
    EXPECT_EQ(clash.fileName(), QStringLiteral("议程 (2).txt"));
    EXPECT_EQ(contents(clash.filePath()), QByteArray("new"));
    EXPECT_EQ(contents(saved(QStringLiteral("议程.txt"))), QByteArray("old"));
    // Nothing was written outside the save folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(savePath()).filePath(QStringLiteral("../上级.txt"))));
}

TEST_F(MeetingReceiverTest, AFileThatCannotBeSavedStoresNoRow)
{
    // The first delivery stores the meeting with its file.
    EXPECT_EQ(exchange(line(QStringLiteral("预算会"), QStringLiteral("王五")), body(QStringLiteral("预算.xls"), "v1")),
              QByteArray("RpSendAppoint;ret=1"));
    const QStringList before = database.rows(QStringLiteral("select * from T_appoint"));
    ASSERT_EQ(before.size(), 1);

    // The save folder is gone and a plain file of its name stands in the way: the second
    // delivery's file has nowhere to go, so its row is not stored either, and the status says why.
    ASSERT_TRUE(QDir(savePath()).removeRecursively());
    QFile blocker(savePath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(exchange(line(QStringLiteral("预算会"), QStringLiteral("赵六")), body(QStringLiteral("预算.xls"), "v2")),
              QByteArray("RpSendAppoint;ret=1"));
    EXPECT_EQ(database.rows(QStringLiteral("select * from T_appoint")), before);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("15:(销售部)李四")});
    ASSERT_FALSE(statuses().isEmpty());
    EXPECT_TRUE(statuses().last().contains(QStringLiteral("(销售部)李四 SendAppoint: the file cannot be saved, ")
                                           + saved(QStringLiteral("预算.xls"))))
        << statuses().last().toStdString();

    // A meeting without a file still arrives.
    EXPECT_EQ(exchange(line(QStringLiteral("晨会"), QStringLiteral("赵六")), body()), QByteArray("RpSendAppoint;ret=1"));
    EXPECT_EQ(attach(QStringLiteral("晨会")), QString());
}
