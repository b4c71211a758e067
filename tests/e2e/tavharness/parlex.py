"""parlex's own texts, its settings and contact block as a test writes them, and one running
parlex on a workstation, worked as a screen reader works it."""

import os
import shutil
import signal

from . import atspi
from .shm import LINKMANS
from .processes import ACTION_TIMEOUT, STARTUP_TIMEOUT, WaitTimeout, wait_until

PROGRAM = 'app/parlex'
TITLE = 'Quorvel Video Conferencing'
INCOMING_TITLE = 'Connection request'
INCOMING_TEXT = 'Received a video request'
CALL_TITLE = 'Video and audio request'
IN_PROGRESS = 'An audio/video call is in progress!'
CHAT_TITLE = 'Text chat'
CHAT_TITLE_PREFIX = 'Chat with '
CHAT_IDLE = 'State'
CHAT_TYPING = 'The other is typing ...'
ADDRESS_TITLE = 'Send a request'

ANSI = 'gbk'
LINKMANS_SIZE = 32768

# Each microphone of a pair has a tone of its own: what a speaker carries can only come from the
# other side.
TONE_A = 500
TONE_B = 750
# The share of a second of the speaker that must carry the far tone.
HEARD = 0.6
# Starting the media and filling the jitter buffers takes seconds on a loaded machine.
MEDIA_TIMEOUT = 60.0

# The picture source that stands in for a camera, as the tuning dialog stores it.
STATIC_CAMERA = 'StaticImage: Static picture'


def linkmans(identity, contacts):
    """The bytes of a "linkmans" block as velbo writes it: the identity, then department, name
    and IP of each contact, joined by ";" in the ANSI code page and padded with zeros."""
    fields = [identity]
    for department, name, ip in contacts:
        fields += [department, name, ip]
    text = ';'.join(fields).encode(ANSI)
    if len(text) >= LINKMANS_SIZE:
        raise ValueError('the contact text does not fit the block')
    return text + bytes(LINKMANS_SIZE - len(text))


def write_settings(config_home, camera=STATIC_CAMERA):
    """parlex's engine settings under XDG_CONFIG_HOME, with the camera chosen."""
    folder = os.path.join(config_home, 'parlex')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'rtc.conf'), 'w') as f:
        f.write('[video]\ndevice=%s\n' % camera)


