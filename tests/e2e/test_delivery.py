"""Delivered means stored, with two workstations in network namespaces of their own: one streams
leave applications to the other while the receiver, and then the sender, is killed at random
moments. At the end both databases are sound, and every application the sender shows as sent is
stored on the receiver exactly once.

The workstations run tav_peer, velbo's record engine and receivers without its windows: a
workstation killed thirty times must come back in a moment, which a program with windows and a
login does not."""

import os
import random
import sqlite3
import subprocess
import sys
import time
import unittest

from tavharness import DesktopTestCase, processes
from tavharness.peer import Lines, executable, kill

KILLS = 30
SENDER = '(财务)张三'
RECEIVER = '(IT)李四'
# Bounds of the waits for a workstation's state.
START_TIMEOUT = 60
DONE_TIMEOUT = 240
# A kill lands at a random moment within this long after its run began (a row takes 100 ms and
# more), so that it meets every step of an exchange.
KILL_SPREAD = 0.25


def integrity(path):
    db = sqlite3.connect(path)
    try:
        return db.execute('pragma integrity_check').fetchall()
    finally:
        db.close()


def rows(path, sql):
    uri = 'file:%s?mode=ro' % path
    db = sqlite3.connect(uri, uri=True, timeout=30)
    try:
        return db.execute(sql).fetchall()
    finally:
        db.close()


class DeliveryTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        self.ws = self.workstations()
        self.peer = executable()
        self.sender_db = self.install().file('Data/tavdb.db')
        self.receiver_db = self.install().file('Data/tavdb.db')
        seed = random.randrange(1 << 30)
        sys.stderr.write('%s: random seed %d\n' % (self.id(), seed))
        self.random = random.Random(seed)

    def log(self, name):
        """A file in the test's artifacts for a helper's standard error."""
        self.logs = getattr(self, 'logs', 0) + 1
        return open(os.path.join(self.artifacts, '%s-%d.log' % (name, self.logs)), 'wb')

    def serve(self):
        """The receiver on workstation b, once it takes connections."""
        b = self.ws.b
        with self.log('receiver') as err:
            proc = b.spawn(self.peer, 'serve', self.receiver_db, RECEIVER, b.address, stdout=subprocess.PIPE,
                           stderr=err)
        Lines(proc).wait_for('listening', 1, START_TIMEOUT, 'the receiver to listen')
        return proc

    def stream(self, count):
        """The sender on workstation a, queuing applications up to `count` as it goes."""
        a, b = self.ws.a, self.ws.b
        with self.log('sender') as err:
            proc = a.spawn(self.peer, 'stream', self.sender_db, SENDER, a.address, b.address, str(count),
                           stdout=subprocess.PIPE, stderr=err)
        return Lines(proc)

    def queued(self):
        return rows(self.sender_db, 'select count(*) from T_leave')[0][0]

    def kill_in_a_run(self, sender, proc, fresh=False):
        """Kills proc at a random moment of the sender's next send run; of a fresh sender, its
        first, which may have begun (or the sender even ended) before its lines are read."""
        runs = 0 if fresh else sender.poll().count('run')
        sender.wait_for('run', runs + 1, START_TIMEOUT, 'a send run')
        time.sleep(self.random.uniform(0, KILL_SPREAD))
        kill(proc)

    def finish(self):
        """The sender goes over its queue until nothing is pending, with the receiver up."""
        sender = self.stream(self.queued())
        sender.wait_for('done', 1, DONE_TIMEOUT, 'the queue sent')
        sender.proc.wait(processes.EXIT_TIMEOUT)

    def check(self, receiver):
        kill(receiver)
        self.assertEqual(integrity(self.sender_db), [('ok',)])
        self.assertEqual(integrity(self.receiver_db), [('ok',)])
        sent = rows(self.sender_db, "select MsgID from T_leave where sendstate='已发送' order by MsgID")
        stored = rows(self.receiver_db, 'select MsgID, count(*) from T_leave group by MsgID order by MsgID')
        self.assertEqual(stored, [(msgid, 1) for (msgid,) in sent])
        # Nothing was left behind: every application queued went.
        self.assertEqual(rows(self.sender_db, "select count(*) from T_leave where sendstate<>'已发送'"), [(0,)])
        self.assertGreaterEqual(len(sent), KILLS)

    def test_a_receiver_killed_at_random_moments_loses_nothing(self):
        sender = self.stream(1000000)
        for _ in range(KILLS):
            receiver = self.serve()
            self.kill_in_a_run(sender, receiver)
        receiver = self.serve()
        kill(sender.proc)
        self.finish()
        self.check(receiver)

    def test_a_sender_killed_in_its_send_run_loses_nothing(self):
        receiver = self.serve()
        for round in range(KILLS):
            sender = self.stream(2 * (round + 1))
            self.kill_in_a_run(sender, sender.proc, fresh=True)
        self.finish()
        self.check(receiver)


if __name__ == '__main__':
    unittest.main()
