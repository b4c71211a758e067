"""The call and chat windows of two parlex workstations, each with a sound card of its own (a
sine for the microphone, a null sink for the speaker) and the picture source for a camera: the
far side's picture, the level meters with mute, the speaker volume applied when the slider is let
go, "Disconnect", and a Chinese chat with the typing notice both ways. Then "Send a request" calls
a typed address that an independent SIP peer answers."""

import shutil
import subprocess
import unittest

from tavharness import DesktopTestCase, WaitTimeout, atspi, wait_until
from tavharness.parlex import (ADDRESS_TITLE, CALL_TITLE, CHAT_IDLE, CHAT_TYPING, MEDIA_TIMEOUT, TONE_A, Parlex,
                               started_pair, wait_for_tone)
from tavharness.processes import ACTION_TIMEOUT
from tavharness.sipp import SippServer
from tavharness.sound import SINK, SOURCE

# The picture the engine's picture source sends.
STATIC_PICTURE = '/usr/share/mediastreamer2/images/nowebcamCIF.jpg'


def mean_colour(path, crop=None):
    """The mean (r, g, b) of an image, or of a crop 'WxH+X+Y' of it, 0..255."""
    argv = ['convert', path]
    if crop:
        argv += ['-crop', crop, '+repage']
    argv += ['-resize', '1x1!', '-depth', '8', 'txt:-']
    out = subprocess.run(argv, check=True, capture_output=True).stdout.decode()
    values = out.splitlines()[-1].split('(')[1].split(')')[0].split(',')
    return tuple(float(v) for v in values[:3])


class ParlexWindowsTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        if shutil.which('sipp') is None:
            self.skipTest('sipp (sip-tester) is not installed')
        self.ws, self.a, self.b = started_pair(self)

    def wait_for_tone(self, listener, frequency, heard=True):
        wait_for_tone(listener, frequency, heard)

    def wait_meter(self, side, name, condition, what):
        values = []

        def judged():
            values.append(side.meter(name))
            return condition(values[-1])
        try:
            wait_until(judged, MEDIA_TIMEOUT, what)
        except WaitTimeout as e:
            raise AssertionError('%s; the meter read %s' % (e, values[-20:])) from None

    def area_picture(self, side, name, area='Video1032'):
        """Raises the side's call window and returns the mean colour of the middle of one of its
        video areas on screen (Video1032 the far side's picture, Video1033 the local one)."""
        window = side.x_window(CALL_TITLE)
        self.desktop.x_command('xdotool', 'windowraise', str(window))
        x, y, w, h = atspi.extents(side.control(CALL_TITLE, area))
        path = self.screenshot(name)
        return mean_colour(path, '%dx%d+%d+%d' % (w // 2, h // 2, x + w // 4, y + h // 4))

    def wait_picture(self, side, area, what, whole=True):
        """Waits until the area shows about the picture that the picture source sends: its middle
        (whole), or a part of it (the engine may draw a larger picture than its area, so that the
        middle shows only a part of it: neither black nor the window's background)."""
        expected = mean_colour(STATIC_PICTURE)
        seen = []

        def picture_shown():
            seen.append(self.area_picture(side, '%s-%s' % (side.workstation.netns, area), area))
            return all(abs(s - e) < (40 if whole else 60) for s, e in zip(seen[-1], expected))
        try:
            wait_until(picture_shown, MEDIA_TIMEOUT, what)
        except WaitTimeout as e:
            raise AssertionError('%s; mean colours seen %s, expected about %s' % (e, seen[-5:], expected)) from None

    def test_call_window_shows_the_picture_meters_mute_volume_and_disconnect(self):
        a, b = self.a, self.b
        a.place_call()
        b.answer_call('Accept')
        b.window(CALL_TITLE)
        self.wait_for_tone(b, TONE_A)

        # B's window shows A's picture: not black, and roughly the picture the source sends; each
        # side's "Local" area shows what its own camera sends, inside the call window.
        self.wait_picture(b, 'Video1032', "A's picture in B's call window")
        self.wait_picture(b, 'Video1033', "B's own picture in its call window", whole=False)
        self.wait_picture(a, 'Video1033', "A's own picture in its call window", whole=False)
        self.wait_picture(a, 'Video1032', "B's picture in A's call window", whole=False)

        # B's speaker meter moves with A's sine and falls to silence when A mutes its microphone.
        self.wait_meter(b, 'Progress1007', lambda v: v > 10, "B's speaker meter to move")
        self.wait_meter(a, 'Progress1010', lambda v: v > 10, "A's microphone meter to move")
        atspi.do_action(a.control(CALL_TITLE, 'Check1014'), 'Toggle')
        self.wait_meter(b, 'Progress1007', lambda v: v == 0, "B's speaker meter to fall when A mutes")
        self.wait_meter(a, 'Progress1010', lambda v: v == 0, "A's microphone meter to fall when muted")
        self.wait_for_tone(b, TONE_A, heard=False)
        self.screenshot('muted')

        # The speaker slider set to its lowest and let go silences B's speaker, though A's
        # microphone carries its tone again.
        atspi.do_action(a.control(CALL_TITLE, 'Check1014'), 'Toggle')
        self.wait_for_tone(b, TONE_A)
        slider = b.control(CALL_TITLE, 'Slider1011')
        x, y, w, h = atspi.extents(slider)
        window = b.x_window(CALL_TITLE)
        self.desktop.x_command('xdotool', 'windowraise', str(window))
        # The handle's middle, which stays a few pixels inside the groove at either end.
        handle = x + min(w - 6, max(6, int(w * atspi.value(slider) / 65535)))
        self.desktop.x_command('xdotool', 'mousemove', '--sync', str(handle), str(y + h // 2),
                               'mousedown', '1', 'mousemove', '--sync', str(x - 20), str(y + h // 2),
                               'mouseup', '1')
        wait_until(lambda: atspi.value(slider) == 0, 10, "B's speaker slider at its lowest")
        self.wait_for_tone(b, TONE_A, heard=False)

        # "Disconnect" on B ends the call on both sides.
        atspi.press(b.control(CALL_TITLE, 'Disconnect', 'push button'))
        b.wait_gone(CALL_TITLE)
        a.wait_gone(CALL_TITLE, MEDIA_TIMEOUT)
        self.assertEqual(a.alerts(), [])
        # Nobody is left busy: a new call goes through.
        a.place_call()
        b.answer_call('Refuse')
        a.wait_gone(CALL_TITLE, MEDIA_TIMEOUT)

    def test_volumes_and_devices_changed_on_the_sound_server_reach_the_call_window(self):
        a, b = self.a, self.b
        a.place_call()
        b.answer_call('Accept')
        speaker = b.control(CALL_TITLE, 'Slider1011')
        microphone = b.control(CALL_TITLE, 'Slider1012')
        # The sliders stand at the server's volumes of the devices in use (100 % at the start).
        wait_until(lambda: atspi.value(speaker) == 65535, MEDIA_TIMEOUT, "B's speaker slider at the sink's volume")

        # A volume set outside parlex moves the slider of its own device only.
        b.sound.pactl('set-sink-volume', SINK, '25%')
        wait_until(lambda: abs(atspi.value(speaker) - 65535 // 4) <= 1, ACTION_TIMEOUT, "B's speaker slider at 25 %")
        self.assertEqual(atspi.value(microphone), 65535)
        b.sound.pactl('set-source-volume', SOURCE, '50%')
        wait_until(lambda: abs(atspi.value(microphone) - 65535 // 2) <= 1, ACTION_TIMEOUT,
                   "B's microphone slider at 50 %")

        # A sink that appears and becomes the one in use: the controls show its volume.
        b.sound.pactl('load-module', 'module-null-sink', 'sink_name=tavheadset')
        b.sound.pactl('set-sink-volume', 'tavheadset', '75%')
        b.sound.pactl('set-default-sink', 'tavheadset')
        wait_until(lambda: abs(atspi.value(speaker) - 65535 * 3 // 4) <= 1, ACTION_TIMEOUT,
                   "B's speaker slider at the new sink's volume")
        self.screenshot('devices-changed')

    def test_chat_in_chinese_with_the_typing_notice(self):
        a, b = self.a, self.b
        a.press('Text chat')
        chat_a = a.chat_window()
        self.assertEqual(atspi.name(chat_a), 'Chat with (市场部)乙')

        # While A types, B's chat opens and says so; a few seconds after A stops it no longer does.
        atspi.set_text(atspi.wait_find(chat_a, None, 'Edit1018'), '你好，乙；明天开会')
        wait_until(lambda: b.chat_status() == CHAT_TYPING, MEDIA_TIMEOUT, "B's typing notice")
        self.assertEqual(atspi.name(b.chat_window()), 'Chat with (研发部)甲')
        self.screenshot('typing')
        wait_until(lambda: b.chat_status() == CHAT_IDLE, MEDIA_TIMEOUT, "B's typing notice to go")

        atspi.press(atspi.wait_find(chat_a, 'push button', 'Send'))
        wait_until(lambda: len(b.chat_lines()) == 3, MEDIA_TIMEOUT, "A's message on B")
        lines = b.chat_lines()
        self.assertRegex(lines[0], r'^\d\d:\d\d:\d\d  \(研发部\)甲 said:$')
        self.assertEqual(lines[1:], ['   你好，乙；明天开会', ''])
        own = a.chat_lines()
        self.assertRegex(own[0], r'^\d\d:\d\d:\d\d  I said:$')
        self.assertEqual(own[1:], ['   你好，乙；明天开会', ''])

        # B answers; the answer reaches A, whose chat shows it the same way.
        chat_b = b.chat_window()
        atspi.set_text(atspi.wait_find(chat_b, None, 'Edit1018'), '收到')
        atspi.press(atspi.wait_find(chat_b, 'push button', 'Send'))
        wait_until(lambda: len(a.chat_lines()) == 6, MEDIA_TIMEOUT, "B's answer on A")
        self.assertRegex(a.chat_lines()[3], r'^\d\d:\d\d:\d\d  \(市场部\)乙 said:$')
        self.assertEqual(a.chat_lines()[4], '   收到')
        self.screenshot('chat')

    def test_send_a_request_calls_the_typed_address(self):
        # A parlex without contacts asks for the address; a SIP peer there sees the INVITE.
        c = Parlex(self, self.ws.a, self.install(None), '(研发部)丙', [], self.a.sound)
        self.a.press('Exit')
        self.a.program.wait_exit()
        c.start()
        c.main()
        server = SippServer(self.ws.b, 603).start()
        c.press('Video Request')
        prompt = c.window(ADDRESS_TITLE)
        atspi.set_text(atspi.wait_find(prompt, None, 'Edit1006'), '%s:%d' % (self.ws.b.address, server.port))
        atspi.press(atspi.wait_find(prompt, 'push button', 'OK'))
        server.wait()
        self.assertIn('INVITE sip:', server.messages())
        c.wait_gone(CALL_TITLE, MEDIA_TIMEOUT)
        self.assertEqual(c.alerts(), [])


if __name__ == '__main__':
    unittest.main()