class Parlex:
    """One parlex started on a workstation, with its contact block, its settings and its sound
    card. After the test it is asked to end and must end by itself with status 0: a crash on the
    way out fails the test (its core, if it left one, is kept with the artifacts)."""

    def __init__(self, case, workstation, installation, identity, contacts, sound, env=None):
        write_settings(workstation.config_dir)
        env = dict(sound.environment(), **(env or {}))
        self.workstation = workstation
        self.sound = sound
        self._main = None
        self.program = workstation.program(
            installation, program=PROGRAM, label='parlex-%s' % workstation.netns, env=env,
            logs_dir=case.artifacts, shm_files={LINKMANS: linkmans(identity, contacts)})
        self._artifacts = case.artifacts
        case.addCleanup(self._ends_cleanly)

    def _ends_cleanly(self):
        if self.program.proc is None:
            return
        status = self.program.end()
        if status == 0:
            return
        core = os.path.join(self.program.cwd, 'core')
        if os.path.exists(core):
            shutil.move(core, os.path.join(self._artifacts, 'core-%s' % self.label))
        how = 'signal %s' % signal.Signals(-status).name if status < 0 else 'status %d' % status
        raise AssertionError('%s ended with %s; its output:\n%s'
                             % (self.label, how, self.program.output()[-4000:]))

    def start(self):
        """Starts the program; main() waits for its dialog."""
        self.program.start()
        return self

    def main(self):
        """The main dialog, once it is on screen."""
        if self._main is None:
            self._main = self.program.window(TITLE, role='dialog', timeout=STARTUP_TIMEOUT)
        return self._main

    @property
    def label(self):
        return self.program.label

    def contact_entries(self):
        return [atspi.name(item) for item in atspi.find_all(self.main(), role='list item')]

    def press(self, caption):
        """Presses a button of the main dialog without waiting for what it opens."""
        atspi.press(atspi.wait_find(self.main(), 'push button', caption))

    def place_call(self, timeout=ACTION_TIMEOUT):
        """Presses "Video Request" and waits for the call window; a message box instead fails
        with its text."""
        if CALL_TITLE in self.titles():
            raise AssertionError('%s still shows the window of an earlier call' % self.label)
        self.press('Video Request')

        def answered():
            self.program._check_alive()
            windows = self.program.windows()
            if any(role == 'alert' for role, _ in windows):
                raise AssertionError('%s answered "Video Request" with the message %r'
                                     % (self.label, self.program.answer_alert()))
            return CALL_TITLE in [title for _, title in windows]
        wait_until(answered, timeout, 'the call window of %s' % self.label)

    def alerts(self):
        return [title for role, title in self.program.windows() if role == 'alert']

    def titles(self):
        return [title for _, title in self.program.windows()]

    def window(self, title, timeout=ACTION_TIMEOUT):
        return self.program.window(title, timeout=timeout)

    def wait_gone(self, title, timeout=ACTION_TIMEOUT):
        def gone():
            self.program._check_alive()
            return title not in self.titles()
        wait_until(gone, timeout, 'the window %r of %s to go' % (title, self.label))

    def answer_call(self, button, timeout=ACTION_TIMEOUT):
        """Waits for the incoming-call prompt, checks its text, presses "Accept" or "Refuse"
        and waits until it is gone."""
        prompt = self.program.window(INCOMING_TITLE, role='dialog', timeout=timeout)
        if atspi.find(prompt, 'label', INCOMING_TEXT) is None:
            raise AssertionError('the prompt of %s does not say %r' % (self.label, INCOMING_TEXT))
        atspi.press(atspi.wait_find(prompt, 'push button', button))
        self.wait_gone(INCOMING_TITLE, timeout)

    # -- the call and chat windows ----------------------------------------------------------

    def control(self, window_title, name, role=None):
        """A control of one of parlex's windows, by its accessible name (or text)."""
        return atspi.wait_find(self.window(window_title), role, name)

    def meter(self, name):
        """The value of a level meter of the call window ('Progress1007' speaker, 'Progress1010'
        microphone)."""
        return atspi.value(self.control(CALL_TITLE, name))

    def x_window(self, title):
        return self.program.x_window(title)

    def chat_lines(self):
        """The message lines of the chat window, in order."""
        listbox = atspi.wait_find(self.chat_window(), None, 'List1017')
        return [atspi.name(item) for item in atspi.find_all(listbox, role='list item')]

    def chat_window(self, timeout=ACTION_TIMEOUT):
        """The chat window, whatever its caption says."""
        def found():
            for _, title in self.program.windows():
                if title == CHAT_TITLE or title.startswith(CHAT_TITLE_PREFIX):
                    return self.program.window(title)
            return None
        return wait_until(found, timeout, 'the chat window of %s' % self.label)

    def chat_status(self):
        return atspi.name(atspi.wait_find(self.chat_window(), 'label', None,
                                          predicate=lambda a: atspi.name(a) in (CHAT_IDLE, CHAT_TYPING)))


def started_pair(case):
    """Two workstations with a parlex each, started and showing their main dialogs: A
    ((研发部)甲, tone TONE_A) lists B and B ((市场部)乙, tone TONE_B) lists A. Returns (ws, a, b)."""
    ws = case.workstations()
    a = Parlex(case, ws.a, case.install(None), '(研发部)甲', [('市场部', '乙', ws.b.address)],
               ws.a.sound(TONE_A, logs_dir=case.artifacts))
    b = Parlex(case, ws.b, case.install(None), '(市场部)乙', [('研发部', '甲', ws.a.address)],
               ws.b.sound(TONE_B, logs_dir=case.artifacts))
    a.start()
    b.start()
    a.main()
    b.main()
    return ws, a, b


def wait_for_tone(listener, frequency, heard=True, timeout=MEDIA_TIMEOUT):
    """Waits until the listener's speaker carries the tone (heard) or no longer does.

    The tone has left only when no trace of it is audible for a whole second. A starved player
    (a loaded machine) plays the tone in fragments between gaps of silence, and such a second
    carries it in no block as most of the power though it still arrives: taken for silence, it
    would let a test go on while what it waits for has not reached the speaker yet."""
    shares = []

    def judged():
        if heard:
            shares.append(listener.sound.tone_share(frequency))
            return shares[-1] >= HEARD
        shares.append(listener.sound.tone_share(frequency, dominant=0.0))
        return shares[-1] == 0.0
    try:
        wait_until(judged, timeout, '%d Hz %s the speaker of %s' % (
            frequency, 'in' if heard else 'to leave', listener.label))
    except WaitTimeout as e:
        raise AssertionError('%s; shares of the tone per second: %s'
                             % (e, ', '.join('%.2f' % s for s in shares[-20:]))) from None
