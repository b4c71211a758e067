"""A private desktop: an Xvfb display of its own, a private session bus and the accessibility
bus, and private XDG folders. Programs started on it are reached through AT-SPI and xdotool.

libatspi binds the test process to one accessibility bus for its whole life, so a process has at
most one Desktop; a test file starts it once (see case.py) and runs its programs on it.
"""

import os
import re
import shutil

from . import leftovers, processes
from .processes import ACTION_TIMEOUT, STARTUP_TIMEOUT, wait_until

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
SCREEN = '%dx%dx24' % (SCREEN_WIDTH, SCREEN_HEIGHT)

_SESSION_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <!-- A socket file, not an abstract name: programs in other network namespaces reach it too.
       No service folders: nothing is started on demand behind the test's back. -->
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""

# Variables of the outer session that must not reach programs on this desktop.
_FOREIGN = ('QT_QPA_PLATFORM', 'WAYLAND_DISPLAY', 'SESSION_MANAGER', 'DBUS_SESSION_BUS_ADDRESS',
            'AT_SPI_BUS_ADDRESS', 'DISPLAY', 'XAUTHORITY', 'QT_QPA_PLATFORMTHEME',
            'QT_ACCESSIBILITY', 'QT_LINUX_ACCESSIBILITY_ALWAYS_ON', 'TMPDIR',
            'XDG_RUNTIME_DIR', 'XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME',
            'XDG_STATE_HOME', 'XDG_SESSION_TYPE', 'XDG_CURRENT_DESKTOP')

_started_in_this_process = False


class _X11:
    """The few Xlib calls that xdotool and xprop cannot make (a property of type WM_STATE)."""

    def __init__(self, display):
        import ctypes
        self.ct = ctypes
        self.lib = ctypes.CDLL('libX11.so.6')
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                             ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                             ctypes.c_void_p, ctypes.c_int]
        self.lib.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.lib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError('cannot open display %s' % display)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.lib.XSync(self.dpy, 0)
        self.lib.XCloseDisplay(self.dpy)


_ICONIC_STATE = 3
_PROP_MODE_REPLACE = 0


def _iconify(display, window):
    with _X11(display) as x:
        wm_state = x.lib.XInternAtom(x.dpy, b'WM_STATE', 0)
        # WM_STATE: state, icon window (none); 32-bit items are C longs for Xlib.
        data = (x.ct.c_long * 2)(_ICONIC_STATE, 0)
        x.lib.XChangeProperty(x.dpy, window, wm_state, wm_state, 32, _PROP_MODE_REPLACE,
                              x.ct.cast(data, x.ct.c_void_p), 2)
        x.lib.XUnmapWindow(x.dpy, window)


def _spare_keycodes(display):
    """The key codes of the keyboard map that have no keysym at all."""
    with _X11(display) as x:
        ct = x.ct
        low, high, per = ct.c_int(), ct.c_int(), ct.c_int()
        x.lib.XDisplayKeycodes.argtypes = [ct.c_void_p, ct.POINTER(ct.c_int), ct.POINTER(ct.c_int)]
        x.lib.XDisplayKeycodes(x.dpy, ct.byref(low), ct.byref(high))
        x.lib.XGetKeyboardMapping.restype = ct.POINTER(ct.c_ulong)
        x.lib.XGetKeyboardMapping.argtypes = [ct.c_void_p, ct.c_ubyte, ct.c_int, ct.POINTER(ct.c_int)]
        x.lib.XFree.argtypes = [ct.c_void_p]
        count = high.value - low.value + 1
        keysyms = x.lib.XGetKeyboardMapping(x.dpy, low.value, count, ct.byref(per))
        try:
            return [low.value + i for i in range(count)
                    if not any(keysyms[i * per.value + j] for j in range(per.value))]
        finally:
            x.lib.XFree(keysyms)


def _map_keycode(display, keycode, keysym):
    """Puts keysym on a keycode, shifted and unshifted."""
    with _X11(display) as x:
        ct = x.ct
        x.lib.XChangeKeyboardMapping.argtypes = [ct.c_void_p, ct.c_int, ct.c_int,
                                                 ct.POINTER(ct.c_ulong), ct.c_int]
        x.lib.XChangeKeyboardMapping(x.dpy, keycode, 2, (ct.c_ulong * 2)(keysym, keysym), 1)


