"""Child processes that can never outlive the test, and bounded waiting."""

import ctypes
import os
import select
import signal
import subprocess
import time

# Generous bounds: a loaded two-core machine starts a Qt program in seconds, not milliseconds.
STARTUP_TIMEOUT = 90.0
ACTION_TIMEOUT = 30.0
EXIT_TIMEOUT = 30.0
POLL_INTERVAL = 0.1

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_parent():
    # Runs in the child between fork and exec: when the test process dies, even by SIGKILL,
    # the kernel kills this child too, so no display or bus is left behind.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def spawn(argv, *, env=None, cwd=None, stdin=None, stdout=None, stderr=None, pass_fds=()):
    """Starts argv in a session (and process group) of its own that dies with the test; its
    standard input is empty unless stdin says otherwise (subprocess.PIPE: the test writes it)."""
    return subprocess.Popen(
        argv, env=env, cwd=cwd, stdin=stdin if stdin is not None else subprocess.DEVNULL,
        stdout=stdout if stdout is not None else subprocess.DEVNULL,
        stderr=stderr if stderr is not None else subprocess.DEVNULL,
        pass_fds=pass_fds, start_new_session=True, preexec_fn=_die_with_parent)


def stop_group(proc, timeout=EXIT_TIMEOUT):
    """Ends proc and everything in its process group: SIGTERM, then SIGKILL after the bound."""
    if proc is None:
        return
    for sig, bound in ((signal.SIGTERM, timeout), (signal.SIGKILL, timeout)):
        if proc.poll() is not None:
            break
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            break
        try:
            proc.wait(bound)
        except subprocess.TimeoutExpired:
            continue
    # Whatever the leader left in its group (helpers it started) goes too.
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    if proc.poll() is None:
        proc.wait(timeout)


def run(argv, *, env=None, timeout=ACTION_TIMEOUT, check=True, input=None):
    """Runs a short helper command with a bound; returns its CompletedProcess (bytes)."""
    result = subprocess.run(argv, env=env, input=input, capture_output=True, timeout=timeout)
    if check and result.returncode != 0:
        raise RuntimeError('%s failed with status %d: %s' % (
            ' '.join(argv), result.returncode, result.stderr.decode(errors='replace').strip()))
    return result


class WaitTimeout(AssertionError):
    """A condition did not come true within its bound. An AssertionError, so a test that waits
    for what the program should do fails (rather than errors) when it does not."""


_pump = None


def set_pump(pump):
    """Installs the function that processes pending accessibility events between polls."""
    global _pump
    _pump = pump


def wait_until(condition, timeout, what):
    """Polls condition() until it returns a true value, which is returned.

    Exceptions of condition() count as "not yet" (an application may be half started); the
    last one is reported when the bound runs out. An AssertionError is a definite failure (the
    program ended, an inner wait ran out) and ends the wait at once.
    """
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        if _pump is not None:
            _pump()
        try:
            value = condition()
            if value:
                return value
            last_error = None
        except AssertionError:
            raise
        except Exception as e:  # noqa: BLE001 - see docstring
            last_error = e
        if time.monotonic() >= deadline:
            detail = '' if last_error is None else ' (last error: %r)' % (last_error,)
            raise WaitTimeout('timed out after %.0f s waiting for %s%s' % (timeout, what, detail))
        time.sleep(POLL_INTERVAL)


def read_line(fd, timeout, what):
    """Reads one line that a starting process writes to a pipe (its port, its address, the
    display it took), within timeout."""
    if hasattr(fd, 'fileno'):
        fd = fd.fileno()
    data = b''
    end = time.monotonic() + timeout
    while not data.endswith(b'\n'):
        left = end - time.monotonic()
        if left <= 0:
            raise WaitTimeout('timed out after %.0f s waiting for %s' % (timeout, what))
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        chunk = os.read(fd, 512)
        if not chunk:
            raise RuntimeError('%s: the process ended before it said it was ready' % what)
        data += chunk
    return data.decode().strip()
