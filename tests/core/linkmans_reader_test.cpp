// What velbo writes into "linkmans" is what parlex's own reader takes out of it.

#include "client/core/Globals.h"
#include "client/core/Linkmans.h"
#include "client/core/TDataM.h"
#include "conference/contacts/Contacts.h"
#include "platform/db/Schema.h"
#include "platform/shm/SharedMemory.h"
#include "tests/core/StaffFixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

// Both programs name the block after the user the same way, so that users of one machine each
// have theirs; the name still begins with "linkmans".
TEST(LinkmansReader, BothProgramsNameTheUsersOwnBlock)
{
    EXPECT_EQ(LinkmansBlockName(), SharedMemoryBlock::perUserName(QString::fromLatin1(LinkmansName)));
    // The expected name is also spelled out by hand, so a change in the shared naming function
    // shows up here. Effective user id 1000 gives "/linkmans-1000".
    EXPECT_EQ(LinkmansBlockName(), QStringLiteral("/linkmans-%1").arg(::geteuid()));
}

TEST(LinkmansReader, ParlexSeesTheIdentityAndEveryWrittenColleague)
{
    // Declared before the module, so the folder is removed only after the module that uses the
    // database in it is destroyed.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Data"));
    const QString path = dir.filePath(QStringLiteral("Data/tavdb.db"));
    QString error;
    ASSERT_TRUE(db::applySchema(path, QStringLiteral(TAV_SCHEMA_FILE), &error)) << error.toStdString();
    auto module = TDataM::Create(path, &error);
    ASSERT_TRUE(module) << error.toStdString();
    // DataM is a global raw pointer to an object that module owns, so it must be cleared before
    // module goes out of scope.
    DataM = module.get();
    // Splitting i by 256 gives each colleague a distinct, valid address: i = 300 becomes
    // 10.1.1.44.
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(insertColleague(DataM->ADOConnection1, QStringLiteral("同事%1").arg(i), QStringLiteral("技术部"),
                                    QStringLiteral("10.1.%1.%2").arg(i / 256).arg(i % 256), &error))
            << error.toStdString();
    // The process id keeps this block apart from the user's real one and from parallel test runs.
    const QString name = QStringLiteral("/tav-linkmans-reader-%1").arg(::getpid());
    SetLinkmansBlockName(name);
    SignerIdentity = QStringLiteral("(技术部)王小明");
    ASSERT_TRUE(WriteLinkmans(&error)) << error.toStdString();

    SharedMemoryBlock view;
    ASSERT_TRUE(view.openReadOnly(name));
    const LinkmansContent content = ParseLinkmans(view.data(), view.size());
    EXPECT_EQ(content.localDisplayName, SignerIdentity);
    // 3000 colleagues are more than the block takes, so the list is cut short. The loop below
    // shows that what remains is the first rows in insertion order, without gaps.
    ASSERT_GT(content.contacts.size(), 100u);
    ASSERT_LT(content.contacts.size(), 3000u);
    for (std::size_t i = 0; i < content.contacts.size(); ++i) {
        const int n = int(i);
        ASSERT_EQ(content.contacts[i].nameText(), QStringLiteral("同事%1").arg(n));
        ASSERT_EQ(content.contacts[i].departmentText(), QStringLiteral("技术部"));
        ASSERT_EQ(content.contacts[i].ipText(), QStringLiteral("10.1.%1.%2").arg(n / 256).arg(n % 256));
        ASSERT_EQ(content.entries[n], QStringLiteral("(技术部)同事%1").arg(n));
    }
    CloseLinkmansMap();
    DataM = nullptr;
}
