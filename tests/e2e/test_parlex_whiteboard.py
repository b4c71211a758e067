""""White Board" between two parlex workstations with a text chat open: opening it on A opens it on
B, a stroke drawn on A with the mouse appears on B at the same place, a second press opens no
second window, and the chat shows nothing of it."""

import subprocess
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.parlex import MEDIA_TIMEOUT, started_pair

TITLE = 'White Board'


def crop(path, box, out):
    x, y, w, h = box
    subprocess.run(['convert', path, '-crop', '%dx%d+%d+%d' % (w, h, x, y), '+repage', out], check=True)
    return out


def differing_pixels(first, second):
    """How many pixels of two same-sized images differ by more than a little."""
    result = subprocess.run(['compare', '-metric', 'AE', '-fuzz', '20%', first, second, 'null:'],
                            capture_output=True)
    return int(float(result.stderr.decode().split()[0]))


def dark_pixels(path):
    """How many pixels of an image are darker than mid grey."""
    out = subprocess.run(['convert', path, '-colorspace', 'Gray', '-threshold', '50%', '-negate',
                          '-format', '%[fx:mean*w*h]', 'info:'], check=True, capture_output=True).stdout
    return int(float(out.decode()))


class ParlexWhiteBoardTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        self.ws, self.a, self.b = started_pair(self)

    def canvas_picture(self, side, name):
        """A picture of the side's whiteboard canvas on screen."""
        box = atspi.extents(side.control(TITLE, 'Canvas'))
        shot = self.screenshot(name)
        return crop(shot, box, shot.replace('.png', '-canvas.png'))

    def test_a_stroke_drawn_on_one_side_appears_on_the_other(self):
        a, b = self.a, self.b
        a.press('Text chat')
        a.chat_window()
        a.press('White Board')
        a.window(TITLE)
        b.window(TITLE, timeout=MEDIA_TIMEOUT)
        # The two whiteboards side by side on the one screen.
        self.desktop.x_command('xdotool', 'windowmove', '--sync', str(a.x_window(TITLE)), '0', '0')
        self.desktop.x_command('xdotool', 'windowmove', '--sync', str(b.x_window(TITLE)), '0', '500')

        # A stroke with the real mouse on A's canvas.
        x, y, w, h = atspi.extents(a.control(TITLE, 'Canvas'))
        points = [(x + w // 4, y + h // 4), (x + w // 2, y + h // 2), (x + 3 * w // 4, y + h // 3)]
        self.desktop.x_command('xdotool', 'mousemove', '--sync', str(points[0][0]), str(points[0][1]),
                               'mousedown', '1')
        for px, py in points[1:]:
            for step in range(1, 11):
                self.desktop.x_command('xdotool', 'mousemove', '--sync',
                                       str(points[0][0] + (px - points[0][0]) * step // 10),
                                       str(points[0][1] + (py - points[0][1]) * step // 10))
            points[0] = (px, py)
        self.desktop.x_command('xdotool', 'mouseup', '1')

        drawn = self.canvas_picture(a, 'a')
        self.assertGreater(dark_pixels(drawn), 100)
        seen = []

        def same_on_b():
            seen.append(differing_pixels(drawn, self.canvas_picture(b, 'b')))
            return seen[-1] < 50
        wait_until(same_on_b, MEDIA_TIMEOUT, "A's stroke on B's whiteboard (differing pixels %s)" % seen)

        # A second press shows the open one: still one whiteboard on each side.
        a.press('White Board')
        wait_until(lambda: a.titles().count(TITLE) == 1, 5, 'one whiteboard on A')
        self.assertEqual(len(self.desktop.x_windows(TITLE, a.program.pid)), 1)
        self.assertEqual(b.titles().count(TITLE), 1)

        # The chat shows nothing of the drawing: A's chat is empty and B opened none.
        self.assertEqual(a.chat_lines(), [])
        self.assertFalse(any(t.startswith('Chat with') or t == 'Text chat' for t in b.titles()))


if __name__ == '__main__':
    unittest.main()
