"""What velbo holds before anybody uses the web pages, the mail preview or the player: at the
login and in the main window it has mapped neither the web engine, nor a media backend, nor the
sound layer's libraries (Qt Multimedia, PulseAudio, and Qt Network beneath them), nor the print
preview's, nor the transfer module; the first opening of the browser page loads the web engine
module from the program folder, and the page shows its browser."""

import os

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import Login, config, showing_button

WINDOW_TIMEOUT = 60
ENGINE_ENV = {'QTWEBENGINE_DISABLE_SANDBOX': '1'}
# Libraries that only a used browser page, mail preview, player, reading aloud, update or mail
# connection may bring in.
ENGINE = 'libQt6WebEngineCore'
MODULE = 'libvelbo_web.so'
UNUSED = (ENGINE, MODULE, 'libgstreamer-1.0', 'libgstreamermediaplugin', 'libvelbo_net.so', 'libcurl',
          'libgmime', 'libvelbo_speech.so', 'libespeak-ng', 'libvelbo_sound.so', 'libQt6Multimedia',
          'libpulse', 'libQt6Network', 'libvelbo_print.so', 'libQt6PrintSupport')


def mapped(pid):
    """The file names of everything the process has mapped."""
    with open('/proc/%d/maps' % pid) as maps:
        return {os.path.basename(line.split()[-1]) for line in maps if '/' in line}


def holds(pid, prefix):
    return any(name.startswith(prefix) for name in mapped(pid))


class StartupTest(DesktopTestCase):

    def assert_nothing_unused(self, pid, when):
        for prefix in UNUSED:
            with self.subTest(when=when, library=prefix):
                self.assertFalse(holds(pid, prefix), '%s mapped %s' % (prefix, when))

    def test_the_engines_wait_for_their_first_use(self):
        installation = self.install(config('王小明', 'secret', Style='0', HomePage='about:blank'))
        program = self.start(installation, env=ENGINE_ENV)
        login = Login(program)
        self.assert_nothing_unused(program.pid, 'at the login')

        main = login.log_in('secret')
        self.desktop.focus(program.x_window(main.name))
        self.assert_nothing_unused(program.pid, 'in the main window')

        # The module is the one of this installation, beside its velbo.
        atspi.press(showing_button(main, 'Network'))
        atspi.press(showing_button(main, 'Image15'))
        atspi.wait_find(main, None, 'WebBrowser', predicate=atspi.showing, timeout=WINDOW_TIMEOUT)
        module = os.path.join(installation.path, 'lib', MODULE)
        wait_until(lambda: any(line.rstrip().endswith(' ' + module) for line in open('/proc/%d/maps' % program.pid)),
                   WINDOW_TIMEOUT, 'the web engine module of the installation to be loaded')
        self.assertTrue(holds(program.pid, ENGINE))
        self.screenshot('browser-page')
