"""Expenses and documents between workstations, each velbo in a network namespace of its own
with the others in its staff directory: a reimbursement travels to two approvers and comes back
signed by both; a document travels with its file, which arrives byte for byte. Every step is the
user's own: the page, the dialog, the recipient chooser, the file dialog, a double click on a
grid."""

import os
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import WINDOW_TIMEOUT, Station

# (user, department) of the workstations a (the applicant or author), b and c.
STAFF = [('李四', '销售部'), ('王五', '技术部'), ('赵六', '财务部')]

APPLY = 'Apply'
EXPENSE = 'Reimbursement and Loan'
EXPENSE_GRID = 'DBGrid20'
DOC_GRID = 'DBGridEh5'
EXPLAIN = '出差北京的交通和住宿费用; 发票三张 | 请审批。'

EXPENSE_FIELDS = 'kind, department, name, date, money, state, checker, checked, description, MsgID, Replyto, ' \
                 'sendto, sendstate'
DOC_FIELDS = 'kind, title, department, name, status, "desc", filepath, MsgID, ReplyTo, sendto, sendstate'


class OfficeStation(Station):

    def open_expense_page(self):
        self.open_page('Corporate Affairs', 'Image32')
        wait_until(lambda: atspi.showing(self.control(EXPENSE_GRID, role='table')), WINDOW_TIMEOUT, 'the expense page')

    def open_doc_page(self):
        self.open_page('Corporate Affairs', 'Image47')
        wait_until(lambda: atspi.showing(self.control(DOC_GRID, role='table')), WINDOW_TIMEOUT, 'the documents page')

    def expenses(self, condition, what):
        return self.wait_records('T_expense', EXPENSE_FIELDS, condition, what)

    def documents(self, condition, what):
        return self.wait_records('T_doc', DOC_FIELDS, condition, what)

    def sign_expense(self, applicant, screenshot=None):
        row = self.wait_grid_row(EXPENSE_GRID, [applicant])
        dialog = self.open_row(EXPENSE_GRID, row, EXPENSE)
        self.case.assertNotIn('enabled', atspi.states(self.button('Request approval', root=dialog)))
        if screenshot:
            self.raise_window(EXPENSE)
            self.case.screenshot(screenshot)
        atspi.press(self.button('Sign', root=dialog))
        self.wait_closed(EXPENSE)


class ExpenseDocumentTest(DesktopTestCase):

    def stations(self, count):
        self.ws = self.workstations(count)
        members = self.ws.members
        directory = [(user, dept, ws.address) for (user, dept), ws in zip(STAFF, members)]
        return [OfficeStation(self, ws, user, dept, [d for d in directory if d[0] != user])
                for (user, dept), ws in zip(STAFF, members)]

    def test_expense_signed_by_two_approvers(self):
        a, b, c = self.stations(3)
        for station in (a, b, c):
            station.start()
        b.open_expense_page()
        c.open_expense_page()
        a.open_expense_page()

        atspi.press(a.button('Reimbursement'))
        dialog = a.dialog(APPLY)
        self.assertEqual(atspi.text(a.control('nameEdit', root=dialog)), a.user)
        a.type_into(APPLY, a.control('moneyEdit', root=dialog), '1280.5')
        atspi.set_text(a.control('explainMemo', root=dialog), EXPLAIN)
        memo = a.control('explainMemo', root=dialog)
        wait_until(lambda: atspi.text(memo) == EXPLAIN, WINDOW_TIMEOUT, 'the explanation')
        a.raise_window()
        a.raise_window(APPLY)
        self.screenshot('expense-filled')
        atspi.press(a.button('Request approval', root=dialog))
        a.choose_colleagues([b.user, c.user])
        a.wait_closed(APPLY)

        [mine] = a.expenses(lambda rows: rows and rows[0]['sendstate'] == '已发送', 'the application delivered')
        both = '%s;%s' % (b.identity, c.identity)
        self.assertEqual((mine['kind'], mine['money'], mine['state'], mine['checker']),
                         ('Reimbursement', 1280.5, 'Request approval', both))
        self.assertEqual(mine['description'], EXPLAIN)
        for station in (b, c):
            [received] = station.expenses(bool, 'the application')
            for field in ('kind', 'department', 'name', 'date', 'money', 'state', 'checker', 'description', 'MsgID'):
                self.assertEqual(received[field], mine[field], field)
            self.assertEqual((received['Replyto'], received['sendstate']), (self.ws.a.address, '新'))

        b.sign_expense(a.user, screenshot='expense-to-sign')
        [half] = a.expenses(lambda rows: rows[0]['checked'], 'the first signature')
        self.assertEqual((half['state'], half['checked']), ('Request approval', b.identity))
        c.sign_expense(a.user)
        [signed] = a.expenses(lambda rows: rows[0]['state'] == 'Signed', 'the second signature')
        self.assertEqual((signed['checked'], signed['sendstate']), (both, '新'))
        a.wait_grid_row(EXPENSE_GRID, [a.user, 'Signed', both])
        a.raise_window()
        self.screenshot('expense-signed-by-both')

    def test_document_with_its_file(self):
        a, b = self.stations(2)
        a.start()
        b.start()
        b.open_doc_page()
        a.open_doc_page()

        source = os.path.join(self.artifacts, '季度合同.bin')
        content = bytes((i * 7919 >> 3) & 0xff for i in range(3 * 1024 * 1024 + 11))
        with open(source, 'wb') as f:
            f.write(content)
        atspi.press(a.button('Add'))
        dialog = a.dialog('Add')
        atspi.press(a.button('Browser', root=dialog))
        a.file_dialog('Open', source)
        title = a.control('titleEdit', root=dialog)
        wait_until(lambda: atspi.text(title) == '季度合同.bin', WINDOW_TIMEOUT, 'the title from the file')
        atspi.set_text(a.control('descMemo', root=dialog), '请查阅附件。')
        a.raise_window()
        a.raise_window('Add')
        self.screenshot('document-filled')
        atspi.press(a.button('Send to', root=dialog))
        a.choose_colleagues([b.user])
        a.wait_closed('Add')

        [mine] = a.documents(lambda rows: rows and rows[0]['sendstate'] == '已发送', 'the document delivered')
        self.assertEqual(mine['"desc"'], '请查阅附件。')
        self.assertEqual((mine['title'], mine['filepath']), ('季度合同.bin', source))
        [received] = b.documents(bool, 'the document')
        for field in ('kind', 'title', 'department', 'name', 'status', '"desc"', 'MsgID'):
            self.assertEqual(received[field], mine[field], field)
        self.assertEqual((received['ReplyTo'], received['sendstate']), (self.ws.a.address, '新'))
        self.assertEqual(os.path.basename(received['filepath']), '季度合同.bin')
        with open(received['filepath'], 'rb') as f:
            self.assertTrue(f.read() == content, 'the file arrived byte for byte')
        self.assertFalse(os.stat(received['filepath']).st_mode & 0o111, 'never executable')
        b.wait_grid_row(DOC_GRID, [a.user, '季度合同.bin'])
        b.raise_window()
        self.screenshot('document-received')


if __name__ == '__main__':
    unittest.main()
