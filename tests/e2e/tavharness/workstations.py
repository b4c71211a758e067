"""Workstations on one desktop: each velbo in a network namespace of its own, two joined by a veth
pair (more by a bridge in the first one's namespace, one subnet for all) that carries their 10.x
addresses and nothing else.

Namespaces do not separate files, so each workstation also gets its own TMPDIR, XDG_RUNTIME_DIR
(the single-instance socket), XDG_CONFIG_HOME and /dev/shm (a tmpfs mounted inside
`ip netns exec`, which runs the program in a mount namespace of its own); otherwise the copies
would find each other as "already running". The display and the buses are reached through socket
files, which every namespace sees. A workstation can also have a sound card of its own
(sound(): a PulseAudio server, see sound.py).

Creating namespaces needs root; without it start() raises unittest.SkipTest.
"""

import os
import re
import shutil
import string
import unittest

from . import leftovers, processes
from .program import Program
from .sound import SoundServer

SUBNET = '10.231.0'
PREFIX = 24
_NAME = re.compile(r'^tav(\d+)([a-z])$')
# One letter a workstation names its namespace, its folders and its port on the bridge by.
LETTERS = string.ascii_lowercase

# Run inside a namespace: a TCP connect to an address and port within the time given; prints "yes"
# when it is accepted, the fourth argument when it is refused, "no" on a time-out or an unreachable
# network.
_CONNECT = '''
import socket, sys
try:
    socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=float(sys.argv[3])).close()
    print("yes")
except ConnectionRefusedError:
    print(sys.argv[4])
except OSError:
    print("no")
'''

# Run inside the namespace: a private /dev/shm, filled with the files of the folder given as the
# first argument (when it is not empty, keeping their modes), then the program itself.
_WITH_OWN_SHM = ('files=$1; shift; mount -t tmpfs -o mode=1777,size=64m tav-shm /dev/shm'
                 ' && { [ -z "$files" ] || cp -a "$files"/. /dev/shm/; } && exec "$@"')


def _ip(*argv, check=True):
    return processes.run(['ip'] + list(argv), check=check)


def _remove_stale_namespaces():
    # Namespaces of a test process that was killed before its cleanup ran.
    for line in _ip('netns', 'list').stdout.decode().splitlines():
        name = line.split()[0] if line.split() else ''
        match = _NAME.match(name)
        if match and not leftovers.process_alive(int(match.group(1))):
            _ip('netns', 'delete', name, check=False)


