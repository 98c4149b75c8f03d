// Names as the program hands them to name servers, servers and their
// certificates, and lookups that a name server never answers.
#include <winsock2.h>

#include "platform/nettrust/NetTrust.h"
#include "tests/support/BlockedNames.h"
#include "tests/support/ProcessThreads.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct HostForms
{
    std::string host;       // UTF-8
    const char* ascii;      // nullptr: none
    const char* serverName; // nullptr: none; "" for no name asked
};

TEST(HostNames, TakeOneAsciiFormAndAnAddressIsAskedForByNoName)
{
    const std::string longName = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
                                 std::string(56, 'd') + ".test";
    const HostForms cases[] = {
        {"example.test", "example.test", "example.test"},
        {"Example.Test.", "Example.Test.", "Example.Test"},
        {"m\xc3\xbcnchen.test", "xn--mnchen-3ya.test", "xn--mnchen-3ya.test"},
        {longName, longName.c_str(), longName.c_str()},
        {"127.0.0.1", "127.0.0.1", ""},
        {"::1", "::1", ""},
        {"\xff\xfe.test", nullptr, nullptr}, // no UTF-8
        {"", nullptr, nullptr},
    };
    for (const HostForms& test : cases)
    {
        char name[256];
        const int ascii = lumetra_host_ascii_form(test.host.c_str(), name, sizeof name);
        EXPECT_EQ(test.ascii != nullptr, ascii != 0) << test.host;
        if (ascii && test.ascii)
        {
            EXPECT_EQ(test.ascii, std::string(name)) << test.host;
        }
        const int server = lumetra_tls_server_name(test.host.c_str(), name, sizeof name);
        EXPECT_EQ(test.serverName != nullptr, server != 0) << test.host;
        if (server && test.serverName)
        {
            EXPECT_EQ(test.serverName, std::string(name)) << test.host;
        }
    }
    // A form that does not fit is none, never a cut name.
    char shortBuffer[12];
    EXPECT_EQ(0, lumetra_host_ascii_form("example.test", shortBuffer, sizeof shortBuffer));
    EXPECT_EQ(0, lumetra_tls_server_name("example.test", shortBuffer, sizeof shortBuffer));
}

// Starts a lookup of name and gives up on it once it waits, leaving it to
// the name server that never answers.
int LeaveWaiting(const std::string& name)
{
    int asked = 0;
    addrinfo* found = nullptr;
    int error = 0;
    const int result = lumetra_getaddrinfo(
        name.c_str(), "80", nullptr, &found, &error,
        [](void* opaque) -> int { return ++*static_cast<int*>(opaque) > 1; }, &asked);
    if (found)
        ::freeaddrinfo(found);
    return result;
}

int LookUpLocalhost()
{
    addrinfo* found = nullptr;
    int error = 0;
    const int result = lumetra_getaddrinfo("localhost", "80", nullptr, &found, &error, nullptr, nullptr);
    if (found)
        ::freeaddrinfo(found);
    return result;
}

// Lookups left to a name server that never answers are counted per name,
// every spelling of it alike: a name past its cap fails at once and other
// names are looked up as before, until the total, which bounds the threads
// that many such names leave behind, is reached.
TEST(NameLookup, HungLookupsAreCountedPerNameWithinATotal)
{
    // What earlier tests left to a name server ends in the system's time.
    for (int i = 0; i < 300 && lumetra_pending_lookups() > 0; ++i)
        ::Sleep(100);
    ASSERT_EQ(0, lumetra_pending_lookups());
    ASSERT_EQ(LUMETRA_LOOKUP_OK, LookUpLocalhost());
    const int threadsBefore = ThreadsOfThisProcess();
    BlockedNames names;

    const std::string hung = BlockedNames::Name("hung");
    for (int n = 0; n < LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME; ++n)
        EXPECT_EQ(LUMETRA_LOOKUP_GIVEN_UP, LeaveWaiting(hung)) << n;
    for (const std::string& spelling : {hung, std::string("HUNG.Blocked.Test"), hung + "."})
        EXPECT_EQ(LUMETRA_LOOKUP_BUSY, LeaveWaiting(spelling)) << spelling;
    EXPECT_EQ(LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME, names.StartedWhenAtLeast(LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME));
    EXPECT_EQ(LUMETRA_LOOKUP_OK, LookUpLocalhost());

    for (int n = LUMETRA_MAX_PENDING_LOOKUPS_PER_NAME; n < LUMETRA_MAX_PENDING_LOOKUPS; ++n)
        EXPECT_EQ(LUMETRA_LOOKUP_GIVEN_UP, LeaveWaiting(BlockedNames::Name("n" + std::to_string(n)))) << n;
    EXPECT_EQ(LUMETRA_MAX_PENDING_LOOKUPS, lumetra_pending_lookups());
    EXPECT_EQ(LUMETRA_LOOKUP_BUSY, LeaveWaiting(BlockedNames::Name("one-more")));
    EXPECT_EQ(LUMETRA_LOOKUP_BUSY, LookUpLocalhost());
    EXPECT_EQ(LUMETRA_MAX_PENDING_LOOKUPS, names.StartedWhenAtLeast(LUMETRA_MAX_PENDING_LOOKUPS));
    EXPECT_LE(ThreadsOfThisProcess(), threadsBefore + LUMETRA_MAX_PENDING_LOOKUPS);
}

} // namespace
