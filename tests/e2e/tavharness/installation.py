"""A private installation: a copy of the whole program folder the build laid out, with the
settings a test gives it."""

import os
import shutil

from . import leftovers, paths, processes

# app/Config.ini is written in the ANSI code page with Windows line ends, as velbo writes it.
ANSI = 'gbk'


def cipher(text):
    """The raw login-password cipher bytes of text, as velbo computes them."""
    return processes.run([paths.cipher_tool(), text]).stdout


def stored_password(text):
    """The value velbo itself stores for a login password (raw cipher bytes, or "hex:..."
    when a line cannot carry them)."""
    return processes.run([paths.cipher_tool(), '--stored', text]).stdout


def _line_safe(value):
    return not any(b in value for b in (b'\0', b'\r', b'\n'))


class Installation:
    """Copies build/dist (everything in it: program, database, skins, sounds) into a new folder.

    config: {section: {key: value}} written to app/Config.ini; a str value is written in the
    ANSI code page, a bytes value exactly (cipher bytes). None writes no Config.ini (and removes
    one that came with the program folder).
    """

    def __init__(self, config=None, parent=None, name='velbo'):
        self.root = leftovers.owned_dir('tav-install-', parent)
        self.path = os.path.join(self.root, name)
        shutil.copytree(paths.dist_dir(), self.path, symlinks=True)
        self.write_config(config)

    @property
    def executable(self):
        return os.path.join(self.path, 'velbo')

    @property
    def config_path(self):
        return os.path.join(self.path, 'app', 'Config.ini')

    def file(self, relative):
        """The absolute path of a file of the installation ('Data/tavdb.db', ...)."""
        return os.path.join(self.path, relative)

    def write_config(self, config):
        if config is None:
            if os.path.exists(self.config_path):
                os.remove(self.config_path)
            return
        out = bytearray()
        for section, keys in config.items():
            out += b'[' + section.encode(ANSI) + b']\r\n'
            for key, value in keys.items():
                raw = value if isinstance(value, bytes) else str(value).encode(ANSI)
                if not _line_safe(raw):
                    raise ValueError('%s/%s: %r cannot stand on one INI line; '
                                     'use stored_password()' % (section, key, raw))
                out += key.encode(ANSI) + b'=' + raw + b'\r\n'
        os.makedirs(os.path.dirname(self.config_path), exist_ok=True)
        with open(self.config_path, 'wb') as f:
            f.write(bytes(out))

    def read_config(self):
        """The bytes of app/Config.ini, or None when there is none."""
        try:
            with open(self.config_path, 'rb') as f:
                return f.read()
        except FileNotFoundError:
            return None

    def remove(self):
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)
            self.root = None
