"""Reading and working the programs' windows through AT-SPI, as a screen reader does.

Every read goes to the program afresh (caching off), so that polling sees the current state.
Roles are AT-SPI role names: 'dialog', 'frame', 'alert', 'push button', 'text',
'password text', 'label', 'menu item', 'table', 'table cell' ...
"""

import os

from .desktop import SCREEN_HEIGHT, SCREEN_WIDTH
from .processes import ACTION_TIMEOUT, STARTUP_TIMEOUT, set_pump, wait_until

pyatspi = None
Atspi = None
GLib = None
Gio = None
_a11y_connection = None


def connect():
    """Binds this process to the desktop's accessibility bus (AT_SPI_BUS_ADDRESS); Desktop
    calls it once it has set the variables."""
    global pyatspi, Atspi, GLib, Gio
    import gi
    gi.require_version('Atspi', '2.0')
    from gi.repository import Atspi as _Atspi, Gio as _Gio, GLib as _GLib
    import pyatspi as _pyatspi
    pyatspi, Atspi, GLib, Gio = _pyatspi, _Atspi, _GLib, _Gio
    # A call into a busy program may take long on a loaded machine; waits retry anyway.
    Atspi.set_timeout(10000, 60000)
    set_pump(_pump_events)


def _pump_events():
    context = GLib.MainContext.default()
    for _ in range(1000):
        if not context.iteration(False):
            break


def _fresh(accessible):
    accessible.clear_cache()
    return accessible


# -- the tree ---------------------------------------------------------------------------------

def desktop():
    return _fresh(pyatspi.Registry.getDesktop(0))


def children(accessible):
    _fresh(accessible)
    out = []
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            out.append(child)
    return out


def applications():
    return children(desktop())


def application(pid):
    """The accessible application of process pid, or None."""
    for app in applications():
        try:
            if app.get_process_id() == pid:
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        except GLib.Error:
            continue  # an application that just went away
    return None


def role(accessible):
    return accessible.get_role_name()


def name(accessible):
    return _fresh(accessible).get_name()


def states(accessible):
    """The state names of an accessible: {'showing', 'visible', 'focused', 'active', ...}."""
    state_set = _fresh(accessible).get_state_set()
    return {pyatspi.stateToString(s) for s in state_set.get_states()}


def showing(accessible):
    return 'showing' in states(accessible)


def walk(accessible, max_depth=12):
    """accessible and its descendants, breadth first."""
    level = [accessible]
    for _ in range(max_depth + 1):
        following = []
        for node in level:
            yield node
            following.extend(children(node))
        if not following:
            return
        level = following


def _matches(accessible, role_name, name_text, predicate):
    if role_name is not None and role(accessible) != role_name:
        return False
    if name_text is not None and name(accessible) != name_text:
        return False
    return predicate is None or predicate(accessible)


def find_all(root, role=None, name=None, predicate=None, max_depth=12):
    return [a for a in walk(root, max_depth) if _matches(a, role, name, predicate)]


def find(root, role=None, name=None, predicate=None, max_depth=12):
    """The first descendant (or root itself) with that role and exact name, or None."""
    for a in walk(root, max_depth):
        if _matches(a, role, name, predicate):
            return a
    return None


def windows(app):
    """The top-level windows of an application that are on screen: (role, title, accessible)."""
    out = []
    for w in children(app):
        try:
            if showing(w):
                out.append((role(w), name(w), w))
        except GLib.Error:
            continue
    return out


def wait_find(root, role=None, name=None, timeout=ACTION_TIMEOUT, predicate=None):
    what = 'a %s named %r' % (role or 'control', name) if name is not None else 'a %s' % role
    return wait_until(lambda: find(root, role, name, predicate), timeout, what)


# -- reading ----------------------------------------------------------------------------------

def text(accessible):
    """The whole text of an edit or label."""
    iface = _fresh(accessible).get_text_iface()
    if iface is None:
        return name(accessible)
    return iface.get_text(0, -1)


def alert_text(alert):
    """The message of a message box: the texts of its labels, one per line."""
    lines = [name(label) for label in find_all(alert, role='label')]
    return '\n'.join(line for line in lines if line)


