"""parlex's tuning wizard on a workstation with a sound card of its own (a sine for the
microphone, a null sink for the speaker) and the picture source for a camera, driven page by
page: the speaker test's tone reaches the speaker at the volume its slider sets, the microphone
meter follows the sine, the camera page opens and closes its preview; "Cancel" puts everything
back and "Finish" keeps the choice."""

import os
import unittest

from tavharness import DesktopTestCase, WaitTimeout, atspi, wait_until
from tavharness.parlex import MEDIA_TIMEOUT, TONE_A, Parlex
from tavharness.processes import ACTION_TIMEOUT
from tavharness.sound import SINK

from test_parlex_windows import STATIC_PICTURE, mean_colour


WIZARD_TITLE = 'Tuning Wizard'
# The speaker test's tone.
TEST_TONE = 1000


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
        area = atspi.wait_find(wizard, None, 'CameraPreview')
        expected = mean_colour(STATIC_PICTURE)
        seen = []

        def picture():
            x, y, w, h = atspi.extents(area)
            path = self.screenshot('camera-page')
            seen.append(mean_colour(path, '%dx%d+%d+%d' % (w // 2, h // 2, x + w // 4, y + h // 4)))
            return all(abs(s - e) < 60 for s, e in zip(seen[-1], expected))
        try:
            wait_until(picture, MEDIA_TIMEOUT, 'the camera picture in the wizard')
        except WaitTimeout as e:
            raise AssertionError('%s; seen %s, expected about %s' % (e, seen[-5:], expected)) from None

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


if __name__ == '__main__':
    unittest.main()
