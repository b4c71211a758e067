"""The "System Settings" category as its user meets it: a data backup of the running velbo while
another program keeps writing rows into its database, a recovery from that backup, a damaged
backup refused with the database left as it was; the personal settings saved with a new password
and a skin, both still there after a restart; the skin saved is the one on the screen, however the
list's row was chosen."""

import os
import re
import shutil
import sqlite3
import tempfile
import threading
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.installation import stored_password
from tavharness.velbo import MAIN_CAPTION, WINDOW_TIMEOUT, Login, config, showing_button


class Writer(threading.Thread):
    """Writes memo rows into the database file, one transaction each, until stopped."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.path = path
        self.stop = threading.Event()
        self.written = 0

    def run(self):
        db = sqlite3.connect(self.path, timeout=10)
        try:
            while not self.stop.is_set():
                with db:
                    db.execute("insert into workMemo (CONTENT) values ('written meanwhile')")
                self.written += 1
        finally:
            db.close()

    def finish(self):
        self.stop.set()
        self.join(30)


def memo_rows(path):
    db = sqlite3.connect('file:%s?mode=ro' % path, uri=True)
    try:
        return db.execute('select rowid, CONTENT from workMemo order by rowid').fetchall()
    finally:
        db.close()


def integrity(path):
    db = sqlite3.connect('file:%s?mode=ro' % path, uri=True)
    try:
        return db.execute('pragma integrity_check').fetchone()[0]
    finally:
        db.close()


def skin_colour(installation, number):
    """The window colour of a skin file: its QWidget rule's background, as (r, g, b)."""
    with open(installation.file('skins/%d.skn' % number), encoding='utf-8') as f:
        found = re.search(r'^QWidget \{ background-color: #([0-9a-fA-F]{6})', f.read(), re.M)
    value = found.group(1)
    return tuple(int(value[i:i + 2], 16) for i in (0, 2, 4))


