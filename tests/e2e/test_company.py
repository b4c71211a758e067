"""A company of ten workstations, one day in miniature: each workstation a process of its own in
a network namespace of its own, all on one subnet, each with its own installation's database and
the whole staff in its directory. Every one sends leave applications and business trips to
several colleagues at once, neighbours to each other at the same moment; one workstation goes
down in the middle of the day, its colleagues' queues keep what was meant for it, and deliver it
when it is back. At the end every record is stored exactly once at each of its recipients with
its fields as they were sent, every queue is empty and every database is sound.

The workstations run tav_peer, velbo's record engine, receivers and peer check without its
windows, so that ten of them start in a moment on a small machine; one of the ten is velbo
itself, logged in with its windows, whose send pump (its interval shortened) sends its queue."""

import collections
import sqlite3
import unittest

from tavharness import DesktopTestCase, wait_until
from tavharness.peer import Office
from tavharness.velbo import Station, add_staff, database_integrity, database_rows, identity

STAFF = [('张三', '财务'), ('李四', 'IT'), ('王五', '销售'), ('赵六', '人事'), ('孙七', 'IT'),
         ('周八', '财务'), ('吴九', '销售'), ('郑十', '行政'), ('冯十一', '人事'), ('陈十二', '行政')]
# The workstation that goes down after the morning and comes back after the afternoon's runs.
DOWN = 6
# The workstation that runs velbo, and the interval of its send pump.
VELBO = 9
PUMP_MS = 1000
DAY = '2026-12-18'
PENDING_SEND = '待发送'
PENDING_APPROVAL = '待审批'
SENT = '已发送'
ARRIVED = '新'

# What each workstation queues: the record's table, its recipients, its send state. A recipient
# is an offset from the sender (of ten) or PARTNER, the other one of its pair (0 and 1, 2 and
# 3, ...): the day's first record goes to the partner first, whose first comes back at the same
# moment, so every pair sends across.
PARTNER = 'partner'
MORNING = [('T_leave', (PARTNER, 5, 3), PENDING_APPROVAL), ('T_evection', (3, 7, 2), PENDING_SEND),
           ('T_leave', (4, 6), PENDING_SEND), ('T_evection', (8, 1), PENDING_APPROVAL)]
AFTERNOON = [('T_leave', (2, 5), PENDING_SEND), ('T_evection', (9, 4), PENDING_APPROVAL)]

# The columns that travel, by table; the receiver adds the sender's address and the arrival state.
FIELDS = {
    'T_leave': ('kind', 'department', 'name', 'date', 'days', 'startdate', 'enddate', 'state',
                'checker', 'checked', 'description', 'MsgID'),
    'T_evection': ('department', 'name', 'date', 'days', 'state', 'checker', 'checked',
                   'description', 'report', 'MsgID'),
}

START_TIMEOUT = 60
SEND_TIMEOUT = 120

# A record as queued: `waits` when it names a colleague that was down at the time.
Record = collections.namedtuple('Record', 'sender recipients table row waits')


def long_text(what, sender, number):
    # The body carries what a line may not: separators, line breaks, and some length.
    return '%s %d/%d：事由；详见附件 | 第二行\r\n第三行;%s' % (what, sender, number, '假' * (300 + 40 * number))


