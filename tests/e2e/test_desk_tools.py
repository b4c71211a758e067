"""The desk on the main window as a user meets it: the month calendar and the picture clock on the
top panel, and the paint tool opened from the "Utility" category."""

import unittest

from tavharness import DesktopTestCase, atspi
from tavharness.velbo import Login, config, showing_button


class DeskToolsTest(DesktopTestCase):

    def test_top_panel_controls_and_paint_tool(self):
        program = self.start(self.install(config('王小明', 'secret')))
        main = Login(program).log_in('secret')
        self.desktop.focus(program.x_window(main.name))
        self.screenshot('main-window')
        atspi.wait_find(main, 'push button', 'Last month')
        atspi.press(atspi.wait_find(main, 'push button', 'Next month'))
        self.screenshot('next-month')

        atspi.press(showing_button(main, 'Utility'))
        atspi.press(showing_button(main, 'Image12'))
        paint = program.window('Paint', role='dialog')
        for hint in ('Select', 'Line', 'Spray gun', 'Paint bucket', 'Zoom out', 'Insert picture'):
            atspi.wait_find(paint, 'push button', hint)
        self.screenshot('paint')


if __name__ == '__main__':
    unittest.main()
