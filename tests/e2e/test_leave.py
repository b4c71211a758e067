"""Overtime and leave between workstations, each velbo in a network namespace of its own with
the others in its staff directory: an application travels to its approvers, their signatures
travel back, and an approver who is offline at first is reached by the applicant's next send run;
an approver on a new installation signs with the name saved on their first day, in the same
session. Every step is the user's own: the page, the dialog, the recipient chooser, a double click on the
approver's grid."""

import datetime
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import WINDOW_TIMEOUT, Station, add_staff, showing_button

# (user, department) of the workstations a (the applicant), b and c (approvers).
STAFF = [('李四', '销售部'), ('王五', '技术部'), ('赵六', '财务部')]

APPLY = 'Apply'
RECORD = 'Overtime / Leave'
GRID = 'DBGrid18'


def application(days, days_ahead, start, end, reason):
    """What the applicant types into the dialog."""
    day = datetime.date.today() + datetime.timedelta(days=days_ahead)
    return {'days': days, 'date': day.isoformat(), 'start': start, 'end': end, 'reason': reason}


# A reason of two lines with a ";" and a "|" in it, which must come through byte for byte.
LEAVE = application('2', 3, '08:30:00', '17:45:00', '因家中有事请假两天，望批准。\n家父住院; 需要陪护 | 谢谢！')
OVERTIME = application('0.5', 5, '13:00:00', '18:00:00', '周六加班处理系统升级。')

NOT_ONLINE = 'The current user is not online!'

FIELDS = 'kind, department, name, date, days, startdate, enddate, state, checker, checked, description, ' \
         'MsgID, Replyto, sendto, sendstate'


class LeaveStation(Station):
    """A workstation's velbo with its overtime and leave page."""

    def open_leave_page(self):
        self.open_page('Corporate Affairs', 'Image30')
        wait_until(lambda: atspi.showing(self.control(GRID, role='table')), WINDOW_TIMEOUT, 'the leave page')

    def wait_leave_rows(self, condition, what):
        return self.wait_records('T_leave', FIELDS, condition, what)

    def apply(self, button, values, approvers, screenshot=None, send='Request approval'):
        """Presses the page's "Overtime" or "Leave", fills the dialog, presses "Request approval"
        (or `send`, such as "Send to") and ticks the approvers in the chooser."""
        atspi.press(self.button(button))
        dialog = self.dialog(APPLY)
        # On Linux Qt names a combo box by its text: the kind list is the dialog's one combo box.
        self.case.assertEqual(atspi.text(self.control(None, role='combo box', root=dialog)), button)
        self.case.assertEqual(atspi.text(self.control('nameEdit', root=dialog)), self.user)
        self.type_into(APPLY, self.control('daysEdit', root=dialog), values['days'])
        # The pickers write the date and times into the disabled boxes beside them.
        for picker, box, value in (('dt3', 'dateEdit', values['date']), ('dt1', 'startEdit', values['start']),
                                   ('dt2', 'endEdit', values['end'])):
            atspi.set_text(self.control(picker, role='spin button', root=dialog), value)
            shown = self.control(box, root=dialog)
            wait_until(lambda: atspi.text(shown) == value, WINDOW_TIMEOUT, '%s to show %s' % (box, value))
        atspi.set_text(self.control('reasonMemo', root=dialog), values['reason'])
        reason = self.control('reasonMemo', root=dialog)
        wait_until(lambda: atspi.text(reason) == values['reason'], WINDOW_TIMEOUT, 'the reason')
        if screenshot:
            # The applicant's own main window behind the dialog, not another workstation's.
            self.raise_window()
            self.raise_window(APPLY)
            self.case.screenshot(screenshot)
        atspi.press(self.button(send, root=dialog))
        self.choose_colleagues(approvers)
        self.wait_closed(APPLY)

    def sign(self, applicant, screenshot=None):
        """Opens the applicant's application on the page with a double click, checks what the
        dialog lets an approver do, and presses "Sign"."""
        row = self.wait_grid_row(GRID, [applicant])
        dialog = self.open_row(GRID, row, RECORD)
        states = {caption: atspi.states(self.button(caption, root=dialog))
                  for caption in ('Sign', 'Request approval', 'Send to')}
        self.case.assertIn('enabled', states['Sign'])
        self.case.assertNotIn('enabled', states['Request approval'])
        self.case.assertNotIn('enabled', states['Send to'])
        if screenshot:
            self.raise_window(RECORD)
            self.case.screenshot(screenshot)
        atspi.press(self.button('Sign', root=dialog))
        self.wait_closed(RECORD)


