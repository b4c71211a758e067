"""The mail page as its user meets it: a received mail with an attachment is previewed, its
attachment list opened from "View Annex" and the file saved through the save dialog."""

import os
import sqlite3

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.velbo import Login, config

WINDOW_TIMEOUT = 30
# The web engine refuses to run as root with its sandbox.
ENGINE_ENV = {'QTWEBENGINE_DISABLE_SANDBOX': '1'}


class MailPageTest(DesktopTestCase):

    def test_a_received_mail_is_previewed_and_its_attachment_saved(self):
        installation = self.install(config('王小明', 'secret'))
        annex = installation.file('Data/mailbox/2026-12-16-1')
        os.makedirs(annex)
        with open(os.path.join(annex, '报告.txt'), 'wb') as f:
            f.write('季度报告'.encode('gbk'))
        with sqlite3.connect(installation.file('Data/tavdb.db')) as db:
            db.execute('insert into mail ("from", "to", subject, content, "date", size, attach) values (?, ?, ?, ?, ?, ?, ?)',
                       ('张三 <zhang@example.org>', 'me@example.org', '带附件的邮件', '你好，\r\n附件是报告。',
                        '12-16-2026 09:30:00', 3, annex))

        program = self.start(installation, env=ENGINE_ENV)
        main = Login(program).log_in('secret')
        atspi.press(atspi.wait_find(main, 'push button', 'Network', predicate=atspi.showing))
        atspi.press(atspi.wait_find(main, 'push button', 'Image16', predicate=atspi.showing))
        grid = atspi.wait_find(main, 'table', 'DBGrid10', predicate=atspi.showing)
        wait_until(lambda: any('带附件的邮件' in row for row in atspi.table_cells(grid)), WINDOW_TIMEOUT, 'the mail in the inbox')
        self.desktop.click(*atspi.centre(atspi.table_cell(grid, 0, 1)))
        annex_button = atspi.wait_find(main, 'push button', 'View Annex', predicate=atspi.showing)
        # The first preview marks the mail as read.
        wait_until(lambda: atspi.table_cells(grid)[0][0].strip() == '', WINDOW_TIMEOUT, 'the mail marked as read')
        self.screenshot('mail-page')

        atspi.press(annex_button)
        attachments = program.window('附件', role='dialog')
        item = atspi.wait_find(attachments, 'list item', '报告.txt')
        self.screenshot('attachments')
        target = os.path.join(self.artifacts, '保存的报告.txt')
        if os.path.exists(target):
            os.remove(target)
        atspi.press(atspi.wait_find(attachments, 'push button', '保存'))
        dialog = program.window('Save As', role='dialog')
        edit = atspi.wait_find(dialog, 'text', predicate=lambda a: 'editable' in atspi.states(a)
                               and atspi.showing(a) and atspi.name(a).startswith('File name'))
        atspi.set_text(edit, target)
        atspi.press(atspi.wait_find(dialog, 'push button', 'Save'))
        wait_until(lambda: os.path.exists(target) and open(target, 'rb').read() == '季度报告'.encode('gbk'),
                   WINDOW_TIMEOUT, 'the saved copy')
        self.assertTrue(item)
        atspi.press(atspi.wait_find(attachments, 'push button', '关闭'))
        wait_until(lambda: all(t != '附件' for _, t in program.windows()), WINDOW_TIMEOUT, 'the attachment list to close')

        # Opened from the grid: the mail window in reading mode, its text in the web view.
        self.desktop.click(*atspi.centre(atspi.table_cell(grid, 0, 1)), count=2)
        window = program.window('E-mail', role='dialog')
        reply = atspi.wait_find(window, 'push button', 'Reply')
        self.assertNotIn('enabled', atspi.states(atspi.wait_find(window, 'push button', 'Send')))
        self.assertIn('enabled', atspi.states(reply))
        self.screenshot('mail-window')
        atspi.press(atspi.wait_find(window, 'push button', 'Close'))
        wait_until(lambda: all(t != 'E-mail' for _, t in program.windows()), WINDOW_TIMEOUT, 'the mail window to close')

        atspi.press(atspi.wait_find(main, 'push button', 'Image48', predicate=atspi.showing))
        atspi.wait_find(main, 'push button', 'Began to send', predicate=atspi.showing)
        self.screenshot('mass-mail')
