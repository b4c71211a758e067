"""A link that goes dead in the middle of a transfer, as when a network cable is pulled: no FIN, no
reset, just silence. velbo's direct file send ends with its failure text and "Send files" enabled
again, a receive ends with its own text, and the next send works; a send that hangs on a peer can
be broken through the disconnect question while it runs.

The colleague's workstation is a script, so that the cut comes at a known point of the data: it
takes the first megabytes, stops reading, and the test takes its end of the veth pair down.
velbo's idle limit is shortened through VELBO_TEST_IDLE_LIMIT_MS; without the bound a write into
the dead link would wait for the kernel's retries, about fifteen minutes, far beyond every wait
here."""

import hashlib
import os
import select
import subprocess
import tempfile
import time
import unittest

from tavharness import DesktopTestCase, atspi, processes, wait_until
from tavharness.velbo import COMMAND_PORT, Station

IDLE_LIMIT_MS = 8000
# Far above the shortened idle limit, far below the kernel's retries.
END_BOUND = 120

BIG = 24 * 1024 * 1024
TAKEN = 3 * 1024 * 1024
SMALL = 1048576 + 4321

STAFF_A = ('李四', '销售部')
STAFF_B = ('王五', '技术部')

# The colleague as receiver of file offers: prints each offer line and answers it "ret=1". The
# first file it takes in part, prints "held" and reads no more; once the go file is there it
# takes the next offer whole and prints its size and SHA-256. Its receive buffer is fixed and
# small: grown by the kernel's tuning (up to 32 MiB on some machines) it would take in the rest of
# the big file unread, and the sender would rightly count it as delivered.
RECEIVER = r'''
import hashlib, os, socket, sys, time
address, port, taken, go = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 256 * 1024)
server.bind((address, port))
server.listen(4)
print('listening', flush=True)

def offer(c):
    line = b''
    while not line.endswith(b'\n'):
        chunk = c.recv(1)
        if not chunk:
            break
        line += chunk
    print(line.decode('gbk').strip(), flush=True)
    c.sendall(b'RpSendFile;ret=1\r\n')

first, _ = server.accept()
offer(first)
got = 0
while got < taken:
    chunk = first.recv(min(65536, taken - got))
    if not chunk:
        break
    got += len(chunk)
print('held %d' % got, flush=True)
while not os.path.exists(go):
    time.sleep(0.05)
second, _ = server.accept()
offer(second)
digest, size = hashlib.sha256(), 0
while True:
    chunk = second.recv(65536)
    if not chunk:
        break
    digest.update(chunk)
    size += len(chunk)
print('%d %s' % (size, digest.hexdigest()), flush=True)
'''

# The colleague as sender of a file offer to velbo: the offer line, the answer, then the first
# megabytes; it prints the answer and holds the connection without another byte.
SENDER = r'''
import socket, sys, time
address, port, label, size, taken = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
c = socket.create_connection((address, port), timeout=120)
c.sendall(('SendFileCMD;%s;报告.bin;%d\r\n' % (label, size)).encode('gbk'))
reply = b''
while not reply.endswith(b'\n'):
    chunk = c.recv(1)
    if not chunk:
        break
    reply += chunk
print(reply.decode('gbk').strip(), flush=True)
c.sendall(b'x' * taken)
print('sent %d' % taken, flush=True)
time.sleep(3600)
'''


class Lines:
    """The lines a helper prints, one after another: processes.read_line serves a helper that says
    one line, and may take a second one with the first."""

    def __init__(self, stream):
        self.fd = stream.fileno()
        self.buffer = b''

    def next(self, timeout, what):
        end = time.monotonic() + timeout
        while b'\n' not in self.buffer:
            left = end - time.monotonic()
            if left <= 0:
                raise processes.WaitTimeout('timed out after %.0f s waiting for %s' % (timeout, what))
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                chunk = os.read(self.fd, 4096)
                if not chunk:
                    raise RuntimeError('%s: the helper ended' % what)
                self.buffer += chunk
        line, _, self.buffer = self.buffer.partition(b'\n')
        return line.decode().strip()


class ChatStation(Station):

    def log(self):
        return atspi.text(self.control('RichEdit1'))

    def wait_log(self, text, timeout=60):
        def line():
            return next((l for l in self.log().splitlines() if l.startswith(text)), None)
        return wait_until(line, timeout, 'the log line %r on %s' % (text, self.ws.address))

    def send_files(self):
        return self.button('Send files')


class CutLinkTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        self.ws = self.workstations()
        self.go = os.path.join(tempfile.mkdtemp(dir=self.artifacts), 'go')

    def station(self, idle_limit_ms):
        a, b = self.ws.a, self.ws.b
        env = {'VELBO_TEST_IDLE_LIMIT_MS': str(idle_limit_ms)} if idle_limit_ms else None
        station = ChatStation(self, a, *STAFF_A, [(STAFF_B[0], STAFF_B[1], b.address)]).start(env=env)
        station.open_page('Network', 'Image17')
        return station

    def file(self, name, size):
        path = os.path.join(self.artifacts, name)
        data = os.urandom(size)
        with open(path, 'wb') as f:
            f.write(data)
        return path, data

    def receiver(self):
        b = self.ws.b
        peer = Lines(b.spawn('/usr/bin/python3', '-c', RECEIVER, b.address, str(COMMAND_PORT), str(TAKEN), self.go,
                             stdout=subprocess.PIPE).stdout)
        self.assertEqual(peer.next(60, 'the colleague to listen'), 'listening')
        return peer

    def cable(self, state):
        processes.run(['ip', '-n', self.ws.b.netns, 'link', 'set', 'tav0', state])
        if state == 'up':
            # The ends carry packets only once the kernel has seen the carrier come back, up to a
            # second later; velbo's file offer gives its connect one second.
            wait_until(lambda: self.ws.a.reaches(self.ws.b), 60, 'the link to carry packets again')

    def offer_big_file(self, a, peer):
        big, _ = self.file('大文件.bin', BIG)
        atspi.press(a.send_files())
        a.file_dialog('Open', big)
        self.assertTrue(peer.next(60, 'the offer').startswith('SendFileCMD;'))
        self.assertEqual(peer.next(60, 'the first megabytes'), 'held %d' % TAKEN)
        a.wait_log('Prompted: the other side agreed to receive, file is being sent ...')

    def next_send_works(self, a, peer, how):
        small, data = self.file('报告.bin', SMALL)
        open(self.go, 'w').close()
        how()
        a.file_dialog('Open', small)
        self.assertEqual(peer.next(60, 'the second offer'),
                         'SendFileCMD;(销售部)李四;报告.bin;%d' % SMALL)
        self.assertEqual(peer.next(END_BOUND, 'the second file'),
                         '%d %s' % (SMALL, hashlib.sha256(data).hexdigest()))
        a.wait_log('Prompted: file has been sent successfully!', timeout=END_BOUND)
        wait_until(lambda: 'enabled' in atspi.states(a.send_files()), 60, '"Send files" enabled')

    def test_send_into_a_dead_link_fails_and_the_next_send_works(self):
        peer = self.receiver()
        a = self.station(IDLE_LIMIT_MS)
        self.offer_big_file(a, peer)
        self.cable('down')
        a.wait_log('Prompted: disconnect connection, Send failed!', timeout=END_BOUND)
        wait_until(lambda: 'enabled' in atspi.states(a.send_files()), 60, '"Send files" enabled')
        self.assertFalse(any(l.startswith('Prompted: file has been sent successfully!') for l in a.log().splitlines()))
        a.raise_window()
        self.screenshot('send-failed')
        self.cable('up')
        self.next_send_works(a, peer, lambda: atspi.press(a.send_files()))

    def test_disconnect_question_breaks_a_running_send(self):
        # The product's idle limit: only the question ends this send within the test's waits.
        peer = self.receiver()
        a = self.station(None)
        self.offer_big_file(a, peer)
        wait_until(lambda: 'enabled' not in atspi.states(a.send_files()), 60, '"Send files" disabled while it sends')

        def ask():
            atspi.press(atspi.wait_find(a.main, 'menu item', 'Send files'))
            self.assertEqual(a.program.answer_alert('Yes'), 'Sending files, you want to disconnect it?')
        self.next_send_works(a, peer, ask)
        lines = [l.strip() for l in a.log().splitlines()]
        self.assertLess(lines.index('Prompted: disconnect connection, Send failed!'),
                        lines.index('Prompted: file has been sent successfully!'))

    def test_receive_from_a_dead_link_ends_with_its_text(self):
        a, b = self.ws.a, self.ws.b
        station = ChatStation(self, a, *STAFF_A, [(STAFF_B[0], STAFF_B[1], b.address)])
        station.start(env={'VELBO_TEST_IDLE_LIMIT_MS': str(IDLE_LIMIT_MS)})
        station.open_page('Network', 'Image17')
        peer = Lines(b.spawn('/usr/bin/python3', '-c', SENDER, a.address, str(COMMAND_PORT), '(技术部)王五', str(BIG),
                             str(TAKEN), stdout=subprocess.PIPE).stdout)
        station.wait_log('Prompted: (技术部)王五 send file to you. "报告.bin" file size: 24.00MB')
        atspi.press(station.button('Accept'))
        station.file_dialog('Save As', os.path.join(station.installation.path, '报告.bin'))
        self.assertEqual(peer.next(60, 'the answer'), 'RpSendFile;ret=1')
        self.assertEqual(peer.next(60, 'the first megabytes'), 'sent %d' % TAKEN)
        processes.run(['ip', '-n', a.netns, 'link', 'set', 'tav0', 'down'])
        station.wait_log('Prompted: disconnect connection, the document does not receive END!', timeout=END_BOUND)
        self.assertFalse(os.path.exists(os.path.join(station.installation.path, 'Received', '报告.bin')))


if __name__ == '__main__':
    unittest.main()
