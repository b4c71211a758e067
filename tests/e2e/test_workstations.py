"""Two workstations on one desktop, each velbo in a network namespace of its own."""

import os
import subprocess
import unittest

from tavharness import DesktopTestCase, processes
from tavharness.velbo import Login, config
from tavharness.workstations import SUBNET

# Listens on the workstation's address, says who it is to the first caller and ends.
LISTENER = '''
import socket, sys
s = socket.socket()
s.bind((sys.argv[1], 0))
s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept()
c.sendall(b"hello from " + sys.argv[1].encode())
c.close()
'''

CALLER = '''
import socket, sys
c = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=30)
print(c.recv(100).decode())
'''


class TwoWorkstationsTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        self.ws = self.workstations()

    def test_the_pair_joins_the_two_namespaces_and_nothing_else(self):
        a, b = self.ws.a, self.ws.b
        listener = b.spawn('/usr/bin/python3', '-c', LISTENER, b.address, stdout=subprocess.PIPE)
        port = processes.read_line(listener.stdout, 30, 'the listener on ' + b.address)
        answer = a.run('/usr/bin/python3', '-c', CALLER, b.address, port).stdout
        self.assertEqual(answer.decode().strip(), 'hello from ' + b.address)
        host_addresses = processes.run(['ip', '-4', '-o', 'addr', 'show']).stdout.decode()
        self.assertNotIn(SUBNET + '.', host_addresses)

    def test_both_reach_their_login_dialog(self):
        programs = []
        for ws, user in ((self.ws.a, '甲'), (self.ws.b, '乙')):
            program = ws.program(self.install(config(user, 'secret')), logs_dir=self.artifacts)
            programs.append((program.start(), user))
        for program, user in programs:
            with self.subTest(user=user):
                self.assertEqual(Login(program).user_name(), user)
        self.assertTrue(all(program.running for program, _ in programs))
        namespaces = {os.readlink('/proc/%d/ns/net' % program.pid) for program, _ in programs}
        namespaces.add(os.readlink('/proc/self/ns/net'))
        self.assertEqual(len(namespaces), 3)
        self.screenshot('two-workstations')


if __name__ == '__main__':
    unittest.main()
