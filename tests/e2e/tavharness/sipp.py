"""sipp as an independent SIP peer on a workstation: one call with a scenario of its own and a
time limit, so that a test can never hang on it."""

import os
import subprocess

from .processes import WaitTimeout

# INVITE with an audio offer, expecting the final answer {code}, then its ACK.
_INVITE = """<?xml version="1.0" encoding="UTF-8"?>
<scenario name="invite">
  <send retrans="500"><![CDATA[
INVITE sip:parlex@[remote_ip]:[remote_port] SIP/2.0
Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
From: "sipp" <sip:sipp@[local_ip]:[local_port]>;tag=[pid]SIPpTag00[call_number]
To: <sip:parlex@[remote_ip]:[remote_port]>
Call-ID: [call_id]
CSeq: 1 INVITE
Contact: sip:sipp@[local_ip]:[local_port]
Max-Forwards: 70
Content-Type: application/sdp
Content-Length: [len]

v=0
o=user1 53655765 2353687637 IN IP[local_ip_type] [local_ip]
s=-
c=IN IP[media_ip_type] [media_ip]
t=0 0
m=audio [media_port] RTP/AVP 0
a=rtpmap:0 PCMU/8000
]]></send>
  <recv response="100" optional="true"/>
  <recv response="180" optional="true"/>
  <recv response="{code}"/>
  <send><![CDATA[
ACK sip:parlex@[remote_ip]:[remote_port] SIP/2.0
Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
From: "sipp" <sip:sipp@[local_ip]:[local_port]>;tag=[pid]SIPpTag00[call_number]
To: <sip:parlex@[remote_ip]:[remote_port]>[peer_tag_param]
Call-ID: [call_id]
CSeq: 1 ACK
Max-Forwards: 70
Content-Length: 0

]]></send>
</scenario>
"""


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
            f.write(_INVITE.format(code=code))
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


# Answers one INVITE with the final answer {code} and waits for its ACK.
_ANSWER = """<?xml version="1.0" encoding="UTF-8"?>
<scenario name="answer">
  <recv request="INVITE" crlf="true"/>
  <send><![CDATA[
SIP/2.0 {code} Answer
[last_Via:]
[last_From:]
[last_To:];tag=[pid]SIPpTag01[call_number]
[last_Call-ID:]
[last_CSeq:]
Contact: <sip:[local_ip]:[local_port];transport=[transport]>
Content-Length: 0

]]></send>
  <recv request="ACK"/>
</scenario>
"""


class SippServer(SippCall):
    """sipp listening on workstation's port for one INVITE, which it answers with code."""

    def __init__(self, workstation, code, port=5070, limit=30):
        super().__init__(workstation, None, code, port=port, limit=limit)
        self.port = port
        scenario = os.path.join(self.folder, 'answer.xml')
        with open(scenario, 'w') as f:
            f.write(_ANSWER.format(code=code))
        self.argv = ['sipp', '-sf', scenario, '-i', workstation.address, '-p', str(port),
                     '-m', '1', '-timeout', '%ds' % limit, '-timeout_error', '-nostdin',
                     '-trace_msg', '-message_file', self.messages_path]


# One SIP MESSAGE with a UTF-8 text body from the From {sender}, expecting the final answer {code}.
_MESSAGE = """<?xml version="1.0" encoding="UTF-8"?>
<scenario name="message">
  <send retrans="500"><![CDATA[
MESSAGE sip:parlex@[remote_ip]:[remote_port] SIP/2.0
Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=[branch]
From: <{sender}>;tag=[pid]m[call_number]
To: <sip:parlex@[remote_ip]:[remote_port]>
Call-ID: [call_id]
CSeq: 1 MESSAGE
Max-Forwards: 70
Content-Type: text/plain;charset=UTF-8
Content-Length: [len]

{body}]]></send>
  <recv response="{code}"/>
</scenario>
"""


class SippMessage(SippCall):
    """One chat message from workstation to target ("ip:port") that expects the final answer
    code; its From is sipp's own address unless sender ("sip:user@host") says otherwise."""

    def __init__(self, workstation, target, body, code, sender=None, port=5070, limit=30):
        super().__init__(workstation, target, code, port=port, limit=limit)
        scenario = os.path.join(self.folder, 'message.xml')
        with open(scenario, 'w', encoding='utf-8') as f:
            f.write(_MESSAGE.format(sender=sender or 'sip:sipp@[local_ip]:[local_port]', body=body, code=code))
        self.argv[self.argv.index('-sf') + 1] = scenario