def _keysym(char):
    """The X keysym of a character outside ASCII (Latin-1 has its own, the rest are Unicode)."""
    code = ord(char)
    return code if 0xa0 <= code <= 0xff else 0x01000000 | code


def _root_window(display):
    with _X11(display) as x:
        return x.lib.XDefaultRootWindow(x.dpy)


def _mkdir_private(path):
    os.makedirs(path, mode=0o700, exist_ok=True)
    os.chmod(path, 0o700)
    return path


class Desktop:
    """Start with Desktop.start(); stop() tears everything down and may be called repeatedly."""

    def __init__(self):
        self.root = None
        self.display = None
        self.session_bus = None
        self.a11y_bus = None
        self._xvfb = None
        self._session = None
        self._launcher = None
        self._programs = []
        self._logs = None
        self._typed_keys = None  # character -> its key code, least recently typed first
        self._spare_keycodes = []

    # -- life ---------------------------------------------------------------------------------

    @classmethod
    def start(cls, logs_dir=None):
        global _started_in_this_process
        if _started_in_this_process:
            raise RuntimeError('one Desktop per process: libatspi cannot change buses')
        _started_in_this_process = True
        desktop = cls()
        try:
            desktop._start(logs_dir)
        except BaseException:
            desktop.stop()
            raise
        return desktop

    def _start(self, logs_dir):
        leftovers.sweep()
        self.root = leftovers.owned_dir('tav-desktop-')
        self.runtime_dir = _mkdir_private(os.path.join(self.root, 'runtime'))
        self.home = _mkdir_private(os.path.join(self.root, 'home'))
        self.config_home = _mkdir_private(os.path.join(self.root, 'config'))
        self.data_home = _mkdir_private(os.path.join(self.root, 'data'))
        self.cache_home = _mkdir_private(os.path.join(self.root, 'cache'))
        self.tmp_dir = _mkdir_private(os.path.join(self.root, 'tmp'))
        self._logs = logs_dir or self.root

        self._start_display()
        self._start_session_bus()
        self._start_accessibility_bus()

        # The test process itself talks to this desktop from now on.
        for name, value in self._desktop_variables().items():
            os.environ[name] = value
        os.environ['AT_SPI_BUS_ADDRESS'] = self.a11y_bus
        from . import atspi
        atspi.connect()

    def _log(self, name):
        return open(os.path.join(self._logs, name), 'ab')

    def _start_display(self):
        # Xvfb picks a free display number itself and writes it to the pipe once it listens, so
        # parallel tests never race for a number.
        read_end, write_end = os.pipe()
        try:
            with self._log('Xvfb.log') as log:
                self._xvfb = processes.spawn(
                    ['Xvfb', '-displayfd', str(write_end), '-screen', '0', SCREEN,
                     '-nolisten', 'tcp', '-noreset'],
                    stdout=log, stderr=log, pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            number = processes.read_line(read_end, STARTUP_TIMEOUT, 'Xvfb to choose a display')
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        if not number.isdigit():
            raise RuntimeError('Xvfb reported display %r' % number)
        self.display = ':' + number

    def _start_session_bus(self):
        socket = os.path.join(self.runtime_dir, 'bus')
        config = os.path.join(self.root, 'session-bus.conf')
        with open(config, 'w') as f:
            f.write(_SESSION_BUS_CONFIG.format(socket=socket))
        read_end, write_end = os.pipe()
        try:
            with self._log('session-bus.log') as log:
                self._session = processes.spawn(
                    ['dbus-daemon', '--nofork', '--config-file=' + config,
                     '--print-address=%d' % write_end],
                    env=self._base_environment(), stdout=log, stderr=log, pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            self.session_bus = processes.read_line(read_end, STARTUP_TIMEOUT, 'the session bus')
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def _start_accessibility_bus(self):
        env = self._base_environment()
        env['DBUS_SESSION_BUS_ADDRESS'] = self.session_bus
        with self._log('at-spi-bus-launcher.log') as log:
            self._launcher = processes.spawn(
                ['/usr/libexec/at-spi-bus-launcher', '--launch-immediately', '--a11y=1'],
                env=env, stdout=log, stderr=log)

        def address():
            if self._launcher.poll() is not None:
                raise RuntimeError('at-spi-bus-launcher ended with status %d' % self._launcher.returncode)
            result = processes.run(
                ['dbus-send', '--bus=' + self.session_bus, '--print-reply=literal',
                 '--dest=org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus.GetAddress'],
                check=False)
            text = result.stdout.decode().strip()
            return text if result.returncode == 0 and text.startswith('unix:') else None

        self.a11y_bus = wait_until(address, STARTUP_TIMEOUT, 'the accessibility bus')

    def stop(self):
        """Ends every program started on this desktop, then the buses and the display."""
        for program in reversed(self._programs):
            try:
                program.stop()
            except Exception:  # noqa: BLE001 - teardown goes on whatever one program does
                pass
        self._programs.clear()
        for attr in ('_launcher', '_session', '_xvfb'):
            proc = getattr(self, attr)
            if proc is not None:
                processes.stop_group(proc)
                setattr(self, attr, None)
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None

    # -- environment for programs -------------------------------------------------------------

    def _base_environment(self):
        env = {k: v for k, v in os.environ.items() if k not in _FOREIGN}
        env.update(HOME=self.home, TMPDIR=self.tmp_dir, XDG_RUNTIME_DIR=self.runtime_dir,
                   XDG_CONFIG_HOME=self.config_home, XDG_DATA_HOME=self.data_home,
                   XDG_CACHE_HOME=self.cache_home)
        env.setdefault('LANG', 'C.UTF-8')
        if self.display:
            env['DISPLAY'] = self.display
        return env

    def _desktop_variables(self):
        # Programs find the accessibility bus through org.a11y.Bus on the session bus, as on a
        # real desktop: Qt 6.4 given AT_SPI_BUS_ADDRESS connects but never registers its
        # application with the registry. Only the test process gets the address directly.
        return {'DISPLAY': self.display, 'DBUS_SESSION_BUS_ADDRESS': self.session_bus}

    def environment(self):
        """The environment of a program on this desktop: its display and buses, accessibility
        always on, the xcb platform (the test command exports the offscreen one for widget
        tests), and the desktop's private XDG folders and TMPDIR."""
        env = self._base_environment()
        env.update(self._desktop_variables())
        env['QT_QPA_PLATFORM'] = 'xcb'
        env['QT_LINUX_ACCESSIBILITY_ALWAYS_ON'] = '1'
        env['QT_ACCESSIBILITY'] = '1'
        return env

    def adopt(self, program):
        """Remembers a program so that stop() ends it."""
        self._programs.append(program)

    def forget(self, program):
        if program in self._programs:
            self._programs.remove(program)

    # -- X ------------------------------------------------------------------------------------

    def x_command(self, *argv, timeout=ACTION_TIMEOUT, check=True):
        """Runs an X client (xdotool, xwininfo, xprop, import) on this display."""
        env = self._base_environment()
        return processes.run(list(argv), env=env, timeout=timeout, check=check)

    def x_windows(self, title, pid=None):
        """Ids of the mapped X windows whose title is exactly title (of one process, if given)."""
        argv = ['xdotool', 'search', '--all', '--onlyvisible', '--name', '^%s$' % re.escape(title)]
        if pid is not None:
            argv[3:3] = ['--pid', str(pid)]
        result = self.x_command(*argv, check=False)
        return [int(w) for w in result.stdout.split()]

    def popups(self, pid):
        """The mapped popup windows of a process (menus, tool tips): those that no window
        manager places, which are not among an application's windows on the accessibility bus."""
        result = self.x_command('xdotool', 'search', '--all', '--onlyvisible', '--pid', str(pid),
                                '--name', '', check=False)
        return {int(window) for window in result.stdout.split()
                if b'Override Redirect State: yes' in self.x_command(
                    'xwininfo', '-id', window.decode(), check=False).stdout}

    def x_titles(self, pid):
        """The titles of a process's mapped X windows as the window system holds them
        (_NET_WM_NAME, else WM_NAME), sorted."""
        result = self.x_command('xdotool', 'search', '--all', '--onlyvisible', '--pid', str(pid),
                                '--name', '', check=False)
        titles = []
        for window in result.stdout.split():
            out = self.x_command('xprop', '-id', window.decode(), '_NET_WM_NAME', 'WM_NAME',
                                 check=False).stdout.decode('utf-8', errors='replace')
            names = dict(re.findall(r'^(_NET_WM_NAME|WM_NAME)\([A-Z0-9_]+\) = "(.*)"$', out, re.M))
            if names:
                titles.append(names.get('_NET_WM_NAME', names.get('WM_NAME')))
        return sorted(titles)

    def x_window(self, title, pid=None, timeout=STARTUP_TIMEOUT):
        """Waits for exactly one mapped X window with that title and returns its id."""
        def one():
            found = self.x_windows(title, pid)
            return found[0] if len(found) == 1 else None
        return wait_until(one, timeout, 'one X window titled %r' % title)

    def map_state(self, window):
        """'IsViewable', 'IsUnMapped' or 'IsUnviewable' for an X window id."""
        out = self.x_command('xwininfo', '-id', str(window)).stdout.decode()
        match = re.search(r'Map State:\s*(\S+)', out)
        return match.group(1) if match else None

    def focus(self, window):
        """Gives an X window the keyboard focus (there is no window manager to do it)."""
        self.x_command('xdotool', 'windowfocus', '--sync', str(window))

    def focused_window(self):
        return int(self.x_command('xdotool', 'getwindowfocus', '-f').stdout.split()[0])

    def type_keys(self, text, window=None):
        """Types text as real key presses (XTEST), into window if given (it gets the focus
        first), otherwise wherever the focus is."""
        if window is not None:
            self.focus(window)
        self._map_characters(text)
        self.x_command('xdotool', 'type', '--delay', '40', '--', text)

    def _map_characters(self, text):
        # xdotool types a character that has no key by mapping it onto a spare key code just
        # before the press and taking it off again after; a busy program that reads the key map
        # only after that reads the press with the wrong character or none. So every such
        # character gets a key code of its own before the first press, and keeps it: the
        # program reads the changed map before the press, whenever it does, and xdotool then
        # finds the character on the keyboard and changes nothing.
        wanted = [c for c in dict.fromkeys(text) if ord(c) > 0x7e]
        if self._typed_keys is None:
            self._spare_keycodes = _spare_keycodes(self.display)
            self._typed_keys = {}
        for char in wanted:
            if char in self._typed_keys:
                self._typed_keys[char] = self._typed_keys.pop(char)
                continue
            if self._spare_keycodes:
                keycode = self._spare_keycodes.pop(0)
            else:
                # Out of spare codes: the one typed longest ago (and not in this text) is
                # taken; its presses were read long since.
                old = next((c for c in self._typed_keys if c not in wanted), None)
                if old is None:
                    raise RuntimeError('%r has more characters outside ASCII than the keyboard '
                                       'has spare key codes' % text)
                keycode = self._typed_keys.pop(old)
            _map_keycode(self.display, keycode, _keysym(char))
            self._typed_keys[char] = keycode

    def key(self, *keys, window=None):
        """Presses keys by X key name: key('Return'), key('ctrl+a', 'BackSpace')."""
        if window is not None:
            self.focus(window)
        self.x_command('xdotool', 'key', '--delay', '40', *keys)

    def click(self, x, y, count=1):
        """Real mouse clicks with the left button at a screen point (count=2: a double click)."""
        self.x_command('xdotool', 'mousemove', '--sync', str(x), str(y),
                       'click', '--repeat', str(count), '--delay', '80', '1')

    def iconify(self, window):
        """Minimises a window the way a window manager does (ICCCM 4.1.4: WM_STATE Iconic,
        then unmapped), since this desktop has no window manager to ask."""
        _iconify(self.display, window)
        wait_until(lambda: self.map_state(window) == 'IsUnMapped', ACTION_TIMEOUT,
                   'X window %#x to be unmapped' % window)

    def focus_root(self):
        """Takes the keyboard focus away from every window."""
        self.x_command('xdotool', 'windowfocus', '--sync', str(self.root_window()))

    def root_window(self):
        return _root_window(self.display)

    def screenshot(self, path):
        """Saves the whole screen as a PNG."""
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        self.x_command('import', '-display', self.display, '-window', 'root', path, timeout=60)
        return path
