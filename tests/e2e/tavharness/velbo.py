"""velbo's own texts, the login every end-to-end test of velbo passes first, and one
workstation's velbo as its user works it: the staff directory seeded before the start, the pages
opened through their category and launch entry, the recipient chooser, a grid row opened, and
the database read beside the running program."""

import sqlite3
import urllib.parse

from . import atspi
from .installation import cipher
from .processes import wait_until

APP_TITLE = 'Quorvel Tavrel'
LOGIN_TITLE = 'Tavrel Login '
MAIN_CAPTION = 'Quorvel Tavrel      Office support: ext. 8000'
WRONG_PASSWORD = '您的密码错误, 请确认后重新输入!'
CHOOSER_TITLE = 'velbo address book'
COMMAND_PORT = 9235

# Bounds of the waits for what a program does in answer to the user or to a peer.
WINDOW_TIMEOUT = 60
PEER_TIMEOUT = 90


def config(user, password, **more):
    """A Config.ini with UserName and the raw cipher of password under [velbo]."""
    keys = {'UserName': user, 'PassWord': cipher(password)}
    keys.update(more)
    return {'velbo': keys}


def identity(user, department):
    """How velbo names a signer and an approver: the department in brackets, then the name."""
    return '(%s)%s' % (department, user)


def add_staff(installation, rows):
    """Puts colleagues (name, department, ip) into the staff directory of an installation whose
    velbo is not running."""
    db = sqlite3.connect(installation.file('Data/tavdb.db'))
    try:
        with db:
            db.executemany('insert into T_user (NAME, DEPARTMENT, IP) values (?, ?, ?)', rows)
    finally:
        db.close()


def database_rows(installation, sql, params=()):
    """The rows of a query on the installation's database, read beside the running program: a
    read-only connection of its own (the program writes in WAL mode, so a reader never holds it
    up), closed again at once."""
    uri = 'file:%s?mode=ro' % urllib.parse.quote(installation.file('Data/tavdb.db'))
    db = sqlite3.connect(uri, uri=True, timeout=30)
    try:
        return db.execute(sql, params).fetchall()
    finally:
        db.close()


def database_integrity(installation):
    """What SQLite's integrity check finds in the installation's database: [('ok',)] when sound."""
    return database_rows(installation, 'pragma integrity_check')


def showing_button(root, caption, timeout=WINDOW_TIMEOUT):
    """A push button with that text that is on screen (pages that are not shown keep theirs)."""
    return atspi.wait_find(root, 'push button', caption, timeout=timeout, predicate=atspi.showing)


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
        return self.program.window(MAIN_CAPTION, role='frame', instead_of_alert=True)


