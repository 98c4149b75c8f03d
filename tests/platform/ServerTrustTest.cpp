#include "platform/nettrust/ServerTrust.h"

#include <gtest/gtest.h>

namespace
{

// A certificate's DNS name matches the host as a whole name, in any case; a
// wildcard stands for the host's first label only, and never for most of a
// name.
TEST(ServerTrust, CertificateNamesMatchWholeNamesAndOneWildcardLabel)
{
    const struct
    {
        const char* host;
        const char* pattern;
        bool bMatches;
    } cases[] = {
        {"localhost", "localhost", true},
        {"Radio.Example.COM", "radio.example.com", true},
        {"radio.example.com.", "radio.example.com", true}, // the root's dot
        {"radio.example.com", "*.example.com", true},
        {"radio.example.com", "*.EXAMPLE.com", true},
        {"radio.example.com", "radio.example.org", false},
        {"radio.example.com", "example.com", false},
        {"example.com", "*.example.com", false},         // a wildcard is one label, never none
        {"a.radio.example.com", "*.example.com", false}, // nor two
        {".example.com", "*.example.com", false},
        {"example.com", "*.com", false}, // never most of a name
        {"radio.example.com", "r*.example.com", false},
        {"radio.example.com", "radio.*.com", false},
        {"radio.example.com", "*", false},
        {"radio.example.com", "", false},
        {"", "*.example.com", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.bMatches, CertificateNameMatches(test.host, test.pattern)) << test.host << " ~ " << test.pattern;
}

} // namespace
