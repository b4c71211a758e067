"""sipp as an independent SIP peer on a workstation: one call with a scenario of its own and a
time limit, so that a test can never hang on it."""

import os
import re
import subprocess

from .processes import WaitTimeout

# The scenario steps, kept once for these tests and the conference tests (tests/data/sipp).
_STEPS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data', 'sipp')
_PLACEHOLDER = re.compile(r'\{(\w+)\}')


def scenario_text(name, *steps):
    """A whole scenario of the files `steps`, each a (file name, values) pair: every "{name}" of
    a file becomes its value in one pass."""
    parts = []
    for file_name, values in steps:
        with open(os.path.join(_STEPS, file_name), encoding='utf-8') as f:
            parts.append(_PLACEHOLDER.sub(lambda m: str(values[m.group(1)]), f.read()))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<scenario name="%s">\n%s</scenario>\n'
            % (name, ''.join(parts)))


class SippCall:
    """A call from workstation (its address, local port) to target ("ip:port") that expects
    the final answer code. start() runs it in the background; wait() returns once it ended."""

    _count = 0

    def __init__(self, workstation, target, code, port=5070, limit=30):
        SippCall._count += 1
        self.folder = os.path.join(workstation.root, 'sipp-%d' % SippCall._count)
        os.makedirs(self.folder)
        self.workstation = workstation
        self.code = code
        self.limit = limit
        self.messages_path = os.path.join(self.folder, 'messages.log')
        scenario = os.path.join(self.folder, 'invite.xml')
        with open(scenario, 'w') as f:
            f.write(scenario_text('invite', ('invite.xml', {'code': code})))
        self.argv = ['sipp', '-sf', scenario, '-i', workstation.address, '-p', str(port),
                     '-m', '1', '-timeout', '%ds' % limit, '-timeout_error', '-nostdin',
                     '-trace_msg', '-message_file', self.messages_path, target]
        self.proc = None

    def start(self):
        log = open(os.path.join(self.folder, 'sipp.log'), 'wb')
        with log:
            self.proc = self.workstation.spawn(*self.argv, cwd=self.folder, stdout=log, stderr=log)
        return self

    def messages(self):
        try:
            with open(self.messages_path, 'rb') as f:
                return f.read().decode(errors='replace')
        except FileNotFoundError:
            return ''

    def wait(self):
        """Waits for sipp to end (it ends itself after its limit) and fails unless the call
        got the expected answer."""
        try:
            status = self.proc.wait(self.limit + 30)
        except subprocess.TimeoutExpired:
            raise WaitTimeout('sipp still runs after %d s' % (self.limit + 30)) from None
        if status != 0:
            raise AssertionError('sipp did not get %d (status %d); its messages:\n%s'
                                 % (self.code, status, self.messages()[-4000:]))


class SippServer(SippCall):
    """sipp listening on workstation's port for one INVITE, which it answers with code."""

    def __init__(self, workstation, code, port=5070, limit=30):
        super().__init__(workstation, None, code, port=port, limit=limit)
        self.port = port
        scenario = os.path.join(self.folder, 'answer.xml')
        with open(scenario, 'w') as f:
            f.write(scenario_text('answer', ('answer.xml', {'code': code})))
        self.argv = ['sipp', '-sf', scenario, '-i', workstation.address, '-p', str(port),
                     '-m', '1', '-timeout', '%ds' % limit, '-timeout_error', '-nostdin',
                     '-trace_msg', '-message_file', self.messages_path]


class SippMessage(SippCall):
    """One chat message from workstation to target ("ip:port") that expects the final answer
    code; its From is sipp's own address unless sender ("sip:user@host") says otherwise."""

    def __init__(self, workstation, target, body, code, sender=None, port=5070, limit=30):
        super().__init__(workstation, target, code, port=port, limit=limit)
        scenario = os.path.join(self.folder, 'message.xml')
        with open(scenario, 'w', encoding='utf-8') as f:
            f.write(scenario_text('message', ('message.xml', {
                'from': sender or 'sip:sipp@[local_ip]:[local_port]', 'step': 1,
                'content_type': 'text/plain;charset=UTF-8', 'body': body, 'code': code})))
        self.argv[self.argv.index('-sf') + 1] = scenario
