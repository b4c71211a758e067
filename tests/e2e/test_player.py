"""The MP3 player as a user meets it: the page "MP3 Player" under "Utility" with the playlist from
the library, a generated MP3 with GBK lyrics beside it played into a sound server of the test's
own (through the installation's sound module), pause and resume heard at the speaker, and the
settings dialog "Play set"."""

import os
import re
import shutil
import sqlite3
import subprocess
import tempfile
import unittest

from tavharness import DesktopTestCase, atspi, wait_until
from tavharness.sound import SoundServer
from tavharness.velbo import MAIN_CAPTION, WINDOW_TIMEOUT, Login, config, showing_button

TONE = 880
MICROPHONE = 300
LYRICS = ['故乡的云', '第二行歌词', '第三行歌词']
TIME_TEXT = re.compile(r'^\d\d:\d\d:\d\d/\d\d:\d\d:\d\d$')


def make_song(folder):
    song = os.path.join(folder, 'song.mp3')
    subprocess.run('sox -n -r 44100 -c 1 -b 16 -t wav - synth 90 sine %d vol 0.5 | lame --quiet -b 64 - "%s"'
                   % (TONE, song), shell=True, check=True)
    lines = ['[ti:故乡]', '[00:00.00]' + LYRICS[0], '[00:03.00]' + LYRICS[1], '[00:06.00]' + LYRICS[2]]
    with open(os.path.join(folder, 'song.lrc'), 'wb') as f:
        f.write('\r\n'.join(lines).encode('gbk'))
    return song


class PlayerTest(DesktopTestCase):

    def test_playlist_playing_lyrics_and_settings(self):
        settings = config('王小明', 'secret', Style='0', CloseAD='0')
        settings['PlayKind'] = {'Audio': '.MP3;.WMA', 'Loop': '0', 'Repeat': '0'}
        installation = self.install(settings)
        music = installation.file('music')
        os.makedirs(music)
        make_song(music)
        db = sqlite3.connect(installation.file('Data/tavdb.db'))
        try:
            with db:
                db.execute('insert into doc (fname, path, kind, title) values (?, ?, ?, ?)',
                           ('song.mp3', music + '/', 'Music', '故乡-song.mp3'))
        finally:
            db.close()
        folder = tempfile.mkdtemp(prefix='tavplayer')
        self.addCleanup(shutil.rmtree, folder, True)
        speaker = SoundServer(os.path.join(folder, 'card'), MICROPHONE, logs_dir=self.artifacts).start()
        self.addCleanup(speaker.stop)
        program = self.start(installation, env=speaker.environment())
        main = Login(program).log_in('secret')
        self.desktop.focus(program.x_window(MAIN_CAPTION))

        atspi.press(showing_button(main, 'Utility'))
        atspi.press(showing_button(main, 'Image25'))
        grid = atspi.wait_find(main, 'table', 'DBGrid12', predicate=atspi.showing)
        wait_until(lambda: any('故乡-song.mp3' in row for row in atspi.table_cells(grid)), WINDOW_TIMEOUT,
                   'the playlist')
        atspi.wait_find(main, 'label', '00:00:00/00:00:00')
        self.screenshot('player-page')

        # Playing: the tone at the speaker, the lyrics' title and lines, the time text running.
        atspi.press(showing_button(main, 'Play'))
        atspi.wait_find(main, 'label', 'Title: 故乡')
        wait_until(lambda: speaker.tone_share(TONE) > 0.5, WINDOW_TIMEOUT, 'the song at the speaker')
        # It plays through the sound module of this installation, beside its velbo.
        module = os.path.join(installation.path, 'lib', 'libvelbo_sound.so')
        with open('/proc/%d/maps' % program.pid) as maps:
            self.assertTrue(any(line.rstrip().endswith(' ' + module) for line in maps))
        for line in LYRICS:
            atspi.wait_find(main, 'label', line)
        time_label = atspi.wait_find(main, 'label', predicate=lambda a: bool(TIME_TEXT.match(atspi.name(a))))
        wait_until(lambda: atspi.name(time_label).endswith('/00:01:30')
                   and not atspi.name(time_label).startswith('00:00:00'), WINDOW_TIMEOUT, 'the time text')
        self.screenshot('playing')

        # Paused, the speaker is quiet; resumed, the song goes on.
        atspi.press(showing_button(main, 'Pause'))
        wait_until(lambda: speaker.tone_share(TONE) < 0.1, WINDOW_TIMEOUT, 'silence while paused')
        held = atspi.name(time_label)
        self.assertLess(speaker.tone_share(TONE), 0.1)
        self.assertEqual(atspi.name(time_label), held)
        atspi.press(showing_button(main, 'Pause'))
        wait_until(lambda: speaker.tone_share(TONE) > 0.5, WINDOW_TIMEOUT, 'the song again')

        # The settings dialog shows the stored settings; "Cancel" leaves them.
        atspi.press(showing_button(main, 'Set'))
        dialog = program.window('Play set', role='dialog')
        atspi.wait_find(dialog, 'page tab', 'Audio settings')
        atspi.wait_find(dialog, 'check box', 'Loop')
        atspi.wait_find(dialog, 'label', 'The type of player')
        self.screenshot('play-set')
        atspi.press(atspi.wait_find(dialog, 'push button', 'Cancel'))
        wait_until(lambda: all(t != 'Play set' for _, t in program.windows()), WINDOW_TIMEOUT, 'the dialog to close')
        atspi.press(showing_button(main, 'Stop'))
        wait_until(lambda: speaker.tone_share(TONE) < 0.1, WINDOW_TIMEOUT, 'silence after stop')


if __name__ == '__main__':
    unittest.main()
