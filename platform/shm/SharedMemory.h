#pragma once
// A named POSIX shared-memory block (shm_open + mmap). The writer creates it with a fixed size
// and an access mode; readers open the existing block read-only and map the whole of it. The
// name is a POSIX shared-memory name ("/linkmans"); a name without the leading "/" gets it.

#include <QString>

#include <cstddef>

class SharedMemoryBlock {
public:
    SharedMemoryBlock() = default;
    ~SharedMemoryBlock();
    SharedMemoryBlock(const SharedMemoryBlock &) = delete;
    SharedMemoryBlock &operator=(const SharedMemoryBlock &) = delete;

    // Creates the block, or opens it when it exists already, sizes it to `size` bytes and maps
    // it readable and writable. `mode` is the access mode of a new block (0600: this user only).
    // An existing block is refused when it belongs to another user or when group or others may
    // write to it. False with `error` set when any step fails.
    bool create(const QString &name, std::size_t size, unsigned mode, QString *error = nullptr);

    // Opens an existing block read-only and maps the whole of it read-only. False when the block
    // does not exist, cannot be mapped, or is refused as by create: another user's, or writable
    // by group or others.
    bool openReadOnly(const QString &name, QString *error = nullptr);

    // Unmaps the view and closes the handle; the block itself stays until it is unlinked.
    void close();

    bool isOpen() const { return data_ != nullptr; }
    bool isWritable() const { return writable_; }
    const char *data() const { return static_cast<const char *>(data_); }
    char *writableData() { return writable_ ? static_cast<char *>(data_) : nullptr; }
    std::size_t size() const { return size_; }

    // The system error of the last create or openReadOnly that failed (0 after one that worked):
    // ENOENT when there was no block, EACCES when it was refused as another user's or as
    // writable by others.
    int lastError() const { return lastError_; }

    // Removes the name; the memory goes once the last process has unmapped it. False when there
    // was no such block.
    static bool unlink(const QString &name);

    // The name of this user's block of a base name: `name` + "-" + the user id. Any user may
    // make a block of any name, so a name that all users share lets the first one keep every
    // other user from publishing theirs.
    static QString perUserName(const QString &name);

private:
    // Keeps the mapping, or reports the step that failed and closes everything.
    bool finishOpen(const char *failedStep, QString *error, void *data, std::size_t size, bool writable);
    // shm_open failed: keeps its error and reports it.
    bool failOpen(QString *error);

    void *data_ = nullptr;
    std::size_t size_ = 0;
    int fd_ = -1;
    bool writable_ = false;
    int lastError_ = 0;
};
