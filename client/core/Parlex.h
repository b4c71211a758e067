#pragma once
// Starting the conference client from velbo: the program folder's app/parlex, without arguments,
// with app/ as its working folder (where it finds its skin). A parlex that already runs shows
// itself and the new start ends (its own single-instance rule), so starting it twice is harmless.
// Nothing waits for it. GUI thread.

// `republish`: the staff directory is written into the "linkmans" block first (the meeting
// page and the "Remote Assistance" entry do; the meeting dialog does not).
bool StartParlex(bool republish);