class CompanyTest(DesktopTestCase):

    def setUp(self):
        super().setUp()
        self.ws = self.workstations(len(STAFF))
        directory = [(name, department, ws.address) for (name, department), ws in zip(STAFF, self.ws.members)]
        # velbo's installation comes with the station, with the directory in it.
        self.velbo = Station(self, self.ws.members[VELBO], *STAFF[VELBO], directory)
        self.installations = []
        for index in range(len(STAFF)):
            if index == VELBO:
                self.installations.append(self.velbo.installation)
                continue
            self.installations.append(self.install())
            add_staff(self.installations[-1], directory)
        self.records = []
        self.down = None
        self.logs = 0

    # -- the workstations ---------------------------------------------------------------------

    def start(self, index):
        self.logs += 1
        name, department = STAFF[index]
        log_path = '%s/%s-%d.log' % (self.artifacts, self.ws.members[index].letter, self.logs)
        with open(log_path, 'wb') as log:
            office = Office(self.ws.members[index], self.database(index), identity(name, department), log)
        return office

    def database(self, index):
        return self.installations[index].file('Data/tavdb.db')

    def run_sends(self, offices):
        """One send run on each of the offices (the tav_peers) at once, waited for to its end; after
        it each one's queue holds what waits for a colleague that is down, and nothing else. velbo
        sends at its pump's ticks meanwhile, and is waited for until its queue holds as much."""
        for office in offices:
            office.send()
        for office in offices:
            office.wait_sent(SEND_TIMEOUT)
        wait_until(lambda: self.queue_of(VELBO) == self.expected_queue(VELBO), SEND_TIMEOUT,
                   'the queue of velbo sent')
        for index, office in enumerate(self.offices):
            if office in offices:
                with self.subTest(queue_of=index):
                    self.assertEqual(self.queue_of(index), self.expected_queue(index))

    # -- the records --------------------------------------------------------------------------

    def queue(self, sender, plan):
        """Queues `plan` on the sender's database, as its dialogs do (its program may be running)."""
        db = sqlite3.connect(self.database(sender), timeout=30)
        try:
            with db:
                for table, offsets, sendstate in plan:
                    number = len(self.records)
                    recipients = [sender ^ 1 if offset == PARTNER else (sender + offset) % len(STAFF)
                                  for offset in offsets]
                    row = self.row(table, sender, recipients, sendstate, number)
                    row.update(sendto=';'.join(self.ws.members[r].address for r in recipients),
                               sendstate=sendstate)
                    columns = list(row)
                    db.execute('insert into %s (%s) values (%s)' % (
                        table, ','.join('"%s"' % c for c in columns), ','.join('?' * len(columns))),
                        [row[c] for c in columns])
                    self.records.append(Record(sender, recipients, table, row, self.down in recipients))
        finally:
            db.close()

    def row(self, table, sender, recipients, sendstate, number):
        name, department = STAFF[sender]
        approvers = [identity(*STAFF[r]) for r in recipients]
        row = {
            'department': department, 'name': name, 'date': DAY, 'days': 0.5 * (1 + number % 5),
            'state': 'Request approval' if sendstate == PENDING_APPROVAL else 'Signed',
            # Several approvers, of whom one has signed a record that goes out as sent.
            'checker': ';'.join(approvers),
            'checked': '' if sendstate == PENDING_APPROVAL else approvers[0],
            'description': long_text('申请', sender, number),
            'MsgID': '%s%d' % (DAY, 52000000 + number),
        }
        if table == 'T_leave':
            row.update(kind='Leave' if number % 2 else 'Overtime', startdate=DAY, enddate='2026-12-19')
        else:
            row.update(report=long_text('报告', sender, number))
        return row

    def expected_arrivals(self, receiver, table):
        return sorted(tuple(r.row[c] for c in FIELDS[table]) + (self.ws.members[r.sender].address, ARRIVED)
                      for r in self.records if r.table == table and receiver in r.recipients)

    def expected_queue(self, sender):
        """The sender's own records as queue_of() gives them once its runs have been: what waits
        for the colleague that is down keeps that address alone and its send state."""
        down = self.ws.members[self.down].address if self.down is not None else None
        return sorted((r.row['MsgID'], down, r.row['sendstate']) if down and r.waits else (r.row['MsgID'], '', SENT)
                      for r in self.records if r.sender == sender)

    def arrivals(self, receiver, table):
        name = STAFF[receiver][0]
        columns = ','.join('"%s"' % c for c in FIELDS[table] + ('Replyto', 'sendstate'))
        return sorted(database_rows(self.installations[receiver],
                                    'select %s from %s where name<>?' % (columns, table), (name,)))

    def queue_of(self, sender):
        """The sender's own records as (MsgID, sendto, sendstate), by MsgID."""
        name = STAFF[sender][0]
        return sorted(row for table in FIELDS for row in database_rows(
            self.installations[sender], 'select MsgID, sendto, sendstate from %s where name=?' % table, (name,)))

    # -- the day ------------------------------------------------------------------------------

    def test_a_day_of_ten_workstations_delivers_every_record_once(self):
        everyone = range(len(STAFF))
        for index in everyone:
            self.queue(index, MORNING)
        # The offices by workstation; velbo's place holds None.
        self.offices = [None if index == VELBO else self.start(index) for index in everyone]
        offices = [office for office in self.offices if office]
        self.velbo.start(env={'VELBO_TEST_SEND_PUMP_MS': str(PUMP_MS)})
        for office in offices:
            office.wait_listening(START_TIMEOUT)
        self.run_sends(offices)

        # One goes down; everyone queues the afternoon's records, some of them for it.
        self.offices[DOWN].kill()
        self.down = DOWN
        for index in everyone:
            self.queue(index, AFTERNOON)
        self.run_sends([office for office in offices if office is not self.offices[DOWN]])

        # It is back: its own queue goes, and its colleagues deliver what waited for it.
        self.offices[DOWN] = self.start(DOWN)
        self.down = None
        self.offices[DOWN].wait_listening(START_TIMEOUT)
        offices = [office for office in self.offices if office]
        self.run_sends(offices)
        self.screenshot('the-day-done')
        for index, office in enumerate(self.offices):
            with self.subTest(finished=index):
                self.assertEqual(office.finish() if office else self.velbo.program.end(), 0)

        for index in everyone:
            with self.subTest(workstation=index):
                self.assertEqual(database_integrity(self.installations[index]), [('ok',)])
                self.assertEqual(self.queue_of(index), self.expected_queue(index))
                for table in FIELDS:
                    self.assertEqual(self.arrivals(index, table), self.expected_arrivals(index, table))


if __name__ == '__main__':
    unittest.main()