def table_cells(table):
    """The cells of a table as rows of texts."""
    iface = _fresh(table).get_table_iface()
    rows = []
    for r in range(iface.get_n_rows()):
        rows.append([name(iface.get_accessible_at(r, c)) for c in range(iface.get_n_columns())])
    return rows


def table_cell(table, row, column):
    """One cell of a table (rows and columns counted from 0, headers not counted)."""
    return _fresh(table).get_table_iface().get_accessible_at(row, column)


def column_header(table, column):
    """The title of a table's column (counted from 0), for a click on it."""
    return _fresh(table).get_table_iface().get_column_header(column)


def value(accessible):
    """The current value of a progress bar, slider or spin box."""
    iface = _fresh(accessible).get_value_iface()
    if iface is None:
        raise RuntimeError('%r has no value' % name(accessible))
    return iface.get_current_value()


def set_value(accessible, number):
    """Sets the value of a slider or spin box, as an assistive tool does."""
    iface = _fresh(accessible).get_value_iface()
    if iface is None:
        raise RuntimeError('%r has no value' % name(accessible))
    iface.set_current_value(number)


def extents(accessible):
    """The screen rectangle (x, y, width, height) of a control."""
    box = Atspi.Component.get_extents(_fresh(accessible), Atspi.CoordType.SCREEN)
    return box.x, box.y, box.width, box.height


def centre(accessible, timeout=ACTION_TIMEOUT):
    """The screen point (x, y) in the middle of a control, for a real click, once the control
    is on screen and laid out: showing, of some size, its middle on the screen, and in the same
    place on two reads in a row (a control whose layout is still pending moves or grows after
    it was first shown; a pointer sent off the screen never arrives there)."""
    previous = [None]

    def settled():
        box = extents(accessible)
        still = box == previous[0]
        previous[0] = box
        x, y, width, height = box
        on_screen = 0 <= x + width // 2 < SCREEN_WIDTH and 0 <= y + height // 2 < SCREEN_HEIGHT
        return box if still and width > 0 and height > 0 and on_screen and showing(accessible) else None
    x, y, width, height = wait_until(settled, timeout, 'the control %r on screen and laid out'
                                     % name(accessible))
    return x + width // 2, y + height // 2


# -- acting -----------------------------------------------------------------------------------

def set_text(accessible, value):
    """Replaces the text of an edit (EditableText.setTextContents)."""
    if not _fresh(accessible).get_editable_text_iface().set_text_contents(value):
        raise RuntimeError('the edit %r refused the text' % name(accessible))


def action_index(accessible, action_name):
    iface = _fresh(accessible).get_action_iface()
    if iface is None:
        raise RuntimeError('%r has no actions' % name(accessible))
    names = [iface.get_action_name(i) for i in range(iface.get_n_actions())]
    if action_name not in names:
        raise RuntimeError('%r has no action %r (it has %r)' % (name(accessible), action_name, names))
    return names.index(action_name)


def do_action(accessible, action_name='Press', wait=True):
    """Runs an action of a control. A control whose action opens a modal window (a menu item,
    a button that shows a message box) answers only when that window closes: fire those with
    wait=False, which sends the request without expecting an answer."""
    index = action_index(accessible, action_name)
    if wait:
        if not accessible.get_action_iface().do_action(index):
            raise RuntimeError('%r refused %r' % (name(accessible), action_name))
        return
    message = Gio.DBusMessage.new_method_call(
        accessible.app.bus_name, accessible.path, 'org.a11y.atspi.Action', 'DoAction')
    message.set_body(GLib.Variant('(i)', (index,)))
    message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
    connection = _accessibility_connection()
    connection.send_message(message, Gio.DBusSendMessageFlags.NONE)
    connection.flush_sync(None)


def press(accessible, wait=False):
    """Presses a button or menu item. By default it does not wait for the program's answer, so
    a press that opens a modal window never blocks the test."""
    do_action(accessible, 'Press', wait=wait)


def _accessibility_connection():
    global _a11y_connection
    if _a11y_connection is None or _a11y_connection.is_closed():
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        _a11y_connection = Gio.DBusConnection.new_for_address_sync(
            os.environ['AT_SPI_BUS_ADDRESS'], flags, None, None)
    return _a11y_connection


def wait_application(pid, timeout=STARTUP_TIMEOUT):
    return wait_until(lambda: application(pid), timeout, 'process %d on the accessibility bus' % pid)
