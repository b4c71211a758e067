"""The base of an end-to-end test case: one desktop for the whole test file, and per test its
installations and programs, which are ended and removed after the test whatever happened."""

import atexit
import re
import signal
import sys
import unittest

from . import paths
from .desktop import Desktop
from .installation import Installation
from .program import Program
from .workstations import Workstations

_desktop = None


def shared_desktop():
    """The desktop of this test process, started on first use and stopped when it exits."""
    global _desktop
    if _desktop is None:
        # ctest ends a test that overruns with a signal: make that run the teardown too.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
        signal.signal(signal.SIGHUP, lambda *_: sys.exit(128 + signal.SIGHUP))
        _desktop = Desktop.start(logs_dir=paths.artifacts_dir('desktop'))
        atexit.register(_desktop.stop)
    return _desktop


class DesktopTestCase(unittest.TestCase):
    """Gives each test self.desktop, self.artifacts (a folder kept after the run) and
    install()/start()/workstations(), whose results are cleaned up after the test. A screenshot
    of the screen as the test left it is saved as <artifacts>/final.png."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.desktop = shared_desktop()

    def setUp(self):
        super().setUp()
        self.artifacts = paths.artifacts_dir(re.sub(r'[^\w.-]+', '_', self.id()))
        self._installations = []
        self._programs = []
        self._workstations = []
        # One cleanup, registered first so it runs last: screenshot before anything is ended.
        self.addCleanup(self._teardown)

    def _teardown(self):
        try:
            self.desktop.screenshot(self.artifacts + '/final.png')
        except Exception as e:  # noqa: BLE001 - a failed screenshot must not hide the result
            sys.stderr.write('screenshot failed: %s\n' % e)
        for program in reversed(self._programs):
            program.stop()
        for ws in self._workstations:
            ws.stop()
        for installation in self._installations:
            installation.remove()

    def screenshot(self, name):
        return self.desktop.screenshot('%s/%s.png' % (self.artifacts, name))

    def install(self, config=None, **kwargs):
        """A fresh copy of the program folder with that Config.ini (see Installation)."""
        installation = Installation(config, **kwargs)
        self._installations.append(installation)
        return installation

    def program(self, installation, **kwargs):
        """A Program of installation on the desktop, not started yet."""
        kwargs.setdefault('logs_dir', self.artifacts)
        program = Program(self.desktop, installation, **kwargs)
        self._programs.append(program)
        return program

    def start(self, installation, **kwargs):
        """Starts velbo (or program=...) of installation on the desktop."""
        return self.program(installation, **kwargs).start()

    def workstations(self, count=2):
        """`count` workstations in network namespaces of their own, on one subnet (skips the
        test without root)."""
        ws = Workstations(self.desktop, count)
        self._workstations.append(ws)
        return ws.start()
