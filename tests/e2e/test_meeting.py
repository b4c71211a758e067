"""Meetings between workstations, each velbo in a network namespace of its own with the others in
its staff directory: the organiser holds a meeting in its dialog with invitees, participants,
minutes and an attached file, and sends it to a colleague, whose velbo keeps the file byte for
byte and lists the participants. "Video conferencing" starts the conference client from the
program folder; a second press wakes the running one instead of starting another."""

import os
import signal
import sqlite3
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness import parlex
from tavharness.velbo import PEER_TIMEOUT, WINDOW_TIMEOUT, Station

# (user, department) of the organiser a and the colleague b.
STAFF = [('李四', '销售部'), ('王五', '技术部')]

GRID = 'DBGridEh4'
NEW = 'Hold a meeting'
RECORD = 'Meeting'
SUBJECT = '季度销售总结会'
MINUTES = '一、回顾本季度销售; 二、下季度计划 | 预算\n三、其他事项。'
ATTACHMENT = '会议纪要.bin'

FIELDS = 'todate, totime, department, subject, recorder, members, members2, content, attach, sendto, sendstate'


class MeetingStation(Station):
    """A workstation's velbo with its meeting page."""

    def open_meeting_page(self):
        self.open_page('Corporate Affairs', 'Image46')
        wait_until(lambda: atspi.showing(self.control(GRID, role='table')), WINDOW_TIMEOUT, 'the meeting page')

    def wait_meetings(self, condition, what):
        return self.wait_records('T_appoint', FIELDS, condition, what)

    def parlex_processes(self):
        """The pids of the conference clients running from this installation's program folder."""
        program = os.path.realpath(self.installation.file(parlex.PROGRAM))
        found = []
        for entry in os.listdir('/proc'):
            if not entry.isdigit():
                continue
            try:
                if os.path.realpath('/proc/%s/exe' % entry) == program:
                    found.append(int(entry))
            except OSError:
                pass
        return found


def add_colleague(installation, row):
    """A colleague (name, department, ip) put into the staff directory while velbo runs."""
    db = sqlite3.connect(installation.file('Data/tavdb.db'), timeout=30)
    try:
        with db:
            db.execute('insert into T_user (NAME, DEPARTMENT, IP) values (?, ?, ?)', row)
    finally:
        db.close()


