"""Where the built programs and the test output are.

ctest passes TAV_DIST, TAV_CIPHER and TAV_E2E_ARTIFACTS (tests/e2e/CMakeLists.txt); run by hand,
the defaults point into <repository>/build.
"""

import os

_here = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.abspath(os.path.join(_here, '..', '..', '..'))
_build = os.path.join(REPOSITORY, 'build')


def dist_dir():
    """The program folder laid out by the build (velbo, app/, Data/, skins/ ...)."""
    path = os.environ.get('TAV_DIST') or os.path.join(_build, 'dist')
    if not os.path.isfile(os.path.join(path, 'velbo')):
        raise RuntimeError('no built program folder at %s: build the project first' % path)
    return path


def cipher_tool():
    path = os.environ.get('TAV_CIPHER') or os.path.join(_build, 'tests', 'e2e', 'tav_cipher')
    if not os.access(path, os.X_OK):
        raise RuntimeError('no tav_cipher at %s: build the project first' % path)
    return path


def artifacts_dir(name):
    """A folder for screenshots and program logs of one test; kept after the run."""
    root = os.environ.get('TAV_E2E_ARTIFACTS') or os.path.join(_build, 'tests', 'e2e', 'artifacts')
    path = os.path.join(root, name)
    os.makedirs(path, exist_ok=True)
    return path
