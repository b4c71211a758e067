"""Staff files and evaluations between two workstations, each velbo in a network namespace of its
own with the other in its staff directory: a file registered with a photo is submitted for
approval from the personnel page, arrives on the approver with the photo byte for byte, and the
approver's signature travels back; an evaluation with an attached file goes to a colleague from
the "Assessment records" tab. Every step is the user's own: the page and its tabs, the dialogs,
the file dialog, the recipient chooser, a double click on the approver's grid."""

import datetime
import os
import struct
import unittest
import zlib

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import WINDOW_TIMEOUT, Station, showing_button

STAFF = [('李四', '人事部'), ('王五', '技术部')]
REGISTER = 'Register'
RECORD = 'Staff information'
GRID = 'DBGridEh9'
FIELDS = 'name, tel2, status, checker, checked, photo, attach, MsgID, replyto, sendto, sendstate'
EVALUATION = 'Evaluation'
EXAMINE_FIELDS = 'ondate, name, title, score, status, desc, attach, MsgID, ReplyTo, sendto, sendstate'


def png(width, height):
    """A small picture whose rows differ, so that any changed byte shows."""
    rows = b''.join(b'\0' + bytes((x * 7 + y * 13) % 256 for x in range(width * 3)) for y in range(height))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


class PersonnelStation(Station):

    def open_personnel_page(self):
        self.open_page('Corporate Affairs', 'Image52')
        wait_until(lambda: atspi.showing(self.control(GRID, role='table')), WINDOW_TIMEOUT, 'the personnel page')

    def wait_files(self, condition, what):
        return self.wait_records('T_employee', FIELDS, condition, what)

    def wait_evaluations(self, condition, what):
        return self.wait_records('T_Examine', EXAMINE_FIELDS, condition, what)

    def show_tab(self, caption, button):
        """Clicks a tab of the personnel page; returns the button of that tab once it is on
        screen."""
        self.raise_window()
        self.click(atspi.wait_find(self.main, 'page tab', caption))
        return showing_button(self.main, button)


