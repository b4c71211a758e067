"""The contact block a running velbo publishes for parlex: /dev/shm/linkmans-<uid>, read from outside
while velbo runs, and gone once it has ended.

Each velbo runs on a workstation of its own, so its /dev/shm is its own too (tavharness.shm)."""

import os
import stat
import unittest

from tavharness import DesktopTestCase, EXIT_TIMEOUT, atspi
from tavharness.shm import LINKMANS, SharedMemoryOf
from tavharness.velbo import Login, add_staff, config

BLOCK_SIZE = 32768


class LinkmansBlockTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        self.ws = self.workstations()

    def started(self, user, department, staff):
        installation = self.install(config(user, 'secret', Department=department))
        add_staff(installation, staff)
        program = self.ws.a.program(installation, logs_dir=self.artifacts).start()
        shm = SharedMemoryOf(program)
        self.addCleanup(shm.close)
        return program, shm

    def assert_private(self, st):
        self.assertEqual(stat.S_IMODE(st.st_mode), 0o600)
        self.assertEqual(st.st_uid, os.geteuid())
        self.assertEqual(st.st_size, BLOCK_SIZE)

    def test_identity_and_colleagues_after_login_removed_at_exit(self):
        staff = [('李四', '销售部', '10.231.0.2'), ('Wang', '技术部', '192.168.0.6')]
        program, shm = self.started('王小明', '技术部', staff)
        main = Login(program).log_in('secret')
        st, data = shm.read(LINKMANS, BLOCK_SIZE + 1)
        self.assert_private(st)
        text = data[:data.index(b'\0')]
        self.assertEqual(text, '(技术部)王小明;销售部;李四;10.231.0.2;技术部;Wang;192.168.0.6'.encode('gbk'))

        atspi.press(atspi.wait_find(main, 'push button', 'Exit'))
        self.assertEqual(program.wait_exit(EXIT_TIMEOUT), 0)
        self.assertNotIn(LINKMANS, shm.names())

    def test_three_thousand_colleagues_whole_rows_only_removed_when_login_is_cancelled(self):
        staff = [('同事%d' % i, '部门%d' % (i % 7), '10.%d.%d.%d' % (i // 65536, i // 256 % 256, i % 256))
                 for i in range(3000)]
        program, shm = self.started('王小明', '技术部', staff)
        login = Login(program)
        st, data = shm.read(LINKMANS, BLOCK_SIZE + 1)
        self.assert_private(st)
        self.assertEqual(len(data), BLOCK_SIZE)
        end = data.index(b'\0')
        self.assertLess(end, BLOCK_SIZE)
        items = data[:end].decode('gbk').split(';')
        self.assertEqual(items[0], '(技术部)王小明')
        self.assertEqual((len(items) - 1) % 3, 0)
        rows = (len(items) - 1) // 3
        self.assertTrue(0 < rows < 3000, rows)
        for i in range(rows):
            self.assertEqual(tuple(items[1 + 3 * i:4 + 3 * i]), (staff[i][1], staff[i][0], staff[i][2]))
        # The next row would not have fitted with the terminating zero.
        following = ';'.join((staff[rows][1], staff[rows][0], staff[rows][2])).encode('gbk')
        self.assertGreater(end + 1 + len(following) + 1, BLOCK_SIZE)

        atspi.press(login.button('Exit'))
        self.assertEqual(program.wait_exit(EXIT_TIMEOUT), 0)
        self.assertNotIn(LINKMANS, shm.names())


if __name__ == '__main__':
    unittest.main()