class LeaveTest(DesktopTestCase):

    def stations(self, count):
        self.ws = self.workstations(count)
        members = self.ws.members
        directory = [(user, dept, ws.address) for (user, dept), ws in zip(STAFF, members)]
        return [LeaveStation(self, ws, user, dept, [d for d in directory if d[0] != user])
                for (user, dept), ws in zip(STAFF, members)]

    def assert_application(self, received, sent, applicant_ip):
        """An approver's copy holds what the applicant sent, marked as a new arrival."""
        for field in ('kind', 'department', 'name', 'date', 'days', 'startdate', 'enddate', 'state', 'checker',
                      'description', 'MsgID'):
            self.assertEqual(received[field], sent[field], field)
        self.assertEqual(received['description'].encode(), sent['description'].encode())
        self.assertEqual(received['Replyto'], applicant_ip)
        self.assertEqual(received['sendstate'], '新')

    def test_leave_signed_by_one_approver(self):
        a, b = self.stations(2)
        a.start()
        b.start()
        b.open_leave_page()
        a.open_leave_page()
        a.apply('Leave', LEAVE, [b.user], screenshot='leave-filled')

        [mine] = a.wait_leave_rows(lambda rows: rows and rows[0]['sendstate'] == '已发送',
                                   'the application delivered')
        self.assertEqual(mine['kind'], 'Leave')
        self.assertEqual((mine['department'], mine['name']), (a.department, a.user))
        self.assertEqual((mine['date'], mine['startdate'], mine['enddate']),
                         (LEAVE['date'], LEAVE['start'], LEAVE['end']))
        self.assertEqual(mine['days'], 2)
        self.assertEqual(mine['description'], LEAVE['reason'])
        self.assertEqual((mine['state'], mine['checker'], mine['checked']), ('Request approval', b.identity, None))
        self.assertEqual(mine['sendto'], '')
        self.assertTrue(mine['MsgID'].startswith(datetime.date.today().isoformat()), mine['MsgID'])

        [received] = b.wait_leave_rows(bool, 'the application')
        self.assert_application(received, mine, self.ws.a.address)
        b.sign(a.user, screenshot='leave-to-sign')

        [signed] = a.wait_leave_rows(lambda rows: rows[0]['checked'], 'the signature')
        self.assertEqual((signed['state'], signed['checked'], signed['sendstate']), ('Signed', b.identity, '新'))
        [approved] = b.wait_leave_rows(lambda rows: rows[0]['sendstate'] == '已发送', 'the signature delivered')
        self.assertEqual((approved['state'], approved['checked'], approved['sendto']), ('Signed', b.identity, ''))
        # The applicant's page shows the signature once it arrived.
        a.wait_grid_row(GRID, [a.user, 'Signed', b.identity])
        a.raise_window()
        self.screenshot('leave-signed')

    def test_second_approver_offline_until_the_next_send_run(self):
        a, b, c = self.stations(3)
        a.start()
        b.start()
        b.open_leave_page()
        a.open_leave_page()
        a.apply('Leave', LEAVE, [b.user, c.user])

        # b is reached, c's workstation takes no connection: c stays in the queue.
        [received] = b.wait_leave_rows(bool, 'the application')
        [mine] = a.wait_leave_rows(lambda rows: rows and rows[0]['sendto'] == self.ws.c.address,
                                   'c left in the queue')
        both = '%s;%s' % (b.identity, c.identity)
        self.assertEqual((mine['state'], mine['checker'], mine['sendstate']), ('Request approval', both, '待审批'))
        self.assert_application(received, mine, self.ws.a.address)
        # The run said so in the status bar.
        atspi.wait_find(a.main, 'label', NOT_ONLINE)

        b.sign(a.user)
        [half] = a.wait_leave_rows(lambda rows: rows[0]['checked'], 'the first signature')
        self.assertEqual((half['state'], half['checked']), ('Request approval', b.identity))
        # The signature does not take the row out of the queue: c is still owed the application.
        self.assertEqual((half['sendstate'], half['sendto']), ('待审批', self.ws.c.address))
        b.wait_leave_rows(lambda rows: rows[0]['sendstate'] == '已发送', 'the signature delivered')
        a.wait_grid_row(GRID, [a.user, 'Request approval', b.identity])

        # c comes up; a's next application starts a send run, which takes every pending row.
        c.start()
        c.open_leave_page()
        a.apply('Overtime', OVERTIME, [b.user], screenshot='overtime-filled')
        [at_c] = c.wait_leave_rows(bool, 'the first application')
        self.assert_application(at_c, half, self.ws.a.address)
        first, second = a.wait_leave_rows(
            lambda rows: len(rows) == 2 and all(r['sendstate'] == '已发送' for r in rows), 'both delivered')
        self.assertEqual(first['sendto'], '')
        self.assertEqual((second['kind'], second['days'], second['checker']), ('Overtime', 0.5, b.identity))
        self.assertNotEqual(second['MsgID'], first['MsgID'])
        self.assertEqual([r['MsgID'] for r in b.wait_leave_rows(lambda rows: len(rows) == 2, 'the overtime')],
                         [first['MsgID'], second['MsgID']])

        c.sign(a.user, screenshot='leave-second-approver')
        rows = a.wait_leave_rows(lambda rows: rows[0]['state'] == 'Signed', 'the second signature')
        self.assertEqual((rows[0]['checked'], rows[0]['sendstate']), (both, '新'))
        self.assertEqual((rows[1]['state'], rows[1]['checked']), ('Request approval', None))
        a.wait_grid_row(GRID, [a.user, 'Signed', both])
        a.raise_window()
        self.screenshot('leave-signed-by-both')

    def test_a_new_installations_first_saved_name_signs(self):
        a, b = self.stations(2)
        # b's workstation is a new installation: no configuration, an empty name and password.
        b.installation = self.install(None)
        add_staff(b.installation, [(a.user, a.department, self.ws.a.address)])
        b.password = ''
        a.start()
        b.start()

        # b's first day: name and department under "System Settings", "Configuration", "Save".
        atspi.press(b.button('System Settings'))
        atspi.press(b.button('Image22'))
        name = atspi.wait_find(b.main, 'text', 'etUserName', predicate=atspi.showing)
        self.assertEqual(atspi.text(name), '')
        atspi.set_text(name, b.user)
        department = atspi.wait_find(b.main, 'text', 'Edit9', predicate=atspi.showing)
        atspi.set_text(department, b.department)
        wait_until(lambda: (atspi.text(name), atspi.text(department)) == (b.user, b.department), WINDOW_TIMEOUT,
                   'the name and department typed')
        atspi.press(showing_button(b.main, 'Save'))
        self.assertEqual(b.program.answer_alert(), 'Configuration information saved!')

        # The same session: a colleague's application arrives and b signs it.
        b.open_leave_page()
        a.open_leave_page()
        a.apply('Leave', LEAVE, [b.user])
        [received] = b.wait_leave_rows(bool, 'the application')
        self.assertEqual((received['name'], received['checker']), (a.user, b.identity))
        b.sign(a.user)

        # The applicant's workstation shows the application signed by the saved name.
        [signed] = a.wait_leave_rows(lambda rows: rows[0]['checked'], 'the signature')
        self.assertEqual((signed['state'], signed['checked'], signed['sendstate']), ('Signed', b.identity, '新'))
        [approved] = b.wait_leave_rows(lambda rows: rows[0]['sendstate'] == '已发送', 'the signature delivered')
        self.assertEqual((approved['state'], approved['checked']), ('Signed', b.identity))
        a.wait_grid_row(GRID, [a.user, 'Signed', b.identity])
        a.raise_window()
        self.screenshot('leave-signed-on-the-first-day')


if __name__ == '__main__':
    unittest.main()
