"""A program folder without its database, or with one that cannot be used: velbo says why and ends
before the login, without writing a byte to the file."""

import os
import unittest

from tavharness import DesktopTestCase
from tavharness.velbo import LOGIN_TITLE, config


class NoDatabaseTest(DesktopTestCase):

    def test_missing_database_stops_the_start(self):
        installation = self.install(config('王小明', 'secret'))
        database = installation.file('Data/tavdb.db')
        os.remove(database)
        program = self.start(installation)
        program.alert()
        self.assertNotIn(LOGIN_TITLE, [title for _, title in program.windows()])
        self.screenshot('no-database')
        self.assertIn('Data/tavdb.db', program.answer_alert())
        titles_seen = program.titles_until_exit(60)
        self.assertNotEqual(program.returncode, 0)
        self.assertNotIn(LOGIN_TITLE, titles_seen)
        self.assertFalse(os.path.exists(database), 'the database file must never be created')

    def test_empty_database_is_named_and_left_as_it_was(self):
        installation = self.install(config('王小明', 'secret'))
        database = installation.file('Data/tavdb.db')
        open(database, 'wb').close()
        # The build's own open of the program folder's database may leave its shared-memory and
        # log files there; an emptied database has neither.
        for leftover in (database + '-wal', database + '-shm'):
            if os.path.exists(leftover):
                os.remove(leftover)
        program = self.start(installation)
        program.alert()
        self.screenshot('empty-database')
        message = program.answer_alert()
        self.assertIn('Data/tavdb.db', message)
        self.assertIn('the file is empty', message)
        program.titles_until_exit(60)
        self.assertNotEqual(program.returncode, 0)
        self.assertEqual(os.path.getsize(database), 0)
        folder = os.path.dirname(database)
        files = [f for f in os.listdir(folder) if os.path.isfile(os.path.join(folder, f))]
        self.assertEqual(files, ['tavdb.db'])   # no journal, no log beside it


if __name__ == '__main__':
    unittest.main()
