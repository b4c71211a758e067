""""Remote Assistance" during a call between two parlex workstations: A shares its display, B
accepts the prompt and its viewer shows A's screen (a known picture on it); the share listens on
A's address toward B alone, and a third address is closed out before it is offered any
authentication; and after "Disconnect" nothing listens on the share's port."""

import shutil
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.parlex import CALL_TITLE, MEDIA_TIMEOUT, TONE_A, TONE_B, Parlex

from test_parlex_windows import mean_colour

# A VNC handshake up to the server's offer of security types: what the server sends after the
# client's protocol version, empty when it closes the connection instead.
_HANDSHAKE = '''
import socket, sys
s = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=10)
s.settimeout(10)
try:
    greeting = s.recv(12)
    s.sendall(greeting)
    print(repr(s.recv(64)))
except OSError as e:
    print(repr(b""))
'''
MAGENTA = (255.0, 0.0, 255.0)


class ParlexRemoteAssistanceTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        for program in ('x11vnc', 'xtigervncviewer', 'sipp'):
            if shutil.which(program) is None:
                self.skipTest('%s is not installed' % program)
        self.ws = self.workstations(3)
        ws = self.ws
        self.a = Parlex(self, ws.a, self.install(None), '(研发部)甲', [('市场部', '乙', ws.b.address)],
                        ws.a.sound(TONE_A, logs_dir=self.artifacts)).start()
        self.b = Parlex(self, ws.b, self.install(None), '(市场部)乙', [('研发部', '甲', ws.a.address)],
                        ws.b.sound(TONE_B, logs_dir=self.artifacts)).start()
        self.a.main()
        self.b.main()

    def share_sockets(self):
        """The local addresses ("host:port") x11vnc listens on in A's namespace."""
        out = self.ws.a.run('ss', '-Hltnp').stdout.decode()
        return [line.split()[3] for line in out.splitlines() if 'x11vnc' in line]

    def share_port(self):
        """The TCP port x11vnc listens on in A's namespace, or None."""
        sockets = self.share_sockets()
        return int(sockets[0].rsplit(':', 1)[1]) if sockets else None

    def viewer_window(self):
        ids = self.desktop.x_command('xdotool', 'search', '--onlyvisible', '--name', 'TigerVNC',
                                     check=False).stdout.split()
        return int(ids[0]) if ids else None

    def test_share_is_seen_by_the_colleague_only_and_ends_with_the_call(self):
        a, b = self.a, self.b
        a.place_call()
        b.answer_call('Accept')
        b.window(CALL_TITLE)

        # A known picture at the top left of the (shared) screen.
        self.ws.a.spawn('display', '-geometry', '+0+0', '-size', '240x240', 'xc:magenta',
                                  env=self.desktop._base_environment())

        a.press('Remote Assistance')
        port = wait_until(self.share_port, MEDIA_TIMEOUT, "A's share to listen")
        # It listens on the address toward B alone, not on every address of A.
        self.assertEqual(self.share_sockets(), ['%s:%d' % (self.ws.a.address, port)])
        # While B's user still decides, a third address is closed out.
        said = self.ws.c.run('/usr/bin/python3', '-c', _HANDSHAKE, self.ws.a.address, str(port),
                             check=False).stdout.decode().strip()
        self.assertEqual(said, repr(b''))

        # B accepts; its viewer shows A's screen.
        message = b.program.answer_alert('Yes', timeout=MEDIA_TIMEOUT)
        self.assertIn('offers to share the screen', message)
        window = wait_until(self.viewer_window, MEDIA_TIMEOUT, "B's viewer window")
        self.desktop.x_command('xdotool', 'windowmove', '--sync', str(window), '300', '300')
        self.desktop.x_command('xdotool', 'windowraise', str(window))

        def shows_the_picture():
            path = self.screenshot('viewer')
            seen = mean_colour(path, '100x100+%d+%d' % (300 + 60, 300 + 60))
            return all(abs(s - m) < 40 for s, m in zip(seen, MAGENTA))
        wait_until(shows_the_picture, MEDIA_TIMEOUT, "A's screen in B's viewer")

        # "Disconnect" ends the call and the share: nothing listens, the viewer goes.
        atspi.press(b.control(CALL_TITLE, 'Disconnect', 'push button'))
        a.wait_gone(CALL_TITLE, MEDIA_TIMEOUT)
        wait_until(lambda: self.share_port() is None and not self.ws.a.listens(port), MEDIA_TIMEOUT,
                   'the share to stop listening')
        wait_until(lambda: self.viewer_window() is None, MEDIA_TIMEOUT, "B's viewer to close")


if __name__ == '__main__':
    unittest.main()
