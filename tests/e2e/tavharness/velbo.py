"""velbo's own texts, and the login every end-to-end test of velbo passes first."""

from . import atspi
from .installation import cipher

APP_TITLE = 'Quorvel Tavrel'
LOGIN_TITLE = 'Tavrel Login '
MAIN_CAPTION = 'Quorvel Tavrel      Office support: ext. 8000'
WRONG_PASSWORD = '您的密码错误, 请确认后重新输入!'


def config(user, password, **more):
    """A Config.ini with UserName and the raw cipher of password under [velbo]."""
    keys = {'UserName': user, 'PassWord': cipher(password)}
    keys.update(more)
    return {'velbo': keys}


class Login:
    """The login dialog of a started velbo, found as a screen reader finds it."""

    def __init__(self, program):
        self.program = program
        self.desktop = program.desktop
        self.dialog = program.window(LOGIN_TITLE, role='dialog')
        self.user_edit = atspi.wait_find(self.dialog, 'text', 'Edit1')
        self.password_edit = atspi.wait_find(self.dialog, 'password text', 'Edit2')
        self.x_window = program.x_window(LOGIN_TITLE)

    def user_name(self):
        return atspi.text(self.user_edit)

    def password_length(self):
        return len(atspi.text(self.password_edit))

    def type_password(self, text, enter=True):
        """Types into the dialog with real keys: whatever is in the password edit is selected
        and replaced, then Enter."""
        self.desktop.key('ctrl+a', 'BackSpace', window=self.x_window)
        if text:
            self.desktop.type_keys(text)
        if enter:
            self.desktop.key('Return')

    def button(self, caption):
        return atspi.wait_find(self.dialog, 'push button', caption)

    def refusal(self, password):
        """Types a password that must be refused and Enter; closes the message box and returns
        its text."""
        self.type_password(password)
        return self.program.answer_alert()

    def log_in(self, password):
        """Types the password and Enter, and returns the main window once it shows."""
        self.type_password(password)
        return self.program.window(MAIN_CAPTION, role='frame')
