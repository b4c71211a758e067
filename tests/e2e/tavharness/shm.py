"""The /dev/shm of a program started on a workstation, read from outside through
/proc/<pid>/root. A descriptor held on that folder keeps it readable after the program (and with
it the folder's namespace) has ended."""

import os

from .processes import STARTUP_TIMEOUT, wait_until

# The contact block's name in /dev/shm: velbo and parlex name it after their user, who is the
# test's.
LINKMANS = 'linkmans-%d' % os.geteuid()


class SharedMemoryOf:
    """The /dev/shm a started program sees, kept open past its end; waits until the block
    `name` is there."""

    def __init__(self, program, name=LINKMANS, timeout=STARTUP_TIMEOUT):
        # Until the workstation's wrapper has made way for the program, the process still sees
        # the host's /dev/shm.
        exe = os.path.realpath(program.program_file)
        wait_until(lambda: os.path.realpath('/proc/%d/exe' % program.pid) == exe, timeout,
                   '%s to start' % program.label)
        path = '/proc/%d/root/dev/shm' % program.pid
        wait_until(lambda: os.path.exists(os.path.join(path, name)), timeout,
                   '%s to publish /dev/shm/%s' % (program.label, name))
        self.fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)

    def close(self):
        os.close(self.fd)

    def names(self):
        return os.listdir(self.fd)

    def read(self, name, size):
        """(stat, bytes) of a file of the folder, at most size bytes."""
        fd = os.open(name, os.O_RDONLY, dir_fd=self.fd)
        try:
            return os.fstat(fd), os.read(fd, size)
        finally:
            os.close(fd)