class SettingsTest(DesktopTestCase):

    def pixel(self, x, y):
        """The colour of one pixel of the screen, as (r, g, b)."""
        out = self.desktop.x_command('import', '-display', self.desktop.display, '-window', 'root',
                                     '-crop', '1x1+%d+%d' % (x, y), '-depth', '8', 'txt:-').stdout.decode()
        found = re.search(r'#([0-9A-Fa-f]{6})', out)
        self.assertTrue(found, out)
        value = found.group(1)
        return tuple(int(value[i:i + 2], 16) for i in (0, 2, 4))

    def open_entry(self, main, image):
        atspi.press(showing_button(main, 'System Settings'))
        atspi.press(showing_button(main, image))

    def answer_file_dialog(self, program, title, path):
        dialog = program.window(title, role='dialog', timeout=WINDOW_TIMEOUT)
        edit = atspi.wait_find(dialog, 'text', predicate=lambda a: 'editable' in atspi.states(a)
                               and atspi.showing(a) and atspi.name(a).startswith('File name'))
        atspi.set_text(edit, path)
        atspi.press(atspi.wait_find(dialog, 'push button', 'Save' if title == 'Save As' else 'Open'))

    def test_backup_and_recovery_of_the_running_database(self):
        installation = self.install(config('王小明', 'secret'))
        live = installation.file('Data/tavdb.db')
        with sqlite3.connect(live) as db:
            db.execute("insert into workMemo (CONTENT) values ('备份前的备忘')")
        folder = tempfile.mkdtemp(prefix='tavbackup')
        self.addCleanup(shutil.rmtree, folder, True)
        copy = os.path.join(folder, '备份.db')

        program = self.start(installation)
        main = Login(program).log_in('secret')
        self.desktop.focus(program.x_window(MAIN_CAPTION))

        writer = Writer(live)
        writer.start()
        self.addCleanup(writer.finish)
        wait_until(lambda: writer.written >= 20, WINDOW_TIMEOUT, 'rows being written')
        self.open_entry(main, 'Image19')
        self.answer_file_dialog(program, 'Save As', copy)
        self.assertEqual(program.answer_alert(), 'The completion of data backup!')
        at_end = writer.written
        writer.finish()

        # The backup is a sound database of its own, a snapshot between the first and last row.
        self.assertEqual(integrity(copy), 'ok')
        backed_up = memo_rows(copy)
        self.assertEqual(backed_up[0][1], '备份前的备忘')
        self.assertGreaterEqual(len(backed_up), 21)
        self.assertLessEqual(len(backed_up), at_end + 1)
        self.assertEqual(os.stat(copy).st_mode & 0o077, 0)

        with sqlite3.connect(live) as db:
            db.execute("insert into workMemo (CONTENT) values ('after the backup')")
        before_recovery = memo_rows(live)

        # A damaged backup is refused and the database stays as it is.
        damaged = os.path.join(folder, 'damaged.db')
        shutil.copy(copy, damaged)
        size = os.path.getsize(damaged)
        with open(damaged, 'r+b') as f:
            f.seek(size // 2)
            f.write(b'\x5a' * (size // 3))
        self.open_entry(main, 'Image20')
        self.answer_file_dialog(program, 'Open', damaged)
        refusal = program.answer_alert()
        self.assertTrue(refusal.startswith('Data recovery failed'), refusal)
        self.assertEqual(memo_rows(live), before_recovery)
        self.assertFalse(os.path.exists(live + '.bak'))

        # The recovery brings the backup's rows back; the replaced database is kept beside it.
        self.open_entry(main, 'Image20')
        self.answer_file_dialog(program, 'Open', copy)
        self.assertEqual(program.answer_alert(), 'Successful data recovery!')
        self.assertEqual(memo_rows(live), backed_up)
        self.assertEqual(memo_rows(live + '.bak'), before_recovery)

        # velbo works on the recovered database: the memo page shows its rows.
        atspi.press(showing_button(main, 'Day-to-day affairs'))
        atspi.press(showing_button(main, 'Image4'))
        grid = atspi.wait_find(main, 'table', 'DBGrid2', predicate=atspi.showing)
        wait_until(lambda: len(atspi.table_cells(grid)) == len(backed_up), WINDOW_TIMEOUT, 'the recovered memos')
        self.screenshot('memos-after-recovery')

    def test_personal_settings_and_skin_kept_across_a_restart(self):
        installation = self.install(config('王小明', 'secret', Department='销售部', Style='0'))
        program = self.start(installation)
        main = Login(program).log_in('secret')
        self.desktop.focus(program.x_window(MAIN_CAPTION))
        self.open_entry(main, 'Image22')
        user = atspi.wait_find(main, 'text', 'etUserName', predicate=atspi.showing)
        self.assertEqual(atspi.text(user), '王小明')
        self.assertEqual(atspi.text(atspi.wait_find(main, 'text', 'Edit9')), '销售部')
        self.screenshot('settings-default-style')

        # A click in the list applies the skin at once.
        style = atspi.wait_find(main, 'list item', 'Style 3', predicate=atspi.showing)
        self.desktop.click(*atspi.centre(style))
        self.screenshot('settings-style-3')
        atspi.set_text(atspi.wait_find(main, 'password text', 'etPassword'), '新密码pw')
        atspi.set_text(atspi.wait_find(main, 'text', 'etHome'), 'http://intranet.example/')
        atspi.press(showing_button(main, 'Save'))
        self.assertEqual(program.answer_alert(), 'Configuration information saved!')
        with open(installation.config_path, 'rb') as f:
            ini = f.read()
        self.assertIn(b'Style=3', ini)
        self.assertIn(b'HomePage=http://intranet.example/', ini)
        self.assertIn(b'Password=' + stored_password('新密码pw'), ini)
        self.assertNotIn('新密码pw'.encode('gbk'), ini)

        atspi.press(showing_button(main, 'Exit'))
        program.wait_exit()

        # The next start logs in with the new password and comes up in the saved skin.
        program = self.start(installation)
        main = Login(program).log_in('新密码pw')
        self.desktop.focus(program.x_window(MAIN_CAPTION))
        self.open_entry(main, 'Image22')
        style = atspi.wait_find(main, 'list item', 'Style 3', predicate=atspi.showing)
        self.assertIn('selected', atspi.states(style))
        self.screenshot('settings-style-3-after-restart')

    def test_the_skin_saved_is_the_skin_on_the_screen(self):
        installation = self.install(config('王小明', 'secret', Department='销售部', Style='0'))
        program = self.start(installation)
        main = Login(program).log_in('secret')
        window = program.x_window(MAIN_CAPTION)
        self.desktop.focus(window)
        self.open_entry(main, 'Image22')
        save = showing_button(main, 'Save')
        # A point of the page's own background, just left of "Save".
        x, y, _, height = atspi.extents(save)
        point = (x - 4, y + height // 2)
        colours = {n: skin_colour(installation, n) for n in range(15)}
        self.assertEqual(len(set(colours.values())), 15)

        def shows(number):
            wait_until(lambda: self.pixel(*point) == colours[number], WINDOW_TIMEOUT,
                       'the screen in style %d' % number)

        shows(0)
        # A click on "Style 8" (the wheel brings it into the short list first), then Up three
        # times with real keys: every row shows its skin.
        styles = atspi.wait_find(main, 'list', 'listStyle', predicate=atspi.showing)
        x, y = atspi.centre(styles)

        def eight_shown():
            item = atspi.find(styles, 'list item', 'Style 8', atspi.showing)
            if not item:
                self.desktop.x_command('xdotool', 'mousemove', '--sync', str(x), str(y), 'click', '5')
            return item

        self.desktop.click(*atspi.centre(wait_until(eight_shown, WINDOW_TIMEOUT, '"Style 8" in the list')))
        shows(8)
        for number in (7, 6, 5):
            self.desktop.key('Up', window=window)
            shows(number)
        self.screenshot('settings-style-5-by-keys')
        atspi.press(save)
        self.assertEqual(program.answer_alert(), 'Configuration information saved!')
        with open(installation.config_path, 'rb') as f:
            self.assertRegex(f.read(), rb'(?m)^Style=5\r?$')
        shows(5)


if __name__ == '__main__':
    unittest.main()
