"""Office-supply purchases between workstations, each velbo in a network namespace of its own
with the others in its staff directory: a purchase sent to a colleague whose velbo is down stays
queued for that colleague, and arrives when the colleague's velbo is up and the purchaser's next
send run starts. A recipient keeps a purchase as it came, with no send state."""

import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import WINDOW_TIMEOUT, Station

# (user, department) of the purchaser a and the colleagues b and c.
STAFF = [('李四', '销售部'), ('王五', '技术部'), ('赵六', '财务部')]

GRID = 'DBGridEh3'
NEW = 'Procurement'
NOT_ONLINE = 'The current user is not online!'
STAPLERS = {'title': '订书机（大号）', 'price': '12.5', 'count': '4', 'remain': '3'}
PAPER = {'title': 'A4 复印纸', 'price': '25', 'count': '10', 'remain': '10'}

FIELDS = 'date, title, department, name, price, count, remain, state, sendto, sendstate'


class SuppliesStation(Station):
    """A workstation's velbo on the purchase tab of its office-supplies page."""

    def open_purchases(self):
        self.open_page('Corporate Affairs', 'Image54')
        tab = atspi.wait_find(self.main, 'page tab', 'Procurement Registration')
        self.raise_window()
        self.click(tab)
        wait_until(lambda: atspi.showing(self.control(GRID, role='table')), WINDOW_TIMEOUT, 'the purchase tab')

    def purchase(self, values, recipients):
        """Presses "Procurement", fills the dialog and sends it to the recipients."""
        atspi.press(self.button('Procurement'))
        dialog = self.dialog(NEW)
        self.case.assertEqual(atspi.text(self.control('Edit3', root=dialog)), self.user)
        atspi.set_text(self.control('Edit4', root=dialog), values['title'])
        for edit, field in (('Edit5', 'price'), ('Edit6', 'count'), ('Edit7', 'remain')):
            self.type_into(NEW, self.control(edit, root=dialog), values[field])
        atspi.press(self.button('Send to', root=dialog))
        self.choose_colleagues(recipients)
        self.wait_closed(NEW)

    def wait_purchases(self, condition, what):
        return self.wait_records('T_things', FIELDS, condition, what)


class OfficeSuppliesTest(DesktopTestCase):

    def test_purchase_to_an_offline_colleague_waits_for_the_next_run(self):
        ws = self.workstations(3)
        directory = [(user, dept, w.address) for (user, dept), w in zip(STAFF, ws.members)]
        a, b, c = [SuppliesStation(self, w, user, dept, [d for d in directory if d[0] != user])
                   for (user, dept), w in zip(STAFF, ws.members)]
        a.start()
        b.start()
        a.open_purchases()
        a.purchase(STAPLERS, [b.user, c.user])

        # b takes it; c's workstation takes no connection and stays in the queue.
        [at_b] = b.wait_purchases(bool, 'the purchase')
        [mine] = a.wait_purchases(lambda rows: rows and rows[0]['sendto'] == ws.c.address, 'c left in the queue')
        self.assertEqual(mine['sendstate'], '待发送')
        self.assertEqual((mine['title'], mine['price'], mine['count'], mine['remain'], mine['state']),
                         (STAPLERS['title'], 12.5, 4, 3, 'Have stocks'))
        self.assertEqual((mine['department'], mine['name']), (a.department, a.user))
        for field in ('date', 'title', 'department', 'name', 'price', 'count', 'remain', 'state'):
            self.assertEqual(at_b[field], mine[field], field)
        self.assertIsNone(at_b['sendstate'])
        atspi.wait_find(a.main, 'label', NOT_ONLINE)
        a.wait_grid_row(GRID, [STAPLERS['title'], a.user])

        # c comes up; a's next purchase starts a send run, which takes every purchase queued.
        c.start()
        a.purchase(PAPER, [b.user])
        [at_c] = c.wait_purchases(bool, 'the first purchase')
        for field in ('date', 'title', 'department', 'name', 'price', 'count', 'remain', 'state'):
            self.assertEqual(at_c[field], mine[field], field)
        self.assertIsNone(at_c['sendstate'])
        first, second = a.wait_purchases(
            lambda rows: len(rows) == 2 and all(r['sendstate'] == '已发送' for r in rows), 'both delivered')
        self.assertEqual((first['sendto'], second['sendto']), ('', ''))
        self.assertEqual([r['title'] for r in b.wait_purchases(lambda rows: len(rows) == 2, 'the paper')],
                         [STAPLERS['title'], PAPER['title']])
        c.open_purchases()
        c.wait_grid_row(GRID, [STAPLERS['title'], a.user, 'Have stocks'])
        c.raise_window()
        self.screenshot('purchase-arrived')


if __name__ == '__main__':
    unittest.main()
