"""velbo's command server seen from the network: it listens on port 9235 once the main window
has been active, closes a stranger's connection without a word, closes a line that is no command
(what a web page's request sends) even from its own machine, and goes down with the program."""

import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.processes import EXIT_TIMEOUT
from tavharness.velbo import MAIN_CAPTION, Login, config

PORT = 9235

# Writes one line and says what came back within the wait: a reply, the close, or nothing.
PROBE = '''
import socket, sys
c = socket.create_connection((sys.argv[1], %d), timeout=30)
c.sendall(sys.argv[2].encode("gbk") + b"\\r\\n")
c.settimeout(float(sys.argv[3]))
try:
    data = c.recv(100)
    print("closed" if data == b"" else "reply " + data.decode("gbk", "replace"))
except socket.timeout:
    print("open")
except ConnectionResetError:
    print("closed")
''' % PORT


class CommandServerTest(DesktopTestCase):

    def test_server_follows_the_main_window_and_checks_its_peers(self):
        ws = self.workstations()
        a, b = ws.a, ws.b
        program = a.program(self.install(config('王小明', 'secret')), logs_dir=self.artifacts).start()
        main = Login(program).log_in('secret')
        # Without a window manager the test gives the main window the focus that activates it.
        self.desktop.focus(program.x_window(MAIN_CAPTION))

        wait_until(lambda: a.listens(PORT), 60, 'velbo to listen on %s:%d' % (a.address, PORT))

        def probe(ws, line, wait):
            return ws.run('/usr/bin/python3', '-c', PROBE, a.address, line, str(wait)).stdout.decode().strip()

        # Workstation b is in nobody's staff directory: its line is closed without a reply.
        self.assertEqual(probe(b, 'SendPlanCMD;(销售部)李四;x', 30), 'closed')
        # A line that is no command closes the connection at once, also from this machine: the
        # request of a web page gets nowhere.
        self.assertEqual(probe(a, 'NoSuchCMD;x', 30), 'closed')
        self.assertEqual(probe(a, 'POST / HTTP/1.1', 30), 'closed')
        # A record command from this machine in a colleague's name is refused the same way.
        self.assertEqual(probe(a, 'SendPlanCMD;(销售部)李四;x', 30), 'closed')

        atspi.press(atspi.wait_find(main, 'push button', 'Exit'))
        self.assertEqual(program.wait_exit(EXIT_TIMEOUT), 0)
        self.assertFalse(a.listens(PORT))


if __name__ == '__main__':
    unittest.main()
