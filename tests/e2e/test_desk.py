"""The personal desk as its user meets it: the plan, address-book, reminder and appointment pages
under "Day-to-day affairs" with the rows already kept, the plan dialog, and a one-time reminder
whose time passed while velbo was not running, announced by the first tick of the reminder timer
in the popup "To remind" and read aloud into the workstation's sound card until "I know"."""

import datetime
import os
import shutil
import sqlite3
import tempfile
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.sound import SoundServer
from tavharness.velbo import MAIN_CAPTION, WINDOW_TIMEOUT, Login, config, database_rows, showing_button

REMINDER = '该交周报了，请在下班前发给经理'
# The first tick comes a minute after the main window's creation.
TICK_TIMEOUT = 150
TONE = 440


def loudest(samples):
    return max((abs(s) for s in samples), default=0)


class DeskTest(DesktopTestCase):

    def seed(self, installation):
        yesterday = (datetime.date.today() - datetime.timedelta(days=1)).isoformat()
        today = datetime.date.today().isoformat()
        with sqlite3.connect(installation.file('Data/tavdb.db')) as db:
            db.executemany('insert into plan (NAME, FROMDATE, TODATE, AUTHOR, CONTENT) values (?,?,?,?,?)',
                           [('年度销售计划', '2026-01-05', '2026-12-31', '王小明', '全年销售额增长两成'),
                            ('Office move', '2026-03-01', '2026-04-30', '王小明', 'Pack, move, unpack')])
            db.executemany('insert into linkman (NAME, NAME2, KIND, MOBILE, EMAIL, ADDR, COMPANY, POSITION) '
                           'values (?,?,?,?,?,?,?,?)',
                           [('伟', '张', 'Friend', '13800000000', 'zw@example.com', '北京市海淀区', '远航科技', '经理'),
                            ('Ann', 'Lee', 'Guest', '555-0100', 'ann@example.com', '1 Main St', 'ACME', 'CTO')])
            db.execute('insert into awake ([DATE], [TIME], KIND, CONTENT, ENABLE) values (?,?,?,?,1)',
                       (yesterday, '23:00:00', 'Only a reminder', REMINDER))
            db.execute('insert into appointment (LINKMAN, ADATE, [TIME], PLACE, CONTENT, ENABLE) values (?,?,?,?,?,0)',
                       ('伟', today, '23:59:00', '咖啡馆', '谈合作'))

    def open_page(self, main, entry, grid):
        atspi.press(showing_button(main, 'Day-to-day affairs'))
        atspi.press(showing_button(main, entry))
        return atspi.wait_find(main, 'table', grid, predicate=atspi.showing)

    def test_pages_and_the_reminder_popup_read_aloud(self):
        installation = self.install(config('王小明', 'secret'))
        self.seed(installation)
        folder = tempfile.mkdtemp(prefix='tavdesk')
        self.addCleanup(shutil.rmtree, folder, True)
        speaker = SoundServer(os.path.join(folder, 'card'), TONE, logs_dir=self.artifacts).start()
        self.addCleanup(speaker.stop)
        program = self.start(installation, env=speaker.environment())
        main = Login(program).log_in('secret')
        self.desktop.focus(program.x_window(MAIN_CAPTION))

        # The plan page is the first page shown; its status line counts the days to the plan.
        plans = atspi.wait_find(main, 'table', 'DBGrid1', predicate=atspi.showing)
        wait_until(lambda: any('年度销售计划' in row for row in atspi.table_cells(plans)), WINDOW_TIMEOUT, 'the plans')
        atspi.wait_find(main, 'label', predicate=lambda a: atspi.name(a).startswith("Distance of your Plan's Realize have"))
        self.screenshot('plan-page')
        atspi.press(showing_button(main, 'Add'))
        dialog = program.window('Add Plan', role='dialog')
        self.assertEqual(atspi.text(atspi.wait_find(dialog, 'text', 'DBEdit4')), '王小明')
        self.screenshot('plan-dialog')
        atspi.press(atspi.wait_find(dialog, 'push button', 'Cancel'))
        wait_until(lambda: all(t != 'Add Plan' for _, t in program.windows()), WINDOW_TIMEOUT, 'the dialog to close')

        contacts = self.open_page(main, 'Image6', 'DBGrid4')
        wait_until(lambda: len(atspi.table_cells(contacts)) == 2, WINDOW_TIMEOUT, 'the contacts')
        self.assertIn('远航科技', atspi.table_cells(contacts)[0])
        self.screenshot('address-book')
        self.open_page(main, 'Image7', 'DBGrid5')
        self.screenshot('reminders')
        self.open_page(main, 'Image8', 'DBGrid7')
        self.screenshot('appointments')

        # Quiet before the announcement. The reminder is read once, as the popup shows: the
        # speaker is recorded from now on, so that a reading that is over before the test finds
        # the popup is heard too.
        self.assertEqual(loudest(speaker.record(0.5)), 0)
        recording = speaker.recording()
        self.addCleanup(recording.stop)
        popup = program.window('To remind', role='dialog', timeout=TICK_TIMEOUT)
        atspi.wait_find(popup, 'label', predicate=lambda a: REMINDER in atspi.name(a))
        wait_until(lambda: recording.loudest > 1000, WINDOW_TIMEOUT, 'the reminder read aloud')
        recording.stop()
        self.screenshot('popup')
        atspi.press(atspi.wait_find(popup, 'push button', 'I know'))
        wait_until(lambda: all(t != 'To remind' for _, t in program.windows()), WINDOW_TIMEOUT, 'the popup to close')
        wait_until(lambda: loudest(speaker.record(0.5)) == 0, 30, 'the reading to stop')
        # A one-time reminder is gone once announced.
        self.assertEqual(database_rows(installation, 'select count(*) from awake'), [(0,)])

        # The address book's "Query" finds a name anywhere in it, whatever else is empty.
        contacts = self.open_page(main, 'Image6', 'DBGrid4')
        atspi.set_text(atspi.wait_find(main, 'text', 'Edit41'), '伟')
        atspi.press(showing_button(main, 'Query'))
        wait_until(lambda: len(atspi.table_cells(contacts)) == 1, WINDOW_TIMEOUT, 'the contacts found')
        self.screenshot('address-book-query')

        # The plan page: a click on a title sorts, a click on it again reverses the order.
        plans = self.open_page(main, 'Image3', 'DBGrid1')
        title = atspi.column_header(plans, 0)
        names = lambda: [row[0] for row in atspi.table_cells(plans)]
        self.desktop.click(*atspi.centre(title))
        wait_until(lambda: names() == ['Office move', '年度销售计划'], WINDOW_TIMEOUT, 'the plans in ascending order')
        self.desktop.click(*atspi.centre(title))
        wait_until(lambda: names() == ['年度销售计划', 'Office move'], WINDOW_TIMEOUT, 'the plans in descending order')
        self.screenshot('plans-sorted')

        # "Print" previews the rows of the page.
        atspi.press(showing_button(main, 'Print'))
        program.window('Print Plan', role='dialog')
        self.screenshot('plan-report')
        self.desktop.key('Escape', window=program.x_window('Print Plan'))
        wait_until(lambda: all(t != 'Print Plan' for _, t in program.windows()), WINDOW_TIMEOUT, 'the preview to close')

        # Two rows chosen with the mouse (the second with Ctrl) go with one "Delete".
        self.desktop.click(*atspi.centre(atspi.table_cell(plans, 0, 2)))
        self.desktop.x_command('xdotool', 'keydown', 'ctrl')
        try:
            self.desktop.click(*atspi.centre(atspi.table_cell(plans, 1, 2)))
        finally:
            self.desktop.x_command('xdotool', 'keyup', 'ctrl')
        atspi.press(showing_button(main, 'Delete'))
        self.assertEqual(program.answer_alert('Yes'), 'Are you sure you want to delete it?')
        wait_until(lambda: not atspi.table_cells(plans), WINDOW_TIMEOUT, 'the plans deleted')
        self.assertEqual(database_rows(installation, 'select count(*) from plan'), [(0,)])


if __name__ == '__main__':
    unittest.main()
