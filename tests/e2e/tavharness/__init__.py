"""End-to-end harness: drives the built programs from outside, as a screen reader would.

    Desktop        Xvfb on a display of its own, a private session bus, the accessibility bus,
                   private XDG folders; xdotool keys, screenshots (desktop.py)
    Installation   a copy of build/dist with a given app/Config.ini (installation.py)
    Program        one run of velbo: start, stop, exit status, its windows (program.py)
    atspi          find windows and controls, read texts and message boxes, set texts, press
    Workstations   workstations in network namespaces of their own, one subnet (workstations.py)
    peer           tav_peer, a workstation's record exchange without windows: its lines, and
                   an office workstation that serves and sends on order (peer.py)
    SoundServer    a workstation's sound card: sine microphone, null-sink speaker (sound.py)
    parlex         parlex's texts, contact block and settings; one running parlex (parlex.py)
    SippCall       sipp as an independent SIP caller on a workstation; SippMessage, one chat
                   message (sipp.py)
    DesktopTestCase  the base of a test file: one desktop, per-test cleanup (case.py)
"""

from . import atspi
from .case import DesktopTestCase, shared_desktop
from .desktop import Desktop
from .installation import Installation, cipher, stored_password
from .processes import ACTION_TIMEOUT, EXIT_TIMEOUT, STARTUP_TIMEOUT, WaitTimeout, wait_until
from .program import Program
from .workstations import Workstations

__all__ = ['atspi', 'DesktopTestCase', 'shared_desktop', 'Desktop', 'Installation', 'cipher',
           'stored_password', 'Program', 'Workstations', 'wait_until', 'WaitTimeout',
           'ACTION_TIMEOUT', 'EXIT_TIMEOUT', 'STARTUP_TIMEOUT']
