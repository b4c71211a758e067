"""Attendance between two workstations, each velbo in a network namespace of its own: the
employee checks in and out on the attendance page against the colleague's workstation that every
workstation names as the attendance server. The server stamps with its own clock and limits; the
employee's row carries the server's date, times and state. While the server is down the employee
is told so and nothing false is stored. An "Absent" record submitted to the server is confirmed
"Normal" there and mirrored on the employee's workstation."""

import datetime
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import PEER_TIMEOUT, WINDOW_TIMEOUT, Station, config

# (user, department): a is the employee, b the attendance server.
STAFF = [('李四', '销售部'), ('王五', '技术部')]
GRID = 'DBGrid17'
FIELDS = 'date, name, department, intime, outtime, state, reason, checker, checked, MsgID, Replyto, sendto, sendstate'
UNREACHABLE = 'Unable to connect server!'


def clock(t):
    return t.strftime('%H:%M:%S')


def check_in_state(intime, in_limit):
    return 'Late' if intime > in_limit else 'Check in'


def check_out_state(state, outtime, out_limit):
    late = state in ('Late', 'Late and leave early')
    if outtime >= out_limit:
        return 'Late' if late else 'Normal'
    return {'Check in': 'Leave early', 'Late': 'Late and leave early'}.get(state, state)


class DutyStation(Station):
    """A workstation's velbo with the Duty settings and its attendance page."""

    def __init__(self, case, ws, user, department, colleagues, duty):
        super().__init__(case, ws, user, department, colleagues)
        # The keys before the Duty section's server must read as whole numbers.
        settings = config(user, self.password, Department=department, Style='0', CloseAD='0')
        settings['Duty'] = duty
        self.installation.write_config(settings)

    def open_duty_page(self):
        self.open_page('Corporate Affairs', 'Image35')
        wait_until(lambda: atspi.showing(self.control(GRID, role='table')), WINDOW_TIMEOUT, 'the attendance page')

    def duty_rows(self, condition, what):
        return self.wait_records('T_duty', FIELDS, condition, what)


