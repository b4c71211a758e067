"""Finance vouchers and wage records as their users work them, on two workstations each with its
velbo in a network namespace of its own: a voucher typed in its dialog goes to an approver whose
signature comes back; a wage record typed amount by amount shows its totals as they are typed,
is submitted with the salary page's bulk "Request approval", signed in bulk by the approver and
finally sent to the member of staff, marked paid."""

import datetime
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import WINDOW_TIMEOUT, Station

STAFF = [('李四', '财务部'), ('王五', '总经办')]

FINANCE_FIELDS = 'ondate, kind, title, money, status, checker, checked, desc, MsgID, ReplyTo, sendto, sendstate'
PAY_FIELDS = 'ondate, Name, basic, allowance, overtime, revenue, deduct1, deduct2, money, status, checker, ' \
             'checked, MsgID, ReplyTo, sendto, sendstate'


class FinanceWagesTest(DesktopTestCase):

    def stations(self):
        self.ws = self.workstations(2)
        members = self.ws.members
        directory = [(user, dept, ws.address) for (user, dept), ws in zip(STAFF, members)]
        return [Station(self, ws, user, dept, [d for d in directory if d[0] != user])
                for (user, dept), ws in zip(STAFF, members)]

    def test_voucher_and_wage_record(self):
        a, b = self.stations()
        a.start()
        b.start()

        # The clerk's voucher, for b's approval.
        a.open_page('Corporate Affairs', 'Image55')
        wait_until(lambda: atspi.showing(a.control('DBGridEh6', role='table')), WINDOW_TIMEOUT, 'the finance page')
        atspi.press(a.button('Add'))
        dialog = a.dialog('Add')
        self.assertEqual(atspi.text(a.control('moneyEdit', root=dialog)), '0')
        self.assertEqual(atspi.text(a.control('statusEdit', root=dialog)), '--')
        a.type_into('Add', a.control('titleEdit', root=dialog), 'Printer paper')
        a.type_into('Add', a.control('moneyEdit', root=dialog), '125.5')
        atspi.set_text(a.control('explainMemo', root=dialog), '十箱打印纸; A4 | 70g')
        a.raise_window()
        a.raise_window('Add')
        self.screenshot('finance-voucher')
        atspi.press(a.button('Request approval', root=dialog))
        a.choose_colleagues([b.user])
        a.wait_closed('Add')

        [mine] = a.wait_records('T_finance', FINANCE_FIELDS, lambda r: r and r[0]['sendstate'] == '已发送',
                                'the voucher delivered')
        self.assertEqual((mine['kind'], mine['title'], mine['money'], mine['status']),
                         ('out', 'Printer paper', 125.5, 'Request approval'))
        self.assertEqual(mine['ondate'], datetime.date.today().isoformat())
        [received] = b.wait_records('T_finance', FINANCE_FIELDS, bool, 'the voucher')
        for field in ('ondate', 'kind', 'title', 'money', 'status', 'checker', 'desc', 'MsgID'):
            self.assertEqual(received[field], mine[field], field)
        self.assertEqual((received['ReplyTo'], received['sendstate']), (self.ws.a.address, '新'))

        b.open_page('Corporate Affairs', 'Image55')
        row = b.wait_grid_row('DBGridEh6', ['Printer paper'])
        signing = b.open_row('DBGridEh6', row, 'Finance')
        atspi.press(b.button('Sign', root=signing))
        b.wait_closed('Finance')
        [signed] = a.wait_records('T_finance', FINANCE_FIELDS, lambda r: r[0]['checked'], 'the signature')
        self.assertEqual((signed['status'], signed['checked'], signed['sendstate']), ('Signed', b.identity, '新'))
        a.wait_grid_row('DBGridEh6', ['Printer paper', 'Signed'])
        a.raise_window()
        self.screenshot('finance-signed')

        # A wage record, typed amount by amount.
        a.open_page('Corporate Affairs', 'Image53')
        wait_until(lambda: atspi.showing(a.control('DBGridEh7', role='table')), WINDOW_TIMEOUT, 'the salary page')
        atspi.press(a.button('Wages'))
        wages = a.dialog('Wages')
        for box, value in (('basicEdit', '3000'), ('allowanceEdit', '500'), ('overtimeEdit', '200'),
                           ('rateEdit', '10'), ('absentEdit', '50'), ('premiumEdit', '100')):
            a.type_into('Wages', a.control(box, root=wages), value)
        for box, value in (('totalEdit', '3700'), ('taxEdit', '370'), ('afterTaxEdit', '3330'),
                           ('realWagesEdit', '3180')):
            shown = a.control(box, root=wages)
            wait_until(lambda: atspi.text(shown) == value, WINDOW_TIMEOUT, '%s to show %s' % (box, value))
        a.raise_window()
        a.raise_window('Wages')
        self.screenshot('wage-record')
        atspi.press(a.button('Save', root=wages))
        a.wait_closed('Wages')
        [record] = a.wait_records('T_pay', PAY_FIELDS, bool, 'the wage record')
        self.assertEqual((record['money'], record['status']), (3180, '--'))

        # The page's bulk request, the approver's bulk signature back to the clerk.
        atspi.press(a.button('Request approval'))
        a.choose_colleagues([b.user])
        a.wait_records('T_pay', PAY_FIELDS, lambda r: r[0]['sendstate'] == '已发送', 'the request delivered')
        [at_b] = b.wait_records('T_pay', PAY_FIELDS, bool, 'the wage record at the approver')
        self.assertEqual((at_b['status'], at_b['money'], at_b['sendstate']), ('待审批', 3180, '新'))
        b.open_page('Corporate Affairs', 'Image53')
        b.wait_grid_row('DBGridEh7', ['3,180.00', '待审批'])
        atspi.press(b.button('Sign'))
        b.choose_colleagues([a.user])
        [back] = a.wait_records('T_pay', PAY_FIELDS, lambda r: r[0]['checked'], 'the bulk signature')
        self.assertEqual((back['status'], back['checked']), ('Signed', b.identity))

        # Paid: sent to the member of staff (b here).
        a.wait_grid_row('DBGridEh7', ['3,180.00', 'Signed'])
        atspi.press(a.button('Send to'))
        a.choose_colleagues([b.user])
        [paid] = a.wait_records('T_pay', PAY_FIELDS, lambda r: r[0]['sendstate'] == '已发送', 'the payment sent')
        self.assertEqual(paid['status'], '已发放')
        b.wait_records('T_pay', PAY_FIELDS, lambda r: r[0]['status'] == '已发放', 'the paid record')
        a.wait_grid_row('DBGridEh7', ['3,180.00', '已发放'])
        a.raise_window()
        self.screenshot('salary-page')

    def test_voucher_typed_under_a_decimal_comma_locale(self):
        """A voucher of 12,50 typed on a workstation under de_DE.UTF-8 travels as 12.5: the
        approver stores 12.5 and the clerk's row is delivered, no longer queued."""
        a, b = self.stations()
        a.start(env={'LC_ALL': 'de_DE.UTF-8', 'LANG': 'de_DE.UTF-8'})
        b.start()
        a.open_page('Corporate Affairs', 'Image55')
        wait_until(lambda: atspi.showing(a.control('DBGridEh6', role='table')), WINDOW_TIMEOUT, 'the finance page')
        atspi.press(a.button('Add'))
        dialog = a.dialog('Add')
        a.type_into('Add', a.control('titleEdit', root=dialog), 'Toner')
        a.type_into('Add', a.control('moneyEdit', root=dialog), '12,50')
        atspi.press(a.button('Request approval', root=dialog))
        a.choose_colleagues([b.user])
        a.wait_closed('Add')

        [mine] = a.wait_records('T_finance', FINANCE_FIELDS, lambda r: r and r[0]['sendstate'] == '已发送',
                                'the voucher delivered')
        self.assertEqual(mine['sendto'], '')
        [received] = b.wait_records('T_finance', FINANCE_FIELDS, bool, 'the voucher')
        self.assertEqual((received['title'], received['money'], received['sendstate']), ('Toner', 12.5, '新'))


if __name__ == '__main__':
    unittest.main()
