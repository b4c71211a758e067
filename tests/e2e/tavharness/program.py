"""One run of a program of an installation, on a desktop."""

import os
import signal
import subprocess
import time

from . import atspi, processes
from .processes import ACTION_TIMEOUT, EXIT_TIMEOUT, STARTUP_TIMEOUT, WaitTimeout, wait_until


class Program:
    """Starts installation's velbo (or another program file of it) on desktop.

    cwd: the working folder it starts in; by default the desktop's home, never the program
    folder, so that a program that reads its files relative to the working folder fails.
    env: variables to add or (with None) remove. wrapper: a command prefix (a workstation's
    network namespace). The output goes to <logs>/<label>.log.
    """

    _count = 0

    def __init__(self, desktop, installation, args=(), program='velbo', cwd=None, env=None,
                 wrapper=(), logs_dir=None, label=None):
        self.desktop = desktop
        self.installation = installation
        Program._count += 1
        self.label = label or '%s-%d' % (program, Program._count)
        self.program_file = installation.file(program)
        self.argv = list(wrapper) + [self.program_file] + list(args)
        self.cwd = cwd or desktop.home
        self.environment = desktop.environment()
        for k, v in (env or {}).items():
            if v is None:
                self.environment.pop(k, None)
            else:
                self.environment[k] = v
        self.log_path = os.path.join(logs_dir or desktop.root, self.label + '.log')
        self.proc = None

    def start(self):
        with open(self.log_path, 'ab') as log:
            self.proc = processes.spawn(self.argv, env=self.environment, cwd=self.cwd,
                                        stdout=log, stderr=subprocess.STDOUT)
        self.desktop.adopt(self)
        return self

    # -- the process ----------------------------------------------------------------------------

    @property
    def pid(self):
        return self.proc.pid

    @property
    def running(self):
        return self.proc is not None and self.proc.poll() is None

    @property
    def returncode(self):
        return None if self.proc is None else self.proc.poll()

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        """Waits for the process to end and returns its exit status."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise WaitTimeout('%s still runs after %.0f s' % (self.label, timeout)) from None

    def end(self, timeout=EXIT_TIMEOUT):
        """Asks the program to end as the end of a session does (SIGTERM to it alone), waits for
        it and returns its exit status (negative: the signal that ended it)."""
        if self.running:
            self.proc.send_signal(signal.SIGTERM)
        return self.wait_exit(timeout)

    def titles_until_exit(self, timeout=EXIT_TIMEOUT):
        """Waits for the process to end, watching its windows meanwhile: the set of every
        top-level title seen on screen before it ended."""
        seen = set()
        deadline = time.monotonic() + timeout
        while self.running:
            seen.update(title for _, title in self.windows())
            if time.monotonic() > deadline:
                raise WaitTimeout('%s still runs after %.0f s' % (self.label, timeout))
            time.sleep(0.1)
        return seen

    def stop(self):
        processes.stop_group(self.proc)
        self.desktop.forget(self)

    def output(self):
        """What the program wrote to stdout and stderr so far."""
        with open(self.log_path, 'rb') as f:
            return f.read().decode(errors='replace')

    def _check_alive(self):
        if self.proc.poll() is not None:
            raise AssertionError('%s ended with status %d; its output:\n%s'
                                 % (self.label, self.proc.returncode, self.output()[-4000:]))

    # -- its windows ----------------------------------------------------------------------------

    def app(self, timeout=STARTUP_TIMEOUT):
        """Its application on the accessibility bus (waits until it is there)."""
        def found():
            self._check_alive()
            return atspi.application(self.pid)
        return wait_until(found, timeout, '%s on the accessibility bus' % self.label)

    def windows(self):
        """Its top-level windows on screen: [(role, title)]."""
        app = atspi.application(self.pid)
        return [] if app is None else [(r, t) for r, t, _ in atspi.windows(app)]

    def window(self, title, role=None, timeout=STARTUP_TIMEOUT, instead_of_alert=False):
        """Waits for its top-level window with exactly that title to be on screen.
        instead_of_alert: a message box that shows meanwhile fails the wait at once, with its
        text (the window was meant to come instead of it)."""
        def found():
            self._check_alive()
            app = atspi.application(self.pid)
            if app is None:
                return None
            for r, t, w in atspi.windows(app):
                if t == title and (role is None or r == role):
                    return w
                if instead_of_alert and r == 'alert':
                    raise AssertionError('%s showed the message %r instead of the window %r'
                                         % (self.label, atspi.alert_text(w), title))
            return None
        return wait_until(found, timeout, 'the window %r of %s' % (title, self.label))

    def alert(self, timeout=ACTION_TIMEOUT):
        """Waits for a message box (role alert) of the program and returns it."""
        def found():
            self._check_alive()
            app = atspi.application(self.pid)
            return None if app is None else next(
                (w for r, _, w in atspi.windows(app) if r == 'alert'), None)
        return wait_until(found, timeout, 'a message box of %s' % self.label)

    def answer_alert(self, button='OK', timeout=ACTION_TIMEOUT):
        """Waits for a message box, presses one of its buttons, waits until it is gone and
        returns its message."""
        alert = self.alert(timeout)
        message = atspi.alert_text(alert)
        atspi.press(atspi.wait_find(alert, 'push button', button))
        wait_until(lambda: all(r != 'alert' for r, _ in self.windows()), timeout,
                   'the message box %r of %s to close' % (message, self.label))
        return message

    def x_window(self, title, timeout=STARTUP_TIMEOUT):
        """The X window id of its mapped window with that title (for xdotool)."""
        return self.desktop.x_window(title, pid=self.pid, timeout=timeout)