class DutyTest(DesktopTestCase):

    def test_check_in_and_out_against_the_attendance_server(self):
        self.ws = self.workstations(2)
        now = datetime.datetime.now()
        # The limits around the present: a check-in now is late, a check-out now is early.
        in_limit = clock(now - datetime.timedelta(hours=1))
        out_limit = clock(now + datetime.timedelta(hours=1))
        duty = {'InTime': in_limit, 'OutTime': out_limit, 'OffDay': '0', 'Server': self.ws.b.address}
        directory = [(user, dept, ws.address) for (user, dept), ws in zip(STAFF, self.ws.members)]
        a, b = [DutyStation(self, ws, user, dept, [d for d in directory if d[0] != user], duty)
                for (user, dept), ws in zip(STAFF, self.ws.members)]

        # The server is not running: the check-in waits, stamped with nothing.
        a.start()
        a.open_duty_page()
        atspi.press(a.button('Check in'))
        atspi.wait_find(a.main, 'label', UNREACHABLE, timeout=PEER_TIMEOUT)
        [waiting] = a.duty_rows(bool, 'the check-in row')
        self.assertEqual((waiting['name'], waiting['department']), (a.user, a.department))
        self.assertEqual((waiting['intime'], waiting['outtime'], waiting['state']), ('--', '--', '--'))
        self.assertEqual((waiting['sendstate'], waiting['sendto']), ('待签入', self.ws.b.address))
        self.assertEqual(waiting['date'], datetime.date.today().isoformat())
        # A second check-in of the day is refused on the spot.
        atspi.press(a.button('Check in'))
        self.assertEqual(a.program.answer_alert(), 'Please do not repeat check in!')
        a.raise_window()
        self.screenshot('duty-server-down')

        # The server comes up. A hand-made "Absent" record submitted to it starts the send run,
        # which delivers the waiting check-in too.
        b.start()
        b.open_duty_page()
        atspi.press(a.button('Absent'))
        dialog = a.dialog('Absent')
        self.assertEqual(atspi.text(a.control('stateEdit', root=dialog)), 'Absent')
        # Yesterday's day, explained.
        yesterday = (datetime.date.today() - datetime.timedelta(days=1)).isoformat()
        atspi.set_text(a.control('DateTimePicker1', role='spin button', root=dialog), yesterday)
        shown = a.control('dateEdit', root=dialog)
        wait_until(lambda: atspi.text(shown) == yesterday, WINDOW_TIMEOUT, 'the date to show %s' % yesterday)
        atspi.set_text(a.control('reasonMemo', root=dialog), '外出拜访客户; 未能打卡 | 见谅')
        reason = a.control('reasonMemo', root=dialog)
        wait_until(lambda: atspi.text(reason) == '外出拜访客户; 未能打卡 | 见谅', WINDOW_TIMEOUT, 'the reason')
        a.raise_window('Absent')
        self.screenshot('duty-absent')
        atspi.press(a.button('Submit', root=dialog))
        a.wait_closed('Absent')

        rows = a.duty_rows(lambda rows: len(rows) == 2 and all(r['sendstate'] == '已发送' for r in rows),
                           'the check-in and the record delivered')
        checked_in, absent = rows
        stamped = b.duty_rows(lambda rows: len(rows) == 2, 'the server rows')
        at_server = {r['MsgID']: r for r in stamped}
        server_in = at_server[checked_in['MsgID']]
        self.assertEqual(server_in['state'], check_in_state(server_in['intime'], in_limit))
        for field in ('date', 'intime', 'outtime', 'state'):
            self.assertEqual(checked_in[field], server_in[field], field)
        self.assertEqual(checked_in['sendto'], '')
        self.assertEqual((absent['date'], absent['state'], absent['intime']), (yesterday, 'Absent', '--'))
        server_absent = at_server[absent['MsgID']]
        self.assertEqual((server_absent['date'], server_absent['name']), (yesterday, a.user))
        self.assertEqual((server_absent['state'], server_absent['reason'], server_absent['Replyto'],
                          server_absent['sendstate']), ('Signed', '外出拜访客户; 未能打卡 | 见谅', self.ws.a.address, '新'))

        # Check out: the server's time and rule again, the lateness kept.
        atspi.press(a.button('Check out'))
        [out] = a.duty_rows(lambda rows: rows[0]['outtime'] != '--' and rows[0]['sendstate'] == '已发送',
                            'the check-out stamped')[:1]
        stamped = b.duty_rows(lambda rows: any(r['outtime'] not in (None, '--') for r in rows), 'the server check-out')
        server_out = next(r for r in stamped if r['MsgID'] == checked_in['MsgID'])
        self.assertEqual(server_out['state'], check_out_state(server_in['state'], server_out['outtime'], out_limit))
        for field in ('date', 'intime', 'outtime', 'state'):
            self.assertEqual(out[field], server_out[field], field)
        a.wait_grid_row(GRID, [a.user, out['intime'], out['outtime'], out['state']])

        # The server's user confirms the submitted record "Normal"; the employee's copy follows.
        row = b.wait_grid_row(GRID, [a.user, 'Signed'])
        record = b.open_row(GRID, row, 'Attendance')
        self.assertIn('enabled', atspi.states(b.button('Normal', root=record)))
        self.assertNotIn('enabled', atspi.states(b.button('Submit', root=record)))
        atspi.press(b.button('Normal', root=record))
        b.wait_closed('Attendance')
        a.duty_rows(lambda rows: rows[1]['state'] == 'Normal', 'the confirmation')
        a.wait_grid_row(GRID, [a.user, 'Normal'])
        a.raise_window()
        self.screenshot('duty-page')

        # The statistics of the page, in the preview.
        atspi.press(a.button('Print Report'))
        a.dialog('打印')
        a.raise_window('打印')
        self.screenshot('duty-statistics')


if __name__ == '__main__':
    unittest.main()
