"""The timed power-off of a running velbo against a mock login manager (python3-dbusmock's logind
template) on a private bus that velbo takes for the system bus: "Set" arms it for a time of today
that has passed, the next tick of the reminder timer opens the ten-second countdown, and when it
ends velbo asks the login manager to switch the computer off and ends itself."""

import os
import shutil
import subprocess
import tempfile
import unittest

from tavharness import DesktopTestCase, atspi, processes, wait_until
from tavharness.velbo import MAIN_CAPTION, WINDOW_TIMEOUT, Login, config, showing_button

# The first tick comes a minute after the main window's creation, then the countdown.
COUNTDOWN_TIMEOUT = 150


class PowerOffTest(DesktopTestCase):

    def start_login_manager(self, folder):
        """A private bus with the mock login manager on it; returns the bus address and the
        mock's call log."""
        bus = processes.spawn(['dbus-daemon', '--session', '--nofork', '--print-address'], stdout=subprocess.PIPE)
        self.addCleanup(processes.stop_group, bus)
        address = processes.read_line(bus.stdout, WINDOW_TIMEOUT, 'the private bus').strip()
        log = os.path.join(folder, 'logind.log')
        env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=address)
        mock = processes.spawn(['/usr/bin/python3', '-m', 'dbusmock', '--system', '-t', 'logind', '-l', log],
                               env=env)
        self.addCleanup(processes.stop_group, mock)

        def registered():
            names = processes.run(['busctl', '--address=' + address, 'list', '--no-legend'], check=False)
            return b'org.freedesktop.login1' in names.stdout
        wait_until(registered, WINDOW_TIMEOUT, 'the mock login manager')
        return address, log

    def test_countdown_ends_in_the_power_off_call(self):
        if shutil.which('busctl') is None:
            raise unittest.SkipTest('busctl is not installed')
        folder = tempfile.mkdtemp(prefix='tavshut')
        self.addCleanup(shutil.rmtree, folder, True)
        address, log = self.start_login_manager(folder)
        installation = self.install(config('王小明', 'secret'))
        program = self.start(installation, env={'DBUS_SYSTEM_BUS_ADDRESS': address})
        main = Login(program).log_in('secret')
        self.desktop.focus(program.x_window(MAIN_CAPTION))

        atspi.press(showing_button(main, 'Day-to-day affairs'))
        atspi.press(showing_button(main, 'Image7'))
        # The shutdown time stays at 00:00:00, which has passed today.
        atspi.press(showing_button(main, 'Set'))
        countdown = program.window('Turn off the computer', role='dialog', timeout=COUNTDOWN_TIMEOUT)
        atspi.wait_find(countdown, 'label', 'The computer will be shut down')
        self.screenshot('countdown')
        self.assertEqual(program.wait_exit(timeout=60), 0)
        with open(log) as f:
            calls = f.read()
        self.assertEqual(calls.count('PowerOff'), 1, calls)


if __name__ == '__main__':
    unittest.main()
