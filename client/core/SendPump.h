#pragma once
// The send pump: the main window's Timer5 retries every queue at each tick. The steps run in a
// fixed order; each one only starts its work (a thread, or a run that goes on in the background)
// and returns. The modules that own the work fill their steps at start-up; a step nobody filled
// does nothing.

#include <array>
#include <functional>

class SendPump {
public:
    enum class Step {
        ReceiveMail,       // quiet fetch of the account's new mail
        StartSendMail,     // quiet run of the mail outbox
        StartSendRecords,  // every record type's queue, the types in their order
        StartUpdate,       // the program update check, filled by the automatic update
    };
    static constexpr int StepCount = int(Step::StartUpdate) + 1;

    void set(Step step, std::function<void()> work);
    // One tick: every filled step in order. Nothing runs before the login has succeeded (a tick
    // at the login dialog would send in the name of a user who has not proved who they are) or
    // once the program is closing.
    void tick() const;

private:
    std::array<std::function<void()>, StepCount> steps_;
};
