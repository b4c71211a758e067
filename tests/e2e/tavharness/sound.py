"""A sound card of its own for the programs of one workstation: a PulseAudio server with a null
sink as the speaker and a sine source as the microphone, reached through a socket file (so that
it serves programs in any network namespace). What the programs play into the speaker is read
back from the sink's monitor and checked for a tone of a given frequency.

    sound = SoundServer(folder, 500).start()
    program env: sound.environment()            # PULSE_SERVER=unix:...
    sound.tone_share(750)                       # how much of a second of the speaker is 750 Hz

Each workstation's microphone gets a frequency of its own, so that what one side's speaker
carries can only have come from the other side's microphone; the ring and other tones that the
programs play themselves are told apart the same way.
"""

import array
import math
import os
import select
import shutil
import subprocess
import threading
import time

from . import processes
from .processes import STARTUP_TIMEOUT, WaitTimeout, wait_until

SINK = 'tavspeaker'
SOURCE = 'tavmicrophone'
RATE = 16000
# The speaker is judged in blocks of 40 ms: short enough that a jitter buffer's dropped or
# stretched samples cannot turn the tone's phase within one block.
BLOCK = RATE // 25
# A block carries the tone when the tone is at least -70 dBFS (rms; about ten steps of a 16-bit
# sample) and most of the block's power. Silence here is digital zero: a null sink with nothing
# playing into it. A call's tone is much quieter than its source: the programs' volume controls
# and the noise suppression of their echo cancellers (which takes a steady sine for noise) bring
# it down to about -60 dBFS.
AUDIBLE = 10 ** (-70 / 20.0)
DOMINANT = 0.5

_SCRIPT = """\
load-module module-null-sink sink_name={sink} rate={rate}
load-module module-sine-source source_name={source} frequency={frequency} rate={rate}
set-default-sink {sink}
set-default-source {source}
load-module module-native-protocol-unix socket={socket} auth-anonymous=1
"""


def _tone_power(block, frequency, rate=RATE):
    """Power of the frequency component of block (samples scaled to -1..1): A^2/2 for a sine of
    amplitude A at that frequency."""
    step = 2.0 * math.pi * frequency / rate
    re = im = 0.0
    for n, x in enumerate(block):
        re += x * math.cos(step * n)
        im += x * math.sin(step * n)
    count = len(block)
    return 2.0 * (re * re + im * im) / (count * count)


def tone_share(samples, frequency, rate=RATE, dominant=DOMINANT):
    """The share of 40 ms blocks of samples (16-bit integers) in which a tone of frequency is
    audible and carries at least the share dominant of the power; 0.0 for no samples. With
    dominant 0 a block counts wherever a trace of the tone is audible in it."""
    scaled = [s / 32768.0 for s in samples]
    blocks = [scaled[i:i + BLOCK] for i in range(0, len(scaled) - BLOCK + 1, BLOCK)]
    if not blocks:
        return 0.0
    carrying = 0
    for block in blocks:
        total = sum(x * x for x in block) / len(block)
        tone = _tone_power(block, frequency, rate)
        if math.sqrt(tone) >= AUDIBLE and tone >= dominant * total:
            carrying += 1
    return carrying / len(blocks)


def _read_exactly(fd, count, timeout, what):
    data = bytearray()
    end = time.monotonic() + timeout
    while len(data) < count:
        left = end - time.monotonic()
        if left <= 0:
            raise WaitTimeout('timed out after %.0f s waiting for %s' % (timeout, what))
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            continue
        chunk = os.read(fd, count - len(data))
        if not chunk:
            raise RuntimeError('%s: the recorder ended early' % what)
        data += chunk
    return bytes(data)


class Recording:
    """What is played into a speaker from its start until stop(), without a gap: a sound that
    begins and ends before a test looks for it is still in it. Only the loudest sample is kept."""

    def __init__(self, argv, env, what):
        self.what = what
        self.loudest = 0
        self._started = threading.Event()
        self._recorder = processes.spawn(argv, env=env, stdout=subprocess.PIPE)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        # The monitor of the null sink delivers samples all the time, silence too: the first
        # ones say that the recording runs.
        wait_until(lambda: self._started.is_set() or self._recorder.poll() is not None,
                   STARTUP_TIMEOUT, 'the recording of %s to start' % what)
        if not self._started.is_set():
            raise RuntimeError('%s: the recorder ended with status %d' % (what, self._recorder.returncode))

    def _read(self):
        rest = b''
        fd = self._recorder.stdout.fileno()
        while True:
            chunk = os.read(fd, 65536)
            if not chunk:
                return
            self._started.set()
            data = rest + chunk
            even = len(data) - len(data) % 2
            rest = data[even:]
            samples = array.array('h')
            samples.frombytes(data[:even])
            self.loudest = max(self.loudest, max((abs(x) for x in samples), default=0))

    def stop(self):
        processes.stop_group(self._recorder)
        self._reader.join(30)
        self._recorder.stdout.close()


