// The shared-memory layer on real POSIX shared memory.

#include "platform/shm/SharedMemory.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process id keeps test processes that run at the same time on separate blocks. Within one
// process each call gives the same name, so the other tests append a suffix.
QString uniqueName()
{
    return QStringLiteral("/tav-shm-test-%1").arg(::getpid());
}

}  // namespace

TEST(SharedMemory, WriterCreatesReaderSeesTheSameBytesReadOnly)
{
    const QString name = uniqueName();
    // create() opens a block that already exists, so one left under this name would bring its old
    // content and mode into the test.
    SharedMemoryBlock::unlink(name);
    SharedMemoryBlock writer;
    QString error;
    ASSERT_TRUE(writer.create(name, 32768, 0600, &error)) << error.toStdString();
    ASSERT_TRUE(writer.isWritable());
    ASSERT_EQ(writer.size(), 32768u);
    std::strcpy(writer.writableData(), "I;Sales;Li;1.2.3.4");

    struct stat st {};
    // Linux shows POSIX shared memory as files in /dev/shm, and the name's leading slash completes
    // the path.
    ASSERT_EQ(::stat(("/dev/shm" + name.toStdString()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    SharedMemoryBlock reader;
    ASSERT_TRUE(reader.openReadOnly(name));
    EXPECT_FALSE(reader.isWritable());
    EXPECT_EQ(reader.writableData(), nullptr);
    EXPECT_EQ(reader.size(), 32768u);
    EXPECT_STREQ(reader.data(), "I;Sales;Li;1.2.3.4");

    // A later write is seen by the open reader.
    std::strcpy(writer.writableData(), "J");
    // strcpy wrote two bytes, the J and its terminating zero. The rest of the longer text is still
    // behind them, but the string ends after J.
    EXPECT_STREQ(reader.data(), "J");

    // Creating again opens the existing block with its content.
    SharedMemoryBlock again;
    ASSERT_TRUE(again.create(name, 32768, 0600));
    EXPECT_STREQ(again.data(), "J");

    EXPECT_TRUE(SharedMemoryBlock::unlink(name));
    EXPECT_FALSE(SharedMemoryBlock::unlink(name));
    // Mapped views stay valid after the name is gone.
    EXPECT_STREQ(reader.data(), "J");
}

TEST(SharedMemory, MissingBlockCannotBeOpened)
{
    const QString name = uniqueName() + QStringLiteral("-missing");
    SharedMemoryBlock::unlink(name);
    SharedMemoryBlock reader;
    QString error;
    EXPECT_FALSE(reader.openReadOnly(name, &error));
    EXPECT_FALSE(reader.isOpen());
    EXPECT_TRUE(error.startsWith(QStringLiteral("shm_open failed with error code "))) << error.toStdString();
}

TEST(SharedMemory, ExistingBlockOfAnotherUserOrWritableByOthersIsRefusedToWriterAndReader)
{
    const QString name = uniqueName() + QStringLiteral("-foreign");
    const std::string posix = name.toStdString();
    struct Case {
        const char *what;
        mode_t mode;
        bool otherOwner;
    };
    const Case cases[] = {
        {"writable by others", 0666, false},
        {"writable by the group", 0620, false},
        {"another user's", 0600, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && ::geteuid() != 0) {
            std::puts("  (owner case needs root to give a block away; left out)");
            continue;
        }
        SharedMemoryBlock::unlink(name);
        // O_EXCL makes the setup fail if the name still exists, so the owner, mode and size are
        // those given here.
        const int fd = ::shm_open(posix.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // 16 bytes differ from the 32768 asked for below, so a resize by the writer would show in
        // the final size check.
        ASSERT_EQ(::ftruncate(fd, 16), 0);
        // The mode given to shm_open is cut by the umask: under 022, 0666 would become 0644 and
        // the case would test nothing.
        ASSERT_EQ(::fchmod(fd, c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
        }
        ::close(fd);

        SharedMemoryBlock writer;
        QString error;
        EXPECT_FALSE(writer.create(name, 32768, 0600, &error));
        EXPECT_FALSE(writer.isOpen());
        // 13 is EACCES on Linux. In the first two cases the mode still lets this process, as
        // owner, read and write, so file permissions alone would not cause the refusal.
        EXPECT_TRUE(error.contains(QStringLiteral("error code 13"))) << error.toStdString();
        // Nor is it read: its content may come from somebody else.
        SharedMemoryBlock reader;
        // Otherwise the writer's message could satisfy the reader's check.
        error.clear();
        EXPECT_FALSE(reader.openReadOnly(name, &error));
        EXPECT_FALSE(reader.isOpen());
        EXPECT_TRUE(error.contains(QStringLiteral("error code 13"))) << error.toStdString();
        // The block was not resized: nothing of it was used.
        struct stat st {};
        ASSERT_EQ(::stat(("/dev/shm" + posix).c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 16);
    }
    // The last case that ran leaves its block behind, and the create() below would be refused on
    // it.
    SharedMemoryBlock::unlink(name);

    // A block of its own, private, is taken again and read.
    SharedMemoryBlock first;
    ASSERT_TRUE(first.create(name, 32768, 0600));
    SharedMemoryBlock second;
    EXPECT_TRUE(second.create(name, 32768, 0600));
    SharedMemoryBlock reader;
    EXPECT_TRUE(reader.openReadOnly(name));
    SharedMemoryBlock::unlink(name);
}
