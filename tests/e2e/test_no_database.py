"""A program folder without its database: velbo says so and ends before the login."""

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


if __name__ == '__main__':
    unittest.main()