class PersonnelTest(DesktopTestCase):

    def stations(self):
        ws = self.workstations()
        directory = [(user, dept, w.address) for (user, dept), w in zip(STAFF, ws.members)]
        return ws, [PersonnelStation(self, w, user, dept, [d for d in directory if d[0] != user])
                    for (user, dept), w in zip(STAFF, ws.members)]

    def test_staff_file_with_photo_signed_by_its_approver(self):
        ws, (a, b) = self.stations()
        photo = png(64, 80)
        photo_path = a.installation.file('赵六 照片.png')
        with open(photo_path, 'wb') as f:
            f.write(photo)

        a.start()
        b.start()
        b.open_personnel_page()
        a.open_personnel_page()

        # a registers the file of 赵六 with the photo.
        atspi.press(a.button('Register'))
        dialog = a.dialog(REGISTER)
        a.type_into(REGISTER, a.control('nameEdit', root=dialog), '赵六')
        a.type_into(REGISTER, a.control('tel2Edit', root=dialog), '0571-2222')
        atspi.press(a.button('Photo', root=dialog))
        a.file_dialog('Photo', photo_path)
        shown = a.control('photoEdit', root=dialog)
        wait_until(lambda: atspi.text(shown) == photo_path, WINDOW_TIMEOUT, 'the photo path')
        a.raise_window(REGISTER)
        self.screenshot('staff-file-registered')
        atspi.press(a.button('Save', root=dialog))
        a.wait_closed(REGISTER)
        [mine] = a.wait_files(lambda rows: rows, 'the registered file')
        self.assertEqual((mine['name'], mine['status'], mine['photo']), ('赵六', 'Entry registration', photo_path))

        # Submitted for approval to b from the page.
        a.wait_grid_row(GRID, ['赵六'])
        atspi.press(a.button('Submitted for approval'))
        a.choose_colleagues([b.user])
        [sent] = a.wait_files(lambda rows: rows[0]['sendstate'] == '已发送', 'the file delivered')
        self.assertEqual((sent['status'], sent['checker'], sent['sendto']), ('待审批', b.identity, ''))

        [received] = b.wait_files(bool, 'the file on the approver')
        for field in ('name', 'tel2', 'status', 'checker', 'MsgID'):
            self.assertEqual(received[field], sent[field], field)
        self.assertEqual((received['replyto'], received['sendstate'], received['photo']), (ws.a.address, '新', None))
        self.assertEqual(os.path.basename(received['attach']), '赵六 照片.png')
        with open(received['attach'], 'rb') as f:
            self.assertEqual(f.read(), photo)

        # b opens it from the grid and signs.
        row = b.wait_grid_row(GRID, ['赵六', '待审批'])
        dialog = b.open_row(GRID, row, RECORD)
        b.raise_window(RECORD)
        self.screenshot('staff-file-to-sign')
        atspi.press(b.button('Sign', root=dialog))
        b.wait_closed(RECORD)

        [signed] = a.wait_files(lambda rows: rows[0]['checked'], 'the signature')
        self.assertEqual((signed['status'], signed['checked'], signed['sendstate']), ('Signed', b.identity, '新'))
        [approved] = b.wait_files(lambda rows: rows[0]['sendstate'] == '已发送', 'the signature delivered')
        self.assertEqual((approved['status'], approved['checked'], approved['sendto']), ('Signed', b.identity, ''))
        a.wait_grid_row(GRID, ['赵六', 'Signed'])
        a.raise_window()
        self.screenshot('staff-file-signed')

    def test_evaluation_with_its_attached_file(self):
        ws, (a, b) = self.stations()
        sheet = png(120, 90)
        sheet_path = a.installation.file('考核表.png')
        with open(sheet_path, 'wb') as f:
            f.write(sheet)
        a.start()
        b.start()
        b.open_personnel_page()
        b.show_tab('Assessment records', 'Evaluation')
        a.open_personnel_page()
        a.show_tab('Assessment records', 'Evaluation')

        atspi.press(a.button('Evaluation'))
        dialog = a.dialog(EVALUATION)
        self.assertEqual(atspi.text(a.control('ondateEdit', root=dialog)), datetime.date.today().isoformat())
        a.type_into(EVALUATION, a.control('nameEdit', root=dialog), '赵六')
        a.type_into(EVALUATION, a.control('titleEdit', root=dialog), 'Annual review')
        a.type_into(EVALUATION, a.control('scoreEdit', root=dialog), '88')
        explain = '工作认真负责; 成绩 | 突出\n第二行'
        atspi.set_text(a.control('descMemo', root=dialog), explain)
        atspi.press(a.button('Attach', root=dialog))
        a.file_dialog('Attach', sheet_path)
        attach = a.control('attachEdit', root=dialog)
        wait_until(lambda: atspi.text(attach) == sheet_path, WINDOW_TIMEOUT, 'the attached file')
        a.raise_window(EVALUATION)
        self.screenshot('evaluation-filled')
        atspi.press(a.button('Send to', root=dialog))
        a.choose_colleagues([b.user])
        a.wait_closed(EVALUATION)

        [sent] = a.wait_evaluations(lambda rows: rows and rows[0]['sendstate'] == '已发送', 'the evaluation sent')
        self.assertEqual((sent['status'], sent['sendto'], sent['desc']), ('--', '', explain))
        [received] = b.wait_evaluations(bool, 'the evaluation')
        for field in ('ondate', 'name', 'title', 'score', 'status', 'desc', 'MsgID'):
            self.assertEqual(received[field], sent[field], field)
        self.assertEqual((received['ReplyTo'], received['sendstate']), (ws.a.address, '新'))
        with open(received['attach'], 'rb') as f:
            self.assertEqual(f.read(), sheet)
        b.wait_grid_row('DBGridEh10', ['赵六', 'Annual review', '88'])
        b.raise_window()
        self.screenshot('evaluation-received')


if __name__ == '__main__':
    unittest.main()
