/*
 * Runs the four playlist readers, for local and web origin, over generated input and checks only
 * bounds and entry kinds. ParseEveryWay is the one path: it places an input in a guarded buffer
 * and parses it eight ways. It requires at most one entry more than there are bytes and, for web
 * origin, nothing but web entries. The first test feeds it random buffers and cut or mutated
 * copies of one sample per format. The second checks how the XML readers treat very deep and very
 * wide documents.
 */
#include "player/PlaylistFormats.h"

#include "tests/core/GuardedBuffer.h"
#include "tests/support/ByteMutation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

// Random and damaged lists for every reader, from fixed seeds: no crash, no
// hang, nothing read past the input (the guarded buffer faults at the first
// byte beyond its end).
namespace
{

// Bytes the random and mutating generators draw from.
const BYTE kInteresting[] = {0x00, 0x0A, 0x0D, '<', '>', '/',  '=', '"', '\'', '&',  ';',  '#',  '!',
                             '[',  ']',  '?',  '-', ':', '\\', ' ', 'F', 0x80, 0xC3, 0xEF, 0xFE, 0xFF};

// One well-formed sample per reader: a line list, a pls, an asx, and an lmp with a doctype, CDATA
// and an empty media element.
const char* const kSamples[] = {
    "#EXTM3U\r\n#EXTINF:12,A\r\nmusic\\a.mp3\r\nhttp://radio.example/x\r\n\\\\srv\\s\\b.mp3\n",
    "[playlist]\r\nNumberOfEntries=2\r\nFile1=a.mp3\r\nTitle1=A\r\nLength1=3\r\nfile2=http://r.example/\r\n",
    "<ASX version=\"3.0\"><Entry><Ref href=\"a.wma\"/><REF HREF=\"b\"/></Entry>"
    "<entry><ref href=\"http://r.example/&amp;x\"/></entry><!-- c --></ASX>",
    "<!DOCTYPE x [<!ENTITY e \"ee\">]><lumetra build=\"1.0\x03\"><playlist><media>a.mp3</media>"
    "<media><![CDATA[b<>.mp3]]></media><media/></playlist></lumetra>",
};

// Widens each byte into a little-endian 16-bit unit after the FF FE mark, so the UTF-16 path sees
// the same damage. Bytes from 0x80 up become units 0x0080 to 0x00FF.
std::vector<BYTE> AsUtf16(const std::vector<BYTE>& bytes)
{
    std::vector<BYTE> wide = {0xFF, 0xFE};
    for (const BYTE byte : bytes)
    {
        wide.push_back(byte);
        wide.push_back(0);
    }
    return wide;
}

void ParseEveryWay(const std::vector<BYTE>& bytes)
{
    // One guarded copy serves all eight calls, and the exact size is passed so any read beyond it
    // lands on the guard.
    CGuardedBuffer<BYTE> input(bytes.data(), bytes.size());
    for (PlaylistKind kind : {PlaylistKind::Lines, PlaylistKind::Pls, PlaylistKind::Asx, PlaylistKind::Lmp})
    {
        for (PlaylistOrigin origin : {PlaylistOrigin::Local, PlaylistOrigin::Web})
        {
            const PlaylistContent content = ParsePlaylist(kind, input.Data(), bytes.size(), L"C:\\L\\", origin);
            ASSERT_LE(content.entries.size(), bytes.size() + 1);
            if (origin == PlaylistOrigin::Web)
            {
                for (const CString& entry : content.entries)
                    ASSERT_TRUE(IsWebEntry(entry)) << entry.ToUtf8();
            }
        }
    }
}

TEST(PlaylistMutation, EveryReaderSurvivesRandomAndDamagedLists)
{
    // A fixed seed makes every run see the same inputs.
    std::mt19937 random(20261214);
    // Sizes cycle through 50, 250, 450 and 650 bytes.
    for (int i = 0; i < 400; ++i)
        ParseEveryWay(RandomBytes(random, 50 + (i % 4) * 200, kInteresting));

    for (const char* sample : kSamples)
    {
        const std::vector<BYTE> intact(sample, sample + strlen(sample));
        // Cuts every 7 bytes starting from empty input, so unterminated lines, tags and keys are
        // all met.
        for (size_t length = 0; length <= intact.size(); length += 7)
            ParseEveryWay(std::vector<BYTE>(intact.begin(), intact.begin() + length));
        for (int i = 0; i < 150; ++i)
        {
            std::vector<BYTE> damaged = intact;
            Mutate(random, damaged, kInteresting);
            ParseEveryWay(damaged);
            // Each damaged sample is also parsed as UTF-16.
            ParseEveryWay(AsUtf16(damaged));
        }
    }
}

// Closed, well-formed documents: deep nesting is refused for its depth alone
// (the same entry at a shallow depth is read), without exhausting the stack;
// many empty entries give nothing.
TEST(PlaylistMutation, DeepXmlIsRefusedAndWideXmlReadWithoutEntries)
{
    // Writes depth opening tags and then as many closing tags, so the document stays closed.
    const auto nested = [](const std::string& open, const std::string& close, int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<" + open + ">";
        for (int i = 0; i < depth; ++i)
            text += "</" + close + ">";
        return text;
    };
    // 100000 empty entries in one asx root: wide but shallow, and read without producing an entry.
    std::string wide = "<asx>";
    for (int i = 0; i < 100000; ++i)
        wide += "<entry/>";
    wide += "</asx>";
    // Depth 8 beside an entry still yields it, while depth 100000 yields nothing, for asx and lmp
    // alike. A root nested 100000 times gives nothing either.
    const struct
    {
        PlaylistKind kind;
        std::string text;
        size_t entries;
    } cases[] = {
        {PlaylistKind::Asx, "<asx><entry><ref href=\"http://a.example/\"/>" + nested("x", "x", 8) + "</entry></asx>",
         1},
        {PlaylistKind::Asx,
         "<asx><entry><ref href=\"http://a.example/\"/>" + nested("x", "x", 100000) + "</entry></asx>", 0},
        {PlaylistKind::Asx, nested("asx", "asx", 100000), 0},
        {PlaylistKind::Lmp,
         "<lumetra><playlist><media>http://a.example/</media>" + nested("x", "x", 8) + "</playlist></lumetra>", 1},
        {PlaylistKind::Lmp,
         "<lumetra><playlist><media>http://a.example/</media>" + nested("x", "x", 100000) + "</playlist></lumetra>", 0},
        {PlaylistKind::Asx, wide, 0},
    };
    for (const auto& c : cases)
    {
        const std::vector<BYTE> bytes(c.text.begin(), c.text.end());
        CGuardedBuffer<BYTE> input(bytes.data(), bytes.size());
        // Web origin fits the http entries, and the guarded buffer again catches any read past the
        // end.
        const PlaylistContent content =
            ParsePlaylist(c.kind, input.Data(), bytes.size(), L"C:\\L\\", PlaylistOrigin::Web);
        EXPECT_EQ(c.entries, content.entries.size()) << c.text.substr(0, 60);
    }
}

} // namespace
