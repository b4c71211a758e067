"""Another Unix user of the same workstation, without a runtime folder (XDG_RUNTIME_DIR unset, as
after su): it listens first at the single-instance socket names of velbo and parlex in the shared
temporary folder, or takes the name of the user's own folder there. velbo and parlex still start,
a second start still finds the running copy when it can, and the other user is sent nothing.

The other user is "nobody" (uid 65534), its listener run under setpriv; the test needs root."""

import json
import os
import shutil
import subprocess
import unittest

from tavharness import DesktopTestCase, leftovers, processes
from tavharness.parlex import TITLE, TONE_A, Parlex
from tavharness.velbo import Login, config

OTHER_USER = 65534
TITLES = ('Quorvel Tavrel', 'Quorvel Video Conferencing')

# Listens at every path given (a folder of its own first when asked), counts the connections and
# the bytes each path gets, says "ready", and prints the counts as JSON when its input closes.
LISTENER = r'''
import json, os, socket, sys, threading
folder, paths = sys.argv[1], sys.argv[2:]
if folder:
    os.mkdir(folder)
    os.chmod(folder, 0o777)
got = {p: [0, 0] for p in paths}
def serve(s, p):
    while True:
        c, _ = s.accept()
        got[p][0] += 1
        c.settimeout(5)
        try:
            while True:
                b = c.recv(4096)
                if not b:
                    break
                got[p][1] += len(b)
        except OSError:
            pass
        c.close()
for p in paths:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.bind(p)
    os.chmod(p, 0o777)
    s.listen(8)
    threading.Thread(target=serve, args=(s, p), daemon=True).start()
print('ready', flush=True)
sys.stdin.read()
print(json.dumps(got), flush=True)
'''


class AnotherUserTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0 or shutil.which('setpriv') is None:
            self.skipTest('needs root and setpriv to run a listener as another user')
        # The shared temporary folder: anybody may make names in it.
        self.shared = leftovers.owned_dir('tav-other-user-')
        os.chmod(self.shared, 0o1777)
        self.addCleanup(shutil.rmtree, self.shared, True)
        self.ws = self.workstations()
        self.env = {'XDG_RUNTIME_DIR': None, 'TMPDIR': self.shared}

    def other_user_listens(self, folder=''):
        """The other user's listener at both programs' socket names, in `folder` (made by the
        other user) or in the shared folder itself."""
        where = os.path.join(self.shared, folder) if folder else self.shared
        paths = [os.path.join(where, title) for title in TITLES]
        proc = subprocess.Popen(
            ['setpriv', '--reuid=%d' % OTHER_USER, '--regid=%d' % OTHER_USER, '--clear-groups',
             '/usr/bin/python3', '-c', LISTENER, where if folder else ''] + paths,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.addCleanup(lambda: proc.poll() is not None or proc.kill())
        self.assertEqual(processes.read_line(proc.stdout, 30, 'the other user to listen'), 'ready')
        return proc

    @staticmethod
    def received(proc):
        """{path: [connections, bytes]} the other user's listener took."""
        proc.stdin.close()
        line = processes.read_line(proc.stdout, 30, 'the counts of the other user')
        proc.wait(30)
        return json.loads(line)

    def start_velbo(self):
        installation = self.install(config('王小明', 'secret'))
        program = self.ws.a.program(installation, env=self.env, logs_dir=self.artifacts).start()
        Login(program)   # its login dialog is on the screen
        return installation, program

    def start_parlex(self):
        parlex = Parlex(self, self.ws.b, self.install(None), '(研发部)甲', [],
                        self.ws.b.sound(TONE_A, logs_dir=self.artifacts), env=self.env)
        parlex.start()
        parlex.main()
        return parlex

    def test_a_listener_at_the_shared_names_blocks_nothing_and_hears_nothing(self):
        listener = self.other_user_listens()
        installation, velbo = self.start_velbo()
        parlex = self.start_parlex()

        # The running copies are found in the user's own folder: a second start ends with 0.
        second = self.ws.a.program(installation, env=self.env, logs_dir=self.artifacts,
                                   label='velbo-second').start()
        self.assertEqual(second.wait_exit(), 0)
        self.assertTrue(velbo.running)
        own = os.path.join(self.shared, 'quorvel-%d' % os.geteuid())
        st = os.lstat(own)
        self.assertEqual((st.st_uid, st.st_mode & 0o7777), (os.geteuid(), 0o700))
        self.assertEqual(sorted(os.listdir(own)), sorted(TITLES))

        self.assertTrue(parlex.program.running)
        self.assertEqual(self.received(listener), {os.path.join(self.shared, t): [0, 0] for t in TITLES})
        self.screenshot('both-started')

    def test_the_users_folder_made_by_the_other_user_is_refused(self):
        folder = 'quorvel-%d' % os.geteuid()
        listener = self.other_user_listens(folder)
        _, velbo = self.start_velbo()
        parlex = self.start_parlex()
        self.assertTrue(velbo.running)
        self.assertTrue(parlex.program.running)
        # Neither went near the other user's sockets.
        self.assertEqual(self.received(listener),
                         {os.path.join(self.shared, folder, t): [0, 0] for t in TITLES})
        self.assertIn('is not a private folder of this user', velbo.output())


if __name__ == '__main__':
    unittest.main()
