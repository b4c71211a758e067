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
        ReceiveMail,               // quiet fetch of the account's new mail
        StartSendMail,             // quiet run of the mail outbox
        StartSendPlan,             // work plans (a new run on every tick)
        StartSendDiary,            // work logs (a new run on every tick)
        StartSendTDutyThread,      // attendance
        StartSendTLeaveThread,     // overtime and leave
        StartSendTEvectionThread,  // business trips
        StartSendTExpenseThread,   // expenses and loans
        StartSendTAssetThread,     // assets
        StartSendTUseThingsThread, // office-supply requisitions
        StartSendTThingsThread,    // office-supply purchases
        StartSendTAppointThread,   // meetings
        StartSendTDocThread,       // documents
        StartSendTFinanceThread,   // finance vouchers
        StartSendTPayThread,       // salary slips
        StartSendTEmployeeThread,  // staff files
        StartSendTExamineThread,   // staff evaluations
        StartUpdate,               // the program update check, filled by the automatic update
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
