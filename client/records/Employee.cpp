/*
 * Builds, once, the descriptor from which staff files are queued, sent, received and signed, and
 * starts their send thread. EmployeeType hands out one shared object by reference, and
 * StartSendTEmployeeThread passes that same object to StartSend. The field list sets the order of
 * values on the command line, so both ends of an exchange must hold the same list.
 */
#include "client/records/Employee.h"

#include "client/core/TDataM.h"
#include "client/exchange/Counters.h"
#include "client/records/Examine.h"
#include "client/records/RecordEngine.h"

namespace records {

RecordType &EmployeeType()
{
    // The lambda runs on the first call only, and C++ makes threads that arrive meanwhile wait for
    // it. Later writes through the returned reference have no such guard and reach every caller.
    static RecordType type = [] {
        RecordType t;
        t.table = QStringLiteral("T_employee");
        t.command = QStringLiteral("SendEmployee");
        t.pendingCondition = AnyPendingCondition();
        using K = LineField::Kind;
        auto column = [](const char *name) { return LineField{K::Column, QString::fromLatin1(name)}; };
        // The identity first, the approvers before the signers.
        t.fields = {
            column("MsgID"),
            column("indate"),
            column("NO"),
            column("department"),
            column("position"),
            column("name"),
            column("birthday"),
            column("sex"),
            column("high"),
            column("weight"),
            column("homeplace"),
            column("cardid"),
            column("marry"),
            column("tel"),
            column("email"),
            column("address"),
            column("school"),
            column("outdate"),
            column("position1"),
            column("position2"),
            column("position3"),
            column("father"),
            column("mother"),
            column("tel2"),
            column("status"),
            {K::List, QStringLiteral("checker")},
            {K::List, QStringLiteral("checked")},
            {K::LocalIP, {}},
            {K::Length, QStringLiteral("desc")},
        };
        // Any action word but "发送" is a signature by the MsgID, always answered.
        t.anyOtherActionSigns = true;
        // The signature and the stored copy are both looked up by MsgID, so a person's changed
        // name or department does not detach a file from its signatures.
        t.signKey = {QStringLiteral("MsgID")};
        t.receiverKey = {QStringLiteral("MsgID")};
        // The member of staff a file describes does not store it.
        t.refuse = NamesLocalUser;
        t.skipOwnAddress = true;
        t.bodyRead = BodyRead::Exact;
        t.attachmentColumn = QStringLiteral("attach");
        t.attachmentSendColumn = QStringLiteral("photo");
        t.stateColumn = QStringLiteral("status");
        t.replyToColumn = QStringLiteral("replyto");
        t.notificationKind = NotificationKind::StaffFile;
        t.dataSets = {&TDataM::TEmployeeQuery};
        // Only the address is kept, so the counter's entry has to outlive this static descriptor.
        t.counter = &counterTable(Counter::Employee);
        // The page has to be assigned before alsoSends is reached through the arrow. ExamineType
        // is stored there as a function, not called, so building this descriptor does not build
        // the other one.
        t.queue = QueuePage{
            QStringLiteral("Employees"),
            QStringLiteral("indate,department,name,sendto,sendstate"),
            {{QStringLiteral("indate"), QStringLiteral("Entry Date")}, DepartmentColumn, NameColumn, SendToColumn}};
        // The evaluations' queue is pushed along with the staff files.
        t.queue->alsoSends = {ExamineType};
        return t;
    }();
    return type;
}

}  // namespace records

bool StartSendTEmployeeThread()
{
    return records::StartSend(records::EmployeeType());
}
