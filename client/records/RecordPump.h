#pragma once
// The record steps of the send pump: each record type's starter at its place. The guarded types
// start a send thread only when none of theirs runs; plans and logs start a run on every tick.

class SendPump;

void FillRecordPumpSteps(SendPump &pump);
