"""The send queue between workstations, each velbo in a network namespace of its own, with the
send pump's interval shortened: what was made while the colleague's velbo was down waits in the
queue viewer, goes out by itself at the pump's next tick once the colleague is up, and a row
given up in the viewer never goes."""

import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import WINDOW_TIMEOUT
from test_leave import LeaveStation, application
from test_office_supplies import SuppliesStation

STAFF = [('李四', '销售部'), ('王五', '技术部')]

PUMP_MS = 20000
VIEWER = 'Send Queue'
LEAVE_QUEUE = 'DBGridQueue3'
NOT_ONLINE = 'The current user is not online!'

FIRST = application('1', 2, '08:30:00', '17:30:00', '第一份请假申请。')
SECOND = application('2', 4, '09:00:00', '18:00:00', '第二份申请，将被取消。')
PAPER = {'title': 'A4 复印纸', 'price': '25', 'count': '10', 'remain': '10'}


class QueueStation(LeaveStation, SuppliesStation):
    """A workstation's velbo with its leave and office-supplies pages and the queue viewer."""

    def open_queue(self):
        """"View the queue" on the leave page: the viewer on its leave page."""
        self.open_leave_page()
        atspi.press(self.button('View the queue'))
        viewer = self.dialog(VIEWER)
        self.raise_window(VIEWER)
        return viewer, self.control(LEAVE_QUEUE, role='table', root=viewer)

    def close_queue(self):
        self.case.desktop.key('Escape', window=self.program.x_window(VIEWER))
        self.wait_closed(VIEWER)

    def cancel_row(self, grid, row):
        """Makes a row current with a click, and "Send canceled" from the page's popup menu."""
        cell = atspi.table_cell(grid, row, 0)
        self.click(cell)
        # The popup's second item.
        self.context_menu(cell, 'Down', 'Down', 'Return')


class SendQueueTest(DesktopTestCase):

    def test_queued_rows_go_out_at_the_next_tick(self):
        ws = self.workstations(2)
        directory = [(user, dept, w.address) for (user, dept), w in zip(STAFF, ws.members)]
        a, b = [QueueStation(self, w, user, dept, [d for d in directory if d[0] != user])
                for (user, dept), w in zip(STAFF, ws.members)]
        pump = {'VELBO_TEST_SEND_PUMP_MS': str(PUMP_MS)}
        a.start(env=pump)

        # Made while b's velbo is down: two leave applications and a purchase, all for b.
        a.open_leave_page()
        a.apply('Leave', FIRST, [b.user], send='Send to')
        a.apply('Leave', SECOND, [b.user], send='Send to')
        a.open_purchases()
        a.purchase(PAPER, [b.user])
        atspi.wait_find(a.main, 'label', NOT_ONLINE)
        queued = a.wait_rows("select sendstate, sendto from T_leave union all "
                             "select sendstate, sendto from T_things",
                             condition=lambda rows: len(rows) == 3, what='three rows queued')
        self.assertEqual(queued, [('待发送', ws.b.address)] * 3)

        viewer, grid = a.open_queue()
        rows = wait_until(lambda: (lambda r: r if len(r) == 2 else None)(atspi.table_cells(grid)),
                          WINDOW_TIMEOUT, 'both applications in the viewer')
        self.assertEqual([r[0] for r in rows], [FIRST['date'], SECOND['date']])
        self.assertEqual([r[3] for r in rows], [ws.b.address] * 2)
        self.screenshot('queue-two-waiting')
        a.cancel_row(grid, 1)
        wait_until(lambda: len(atspi.table_cells(grid)) == 1, WINDOW_TIMEOUT, 'the second application given up')
        self.assertEqual(a.rows('select date, sendto, sendstate from T_leave order by id'),
                         [(FIRST['date'], ws.b.address, '待发送'), (SECOND['date'], '', '已发送')])
        self.screenshot('queue-one-canceled')
        a.close_queue()

        # b comes up: the next runs of the pump bring both queued rows.
        b.start()
        b.wait_rows('select date from T_leave', condition=lambda rows: rows == [(FIRST['date'],)],
                    timeout=PUMP_MS / 1000 + 15, what='the first application at b')
        b.wait_rows('select title from T_things', condition=lambda rows: rows == [(PAPER['title'],)],
                    timeout=PUMP_MS / 1000 + 15, what='the purchase at b')
        a.wait_rows("select sendstate, sendto from T_leave union all select sendstate, sendto from T_things",
                    condition=lambda rows: rows == [('已发送', '')] * 3, what='everything sent')

        viewer, grid = a.open_queue()
        self.assertEqual(atspi.table_cells(grid), [])
        self.screenshot('queue-empty')
        a.close_queue()
        # The given-up application never went: b holds the first one only.
        self.assertEqual(b.rows('select date, description from T_leave'), [(FIRST['date'], FIRST['reason'])])


if __name__ == '__main__':
    unittest.main()
