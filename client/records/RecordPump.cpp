/*
 * Gives the send pump a step that requests a send run per record type, whatever StartSend answers.
 */
#include "client/records/RecordPump.h"

#include "client/core/SendPump.h"
#include "client/records/RecordEngine.h"
#include "client/records/RecordTypes.h"

void FillRecordPumpSteps(SendPump &pump)
{
    pump.set(SendPump::Step::StartSendRecords, [] {
        for (const records::RecordType *type : records::RecordTypes())
            records::StartSend(*type);
    });
}
