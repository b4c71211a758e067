"""Two parlex workstations call each other by IP, each with a sound card of its own (a sine for
the microphone, a null sink for the speaker) and the picture source for a camera: the callee's
prompt, a running call that carries sound both ways, busy while it runs, the caller ending it,
and refused calls that leave nobody busy."""

import shutil
import unittest

from tavharness import DesktopTestCase
from tavharness.parlex import (CALL_TITLE, INCOMING_TITLE, IN_PROGRESS, TITLE, TONE_A, TONE_B, started_pair,
                               wait_for_tone)
from tavharness.sipp import SippCall

SIP_PORT = 5060
# A hung-up call ends on the other side when its BYE arrives.
HANGUP_TIMEOUT = 60.0


class ParlexCallTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        if shutil.which('sipp') is None:
            self.skipTest('sipp (sip-tester) is not installed')
        self.ws, self.a, self.b = started_pair(self)
        # The first contact is the call target: A calls B by its IP.
        self.assertEqual(self.a.contact_entries(), ['(市场部)乙'])
        self.assertEqual(self.b.contact_entries(), ['(研发部)甲'])

    def wait_for_tone(self, listener, frequency, heard=True):
        wait_for_tone(listener, frequency, heard)

    def busy_from(self, workstation, callee):
        """A third caller (sipp on workstation) gets 486 from callee, which shows no prompt."""
        SippCall(workstation, '%s:%d' % (callee.workstation.address, SIP_PORT), 486).start().wait()
        self.assertNotIn(INCOMING_TITLE, callee.titles())

    def test_accepted_call_carries_sound_both_ways_until_the_caller_ends_it(self):
        a, b = self.a, self.b
        a.place_call()
        b.answer_call('Accept')
        b.window(CALL_TITLE)
        self.wait_for_tone(b, TONE_A)
        self.wait_for_tone(a, TONE_B)
        self.screenshot('call-running')

        # While it runs, a second call to either side is answered busy, and a second
        # "Video Request" is refused on the spot.
        self.busy_from(self.ws.a, b)
        self.busy_from(self.ws.b, a)
        a.press('Video Request')
        self.assertEqual(a.program.answer_alert(), IN_PROGRESS)
        self.assertEqual(b.alerts(), [])
        self.wait_for_tone(b, TONE_A)

        # The caller ends the call by ending parlex: the call ends on B too and its speaker
        # goes quiet.
        a.press('Exit')
        self.assertEqual(a.program.wait_exit(), 0)
        b.wait_gone(CALL_TITLE, HANGUP_TIMEOUT)
        self.wait_for_tone(b, TONE_A, heard=False)

        # B is free again: the next caller gets the prompt, not busy.
        caller = SippCall(self.ws.a, '%s:%d' % (b.workstation.address, SIP_PORT), 603).start()
        b.answer_call('Refuse')
        caller.wait()
        self.assertEqual(b.titles(), [TITLE])

    def test_refused_call_ends_on_the_caller_and_leaves_nobody_busy(self):
        a, b = self.a, self.b
        # Twice: a busy A would answer the second "Video Request" with a message instead of
        # calling, a busy B would decline it without a prompt.
        for _ in range(2):
            a.place_call()
            b.answer_call('Refuse')
            a.wait_gone(CALL_TITLE)
            self.assertEqual(a.alerts(), [])
            self.assertNotIn(CALL_TITLE, b.titles())

        # An incoming call to A after the refusals gets A's prompt too.
        caller = SippCall(self.ws.b, '%s:%d' % (a.workstation.address, SIP_PORT), 603).start()
        a.answer_call('Refuse')
        caller.wait()

        # And A's next call goes through.
        a.place_call()
        b.answer_call('Accept')
        b.window(CALL_TITLE)
        self.wait_for_tone(b, TONE_A)
        self.wait_for_tone(a, TONE_B)


if __name__ == '__main__':
    unittest.main()
