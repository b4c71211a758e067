// Where a SIP request came from, read from the topmost Via as the receiving stack left it.

#include "conference/rtc/RtcClient.h"

#include <gtest/gtest.h>

namespace {

struct ViaCase {
    const char *via;
    const char *source;  // empty: no address the request can be said to come from
};

class SourceOfVias : public ::testing::TestWithParam<ViaCase> {};

TEST_P(SourceOfVias, HostUnlessTheStackSawAnotherSource)
{
    EXPECT_EQ(SourceOfVia(QString::fromLatin1(GetParam().via)), QString::fromLatin1(GetParam().source)) << GetParam().via;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SourceOfVias,
    ::testing::Values(ViaCase{"SIP/2.0/UDP 10.0.0.3:5070;branch=z9hG4bK-1", "10.0.0.3:5070"},
                      ViaCase{"SIP/2.0/UDP 10.0.0.3;branch=z9hG4bK-1", "10.0.0.3:5060"},
                      ViaCase{"SIP/2.0/UDP  10.0.0.3:5070 ;branch=z9hG4bK-1", "10.0.0.3:5070"},
                      // The port the packet came from, when the sender asked for it.
                      ViaCase{"SIP/2.0/UDP 10.0.0.3:5070;rport=6000;branch=z9hG4bK-1", "10.0.0.3:6000"},
                      ViaCase{"SIP/2.0/UDP 10.0.0.3:5070;rport;branch=z9hG4bK-1", "10.0.0.3:5070"},
                      ViaCase{"SIP/2.0/UDP 10.0.0.3:5070;received=10.0.0.3", "10.0.0.3:5070"},
                      // The stack found another source than the host written, or the sender
                      // wrote a "received" of its own: either may be the truth.
                      ViaCase{"SIP/2.0/UDP 10.0.0.2:5070;branch=z9hG4bK-1;received=10.0.0.3", ""},
                      ViaCase{"SIP/2.0/UDP 10.0.0.3:5070;RECEIVED=10.0.0.2;rport=5070", ""}, ViaCase{"", ""},
                      ViaCase{"SIP/2.0/UDP", ""}, ViaCase{"SIP/2.0/UDP host.example:5060", ""},
                      ViaCase{"SIP/2.0/UDP [::1]:5060", ""}, ViaCase{"SIP/2.0/UDP 010.0.0.3:5060", ""},
                      ViaCase{"SIP/2.0/UDP 10.0.0.3:0", ""}, ViaCase{"SIP/2.0/UDP 10.0.0.3:70000", ""},
                      ViaCase{"SIP/2.0/UDP 10.0.0.3:5070;rport=x", ""}));

}  // namespace
