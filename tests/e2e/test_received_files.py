"""Files from a colleague never land where the programs read their own files: documents titled
"qt.conf" and "tavdb.db-journal" sent by a colleague's workstation (a peer in a network
namespace of its own, speaking the document command) land in Received/ of the program folder,
and velbo starts again afterwards with its database unchanged. Under an umask that lets
everybody read new files, everything velbo made in its program folder is its user's alone."""

import hashlib
import os
import sqlite3
import stat
import unittest

from tavharness import DesktopTestCase, atspi
from tavharness.processes import EXIT_TIMEOUT
from tavharness.velbo import COMMAND_PORT, Station, identity

USER, DEPARTMENT = '王小明', '技术部'
COLLEAGUE, COLLEAGUE_DEPARTMENT = '李四', '销售部'

# Qt reads qt.conf beside the program at every start: these paths would leave it without plugins.
QT_CONF = b'[Paths]\r\nPrefix=/nonexistent\r\nPlugins=/nonexistent/plugins\r\n'
# A journal beside the database is played back into it when the database next opens.
JOURNAL = b'\xd9\xd5\x05\xf9\x20\xa1\x63\xd7' + b'\x00' * 504

# One document as the colleague's velbo sends it: the line, the accepting reply, the endorsement,
# the trailer naming the file, the file's bytes, then the close. Prints the reply.
PEER = r'''
import socket, sys
host, port, line, desc, name, path = sys.argv[1:7]
data = open(path, "rb").read()
c = socket.create_connection((host, int(port)), timeout=60)
c.sendall(line.encode("gbk") + b"\r\n")
reply = c.makefile("rb").readline()
print(reply.decode("gbk").strip())
if reply.startswith(b"RpSendDoc;ret=1"):
    c.sendall(desc.encode("gbk") + b"OK;" + name.encode("gbk") + b"\r\n" + data)
c.shutdown(socket.SHUT_WR)
while c.recv(4096):
    pass
c.close()
'''


def tree(root):
    """Every file and folder below root: its path relative to root, its inode and its mode."""
    found = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            found[os.path.relpath(path, root)] = (st.st_ino, st.st_mode)
    return found


def database_digest(path):
    """A digest of everything the database holds."""
    db = sqlite3.connect('file:%s?mode=ro' % path, uri=True)
    try:
        return hashlib.sha256('\n'.join(db.iterdump()).encode()).hexdigest()
    finally:
        db.close()


class ReceivedFilesTest(DesktopTestCase):

    def exit(self, station):
        atspi.press(atspi.wait_find(station.main, 'push button', 'Exit'))
        self.assertEqual(station.program.wait_exit(EXIT_TIMEOUT), 0)

    def test_documents_named_like_the_programs_files_land_in_received(self):
        old_mask = os.umask(0o022)
        self.addCleanup(os.umask, old_mask)
        ws = self.workstations()
        station = Station(self, ws.a, USER, DEPARTMENT, [(COLLEAGUE, COLLEAGUE_DEPARTMENT, ws.b.address)])
        program_folder = station.installation.path
        before = tree(program_folder)
        station.start()

        sender = identity(COLLEAGUE, COLLEAGUE_DEPARTMENT)
        for number, (title, content) in enumerate([('qt.conf', QT_CONF), ('tavdb.db-journal', JOURNAL)]):
            source = os.path.join(ws.b.tmp_dir, 'document-%d' % number)
            with open(source, 'wb') as f:
                f.write(content)
            desc = '请阅'
            line = ';'.join(['SendDoc', sender, '发送', 'Notice', title, COLLEAGUE_DEPARTMENT, COLLEAGUE,
                             'Request approval', '', '', 'D-%d' % number, ws.b.address,
                             str(len(desc.encode('gbk')))])
            reply = ws.b.run('/usr/bin/python3', '-c', PEER, ws.a.address, str(COMMAND_PORT), line, desc, title,
                             source).stdout.decode().strip()
            self.assertEqual(reply, 'RpSendDoc;ret=1')

        received = os.path.join(program_folder, 'Received')
        rows = station.wait_records('T_doc', 'title, filepath', lambda rows: len(rows) == 2, 'both documents')
        self.assertEqual([(r['title'], r['filepath']) for r in rows],
                         [('qt.conf', os.path.join(received, 'qt.conf')),
                          ('tavdb.db-journal', os.path.join(received, 'tavdb.db-journal'))])
        for name, content in [('qt.conf', QT_CONF), ('tavdb.db-journal', JOURNAL)]:
            with open(os.path.join(received, name), 'rb') as f:
                self.assertEqual(f.read(), content)
        for own in ('', 'app', 'Data', 'skins'):
            for name in ('qt.conf', 'tavdb.db-journal'):
                self.assertFalse(os.path.exists(os.path.join(program_folder, own, name)), os.path.join(own, name))
        self.exit(station)

        # Everything velbo made, new or replaced, is its user's alone: folders 0700, files 0600.
        after = tree(program_folder)
        made = {path: mode for path, (inode, mode) in after.items() if before.get(path, (None,))[0] != inode}
        self.assertIn('Received', made)
        self.assertIn(os.path.join('Received', 'qt.conf'), made)
        for path, mode in sorted(made.items()):
            if stat.S_ISLNK(mode):
                continue
            want = 0o700 if stat.S_ISDIR(mode) else 0o600
            self.assertEqual(stat.S_IMODE(mode), want, '%s is %o' % (path, stat.S_IMODE(mode)))
        for folder in ('Data', os.path.join('Data', 'mailbox')):
            self.assertEqual(stat.S_IMODE(after[folder][1]), 0o700, folder)
        self.assertEqual(stat.S_IMODE(after[os.path.join('Data', 'tavdb.db')][1]), 0o600)

        # velbo starts again, and its database is what it was.
        database = station.installation.file('Data/tavdb.db')
        digest = database_digest(database)
        station.start()
        self.screenshot('started-again')
        self.exit(station)
        self.assertEqual(database_digest(database), digest)


if __name__ == '__main__':
    unittest.main()
