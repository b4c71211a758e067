"""Every window's caption is exactly its own text as the window system holds it: velbo's login
dialog and main window, parlex's main dialog (nothing of the application's name appended)."""

import unittest

from tavharness import DesktopTestCase, wait_until
from tavharness.parlex import TITLE as PARLEX_TITLE, Parlex
from tavharness.velbo import LOGIN_TITLE, MAIN_CAPTION, WINDOW_TIMEOUT, Login, config


class CaptionsTest(DesktopTestCase):

    def titles_become(self, pid, expected):
        wait_until(lambda: self.desktop.x_titles(pid) == expected, WINDOW_TIMEOUT,
                   'the X titles %r' % (expected,))

    def test_velbo_login_dialog_and_main_window(self):
        program = self.start(self.install(config('王小明', 'secret')))
        login = Login(program)
        self.titles_become(program.pid, [LOGIN_TITLE])
        login.log_in('secret')
        self.titles_become(program.pid, [MAIN_CAPTION])

    def test_parlex_main_dialog(self):
        ws = self.workstations()
        parlex = Parlex(self, ws.a, self.install(None), '(研发部)甲', [('市场部', '乙', ws.b.address)],
                        ws.a.sound(440, logs_dir=self.artifacts))
        parlex.start()
        parlex.main()
        self.titles_become(parlex.program.pid, [PARLEX_TITLE])


if __name__ == '__main__':
    unittest.main()
