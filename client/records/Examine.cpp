/*
 * Describes staff evaluations, which are passed on without approval, and starts their send thread.
 * ExamineType is also named in the staff files' queue, so its rows can go out from there as well
 * as through StartSendTExamineThread.
 */
#include "client/records/Examine.h"

#include "client/core/TDataM.h"
#include "client/records/RecordEngine.h"

namespace records {

RecordType &ExamineType()
{
    static RecordType type = [] {
        RecordType t;
        t.table = QStringLiteral("T_Examine");
        t.command = QStringLiteral("SendExamine");
        // With approval switched off, rows wait only to be sent, hence the narrower condition than
        // the one used by types that also collect signatures.
        t.pendingCondition = PendingSendCondition();
        t.approval = false;
        using K = LineField::Kind;
        t.fields = {
            {K::Column, QStringLiteral("ondate")},
            {K::Column, QStringLiteral("no")},
            {K::Column, QStringLiteral("department")},
            {K::Column, QStringLiteral("name")},
            {K::Column, QStringLiteral("title")},
            {K::Column, QStringLiteral("score")},
            {K::Column, QStringLiteral("status")},
            {K::Column, QStringLiteral("MsgID")},
            {K::LocalIP, {}},
            {K::Length, QStringLiteral("desc")},
        };
        // There is no signKey beside it because nothing is signed; MsgID serves to find the stored
        // copy alone.
        t.receiverKey = {QStringLiteral("MsgID")};
        // The evaluated person's own workstation does not receive the evaluation.
        t.refuse = NamesLocalUser;
        t.bodyRead = BodyRead::Exact;
        t.attachmentColumn = QStringLiteral("attach");
        t.stateColumn = QStringLiteral("status");
        t.replyToColumn = QStringLiteral("ReplyTo");
        t.notificationKind = NotificationKind::Evaluation;
        // No queue page is assigned.
        t.dataSets = {&TDataM::TExamineQuery};
        return t;
    }();
    return type;
}

}  // namespace records

bool StartSendTExamineThread()
{
    return records::StartSend(records::ExamineType());
}
