"""One velbo per desktop, and one installation per program folder."""

import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import MAIN_CAPTION, WRONG_PASSWORD, Login, config


class SingleInstanceTest(DesktopTestCase):

    def test_second_start_ends_and_brings_back_the_running_copy(self):
        installation = self.install(config('王小明', 'secret'))
        first = self.start(installation)
        main = Login(first).log_in('secret')
        window = first.x_window(MAIN_CAPTION)
        # The user minimises the main window and works elsewhere.
        self.desktop.focus_root()
        self.desktop.iconify(window)

        second = self.start(installation)
        self.assertEqual(second.wait_exit(), 0)

        wait_until(lambda: self.desktop.map_state(window) == 'IsViewable', 30,
                   'the running copy to show its main window again')
        wait_until(lambda: self.desktop.focused_window() == window, 30,
                   'the running copy to focus its main window')
        wait_until(lambda: 'active' in atspi.states(main), 30, 'the main window to be active')
        self.assertTrue(first.running)
        self.assertEqual(first.windows(), [('frame', MAIN_CAPTION)])
        self.assertEqual(self.desktop.x_windows(MAIN_CAPTION), [window])


class SeparateInstallationsTest(DesktopTestCase):

    def test_each_copy_reads_its_own_config(self):
        # Started from the other copy's folder, so that reading relative to the working folder
        # would find the wrong settings.
        one = self.install(config('张三', 'alpha'))
        two = self.install(config('李四', 'beta'))
        for own, other, user, password, others_password in ((one, two, '张三', 'alpha', 'beta'),
                                                            (two, one, '李四', 'beta', 'alpha')):
            with self.subTest(user=user):
                program = self.start(own, cwd=other.path)
                login = Login(program)
                self.assertEqual(login.user_name(), user)
                self.assertEqual(login.refusal(others_password), WRONG_PASSWORD)
                login.log_in(password)
                program.stop()


if __name__ == '__main__':
    unittest.main()
