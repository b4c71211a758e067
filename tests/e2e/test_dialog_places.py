"""Where the dialogs open once the user has moved the main window away from the middle of the
screen: "Short Message" and the leave dialog in the middle of the desktop, the finance voucher
and the wage record in the middle of the main window."""

import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.desktop import SCREEN_HEIGHT, SCREEN_WIDTH
from tavharness.velbo import MAIN_CAPTION, WINDOW_TIMEOUT, Login, config, showing_button

DESKTOP = 'the desktop'
MAIN_WINDOW = 'the main window'

# (category, launch entry, button, the dialog's title, where it opens)
DIALOGS = [
    ('Network', 'Image38', 'Write', 'Short Message', DESKTOP),
    ('Corporate Affairs', 'Image30', 'Leave', 'Apply', DESKTOP),
    ('Corporate Affairs', 'Image55', 'Add', 'Add', MAIN_WINDOW),
    ('Corporate Affairs', 'Image53', 'Wages', 'Wages', MAIN_WINDOW),
]


class DialogPlacesTest(DesktopTestCase):

    def geometry(self, window):
        """An X window's place and size on the screen (there is no window manager: no frame)."""
        out = self.desktop.x_command('xdotool', 'getwindowgeometry', '--shell', str(window)).stdout.decode()
        values = dict(line.split('=', 1) for line in out.split() if '=' in line)
        return tuple(int(values[k]) for k in ('X', 'Y', 'WIDTH', 'HEIGHT'))

    @staticmethod
    def middle(x, y, width, height):
        return (x + (width - 1) / 2, y + (height - 1) / 2)

    def test_dialogs_open_where_they_belong(self):
        program = self.start(self.install(config('王小明', 'secret', Department='财务部', Style='0')))
        main = Login(program).log_in('secret')
        window = program.x_window(MAIN_CAPTION)
        self.desktop.focus(window)

        # The user drags the main window into the top left corner.
        self.desktop.x_command('xdotool', 'windowmove', str(window), '0', '0')
        wait_until(lambda: atspi.extents(main)[:2] == (0, 0), WINDOW_TIMEOUT, 'the main window moved')
        places = {DESKTOP: self.middle(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
                  MAIN_WINDOW: self.middle(*self.geometry(window))}
        self.assertGreater(abs(places[DESKTOP][0] - places[MAIN_WINDOW][0]), 50)
        self.assertGreater(abs(places[DESKTOP][1] - places[MAIN_WINDOW][1]), 50)

        for category, entry, button, title, place in DIALOGS:
            with self.subTest(dialog=title):
                atspi.press(showing_button(main, category))
                atspi.press(showing_button(main, entry))
                atspi.press(showing_button(main, button))
                dialog = program.window(title, role='dialog')
                shown = program.x_window(title)
                # Laid out once it stays put between two reads.
                previous = [None]

                def settled():
                    now = self.geometry(shown)
                    still = now == previous[0]
                    previous[0] = now
                    return still and now

                box = wait_until(settled, WINDOW_TIMEOUT, 'the %r dialog in its place' % title)
                self.screenshot('dialog-%s' % title.replace(' ', '-').lower())
                middle = self.middle(*box)
                expected = places[place]
                self.assertLessEqual(abs(middle[0] - expected[0]), 1, (title, box, place))
                self.assertLessEqual(abs(middle[1] - expected[1]), 1, (title, box, place))
                atspi.press(atspi.wait_find(dialog, 'push button', 'Close'))
                wait_until(lambda: all(t != title for _, t in program.windows()), WINDOW_TIMEOUT,
                           'the %r dialog to close' % title)


if __name__ == '__main__':
    unittest.main()
