"""What a test process killed outright (SIGKILL) leaves behind, removed by the next one.

Direct children die with the test (processes.spawn), but not the accessibility bus daemon that
at-spi-bus-launcher starts, nor the temporary folders. Every temporary folder of the harness
names its owner process; a folder whose owner is gone is removed, and so is any process still
running from inside it (it can only be one the harness started there).
"""

import glob
import os
import shutil
import signal
import tempfile

PREFIX = 'tav-'
_OWNER = '.tav-owner'


def owned_dir(prefix, parent=None):
    """A new temporary folder that records this process as its owner."""
    path = tempfile.mkdtemp(prefix=prefix, dir=parent)
    with open(os.path.join(path, _OWNER), 'w') as f:
        f.write(str(os.getpid()))
    return path


def process_alive(pid):
    # A zombie is dead for this purpose: it ran its last line, its parent just has not reaped it.
    try:
        with open('/proc/%d/stat' % pid) as f:
            state = f.read().rsplit(')', 1)[1].split()[0]
    except (OSError, IndexError):
        return False
    return state not in ('Z', 'X')


def _stale(path):
    try:
        if os.stat(path).st_uid != os.geteuid():
            return False
        with open(os.path.join(path, _OWNER)) as f:
            return not process_alive(int(f.read().strip()))
    except (OSError, ValueError):
        return False


def _kill_processes_inside(path):
    needle = os.fsencode(path) + b'/'
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/cmdline' % entry, 'rb') as f:
                cmdline = f.read()
            if needle in cmdline:
                os.kill(int(entry), signal.SIGKILL)
        except (OSError, ProcessLookupError):
            continue


def sweep():
    for path in glob.glob(os.path.join(tempfile.gettempdir(), PREFIX + '*')):
        if os.path.isdir(path) and _stale(path):
            _kill_processes_inside(path)
            shutil.rmtree(path, ignore_errors=True)
