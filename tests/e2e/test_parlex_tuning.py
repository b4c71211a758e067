"""parlex's tuning wizard on a workstation with a sound card of its own (a sine for the
microphone, a null sink for the speaker) and the picture source for a camera, driven page by
page: the speaker test's tone reaches the speaker at the volume its slider sets, the microphone
meter follows the sine, the camera page opens and closes its preview; "Cancel" puts everything
back and "Finish" keeps the choice. The wizard opened again and again, each time to its camera
page, shows the picture each time, with and without a call, and the call's own picture comes
back to the call window."""

import os
import shutil
import unittest

from tavharness import DesktopTestCase, WaitTimeout, atspi, wait_until
from tavharness.parlex import CALL_TITLE, MEDIA_TIMEOUT, TONE_A, Parlex, started_pair
from tavharness.processes import ACTION_TIMEOUT
from tavharness.sound import SINK

from test_parlex_windows import STATIC_PICTURE, mean_colour


WIZARD_TITLE = 'Tuning Wizard'
# The speaker test's tone.
TEST_TONE = 1000


def wait_for_picture(case, window, name, what):
    """Waits until the middle of the area `name` of a window shows about the picture that the
    picture source sends, on the screen."""
    area = atspi.wait_find(window, None, name)
    expected = mean_colour(STATIC_PICTURE)
    seen = []

    def picture():
        x, y, w, h = atspi.extents(area)
        path = case.screenshot(name)
        seen.append(mean_colour(path, '%dx%d+%d+%d' % (w // 2, h // 2, x + w // 4, y + h // 4)))
        return all(abs(s - e) < 60 for s, e in zip(seen[-1], expected))
    try:
        wait_until(picture, MEDIA_TIMEOUT, what)
    except WaitTimeout as e:
        raise AssertionError('%s; seen %s, expected about %s' % (e, seen[-5:], expected)) from None


class ParlexTuningTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        self.ws = self.workstations()
        sound = self.ws.a.sound(TONE_A, logs_dir=self.artifacts)
        self.a = Parlex(self, self.ws.a, self.install(None), '(研发部)甲', [], sound).start()
        self.a.main()
        self.settings = os.path.join(self.ws.a.config_dir, 'parlex', 'rtc.conf')

    def sink_volume(self):
        """The speaker's volume on the sound server, in percent of its first channel."""
        out = self.a.sound.pactl('get-sink-volume', SINK)
        return int(out.split('/')[1].strip().rstrip('%'))

    def choice(self):
        """The devices the settings file holds, and whether the preview is kept on."""
        keys = ('device=', 'playback_dev_id=', 'capture_dev_id=', 'show_local=')
        with open(self.settings) as f:
            return sorted(line.strip() for line in f if line.startswith(keys))

    def open_wizard(self):
        self.a.press('Video-conditioning')
        return self.a.window(WIZARD_TITLE)

    def press(self, wizard, caption):
        atspi.press(atspi.wait_find(wizard, 'push button', caption))

    def test_pages_test_the_devices_and_cancel_changes_nothing_while_finish_keeps(self):
        a = self.a
        before = self.choice()
        self.assertIn('device=StaticImage: Static picture', before)
        wizard = self.open_wizard()
        self.press(wizard, 'Next >')

        # The speaker test: the tone reaches the speaker, and at the lowest volume it does not.
        slider = atspi.wait_find(wizard, None, 'SpeakerVolume')
        self.assertEqual(atspi.value(slider), 65535)
        shares = []

        def tone_heard():
            self.press(wizard, 'Test')
            shares.append(a.sound.tone_share(TEST_TONE))
            return shares[-1] >= 0.3
        wait_until(tone_heard, MEDIA_TIMEOUT, 'the test tone in the speaker (shares %s)' % shares)
        atspi.set_value(slider, 0)
        wait_until(lambda: self.sink_volume() == 0, ACTION_TIMEOUT, 'the speaker volume at 0')
        self.press(wizard, 'Test')
        self.assertEqual(a.sound.tone_share(TEST_TONE), 0.0)

        # The microphone meter follows the sine source.
        self.press(wizard, 'Next >')
        meter = atspi.wait_find(wizard, None, 'MicrophoneLevel')
        wait_until(lambda: atspi.value(meter) > 10, MEDIA_TIMEOUT, 'the microphone meter to move')

        # The camera page shows the picture source's picture.
        self.press(wizard, 'Next >')
        wait_for_picture(self, wizard, 'CameraPreview', 'the camera picture in the wizard')

        # "Cancel": the volume is back and nothing was chosen.
        self.press(wizard, 'Cancel')
        a.wait_gone(WIZARD_TITLE)
        wait_until(lambda: self.sink_volume() == 100, ACTION_TIMEOUT, 'the speaker volume back at 100 %')
        self.assertEqual(self.choice(), before)

        # "Finish" keeps the volume set and stores the devices chosen.
        wizard = self.open_wizard()
        self.press(wizard, 'Next >')
        atspi.set_value(atspi.wait_find(wizard, None, 'SpeakerVolume'), 65535 // 2)
        self.press(wizard, 'Finish')
        a.wait_gone(WIZARD_TITLE)
        wait_until(lambda: self.sink_volume() == 50, ACTION_TIMEOUT, 'the speaker volume kept at 50 %')
        # The engine writes its settings file when it likes; at the latest when parlex ends.
        self.assertEqual(a.program.end(), 0, a.program.output()[-4000:])
        self.assertEqual(self.choice(), before)



class ParlexTuningAgainTest(DesktopTestCase):
    """The camera page visited at each of many openings of the wizard: the preview starts,
    stops with its window and starts again in the next window."""

    OPENINGS = 5

    def setUp(self):
        super().setUp()
        if shutil.which('sipp') is None:
            self.skipTest('sipp (sip-tester) is not installed')
        self.ws, self.a, self.b = started_pair(self)

    def visit_camera_page(self, what):
        self.a.press('Video-conditioning')
        wizard = self.a.window(WIZARD_TITLE)
        # Page by page: a press that comes while the last one is still drawn is not a click.
        for shown in ('SpeakerVolume', 'MicrophoneLevel', 'CameraPreview'):
            atspi.press(atspi.wait_find(wizard, 'push button', 'Next >'))
            atspi.wait_find(wizard, None, shown, predicate=atspi.showing)
        wait_for_picture(self, wizard, 'CameraPreview', 'the camera picture in the wizard, ' + what)
        atspi.press(atspi.wait_find(wizard, 'push button', 'Cancel'))
        self.a.wait_gone(WIZARD_TITLE)

    def test_every_opening_shows_the_picture_with_and_without_a_call(self):
        a, b = self.a, self.b
        for opening in range(1, self.OPENINGS + 1):
            self.visit_camera_page('opening %d' % opening)

        a.place_call()
        b.answer_call('Accept')
        b.window(CALL_TITLE)
        call = a.window(CALL_TITLE)
        wait_for_picture(self, call, 'Video1033', "A's own picture in its call window")
        for opening in range(1, self.OPENINGS + 1):
            self.visit_camera_page('opening %d during the call' % opening)
            # The wizard gone, its picture is back in the call window.
            self.desktop.x_command('xdotool', 'windowraise', str(a.x_window(CALL_TITLE)))
            wait_for_picture(self, call, 'Video1033', "A's own picture back in its call window after opening %d"
                             % opening)

        atspi.press(a.control(CALL_TITLE, 'Disconnect', 'push button'))
        a.wait_gone(CALL_TITLE, MEDIA_TIMEOUT)
        # After the call, the wizard's preview starts on its own again.
        self.visit_camera_page('after the call')


if __name__ == '__main__':
    unittest.main()
