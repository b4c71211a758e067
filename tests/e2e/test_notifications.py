"""The queue counters and the notification panel as a user meets them: rows that wait in the
leave table are counted when the main window becomes active, "View the notification" shows the
panel, and its leave label opens the leave page with its own count."""

import sqlite3
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import MAIN_CAPTION, Login

LEAVE_ROWS = [('张三', '新'), ('李四', '新'), ('王五', '待发送'), ('赵六', '待审批'), ('钱七', '待通过'),
              ('孙八', '已发送')]


class NotificationsTest(DesktopTestCase):

    def test_activation_counts_the_queue_and_the_panel_opens_the_page(self):
        installation = self.install(None)
        with sqlite3.connect(installation.file('Data/tavdb.db')) as db:
            db.executemany('insert into T_leave (name, sendstate) values (?, ?)', LEAVE_ROWS)
        program = self.start(installation)
        main = Login(program).log_in('')
        # Without a window manager the test gives the main window the focus that activates it.
        self.desktop.focus(program.x_window(MAIN_CAPTION))

        panel_label = atspi.wait_find(main, 'label', '2 Overtime / Leave', timeout=60)
        page_label = atspi.wait_find(main, 'label', '2 received,   1 in the queue')
        self.assertFalse(atspi.showing(panel_label))  # the panel waits for a notification
        self.assertIsNotNone(atspi.find(main, 'label', '0 Work Plan'))

        atspi.press(atspi.wait_find(main, 'menu item', 'View the notification'))
        wait_until(lambda: atspi.showing(panel_label), 30, 'the notification panel')
        self.assertTrue(atspi.showing(atspi.find(main, 'label', 'Notification')))
        self.screenshot('notification-panel')

        # Labels have no action to call: a real mouse click.
        self.desktop.click(*atspi.centre(panel_label))
        wait_until(lambda: atspi.showing(page_label), 30, 'the leave page with its counter')
        self.assertTrue(atspi.showing(panel_label))
        self.screenshot('leave-page')


if __name__ == '__main__':
    unittest.main()
