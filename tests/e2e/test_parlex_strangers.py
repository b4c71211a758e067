"""parlex takes calls and chat messages only from the addresses of its contact list, and shows
a message under the colleague it came from, whatever its From says. Three workstations: A runs
parlex and lists B; C is nobody's address; both B and C are independent SIP peers (sipp)."""

import shutil
import unittest

from tavharness import ACTION_TIMEOUT, DesktopTestCase, wait_until
from tavharness.parlex import CHAT_TITLE_PREFIX, INCOMING_TITLE, TITLE, TONE_A, Parlex
from tavharness.sipp import SippCall, SippMessage

SIP_PORT = 5060
# A listed colleague whose workstation is not on the network: B writes under its address.
ABSENT = '10.231.0.9'


class ParlexStrangersTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        if shutil.which('sipp') is None:
            self.skipTest('sipp (sip-tester) is not installed')
        self.ws = self.workstations(3)
        ws = self.ws
        self.a = Parlex(self, ws.a, self.install(None), '(研发部)甲',
                        [('市场部', '乙', ws.b.address), ('人事部', '丁', ABSENT)],
                        ws.a.sound(TONE_A, logs_dir=self.artifacts)).start()
        self.assertEqual(self.a.contact_entries(), ['(市场部)乙', '(人事部)丁'])
        self.target = '%s:%d' % (ws.a.address, SIP_PORT)

    def test_strangers_are_declined_unseen_and_a_message_shows_under_its_sender(self):
        a, ws = self.a, self.ws
        # C is not listed: its call and its message, which claims to come from B, are declined,
        # and A shows nothing of them.
        SippCall(ws.c, self.target, 603).start().wait()
        SippMessage(ws.c, self.target, '(市场部)乙;from outside', 603,
                    sender='sip:sipp@%s' % ws.b.address).start().wait()
        self.assertEqual(a.titles(), [TITLE])
        self.assertNotIn(INCOMING_TITLE, a.titles())

        # B writes with a From that names 丁's address: the message shows under B.
        SippMessage(ws.b, self.target, '(人事部)丁;hello', 200, sender='sip:parlex@%s' % ABSENT).start().wait()
        a.chat_window()
        wait_until(lambda: len(a.chat_lines()) >= 3, ACTION_TIMEOUT, 'the message in the chat window of A')
        lines = a.chat_lines()
        self.screenshot('chat-from-b')
        self.assertEqual(len(lines), 3, lines)
        self.assertTrue(lines[0].endswith('  (市场部)乙 said:'), lines)
        self.assertEqual(lines[1:], ['   hello', ''])
        self.assertIn(CHAT_TITLE_PREFIX + '(市场部)乙', a.titles())


if __name__ == '__main__':
    unittest.main()