class Workstation:
    def __init__(self, pair, letter, number):
        self.pair = pair
        self.letter = letter
        self.netns = 'tav%d%s' % (os.getpid(), letter)
        self.address = '%s.%d' % (SUBNET, number)
        self.root = leftovers.owned_dir('tav-ws%s-' % letter)
        self.tmp_dir = os.path.join(self.root, 'tmp')
        self.runtime_dir = os.path.join(self.root, 'runtime')
        self.config_dir = os.path.join(self.root, 'config')
        for d in (self.tmp_dir, self.runtime_dir, self.config_dir):
            os.makedirs(d, mode=0o700)
        self.programs = []
        self.helpers = []
        self._shm_count = 0

    def wrapper(self, shm_files=None):
        """The command prefix that runs a program on this workstation. shm_files: {name: bytes}
        placed in its /dev/shm (mode 0600) before the program starts."""
        folder = ''
        if shm_files:
            self._shm_count += 1
            folder = os.path.join(self.root, 'shm-%d' % self._shm_count)
            os.makedirs(folder, mode=0o700)
            for name, data in shm_files.items():
                fd = os.open(os.path.join(folder, name), os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
                with os.fdopen(fd, 'wb') as f:
                    f.write(data)
        return ['ip', 'netns', 'exec', self.netns, '/bin/sh', '-c', _WITH_OWN_SHM, 'tav-workstation',
                folder]

    def program(self, installation, shm_files=None, **kwargs):
        """A Program of installation that will run on this workstation (not started yet);
        shm_files as for wrapper()."""
        env = dict(kwargs.pop('env', None) or {})
        env.setdefault('TMPDIR', self.tmp_dir)
        env.setdefault('XDG_RUNTIME_DIR', self.runtime_dir)
        env.setdefault('XDG_CONFIG_HOME', self.config_dir)
        kwargs.setdefault('label', 'velbo-%s' % self.netns)
        program = Program(self.pair.desktop, installation, env=env,
                          wrapper=self.wrapper(shm_files), **kwargs)
        self.programs.append(program)
        return program

    def listens(self, port):
        """True when a TCP connect to this workstation's address and port succeeds."""
        return self._connects(self.address, port, 5, refused='no')

    def reaches(self, other, port=9):
        """True when a packet from this workstation reaches the other one and its answer comes
        back: after a link comes up, the kernel may drop packets for up to a second more."""
        # A refusal is an answer that came back.
        return self._connects(other.address, port, 1, refused='yes')

    def _connects(self, address, port, timeout, refused):
        answer = self.run('/usr/bin/python3', '-c', _CONNECT, address, str(port), str(timeout), refused).stdout
        return answer.decode().strip() == 'yes'

    def sound(self, frequency, logs_dir=None):
        """Starts this workstation's sound card: a PulseAudio server in its namespace whose
        microphone plays a sine of frequency Hz and whose speaker is a null sink. Programs get it
        through sound.environment(); it is ended when the workstations stop."""
        server = SoundServer(os.path.join(self.root, 'sound'), frequency,
                             spawn=lambda argv, **kw: self.spawn(*argv, **kw),
                             logs_dir=logs_dir, label='pulse-%s' % self.netns)
        return server.start()

    def run(self, *argv, timeout=processes.ACTION_TIMEOUT, check=True, input=None):
        """Runs a short command inside this workstation's network namespace."""
        return processes.run(['ip', 'netns', 'exec', self.netns] + list(argv),
                             timeout=timeout, check=check, input=input)

    def spawn(self, *argv, **kwargs):
        """Starts a long-running helper (a peer, a server) inside this workstation's network
        namespace; it is ended when the workstations stop."""
        proc = processes.spawn(['ip', 'netns', 'exec', self.netns] + list(argv), **kwargs)
        self.helpers.append(proc)
        return proc


class Workstations:
    """ws = Workstations(desktop).start(); ws.a, ws.b (ws.c with count=3, ws.members[i] for any
    count); ws.stop() (also on failure)."""

    def __init__(self, desktop, count=2):
        if not 2 <= count <= len(LETTERS):
            raise ValueError('two to %d workstations' % len(LETTERS))
        self.desktop = desktop
        self.count = count
        self.members = []

    def start(self):
        if os.geteuid() != 0:
            raise unittest.SkipTest('workstations need network namespaces, which only root can create')
        if shutil.which('ip') is None:
            raise unittest.SkipTest('iproute2 (ip) is not installed')
        _remove_stale_namespaces()
        try:
            self.members = [Workstation(self, letter, number + 1)
                            for number, letter in enumerate(LETTERS[:self.count])]
            for ws in self.members:
                _ip('netns', 'add', ws.netns)
                _ip('-n', ws.netns, 'link', 'set', 'lo', 'up')
            a = self.members[0]
            if self.count == 2:
                # Both ends are created inside the namespaces: the host never sees the pair.
                b = self.members[1]
                _ip('link', 'add', 'name', 'tav0', 'netns', a.netns, 'type', 'veth',
                    'peer', 'name', 'tav0', 'netns', b.netns)
            else:
                # More than two: a bridge inside a's namespace joins a pair to each of the others.
                _ip('-n', a.netns, 'link', 'add', 'tav0', 'type', 'bridge')
                for ws in self.members[1:]:
                    port = 'tav' + ws.letter
                    _ip('link', 'add', 'name', port, 'netns', a.netns, 'type', 'veth',
                        'peer', 'name', 'tav0', 'netns', ws.netns)
                    _ip('-n', a.netns, 'link', 'set', port, 'master', 'tav0')
                    _ip('-n', a.netns, 'link', 'set', port, 'up')
            for ws in self.members:
                _ip('-n', ws.netns, 'addr', 'add', '%s/%d' % (ws.address, PREFIX), 'dev', 'tav0')
                _ip('-n', ws.netns, 'link', 'set', 'tav0', 'up')
        except BaseException:
            self.stop()
            raise
        return self

    @property
    def a(self):
        return self.members[0]

    @property
    def b(self):
        return self.members[1]

    @property
    def c(self):
        return self.members[2]

    def stop(self):
        # Programs first: a namespace is only gone once nothing runs in it.
        for ws in self.members:
            for program in ws.programs:
                program.stop()
            for proc in ws.helpers:
                processes.stop_group(proc)
        for ws in self.members:
            _ip('netns', 'delete', ws.netns, check=False)
            shutil.rmtree(ws.root, ignore_errors=True)
        self.members = []
