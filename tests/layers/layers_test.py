"""The layer check (tools/layers): the real tree keeps its table, and on small trees made here
each kind of crossing is found, at its file and line, while the includes the table lets through
pass."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SOURCE = os.environ.get('TAV_SOURCE_DIR') or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
QT_HEADERS = os.environ.get('TAV_QT_HEADERS', '')
CHECK = os.path.join(SOURCE, 'tools', 'layers')

TABLE = textwrap.dedent("""\
    widget-modules QtWidgets
    layer 0
    platform          engine
    layer 1
    platform/ui       widgets
    client/core       engine
    layer 2
    client/core/forms widgets
    client/mail       engine
    """)

# Every tree has these files; a case adds one include to one of them.
FILES = {
    'platform/db/Query.h': '#include <QString>\n',
    'platform/ansi/Ansi.h': '',
    'platform/ui/MessageBox.h': '#include <QWidget>\n#include "platform/db/Query.h"\n',
    'client/core/Config.h': '#include "platform/db/Query.h"\n#include "platform/ansi/Ansi.h"\n',
    'client/core/forms/TmainFrm.h': '#include <QMainWindow>\n#include <QtWidgets/QLabel>\n'
                                    '#include "client/core/Config.h"\n#include "platform/ui/MessageBox.h"\n',
    'client/mail/Pop3.cpp': '#include "client/core/Config.h"\n#include <QByteArray>\n',
}


def run_check(root, qt_headers):
    return subprocess.run([sys.executable, '-B', CHECK, '--root', root, '--qt-headers', qt_headers],
                          capture_output=True, text=True, timeout=60)


class PlantedTree(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.trees = 0
        # A Qt header folder of our own: the check knows a widget header by the module folder
        # that holds it.
        self.qt = os.path.join(self.dir.name, 'qt')
        for module, names in (('QtWidgets', ('QWidget', 'QPushButton', 'QMainWindow', 'QLabel')),
                              ('QtCore', ('QString', 'QByteArray')), ('QtGui', ('QPainter',))):
            os.makedirs(os.path.join(self.qt, module))
            for name in names:
                open(os.path.join(self.qt, module, name), 'w').close()

    def tearDown(self):
        self.dir.cleanup()

    def tree(self, table=TABLE, extra=None):
        """Makes a tree of its own from FILES and `extra` and runs the check over it."""
        self.trees += 1
        root = os.path.join(self.dir.name, 'tree%d' % self.trees)
        files = dict(FILES)
        for path, text in (extra or {}).items():
            files[path] = files.get(path, '') + text
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        os.makedirs(os.path.join(root, 'cmake'))
        with open(os.path.join(root, 'cmake', 'layers.txt'), 'w') as f:
            f.write(table)
        return run_check(root, self.qt)

    def test_the_planted_tree_without_a_crossing_passes(self):
        result = self.tree()
        self.assertEqual((result.returncode, result.stdout), (0, ''), result.stderr)

    def test_each_crossing_is_found_at_its_line(self):
        # (file, include added as its last line, what the report says)
        cases = [
            ('client/mail/Pop3.cpp', '#include <QPushButton>\n', 'includes a Qt widget header'),
            ('client/mail/Pop3.cpp', '#include <QtWidgets/QPushButton>\n', 'includes a Qt widget header'),
            ('platform/db/Query.h', '  #  include <QWidget>\n', 'includes a Qt widget header'),
            ('client/mail/Pop3.cpp', '#include "client/core/forms/TmainFrm.h"\n',
             'includes a header of a widgets folder (client/core/forms)'),
            ('client/core/Config.h', '#include "platform/ui/MessageBox.h"\n',
             'includes a header of a widgets folder (platform/ui)'),
            ('platform/db/Query.h', '#include "client/core/Config.h"\n', 'includes a higher layer: client/core'),
            ('platform/ui/MessageBox.h', '#include "client/core/forms/TmainFrm.h"\n',
             'includes a higher layer: client/core/forms'),
            ('client/core/forms/TmainFrm.h', '#include "client/mail/Pop3.cpp"\n',
             'another folder of its own layer 2'),
            ('client/mail/Pop3.cpp', '#include "client/core/Gone.h"\n', 'no such header in the tree'),
        ]
        for path, include, said in cases:
            with self.subTest(path=path, include=include.strip()):
                line = FILES[path].count('\n') + 1
                result = self.tree(extra={path: include})
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertEqual(len(result.stdout.splitlines()), 1, result.stdout)
                self.assertTrue(result.stdout.startswith('%s:%d: #include' % (path, line)), result.stdout)
                self.assertIn(said, result.stdout)

    def test_what_the_table_lets_through(self):
        # Other Qt modules in an engine, a lower layer two steps down, a folder under a line of
        # its own, a file of a folder without a line of its own counted with its parent.
        result = self.tree(extra={
            'client/mail/Pop3.cpp': '#include <QPainter>\n#include "platform/db/Query.h"\n',
            'client/mail/imap/Imap.h': '#include "client/mail/Pop3.cpp"\n#include "platform/ansi/Ansi.h"\n',
        })
        self.assertEqual((result.returncode, result.stdout), (0, ''), result.stderr)

    def test_a_folder_outside_the_table_fails(self):
        result = self.tree(extra={'conference/rtc/RtcClient.h': ''})
        self.assertEqual(result.returncode, 1)
        self.assertIn('conference/rtc/RtcClient.h: its folder has no line in the layer table', result.stdout)

    def test_an_allowance_lets_one_include_through_and_must_stay_in_use(self):
        planted = {'client/core/Config.h': '#include "platform/ui/MessageBox.h"\n'}
        allow = 'allow client/core/Config.h platform/ui/MessageBox.h  a reason\n'
        self.assertEqual(self.tree(TABLE + allow, planted).returncode, 0)
        unused = self.tree(TABLE + allow)
        self.assertEqual(unused.returncode, 1)
        self.assertIn('is used no more', unused.stdout)

    def test_a_table_it_cannot_read_is_refused(self):
        for table in (TABLE + 'client/web sideways\n', 'platform engine\n', TABLE + 'layer 1\n',
                      TABLE + 'layer 3\nplatform engine\n'):
            with self.subTest(table=table.splitlines()[-1]):
                result = self.tree(table)
                self.assertEqual(result.returncode, 2, result.stdout)
                self.assertIn('layers.txt', result.stderr)


@unittest.skipUnless(QT_HEADERS, 'TAV_QT_HEADERS names the Qt header folder (the build sets it)')
class RealTree(unittest.TestCase):
    def test_the_product_keeps_its_layer_table(self):
        result = run_check(SOURCE, QT_HEADERS)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == '__main__':
    unittest.main(verbosity=2)