class Station:
    """One workstation's velbo: an installation of its own for user of department, with the
    colleagues (name, department, ip) in its staff directory. start() runs it on the workstation,
    logs in and activates the main window, and returns once the command server takes its peers'
    connections."""

    def __init__(self, case, ws, user, department, colleagues, password='secret'):
        self.case = case
        self.ws = ws
        self.user = user
        self.department = department
        self.password = password
        self.installation = case.install(config(user, password, Department=department, Style='0'))
        add_staff(self.installation, colleagues)
        self.program = None
        self.main = None

    @property
    def identity(self):
        return identity(self.user, self.department)

    def start(self, env=None):
        """env: more of the program's environment (a workstation's sound card, say)."""
        self.program = self.ws.program(self.installation, logs_dir=self.case.artifacts, env=env).start()
        self.main = Login(self.program).log_in(self.password)
        self.activate()
        wait_until(lambda: self.ws.listens(COMMAND_PORT), PEER_TIMEOUT,
                   'velbo to listen on %s' % self.ws.address)
        return self

    # -- windows ----------------------------------------------------------------------------------

    def activate(self):
        # Without a window manager the test gives the main window the focus that activates it.
        self.case.desktop.focus(self.program.x_window(MAIN_CAPTION))

    def raise_window(self, title=MAIN_CAPTION):
        """Puts a window of the program above the others (for a screenshot or a click)."""
        self.case.desktop.x_command('xdotool', 'windowraise', str(self.program.x_window(title)))

    def dialog(self, title, timeout=WINDOW_TIMEOUT):
        return self.program.window(title, role='dialog', timeout=timeout)

    def wait_closed(self, title, timeout=WINDOW_TIMEOUT):
        wait_until(lambda: all(t != title for _, t in self.program.windows()), timeout,
                   'the %r window of %s to close' % (title, self.ws.address))

    def open_page(self, category, entry):
        """A category of the navigation, then the image of one of its launch entries."""
        atspi.press(showing_button(self.main, category))
        atspi.press(showing_button(self.main, entry))

    def button(self, caption, root=None):
        return showing_button(root or self.main, caption)

    def control(self, name, role='text', root=None):
        return atspi.wait_find(root or self.main, role, name)

    def click(self, accessible, count=1):
        """A real mouse click (count=2: a double click) in the middle of a control; the window
        that holds it must be on top."""
        self.case.desktop.click(*atspi.centre(accessible), count=count)

    def context_menu(self, accessible, *keys):
        """Opens the popup menu of a control with a real right click in its middle, and once the
        menu is on screen (it takes the keys from then on) presses keys in it."""
        desktop = self.case.desktop
        before = desktop.popups(self.program.pid)
        x, y = atspi.centre(accessible)
        desktop.x_command('xdotool', 'mousemove', '--sync', str(x), str(y), 'click', '3')
        wait_until(lambda: desktop.popups(self.program.pid) - before, WINDOW_TIMEOUT,
                   'a popup menu of %s' % self.ws.address)
        self.case.desktop.key(*keys)

    def type_into(self, window, control, text):
        """Types text with real keys into a control of one of the program's windows, replacing
        what it holds: the window is raised and focused, the control clicked."""
        self.raise_window(window)
        self.case.desktop.focus(self.program.x_window(window))
        self.click(control)
        wait_until(lambda: 'focused' in atspi.states(control), WINDOW_TIMEOUT, 'the focus in %s' % atspi.name(control))
        self.case.desktop.key('ctrl+a', 'BackSpace')
        self.case.desktop.type_keys(text)
        wait_until(lambda: atspi.text(control) == text, WINDOW_TIMEOUT, '%r in %s' % (text, atspi.name(control)))

    # -- the recipient chooser --------------------------------------------------------------------

    def choose_colleagues(self, names):
        """Answers the recipient chooser: ticks the colleagues by name and presses OK."""
        chooser = self.dialog(CHOOSER_TITLE)
        self.raise_window(CHOOSER_TITLE)
        contacts = self.control('ListCheckBox1', role='list', root=chooser)
        for name in names:
            item = atspi.wait_find(contacts, 'list item', name)
            # A double click ticks the entry under the mouse.
            self.click(item, count=2)
            wait_until(lambda: 'checked' in atspi.states(item), WINDOW_TIMEOUT, 'the contact %r ticked' % name)
        atspi.press(atspi.wait_find(chooser, 'push button', 'OK'))
        self.wait_closed(CHOOSER_TITLE)

    # -- grids ------------------------------------------------------------------------------------

    def grid_rows(self, grid):
        """The texts of a grid of the main window, row by row."""
        return atspi.table_cells(self.control(grid, role='table'))

    def wait_grid_row(self, grid, values, timeout=PEER_TIMEOUT):
        """The index of the first row of a grid that shows every text of values, once it is
        there."""
        def row():
            for index, cells in enumerate(self.grid_rows(grid)):
                if all(v in cells for v in values):
                    return (index,)
            return None
        return wait_until(row, timeout, 'a row %r in %s on %s' % (values, grid, self.ws.address))[0]

    def open_row(self, grid, row, title, column=0):
        """Double-clicks a row of a grid of the main window and returns the dialog with that
        title that it opens."""
        self.raise_window()
        # The workstations share one screen, so the other one's windows may have the focus; a
        # first click into a window that is not active activates it too, and velbo counts its
        # queues and writes its pages' labels on activation, while the double click goes on.
        # The main window is made active first.
        self.activate()
        wait_until(lambda: 'active' in atspi.states(self.main), WINDOW_TIMEOUT,
                   'the main window of %s active' % self.ws.address)
        table = self.control(grid, role='table')
        cell = atspi.table_cell(table, row, column)
        self.click(cell, count=2)
        return self.dialog(title)

    # -- the database -----------------------------------------------------------------------------

    def rows(self, sql, params=()):
        return database_rows(self.installation, sql, params)

    def wait_rows(self, sql, params=(), condition=bool, timeout=PEER_TIMEOUT, what=None):
        """The rows of a query once condition(rows) holds."""
        def rows():
            found = self.rows(sql, params)
            return (found,) if condition(found) else None
        return wait_until(rows, timeout, what or '%r on %s' % (sql, self.ws.address))[0]

    def wait_records(self, table, fields, condition, what):
        """The rows of a table in id order, each a dict of the fields (a comma-separated list),
        once condition(rows) holds."""
        names = [f.strip() for f in fields.split(',')]

        def as_dicts(rows):
            return [dict(zip(names, row)) for row in rows]
        return as_dicts(self.wait_rows('select %s from %s order by id' % (fields, table),
                                       condition=lambda rows: condition(as_dicts(rows)),
                                       what='%s on %s' % (what, self.ws.address)))

    # -- file dialogs -----------------------------------------------------------------------------

    def file_dialog(self, title, path):
        """Answers the open or save dialog with a path."""
        dialog = self.dialog(title)
        edit = atspi.wait_find(dialog, 'text', predicate=lambda a: 'editable' in atspi.states(a)
                               and atspi.showing(a) and atspi.name(a).startswith('File name'))
        atspi.set_text(edit, path)
        atspi.press(atspi.wait_find(dialog, 'push button', 'Save' if title == 'Save As' else 'Open'))
        self.wait_closed(title)
