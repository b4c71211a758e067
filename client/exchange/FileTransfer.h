#pragma once
// Direct file transfer from the chat page: the sender offers the file with a "SendFileCMD" line on
// the colleague's command port through the long-lived client IdTCPClient1; the colleague's
// program shows the offer with "Accept" and "Refuse" and a countdown of 100 seconds, and on
// acceptance (after the save dialog) answers "RpSendFile;ret=1" and reads the FileChunkStream
// from the same connection. Everything either side shows is a line in the chat log or the
// progress label; none of it is touched outside the GUI thread.
//
// One offer is handled at a time: an offer that arrives while another waits or is being received
// is refused at once. An offered name is reduced to its last path component, and the file is
// created new inside the chosen folder (never over an existing file, never executable).

#include "client/exchange/PeerDispatch.h"
#include "platform/thread/WorkerGroup.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class PeerSender;

// The offer line's fields after the command word.
struct FileOffer {
    QString sender;  // the sender's PeerLabel
    QString name;    // the file name as offered
    qint32 size = 0;
};

// "SendFileCMD;" + label + ";" + name + ";" + size. A ";" or line break in the name would split
// the line, so each becomes "_".
QString FileOfferLine(const QString &senderLabel, const QString &fileName, qint32 size);
// Nothing when the line is not an offer of a size the format carries (ASCII digits, at most
// 2,147,483,647).
std::optional<FileOffer> ParseFileOffer(const QString &line);

inline const QString FileAccepted = QStringLiteral("RpSendFile;ret=1");
inline const QString FileRefused = QStringLiteral("RpSendFile;ret=0");

// The chat page as the transfer sees it. Every method runs on the GUI thread.
class FileTransferView {
public:
    virtual ~FileTransferView() = default;
    // One prompt line of the chat log.
    virtual void log(const QString &text) = 0;
    // Label184: its text and whether it shows.
    virtual void setProgress(const QString &text) = 0;
    virtual void showProgress(bool shown) = 0;
    // "Accept" and "Refuse".
    virtual void showAnswerButtons(bool shown) = 0;
    // "Send files".
    virtual void setSendEnabled(bool enabled) = 0;
    // The save dialog with `suggested` filled in: the chosen path, or empty when cancelled.
    virtual QString askSavePath(const QString &suggested) = 0;
};

struct FileContact {
    QString name;
    QString department;
    QString ip;
};

class FileTransfer {
public:
    struct Options {
        // The wait for the user's answer: this many turns of this many milliseconds.
        int answerTurns = 200;
        int turnMs = 500;
        // The folder asked for (ConfigSavePath); the save dialog starts in its ReceiveFolder.
        std::function<QString()> saveFolder;
        // An offer arrived: `who` is the current time and the sender's label.
        std::function<void(const QString &who)> announce;
    };

    // `client` is IdTCPClient1; it must outlive every send (see waitForWorkers).
    FileTransfer(PeerSender &client, Options options);
    ~FileTransfer();
    FileTransfer(const FileTransfer &) = delete;
    FileTransfer &operator=(const FileTransfer &) = delete;

    // GUI thread: the view, or null once it is gone.
    void setView(FileTransferView *view);

    // --- Sender ---
    // IdTCPClient1 is connected: a send is running or waiting for its answer.
    bool sending() const;
    // Breaks the running send (the disconnect question was answered Yes).
    void disconnect();
    // Starts the send worker for a chosen file.
    void startSend(const FileContact &contact, const QString &path);

    // --- Receiver ---
    // The dispatcher's handler of "SendFileCMD", on the connection's thread.
    void HandleSendFileCMD(PeerThread &AThread, const QString &Line);
    // "Accept" and "Refuse" (the latter also at exit), from the GUI thread.
    void Button221Click();
    void Button222Click();
    // An offer is waiting for its answer or being received.
    bool offerPending() const;

    // Waits at most `ms` for running send workers and offer handlers; true when none is left.
    bool waitForWorkers(int ms);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    // The send workers, and the offer handlers as members; declared last, so that they are
    // joined before the rest goes.
    workers::Group threads_;
};

// Makes "SendFileCMD" live in the program's dispatch table for the transfer while it lives (a
// connection thread may outlive it), and takes it out again.
void RegisterFileTransferCommands(const std::weak_ptr<FileTransfer> &transfer);
void UnregisterFileTransferCommands();