class SoundServer:
    """folder: a new folder for the server's socket, home and runtime files. spawn: how the
    daemon is started: spawn(argv, **popen_arguments), e.g. inside a workstation's namespace."""

    def __init__(self, folder, frequency, spawn=processes.spawn, logs_dir=None, label='pulse'):
        self.folder = folder
        self.frequency = frequency
        self._spawn = spawn
        self.label = label
        self.socket = os.path.join(folder, 'native')
        self.log_path = os.path.join(logs_dir or folder, label + '.log')
        self.proc = None

    @property
    def server(self):
        return 'unix:' + self.socket

    def environment(self):
        """What a program needs to play into this speaker and record from this microphone."""
        return {'PULSE_SERVER': self.server}

    def _environment(self):
        home = os.path.join(self.folder, 'home')
        runtime = os.path.join(self.folder, 'runtime')
        for d in (home, runtime):
            os.makedirs(d, mode=0o700, exist_ok=True)
        # Only what the daemon and its clients need: no session bus, no desktop.
        env = {'PATH': os.environ.get('PATH', '/usr/bin:/bin'), 'HOME': home,
               'XDG_RUNTIME_DIR': runtime, 'XDG_CONFIG_HOME': os.path.join(home, '.config'),
               'LANG': 'C.UTF-8', 'PULSE_SERVER': self.server}
        return env

    def _pactl(self, *argv):
        return processes.run(['pactl', '--server=' + self.server] + list(argv),
                             env=self._environment(), check=False, timeout=20)

    def pactl(self, *argv):
        """Runs pactl against this server (as a user changing the volume or the devices)."""
        result = self._pactl(*argv)
        if result.returncode != 0:
            raise AssertionError('pactl %s failed: %s' % (' '.join(argv), result.stderr.decode(errors='replace')))
        return result.stdout.decode(errors='replace')

    def start(self):
        if shutil.which('pulseaudio') is None or shutil.which('pacat') is None:
            import unittest
            raise unittest.SkipTest('pulseaudio is not installed')
        os.makedirs(self.folder, mode=0o700, exist_ok=True)
        script = os.path.join(self.folder, 'card.pa')
        with open(script, 'w') as f:
            f.write(_SCRIPT.format(sink=SINK, source=SOURCE, frequency=self.frequency, rate=RATE,
                                   socket=self.socket))
        # No shared memory: the programs run with a /dev/shm of their own, so every sample
        # travels through the socket.
        argv = ['pulseaudio', '-n', '-F', script, '--daemonize=no', '--system=no',
                '--exit-idle-time=-1', '--use-pid-file=no', '--disallow-exit', '--disable-shm=yes',
                '--realtime=no', '--high-priority=no', '--log-target=stderr']
        with open(self.log_path, 'ab') as log:
            self.proc = self._spawn(argv, env=self._environment(), stdout=log, stderr=log)

        def ready():
            if self.proc.poll() is not None:
                raise AssertionError('pulseaudio ended with status %d; see %s'
                                     % (self.proc.returncode, self.log_path))
            info = self._pactl('info')
            text = info.stdout.decode(errors='replace')
            return info.returncode == 0 and ('Default Sink: %s' % SINK) in text \
                and ('Default Source: %s' % SOURCE) in text
        wait_until(ready, STARTUP_TIMEOUT, 'the sound server %s' % self.label)
        return self

    def stop(self):
        processes.stop_group(self.proc)

    def _recorder_argv(self):
        return ['pacat', '--record', '--server=' + self.server, '--device=%s.monitor' % SINK,
                '--format=s16le', '--rate=%d' % RATE, '--channels=1', '--latency-msec=100',
                '--client-name=tav-recorder']

    def recording(self):
        """A Recording of the speaker from now on (stop it when done)."""
        return Recording(self._recorder_argv(), self._environment(), 'the speaker of %s' % self.label)

    def record(self, seconds=1.0, timeout=30.0):
        """The next `seconds` of what is played into the speaker, as 16-bit samples."""
        count = int(seconds * RATE)
        recorder = processes.spawn(self._recorder_argv(), env=self._environment(), stdout=subprocess.PIPE)
        try:
            data = _read_exactly(recorder.stdout.fileno(), 2 * count, timeout,
                                 '%.1f s of the speaker of %s' % (seconds, self.label))
        finally:
            processes.stop_group(recorder)
            recorder.stdout.close()
        samples = array.array('h')
        samples.frombytes(data)
        return samples

    def tone_share(self, frequency, seconds=1.0, dominant=DOMINANT):
        """The share of the next `seconds` of the speaker that carries a tone of frequency."""
        return tone_share(self.record(seconds), frequency, dominant=dominant)
