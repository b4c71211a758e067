"""A work plan between two workstations, each velbo in a network namespace of its own with the
other in its staff directory: the author writes the plan in its dialog and submits it to a
colleague through the recipient chooser; it arrives with its content and summary, and the
colleague has it read aloud into the workstation's own sound card until "Stop Reading"."""

import datetime
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import WINDOW_TIMEOUT, Station

# (user, department) of the author a and the colleague b.
STAFF = [('李四', '销售部'), ('王五', '技术部')]

GRID = 'DBGrid23'
NEW_PLAN = 'Plan'
PLAN_NAME = 'Q1 plan'
# Long enough that only "Stop Reading" can end its reading during the test; no punctuation, so
# that the voice makes no long pause.
CONTENT = '第一季度完成客户回访并整理销售报表' * 12
SUMMARY = '按期完成，效果良好。'
# The microphone's tone; the speaker carries only what velbo plays.
TONE = 440

FIELDS = 'planname, fromdate, todate, department, name, content, summarize, MsgID, sendto, sendstate'


def loudest(samples):
    return max((abs(s) for s in samples), default=0)


class PlanStation(Station):
    """A workstation's velbo with its work-plan page."""

    def open_plan_page(self):
        self.open_page('Corporate Affairs', 'Image36')
        wait_until(lambda: atspi.showing(self.control(GRID, role='table')), WINDOW_TIMEOUT, 'the work-plan page')

    def wait_plans(self, condition, what):
        return self.wait_records('T_Plan', FIELDS, condition, what)

    def write_plan(self, recipients):
        """Presses the page's "Plan", fills the dialog, presses "Submit" and ticks the
        recipients in the chooser."""
        atspi.press(self.button(NEW_PLAN))
        dialog = self.dialog(NEW_PLAN)
        self.case.assertEqual(atspi.text(self.control('Edit5', root=dialog)), self.user)
        self.case.assertEqual(atspi.text(self.control('Edit4', root=dialog)), self.department)
        self.type_into(NEW_PLAN, self.control('Edit1', root=dialog), PLAN_NAME)
        for memo, text in (('Memo1', CONTENT), ('Memo2', SUMMARY)):
            atspi.set_text(self.control(memo, root=dialog), text)
            control = self.control(memo, root=dialog)
            wait_until(lambda: atspi.text(control) == text, WINDOW_TIMEOUT, memo)
        self.raise_window()
        self.raise_window(NEW_PLAN)
        self.case.screenshot('plan-written')
        atspi.press(self.button('Submit', root=dialog))
        self.choose_colleagues(recipients)
        self.wait_closed(NEW_PLAN)


class WorkPlanTest(DesktopTestCase):

    def test_plan_arrives_and_is_read_aloud_until_stopped(self):
        ws = self.workstations(2)
        directory = [(user, dept, w.address) for (user, dept), w in zip(STAFF, ws.members)]
        a, b = [PlanStation(self, w, user, dept, [d for d in directory if d[0] != user])
                for (user, dept), w in zip(STAFF, ws.members)]
        speaker = ws.b.sound(TONE, logs_dir=self.artifacts)
        a.start()
        b.start(env=speaker.environment())
        b.open_plan_page()
        a.open_plan_page()
        a.write_plan([b.user])

        [mine] = a.wait_plans(lambda rows: rows and rows[0]['sendstate'] == '已发送', 'the plan delivered')
        today = datetime.date.today().isoformat()
        self.assertEqual((mine['planname'], mine['content'], mine['summarize']), (PLAN_NAME, CONTENT, SUMMARY))
        self.assertEqual((mine['department'], mine['name'], mine['fromdate'], mine['todate']),
                         (a.department, a.user, today, today))
        self.assertEqual(mine['sendto'], '')
        # The identity was given when b was reached.
        self.assertTrue(mine['MsgID'].startswith(today), mine['MsgID'])

        [received] = b.wait_plans(bool, 'the plan')
        for field in ('planname', 'fromdate', 'todate', 'department', 'name', 'content', 'summarize', 'MsgID'):
            self.assertEqual(received[field], mine[field], field)
        self.assertEqual(received['sendstate'], '新')

        # b's page shows the arrival; its "Reading" speaks the content into b's speaker.
        b.wait_grid_row(GRID, [PLAN_NAME, a.user])
        b.raise_window()
        self.screenshot('plan-received')
        # Nothing plays before "Reading" (once the arrival's ring, if any, has ended).
        wait_until(lambda: loudest(speaker.record(0.5)) == 0, 30, "b's speaker quiet before the reading")
        atspi.press(b.button('Reading'))
        wait_until(lambda: loudest(speaker.record(0.5)) > 1000, WINDOW_TIMEOUT, 'the plan read aloud on b')

        atspi.press(b.button('Stop Reading'))
        wait_until(lambda: loudest(speaker.record(0.5)) == 0, 30, 'the reading on b to stop')
        # It stays stopped.
        self.assertEqual(loudest(speaker.record(1.0)), 0)


if __name__ == '__main__':
    unittest.main()
