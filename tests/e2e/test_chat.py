"""Intranet chat, short messages and the direct file transfer between workstations, each velbo
in a network namespace of its own and each with the others in its staff directory."""

import datetime
import hashlib
import os
import re
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.processes import EXIT_TIMEOUT
from tavharness.velbo import CHOOSER_TITLE, Station, showing_button

FILE_SIZE = 2097157

# (user, department) of the workstations a, b and c.
STAFF = [('李四', '销售部'), ('王五', '技术部'), ('赵六', '财务部')]

HEADER = re.compile(r'^  (\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)  \(销售部\)李四 said:$')


class ChatStation(Station):
    """A workstation's velbo with the chat page's log."""

    def log(self):
        return atspi.text(self.control('RichEdit1'))

    def wait_log(self, begins, timeout=60):
        """The first log line that begins with `begins`, once it is there."""
        def line():
            return next((l for l in self.log().splitlines() if l.startswith(begins)), None)
        return wait_until(line, timeout, 'the log line %r on %s' % (begins, self.ws.address))


class ChatTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        self.ws = self.workstations(3)
        a, b, c = self.ws.a, self.ws.b, self.ws.c
        directory = [(user, dept, ws.address) for (user, dept), ws in zip(STAFF, (a, b, c))]
        # Each has the others in its staff directory; the first row is the first contact.
        self.a = ChatStation(self, a, *STAFF[0], [directory[1], directory[2]]).start()
        self.b = ChatStation(self, b, *STAFF[1], [directory[0], directory[2]]).start()
        self.c = ChatStation(self, c, *STAFF[2], [directory[0], directory[1]]).start()

    def test_chat_line_arrives_with_its_header(self):
        a, b = self.a, self.b
        b.open_page('Network', 'Image17')
        a.open_page('Network', 'Image17')
        self.assertEqual(atspi.text(a.control('DBEdit5')), '王五')
        self.assertEqual(atspi.text(a.control('DBEdit6')), self.ws.b.address)
        before = datetime.datetime.now().replace(microsecond=0)
        atspi.set_text(a.control('Memo2'), '下午三点开会 | 请准时')
        atspi.press(showing_button(a.main, 'Send'))

        header = b.wait_log('  ')
        after = datetime.datetime.now()
        match = HEADER.match(header)
        self.assertIsNotNone(match, header)
        sent = datetime.datetime.strptime(match.group(1), '%Y-%m-%d %H:%M:%S')
        self.assertTrue(before - datetime.timedelta(seconds=2) <= sent <= after, (before, sent, after))
        lines = b.log().splitlines()
        self.assertEqual(lines[lines.index(header) + 1], '下午三点开会 | 请准时')
        self.assertTrue(a.log().splitlines()[0].endswith('  I said:'))
        self.assertEqual(atspi.text(a.control('Memo2')), '')
        a.raise_window()
        self.screenshot('chat-sent')
        b.raise_window()
        self.screenshot('chat-received')

    def test_a_forged_header_shows_under_the_sources_directory_name(self):
        # c sends b a chat line in a's name; b shows it under c, at the time it arrived.
        b = self.b
        b.open_page('Network', 'Image17')
        forged = '  2020-01-01 00:00:00  (销售部)李四 said:\r明天放假\r\r'.encode('gbk')
        self.ws.c.run('/usr/bin/python3', '-c',
                      'import socket, sys; socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto('
                      'bytes.fromhex(sys.argv[1]), (sys.argv[2], 8267))', forged.hex(), self.ws.b.address)
        header = b.wait_log('  ')
        self.assertTrue(header.endswith('  (财务部)赵六 said:'), header)
        self.assertNotIn('2020-01-01', header)
        lines = b.log().splitlines()
        self.assertEqual(lines[lines.index(header) + 1], '明天放假')
        self.assertNotIn('李四', b.log())
        b.raise_window()
        self.screenshot('chat-forged-header')

    def test_short_message_to_two_colleagues(self):
        a = self.a
        a.open_page('Network', 'Image38')
        atspi.press(showing_button(a.main, 'Write'))
        dialog = a.program.window('Short Message', role='dialog', timeout=60)
        atspi.press(atspi.wait_find(dialog, 'push button', 'Add'))
        chooser = a.dialog(CHOOSER_TITLE)
        atspi.press(atspi.wait_find(chooser, 'push button', 'Select All'))
        atspi.press(atspi.wait_find(chooser, 'push button', 'OK'))
        wait_until(lambda: atspi.text(atspi.find(dialog, 'text', 'DBMemo2')) != '', 60, 'the recipients')
        atspi.set_text(atspi.find(dialog, 'text', 'DBMemo1'), '明天|放假')
        a.raise_window()
        self.screenshot('short-message')
        atspi.press(atspi.wait_find(dialog, 'push button', 'Send'))
        wait_until(lambda: all(t != 'Short Message' for _, t in a.program.windows()), 60, 'the dialog to close')

        self.assertEqual(a.rows("select name, ifnull(ip, ''), content, kind, state from message"),
                         [('(技术部)王五;(财务部)赵六', '', '明天|放假', '2', 'Sent')])
        for receiver in (self.b, self.c):
            rows = wait_until(lambda: receiver.rows('select name, ip, content, kind, state from message'), 60,
                              'the message on %s' % receiver.ws.address)
            self.assertEqual(rows, [('李四', self.ws.a.address, '明天|放假', '1', 'New')])

    def _offer(self, source):
        a, b = self.a, self.b
        atspi.press(showing_button(a.main, 'Send files'))
        a.file_dialog('Open', source)
        a.wait_log('Prompted: send file to (技术部)王五. the file "报告.bin", Waiting for response ...')
        b.wait_log('Prompted: (销售部)李四 send file to you. "报告.bin" file size: 2.00MB')
        return showing_button(b.main, 'Accept'), showing_button(b.main, 'Refuse')

    def _files_of(self, station):
        found = set()
        for folder, _, files in os.walk(station.installation.path):
            found.update(os.path.join(folder, f) for f in files)
        return found

    def test_file_accepted_arrives_byte_for_byte_and_refused_leaves_nothing(self):
        a, b = self.a, self.b
        source = os.path.join(self.artifacts, '报告.bin')
        data = os.urandom(FILE_SIZE)
        with open(source, 'wb') as f:
            f.write(data)
        a.open_page('Network', 'Image17')
        b.open_page('Network', 'Image17')

        # Refused: nothing is left behind on either side.
        files_before = self._files_of(b)
        _, refuse = self._offer(source)
        b.raise_window()
        self.screenshot('file-offer')
        atspi.press(refuse)
        a.wait_log('Prompted: the other side refused to accept, Send failed!')
        self.assertEqual(self._files_of(b) - files_before, set())

        # Accepted: the save dialog starts with the offered name in the save folder. Saved into
        # the program folder itself, the file goes to its Received/ instead.
        accept, _ = self._offer(source)
        atspi.press(accept)
        b.file_dialog('Save As', os.path.join(b.installation.path, '报告.bin'))
        target = os.path.join(b.installation.path, 'Received', '报告.bin')
        saved = b.wait_log('Prompted: document has been received, save path: ', timeout=120)
        self.assertEqual(saved, 'Prompted: document has been received, save path: ' + target)
        self.assertFalse(os.path.exists(os.path.join(b.installation.path, '报告.bin')))
        a.wait_log('Prompted: file has been sent successfully!')
        with open(target, 'rb') as f:
            self.assertEqual(hashlib.sha256(f.read()).hexdigest(), hashlib.sha256(data).hexdigest())
        self.assertEqual(os.stat(target).st_mode & 0o111, 0)
        b.raise_window()
        self.screenshot('file-received')
        a.raise_window()
        self.screenshot('file-sent')

    def test_offer_waiting_at_closing_is_refused(self):
        a, b = self.a, self.b
        source = os.path.join(self.artifacts, '报告.bin')
        with open(source, 'wb') as f:
            f.write(os.urandom(FILE_SIZE))
        a.open_page('Network', 'Image17')
        b.open_page('Network', 'Image17')
        files_before = self._files_of(b)
        self._offer(source)
        atspi.press(showing_button(b.main, 'Exit'))
        self.assertEqual(b.program.wait_exit(EXIT_TIMEOUT), 0)
        a.wait_log('Prompted: the other side refused to accept, Send failed!')
        self.assertEqual(self._files_of(b) - files_before, set())


if __name__ == '__main__':
    unittest.main()
