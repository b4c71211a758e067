/*
 * Holds what a record type's descriptor can work out by itself: its command lines, reply words and
 * pending conditions, plus the presets that types start from. BuildApplicationLine and
 * ParseRecordLine are two halves of one format: both walk `fields` in order and spend one
 * semicolon-separated field on each entry, so sender and receiver need matching descriptors. The
 * action word comes from the row's `sendstate` when a line is built, and when it is parsed decides
 * whether key fields or application fields follow. Parsed values are handed on as FieldValues,
 * whose lookups ignore case.
 */
#include "client/records/RecordType.h"

#include "client/core/Helpers.h"
#include "client/exchange/Counters.h"
#include "client/exchange/Reopen.h"
#include "client/records/LineCodec.h"
#include "client/exchange/PeerWire.h"

namespace records {

namespace {

// What every pending send state begins with.
const QString IsPendingPrefix = QStringLiteral("待");

}  // namespace

// A column that was never set reads as an empty string, just like one set to empty; `contains`
// tells the two apart.
QString FieldValues::value(const QString &column) const
{
    const auto it = values_.find(column.toLower());
    return it == values_.end() ? QString() : it->second;
}

bool FieldValues::contains(const QString &column) const
{
    return values_.count(column.toLower()) > 0;
}

void FieldValues::set(const QString &column, const QString &value)
{
    values_[column.toLower()] = value;
}

// Follows the order of the Length fields, which is also the order of `longTextBytes` in
// BuildApplicationLine and of `lengths` in a ParsedLine.
QStringList RecordType::longTexts() const
{
    QStringList out;
    for (const LineField &f : fields) {
        if (f.kind == LineField::Kind::Length)
            out << f.column;
    }
    return out;
}

QString RecordType::queueStatement() const
{
    return QStringLiteral("select ") + queue->selected + QStringLiteral(" from ") + table + QStringLiteral(" where ")
           + (queue->condition.isEmpty() ? PendingSendCondition() : queue->condition);
}

QString RecordType::replyWord() const
{
    return PeerReplyLine::replyWord(command);
}

QString RecordType::acceptReply() const
{
    return PeerReplyLine::head(command) + acceptCode;
}

QString RecordType::refuseReply() const
{
    return PeerReplyLine::make(command, 0);
}

// The pointer refers into `applicationActions`, so it holds only while this type lives and that
// list is unchanged. The first match wins if a word occurs twice.
const ApplicationAction *RecordType::applicationActionFor(const QString &action) const
{
    for (const ApplicationAction &a : applicationActions) {
        if (a.action == action)
            return &a;
    }
    return nullptr;
}

const ApplicationAction *RecordType::applicationActionOfState(const QString &sendstate) const
{
    for (const ApplicationAction &a : applicationActions) {
        if (a.sendstate == sendstate)
            return &a;
    }
    return nullptr;
}

// Once a type lists actions of its own, "发送" passes only if it is listed too; with an empty list
// it is the one word accepted.
bool RecordType::isApplicationAction(const QString &action) const
{
    return applicationActions.empty() ? action == ActionSend : applicationActionFor(action) != nullptr;
}

void RecordType::reopen() const
{
    ReopenDataSets(dataSets);
}

void RecordType::count() const
{
    if (counter)
        UpdateCounter(*counter);
}

bool IsPendingState(const QString &sendstate)
{
    return sendstate.startsWith(IsPendingPrefix);
}

QString PendingSendCondition()
{
    return QStringLiteral("sendstate='") + StatePendingSend + QLatin1Char('\'');
}

QString AnyPendingCondition()
{
    return QStringLiteral("sendstate like '") + IsPendingPrefix + QStringLiteral("%'");
}

qint64 ParsedLine::totalLength() const
{
    qint64 total = 0;
    for (qint64 n : lengths)
        total += n;
    return total;
}

RecordType PlainTeamRecordType(const QString &table, const QString &command)
{
    RecordType t;
    t.table = table;
    t.command = command;
    t.pendingCondition = PendingSendCondition();
    t.guarded = false;
    // With `approval` false neither the builder nor the parser handles an action word, so the
    // application fields come straight after the identity.
    t.approval = false;
    t.senderKind = SenderKind::PlanOrLog;
    t.keepRowOnFailure = true;
    t.msgIdOnFirstConnect = true;
    t.reopenAfterSend = false;
    // The log sender shows the plan's text too.
    t.notOnlineText = QStringLiteral("The current user is not online, the work plan into the queue automatically send!");
    return t;
}

RecordType ApplicationRecordType(const QString &table, const QString &command)
{
    RecordType t;
    t.table = table;
    t.command = command;
    // A row waiting to return a signature is "待通过", which the narrower "待发送" condition would not
    // select.
    t.pendingCondition = AnyPendingCondition();
    t.signKey = {QStringLiteral("name"), QStringLiteral("MsgID")};
    t.receiverKey = t.signKey;
    t.applicantNameColumn = QStringLiteral("name");
    t.applicantDepartmentColumn = QStringLiteral("department");
    return t;
}

QString BuildApplicationLine(const RecordType &type, const FieldValues &row, const QString &identity,
                             const QString &localIP, const QStringList &longTextBytes)
{
    QStringList parts{type.command, LineValue(identity)};
    if (type.approval) {
        const ApplicationAction *own = type.applicationActionOfState(row.value(QStringLiteral("sendstate")));
        parts << (own ? own->action : ActionSend);
    }
    // Counts Length fields only, so with Column, Length, LocalIP, Length the two lengths come from
    // entries 0 and 1. A missing entry is sent as "0", which keeps the later fields in their
    // places.
    qsizetype lengthIndex = 0;
    for (const LineField &f : type.fields) {
        switch (f.kind) {
        case LineField::Kind::Column:
            parts << (type.numericColumns.contains(f.column, Qt::CaseInsensitive) ? NumberToLine(row.value(f.column))
                                                                                  : LineValue(row.value(f.column)));
            break;
        case LineField::Kind::List:
            parts << ListToLine(row.value(f.column));
            break;
        case LineField::Kind::LocalIP:
            parts << localIP;
            break;
        case LineField::Kind::Length:
            parts << (lengthIndex < longTextBytes.size() ? longTextBytes[lengthIndex] : QStringLiteral("0"));
            ++lengthIndex;
            break;
        case LineField::Kind::Constant:
            parts << f.column;
            break;
        }
    }
    return parts.join(QLatin1Char(';'));
}

QString BuildSignatureLine(const RecordType &type, const FieldValues &row, const QString &identity)
{
    QStringList parts{type.command, LineValue(identity), ActionSign};
    for (const QString &column : type.signKey)
        parts << LineValue(row.value(column));
    return parts.join(QLatin1Char(';'));
}

std::optional<ParsedLine> ParseRecordLine(const RecordType &type, const QString &line, ParseError *error)
{
    auto fail = [error](ParseError e) -> std::optional<ParsedLine> {
        if (error)
            *error = e;
        return std::nullopt;
    };
    if (error)
        *error = ParseError::None;
    QString rest = line;
    CutField(rest);  // the command word
    ParsedLine parsed;
    parsed.identity = CutField(rest);
    if (type.approval) {
        parsed.action = CutField(rest);
        // This runs before the signature test below, so for such a type even a word listed in
        // `applicationActions`, other than "发送", is read as a signature.
        if (type.anyOtherActionSigns && parsed.action != ActionSend)
            parsed.action = ActionSign;
        if (parsed.action == ActionSign) {
            for (const QString &column : type.signKey)
                parsed.fields.set(column, CutField(rest));
            // A signature ends here: only the key columns are set and `lengths` stays empty, so
            // totalLength gives 0.
            return parsed;
        }
        if (!type.isApplicationAction(parsed.action))
            return fail(ParseError::UnknownAction);
    }
    QStringList lengthFields;
    for (const LineField &f : type.fields) {
        // The field is cut before its kind is looked at, Constant included; leaving out the cut
        // for one kind would shift every later value into the wrong column.
        const QString field = CutField(rest);
        switch (f.kind) {
        case LineField::Kind::Column:
            parsed.fields.set(f.column, field);
            break;
        case LineField::Kind::List:
            parsed.fields.set(f.column, ListFromLine(field));
            break;
        case LineField::Kind::LocalIP:
            parsed.fields.set(type.replyToColumn, field);
            break;
        case LineField::Kind::Length:
            lengthFields << field;
            break;
        case LineField::Kind::Constant:
            break;
        }
    }
    QList<qint64> lengths;
    if (type.bodyRead == BodyRead::WholeUntilClose) {
        // The body is kept whole, so an announced length serves nothing but the line's shape.
        for (const QString &field : std::as_const(lengthFields)) {
            // Each length is parsed alone, so one unreadable field becomes 0 without rejecting the
            // line: "12" and "x" give 12 and 0. In the other body modes the same pair fails as
            // BadLength.
            QList<qint64> one;
            lengths << (RecordBodyStream::parseLengths({field}, one) ? one.front() : 0);
        }
    } else if (!RecordBodyStream::parseLengths(lengthFields, lengths)) {
        return fail(ParseError::BadLength);
    }
    parsed.lengths.assign(lengths.begin(), lengths.end());
    return parsed;
}

}  // namespace records
