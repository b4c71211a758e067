"""Shared resources between two workstations, each velbo in a network namespace of its own: B
finds a file that A shares by a keyword, downloads it over a slow link, pauses after the first
piece, resumes it over the fast link, and ends with A's file byte for byte; A counts both
requests."""

import hashlib
import os
import signal
import sqlite3

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import PEER_TIMEOUT, Station

SIZE = 5 * 1048576
TITLE = '项目资料包.bin'


class SharedResourcesTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        self.ws = self.workstations()
        a, b = self.ws.a, self.ws.b
        self.a = Station(self, a, '李四', '销售部', [('王五', '技术部', b.address)])
        self.b = Station(self, b, '王五', '技术部', [('李四', '销售部', a.address)])
        # A's library shares one file of its own folder (and holds one it does not share).
        folder = os.path.join(self.a.installation.path, 'shared')
        os.makedirs(folder)
        self.data = os.urandom(SIZE)
        with open(os.path.join(folder, 'pack.bin'), 'wb') as f:
            f.write(self.data)
        with open(os.path.join(folder, 'private.bin'), 'wb') as f:
            f.write(b'private')
        db = sqlite3.connect(self.a.installation.file('Data/tavdb.db'))
        with db:
            db.executemany('insert into doc (fname, path, kind, title, share, downcount) values (?, ?, ?, ?, ?, 0)',
                           [('pack.bin', folder, 'Software', TITLE, 'Shared'),
                            ('private.bin', folder, 'Software', '项目私人.bin', 'No')])
        db.close()
        self.a.start()
        self.b.start()

    # The items of the download tasks' menu, in its order.
    TASK_MENU = ['To start the download', 'Download suspended', 'All start', 'All suspended', 'To delete the task',
                 'To delete the task and files', 'Open the download folder', 'Open']

    def _task_menu(self, item, done):
        """Right-clicks the first task of B's download grid and picks an item of its menu with
        the keys, as a user does; returns done() once it holds."""
        b = self.b
        b.raise_window()
        cell = atspi.table_cell(b.control('DBGrid15', role='table'), 0, 0)
        b.context_menu(cell, *(['Down'] * (self.TASK_MENU.index(item) + 1) + ['Return']))
        return wait_until(done, PEER_TIMEOUT, '%r to take effect' % item)

    def test_found_by_keyword_paused_resumed_and_complete(self):
        a, b = self.a, self.b
        # A's library lists both rows, the shared one marked.
        a.open_page('Network', 'Image24')
        atspi.press(a.button('All'))
        a.wait_grid_row('DBGrid6', [TITLE, 'Software', 'Shared'])
        a.raise_window()
        self.screenshot('library')
        b.open_page('Network', 'Image24')
        atspi.press(atspi.wait_find(b.main, 'page tab', 'Network Resources'))
        atspi.set_text(b.control('Edit1'), '资料')
        atspi.press(b.button('Search'))
        row = b.wait_grid_row('DBGrid14', [TITLE, '5.00MB', 'Software', '(销售部)李四'])
        self.assertEqual(b.rows('select title, length, kind, Author, downcount, ip from netdoc'),
                         [(TITLE, '5.00MB', 'Software', '(销售部)李四', 0, self.ws.a.address)])
        b.raise_window()
        self.screenshot('search')

        # A slow link from A, so that the first piece takes a while.
        self.ws.a.run('tc', 'qdisc', 'add', 'dev', 'tav0', 'root', 'tbf', 'rate', '4mbit', 'burst', '32kbit',
                      'latency', '400ms')
        b.click(atspi.table_cell(b.control('DBGrid14', role='table'), row, 0))
        atspi.press(b.button('Download'))
        b.wait_rows('select curIndex from download', condition=lambda r: r and r[0][0] >= 1,
                    what='the first piece on B')
        # A's velbo stands still until B has paused, so that the rest cannot arrive before the
        # pause however long the test takes to get there.
        os.kill(a.program.pid, signal.SIGSTOP)
        try:
            paused = self._task_menu('Download suspended', lambda: [
                r for r in b.rows('select status, curIndex, filesize from download') if r[0] == 'Pause'])
        finally:
            os.kill(a.program.pid, signal.SIGCONT)
        wait_until(lambda: 'Pause' in b.grid_rows('DBGrid15')[0], 30, 'the grid to show the pause')
        status, pieces, size = paused[0]
        self.assertTrue(1 <= pieces < 5, paused)
        self.assertEqual(size, SIZE)
        # Without a save folder a download goes to Received/ of the program folder.
        received = os.path.join(b.installation.path, 'Received')
        self.assertFalse(os.path.exists(os.path.join(received, TITLE)))
        self.assertFalse(os.path.exists(os.path.join(b.installation.path, TITLE)))
        b.raise_window()
        self.screenshot('paused')

        # The link is fast again; the task goes on from the next piece it lacks, once its paused
        # run has ended with its connection to A (a task that still runs is not started again).
        self.ws.a.run('tc', 'qdisc', 'del', 'dev', 'tav0', 'root')
        wait_until(lambda: not self.ws.b.run('ss', '-Htn', 'state', 'established', 'dst',
                                             self.ws.a.address).stdout.strip(),
                   PEER_TIMEOUT, "B's connections to A closed")
        self._task_menu('To start the download',
                        lambda: b.rows("select id from download where status <> 'Pause'"))
        b.wait_rows('select status, rate from download', condition=lambda r: r == [('Complete', 100)],
                    what='the task complete', timeout=120)
        target = os.path.join(received, TITLE)
        with open(target, 'rb') as f:
            self.assertEqual(hashlib.sha256(f.read()).hexdigest(), hashlib.sha256(self.data).hexdigest())
        self.assertEqual(os.stat(target).st_mode & 0o111, 0)
        self.assertEqual([n for n in os.listdir(received) if n.endswith('.quorvel')], [])
        self.assertFalse(os.path.exists(os.path.join(b.installation.path, TITLE)))
        self.assertEqual(b.rows('select fname, kind, title from doc'), [(TITLE, 'Software', TITLE)])
        # Both requests were counted by the owner.
        self.assertEqual(a.rows('select title, downcount from doc order by rowid'),
                         [(TITLE, 2), ('项目私人.bin', 0)])
        wait_until(lambda: 'Complete' in b.grid_rows('DBGrid15')[0], 30, 'the grid to show the end')
        b.raise_window()
        self.screenshot('complete')
