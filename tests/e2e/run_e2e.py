"""Runs one end-to-end test file: `python3 run_e2e.py test_login`.

Exit status 0 when every test passed, 77 (ctest's skip code here) when all were skipped, 1 when
any failed.
"""

import os
import sys
import unittest

SKIPPED = 77


def main():
    if len(sys.argv) != 2:
        sys.stderr.write('usage: run_e2e.py TEST_MODULE\n')
        return 2
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    suite = unittest.defaultTestLoader.loadTestsFromName(sys.argv[1])
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stderr).run(suite)
    if not result.wasSuccessful():
        return 1
    ran = result.testsRun - sum(1 for test, _ in result.skipped if isinstance(test, unittest.TestCase))
    return SKIPPED if result.skipped and ran == 0 else 0


if __name__ == '__main__':
    sys.exit(main())