def end(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


class MeetingTest(DesktopTestCase):

    def stations(self):
        self.ws = self.workstations()
        directory = [(user, dept, ws.address) for (user, dept), ws in zip(STAFF, self.ws.members)]
        return [MeetingStation(self, ws, user, dept, [d for d in directory if d[0] != user])
                for (user, dept), ws in zip(STAFF, self.ws.members)]

    def test_meeting_with_an_attachment(self):
        a, b = self.stations()
        a.start()
        b.start()
        b.open_meeting_page()
        a.open_meeting_page()

        # A file of every byte value, larger than one piece of a stream.
        path = os.path.join(self.ws.a.tmp_dir, ATTACHMENT)
        data = bytes(range(256)) * 1200 + os.urandom(4096)
        with open(path, 'wb') as f:
            f.write(data)

        atspi.press(a.button('Meeting'))
        dialog = a.dialog(NEW)
        self.assertEqual(atspi.text(a.control('Edit5', root=dialog)), a.user)  # the recorder
        self.assertEqual(atspi.text(a.control('Edit3', root=dialog)), 'Company')
        atspi.set_text(a.control('Edit4', root=dialog), SUBJECT)
        for button, memo in (('Invitee', 'Memo1'), ('Participants', 'Memo2')):
            atspi.press(a.button(button, root=dialog))
            a.choose_colleagues([b.user])
            shown = a.control(memo, root=dialog)
            wait_until(lambda: atspi.text(shown) == b.identity, WINDOW_TIMEOUT, 'the %s' % button)
        atspi.set_text(a.control('Memo3', root=dialog), MINUTES)
        atspi.press(a.button('Attach', root=dialog))
        a.file_dialog('Attach', path)
        attached = a.control('Edit6', root=dialog)
        wait_until(lambda: atspi.text(attached) == path, WINDOW_TIMEOUT, 'the attached file')
        a.raise_window()
        a.raise_window(NEW)
        self.screenshot('meeting-filled')
        atspi.press(a.button('Send to', root=dialog))
        a.choose_colleagues([b.user])
        a.wait_closed(NEW)

        [mine] = a.wait_meetings(lambda rows: rows and rows[0]['sendstate'] == '已发送', 'the meeting delivered')
        self.assertEqual((mine['subject'], mine['recorder'], mine['department']), (SUBJECT, a.user, 'Company'))
        self.assertEqual((mine['members'], mine['members2'], mine['attach']), (b.identity, b.identity, path))
        self.assertEqual(mine['content'], MINUTES)

        [received] = b.wait_meetings(bool, 'the meeting')
        for field in ('todate', 'totime', 'department', 'subject', 'recorder', 'members', 'members2', 'content'):
            self.assertEqual(received[field], mine[field], field)
        self.assertEqual(received['sendstate'], '新')
        self.assertEqual(os.path.basename(received['attach']), ATTACHMENT)
        with open(received['attach'], 'rb') as f:
            self.assertEqual(f.read(), data)

        # The colleague opens it from the page: the participants are listed.
        row = b.wait_grid_row(GRID, [SUBJECT, a.user])
        opened = b.open_row(GRID, row, RECORD)
        self.assertEqual(atspi.text(b.control('Memo1', root=opened)), b.identity)
        self.assertEqual(atspi.text(b.control('Memo2', root=opened)), b.identity)
        self.assertEqual(atspi.text(b.control('Memo3', root=opened)), MINUTES)
        b.raise_window()
        b.raise_window(RECORD)
        self.screenshot('meeting-received')
        atspi.press(b.button('Close', root=opened))
        b.wait_closed(RECORD)
        b.wait_meetings(lambda rows: rows[0]['sendstate'] == ' ', 'the meeting read')

    def test_video_conferencing_starts_one_parlex(self):
        a, b = self.stations()
        sound = self.ws.a.sound(440)
        parlex.write_settings(self.ws.a.config_dir)
        a.start(env=sound.environment())
        a.open_meeting_page()

        # A colleague who joined after velbo started: the page's button publishes them first.
        joined = ('赵六', '财务部', '10.231.0.9')
        add_colleague(a.installation, joined)
        atspi.press(a.button('Video conferencing'))
        [pid] = wait_until(lambda: a.parlex_processes() or None, PEER_TIMEOUT, 'parlex to start')
        self.addCleanup(end, pid)
        # It runs with the program folder's app/ as its working folder.
        self.assertEqual(os.path.realpath('/proc/%d/cwd' % pid),
                         os.path.realpath(os.path.dirname(a.installation.file(parlex.PROGRAM))))

        def parlex_window():
            app = atspi.application(pid)
            return next((w for _, t, w in atspi.windows(app) if t == parlex.TITLE), None) if app else None

        def entries():
            window = parlex_window()
            return [atspi.name(i) for i in atspi.find_all(window, role='list item')] if window else []

        everyone = [b.identity, '(%s)%s' % (joined[1], joined[0])]
        wait_until(lambda: sorted(entries()) == sorted(everyone), PEER_TIMEOUT, 'parlex listing %r' % everyone)
        self.screenshot('parlex-started')

        # Hidden to the tray, it is woken by the meeting dialog's button, which publishes
        # nothing; no second copy stays.
        [xid] = self.desktop.x_windows(parlex.TITLE, pid=pid)
        self.desktop.key('Escape', window=xid)
        wait_until(lambda: self.desktop.map_state(xid) != 'IsViewable', WINDOW_TIMEOUT, 'parlex hidden')
        add_colleague(a.installation, ('钱七', '人事部', '10.231.0.10'))
        atspi.press(a.button('Meeting'))
        dialog = a.dialog(NEW)
        atspi.press(a.button('Video conferencing', root=dialog))
        wait_until(lambda: self.desktop.map_state(xid) == 'IsViewable', PEER_TIMEOUT, 'parlex shown again')
        wait_until(lambda: a.parlex_processes() == [pid], PEER_TIMEOUT, 'the second start to end')
        self.assertEqual(sorted(entries()), sorted(everyone))
        self.screenshot('parlex-woken')
        atspi.press(a.button('Close', root=dialog))
        a.wait_closed(NEW)
        self.assertEqual(a.parlex_processes(), [pid])


if __name__ == '__main__':
    unittest.main()
