"""tav_peer, one workstation's record exchange without its windows (tests/e2e/tav_peer.cpp), as
the tests drive it: the lines it prints, read as they come, and an office workstation that serves
its colleagues and sends its queue when told to."""

import os
import select
import signal
import subprocess

from . import processes
from .processes import wait_until


def executable():
    return os.environ['TAV_PEER']


class Lines:
    """The lines a helper writes to its standard output, read as they come."""

    def __init__(self, proc):
        self.proc = proc
        self.fd = proc.stdout.fileno()
        self.buffer = b''
        self.lines = []

    def poll(self):
        while select.select([self.fd], [], [], 0)[0]:
            chunk = os.read(self.fd, 4096)
            if not chunk:
                break
            self.buffer += chunk
        *done, self.buffer = self.buffer.split(b'\n')
        self.lines += [line.decode() for line in done]
        return self.lines

    def wait_for(self, text, count, timeout, what):
        """Waits until `text` has come `count` times; a helper that ends first fails the wait at
        once, with its exit status (its standard error is in the test's artifacts)."""
        def come():
            # Whatever an ended helper wrote is in the pipe before its end is seen.
            ended = self.proc.poll() is not None
            if self.poll().count(text) >= count:
                return True
            if ended:
                raise AssertionError('%s: the helper ended with status %s' % (what, self.proc.returncode))
            return False
        return wait_until(come, timeout, what)


def kill(proc):
    """Ends a helper outright, as a power cut would; one that has ended already is left as it is."""
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait(processes.EXIT_TIMEOUT)


class Office:
    """`tav_peer office` on a workstation: the command server over the database, admitting the
    colleagues of its staff directory, and a send run of every record type for each send()."""

    def __init__(self, workstation, database, identity, log):
        self.name = '%s on %s' % (identity, workstation.address)
        self.proc = workstation.spawn(executable(), 'office', database, identity, workstation.address,
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log)
        self.lines = Lines(self.proc)
        self.orders = 0

    def wait_listening(self, timeout):
        self.lines.wait_for('listening', 1, timeout, '%s to listen' % self.name)

    def send(self):
        """Orders a send run, as the send pump starts one; returns at once."""
        self.proc.stdin.write(b'send\n')
        self.proc.stdin.flush()
        self.orders += 1

    def wait_sent(self, timeout):
        """Waits until the run of every order so far has ended."""
        self.lines.wait_for('sent', self.orders, timeout, 'the send run of %s' % self.name)

    def finish(self, timeout=processes.EXIT_TIMEOUT):
        """Ends the workstation in order (its input closed); returns its exit status."""
        self.proc.stdin.close()
        return self.proc.wait(timeout)

    def kill(self):
        kill(self.proc)
