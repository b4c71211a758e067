#pragma once
// The record step of the send pump: a send run of every record type, in the types' order. The
// guarded types start a send thread only when none of theirs runs; plans and logs start a run on
// every tick.

class SendPump;

void FillRecordPumpSteps(SendPump &pump);
