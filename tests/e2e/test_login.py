"""The login dialog as a new user meets it: typed with real keys, read as a screen reader reads it."""

import os
import signal
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import LOGIN_TITLE, MAIN_CAPTION, WRONG_PASSWORD, Login, config

# Texts that are not the password "secret": another case, a trailing blank, a prefix, nothing.
WRONG_ATTEMPTS = ['Secret', 'secret ', 'secre', '']


class LoginDialogTest(DesktopTestCase):

    def assert_refused(self, login, attempt):
        """A wrong password and Enter: the message box says so, and once it is closed the
        dialog is still there, alone."""
        self.assertEqual(login.refusal(attempt), WRONG_PASSWORD)
        self.assertTrue(login.program.running)
        self.assertEqual(login.program.windows(), [('dialog', LOGIN_TITLE)])

    def test_configured_user_and_only_the_exact_password(self):
        program = self.start(self.install(config('王小明', 'secret')))
        login = Login(program)
        self.screenshot('login')
        self.assertEqual(login.user_name(), '王小明')
        self.assertIn('focused', atspi.states(login.password_edit))
        self.assertEqual(login.password_length(), 0)

        # The message box as it first shows, for whoever looks at the artifacts.
        login.type_password(WRONG_ATTEMPTS[0])
        program.alert()
        self.screenshot('wrong-password')
        self.assertEqual(program.answer_alert(), WRONG_PASSWORD)
        for attempt in WRONG_ATTEMPTS:
            with self.subTest(attempt=attempt):
                self.assert_refused(login, attempt)

        # Only the password counts: the user name may be changed at will.
        atspi.set_text(login.user_edit, 'someone else')
        self.assertEqual(login.user_name(), 'someone else')
        login.log_in('secret')
        wait_until(lambda: program.windows() == [('frame', MAIN_CAPTION)], 30,
                   'the main window alone, without the login dialog')
        self.screenshot('main-window')

    def test_a_password_outside_the_keyboard_typed_while_the_program_is_busy(self):
        # A busy program reads its key presses late, with the keyboard map of that moment: the
        # characters that have no key of their own must still arrive as typed. The program is
        # stopped while the password is typed, the longest delay there is.
        program = self.start(self.install(config('王小明', '新密码pw')))
        login = Login(program)
        os.kill(program.pid, signal.SIGSTOP)
        try:
            login.type_password('新密码pw')
        finally:
            os.kill(program.pid, signal.SIGCONT)
        program.window(MAIN_CAPTION, role='frame', instead_of_alert=True)

    def test_exit_ends_the_process_without_a_main_window(self):
        program = self.start(self.install(config('王小明', 'secret')))
        login = Login(program)
        atspi.press(login.button('Exit'))
        titles_seen = program.titles_until_exit(60)
        self.assertEqual(program.returncode, 0)
        self.assertNotIn(MAIN_CAPTION, titles_seen)

    def test_without_config_only_the_empty_password_logs_in(self):
        program = self.start(self.install(None))
        login = Login(program)
        self.assertEqual(login.user_name(), '')
        self.assert_refused(login, 'secret')
        login.type_password('', enter=False)
        atspi.press(login.button('Login'))
        program.window(MAIN_CAPTION, role='frame')


if __name__ == '__main__':
    unittest.main()
