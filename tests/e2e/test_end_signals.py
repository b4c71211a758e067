"""The signals that ask a program to end (SIGTERM at a system shutdown, SIGINT from Ctrl+C,
SIGHUP at a logout): a logged-in velbo on a workstation of its own ends as its close box ends it,
while a colleague's leave application is half received. It exits with status 0 in time, its
contact block is gone, its database is sound, and the application is stored whole or not at all.
parlex ends on them as its "Exit" ends it."""

import os
import signal
import sqlite3
import subprocess
import tempfile
import unittest

from tavharness import DesktopTestCase, processes, wait_until
from tavharness.parlex import Parlex
from tavharness.shm import LINKMANS, SharedMemoryOf
from tavharness.velbo import COMMAND_PORT, Station, identity

END_BOUND = 15

APPLICANT = ('王五', '技术部')
REASON = '家里有事, 请假一天。' * 400

# A colleague's workstation sends a leave application: the line, the reply, half the body; then
# it prints the reply and waits for the go file before the rest of the body and its close.
PEER = r'''
import os, socket, sys, time
address, port, line, body, go = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
line, body = line.encode('gbk'), body.encode('gbk')
c = socket.create_connection((address, port), timeout=30)
c.sendall(line + b'\r\n')
reply = b''
while not reply.endswith(b'\r\n'):
    chunk = c.recv(1)
    if not chunk:
        break
    reply += chunk
c.sendall(body[:len(body) // 2])
print(reply.decode('gbk').strip(), flush=True)
while not os.path.exists(go):
    time.sleep(0.05)
try:
    c.sendall(body[len(body) // 2:])
    c.shutdown(socket.SHUT_WR)
    while c.recv(4096):
        pass
except OSError:
    pass
'''


class EndSignalsTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        self.ws = self.workstations()

    def end_while_receiving(self, signum):
        a, b = self.ws.a, self.ws.b
        station = Station(self, a, '李四', '销售部', [(APPLICANT[0], APPLICANT[1], b.address)]).start()
        shm = SharedMemoryOf(station.program)
        self.addCleanup(shm.close)
        msgid = 'end-%d' % signum
        body = REASON.encode('gbk')
        line = ';'.join(['SendLeave', identity(*APPLICANT), '发送', 'Leave', APPLICANT[1], APPLICANT[0],
                         '2026-12-20', '1', '08:30:00', '17:30:00', 'Request approval', '',
                         station.identity, msgid, b.address, str(len(body))])
        go = os.path.join(tempfile.mkdtemp(dir=self.artifacts), 'go')
        peer = b.spawn('/usr/bin/python3', '-c', PEER, a.address, str(COMMAND_PORT), line, REASON, go,
                       stdout=subprocess.PIPE)
        self.assertEqual(processes.read_line(peer.stdout, 30, 'the reply and half the body'), 'RpSendLeave;ret=1')

        os.kill(station.program.pid, signum)
        open(go, 'w').close()
        self.assertEqual(station.program.wait_exit(END_BOUND), 0)
        self.assertNotIn(LINKMANS, shm.names())
        db = sqlite3.connect(station.installation.file('Data/tavdb.db'))
        try:
            self.assertEqual(db.execute('pragma integrity_check').fetchall(), [('ok',)])
            rows = db.execute('select description from T_leave where MsgID=?', (msgid,)).fetchall()
        finally:
            db.close()
        self.assertIn(rows, ([], [(REASON,)]))

    def test_sigterm(self):
        self.end_while_receiving(signal.SIGTERM)

    def test_sigint(self):
        self.end_while_receiving(signal.SIGINT)

    def test_sighup(self):
        self.end_while_receiving(signal.SIGHUP)

    def test_parlex_ends_on_sigterm_as_on_exit(self):
        a = self.ws.a
        parlex = Parlex(self, a, self.install(None), '(研发部)甲', [('市场部', '乙', self.ws.b.address)],
                        a.sound(440, logs_dir=self.artifacts))
        parlex.start()
        parlex.main()
        os.kill(parlex.program.pid, signal.SIGTERM)
        self.assertEqual(parlex.program.wait_exit(END_BOUND), 0)


if __name__ == '__main__':
    unittest.main()
