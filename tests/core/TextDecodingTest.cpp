/*
 * Checks CAllgemein::DecodeTextBuffer, which turns a byte buffer into wide characters followed by
 * a closing NUL. It returns the unit count including that NUL, or -1 for refused arguments. A
 * table of byte sequences covers the UTF-16 and UTF-8 marks, UTF-8 without a mark and bytes that
 * fall back to one character each. Further tests cover refused arguments and ill-formed UTF-8.
 * Both buffers are CGuardedBuffer, so any read or write past them faults.
 */
#include "core/Allgemein.h"
#include "tests/core/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// One table row: name becomes the gtest case suffix, and expected holds the units before the
// closing NUL.
struct DecodeCase
{
    const char* name;
    std::vector<BYTE> input;
    std::wstring expected;
};

// Decodes into a buffer of exactly byteCount + 1 units, the room callers give.
std::wstring Decode(const std::vector<BYTE>& input, int* result = nullptr)
{
    CGuardedBuffer<BYTE> in(input.data(), input.size());
    // byteCount + 1 is the most the decoder may fill: one unit per byte plus the NUL. For example,
    // the three bytes of abc give count 4.
    CGuardedBuffer<wchar_t> out(input.size() + 1);
    const int count = CAllgemein::DecodeTextBuffer(out.Data(), in.Data(), static_cast<int>(input.size()));
    if (result)
        *result = count;
    // Any count below 1 is a refusal; the marker string makes the table comparison fail visibly.
    if (count < 1)
        return L"<fail>";
    // The last counted unit must be the terminator, so the first count - 1 units are the text.
    EXPECT_EQ(out[count - 1], L'\0');
    return std::wstring(out.Data(), count - 1);
}

class DecodeTable : public testing::TestWithParam<DecodeCase>
{};

TEST_P(DecodeTable, GivesTheExpectedUnitsAndCount)
{
    const DecodeCase& c = GetParam();
    int result = 0;
    EXPECT_EQ(Decode(c.input, &result), c.expected);
    // The result counts the terminator: L"AB" from the six-byte UTF-16 row gives 3.
    EXPECT_EQ(result, static_cast<int>(c.expected.size()) + 1);
}

// The rows pin down the fallback rules. An odd trailing UTF-16 byte is dropped. An unfinished
// UTF-8 sequence is dropped when ASCII, a new lead byte or the end follows, but flushed byte by
// byte as Latin-1 before an invalid byte. Bytes that cannot start a sequence map to the same code
// point, and stray continuation bytes are dropped.
INSTANTIATE_TEST_SUITE_P(ByteSequences, DecodeTable,
                         testing::Values(DecodeCase{"Utf16LeMark", {0xFF, 0xFE, 0x41, 0x00, 0x42, 0x00}, L"AB"},
                                         DecodeCase{"Utf16BeMarkOddTail", {0xFE, 0xFF, 0x00, 0x41, 0x00}, L"A"},
                                         DecodeCase{"Utf16LeMarkOnly", {0xFF, 0xFE}, L""},
                                         DecodeCase{"Utf16LeOneOddByte", {0xFF, 0xFE, 0x41}, L""},
                                         DecodeCase{"Utf16KeepsSurrogatesAndNul",
                                                    {0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x00},
                                                    std::wstring(L"\xD83D\xDE00") + L'\0'},
                                         DecodeCase{"Utf8Mark", {0xEF, 0xBB, 0xBF, 0x61}, L"a"},
                                         DecodeCase{"Utf8MarkOnly", {0xEF, 0xBB, 0xBF}, L""},
                                         DecodeCase{"Utf8MarkCutShort", {0xEF, 0xBB}, L""},
                                         DecodeCase{"AsciiWithoutMark", {0x61, 0x62, 0x63}, L"abc"},
                                         DecodeCase{"SingleByte", {0x41}, L"A"},
                                         DecodeCase{"SingleHighByte", {0xFF}, L"\xFF"},
                                         DecodeCase{"TwoByteSequence", {0xC3, 0xA9}, L"\xE9"},
                                         DecodeCase{"ThreeByteSequence", {0xE2, 0x82, 0xAC}, L"\x20AC"},
                                         DecodeCase{"FourByteSequence", {0xF0, 0x9F, 0x98, 0x80}, L"\xD83D\xDE00"},
                                         DecodeCase{"AnsiUmlautBeforeAscii", {0xE4, 0x68}, L"h"},
                                         DecodeCase{"AnsiNeverLeadByte", {0xFC, 0x21}, L"\xFC!"},
                                         DecodeCase{"AnsiWordLosesLeadBytes",
                                                    {'G', 'r', 0xF6, 0xDF, 'e'},
                                                    L"Gr\xF6"
                                                    L"e"},
                                         DecodeCase{"SequenceThenInvalidByte", {0xC3, 0xA9, 0xFF}, L"\xE9\xFF"},
                                         DecodeCase{"UnfinishedFlushedAsLatin1", {0xE2, 0x82, 0xFE}, L"\xE2\x82\xFE"},
                                         DecodeCase{"StrayContinuationDropped", {0xC3, 0x80, 0x80}, L"\xC0"},
                                         DecodeCase{"OverlongLeadIsLatin1", {0xC0, 0xAF}, L"\xC0"},
                                         DecodeCase{"LeadRestartsSequence", {0xC3, 0xC3, 0xA9}, L"\xE9"},
                                         DecodeCase{"UnfinishedAtEndDropped", {0xE2, 0x82}, L""}),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Zero or negative length and either null pointer all return -1. The check on output[0] shows
// nothing was written before refusing.
TEST(DecodeTextBuffer, RefusesMissingBuffersAndEmptyInput)
{
    BYTE input[] = {0x41};
    wchar_t output[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(CAllgemein::DecodeTextBuffer(output, input, 0), -1);
    EXPECT_EQ(CAllgemein::DecodeTextBuffer(output, input, -5), -1);
    EXPECT_EQ(CAllgemein::DecodeTextBuffer(nullptr, input, 1), -1);
    EXPECT_EQ(CAllgemein::DecodeTextBuffer(output, nullptr, 1), -1);
    EXPECT_EQ(output[0], L'x');
}

TEST(DecodeTextBuffer, IllFormedSequencesStayWithinTheirBytes)
{
    // Overlong form, encoded surrogate, beyond U+10FFFF: whatever the platform
    // makes of them, it fits the room of their bytes.
    for (const std::vector<BYTE>& input : {std::vector<BYTE>{0xE0, 0x80, 0x80}, std::vector<BYTE>{0xED, 0xA0, 0x80},
                                           std::vector<BYTE>{0xF4, 0x90, 0x80, 0x80}})
    {
        // Decode already checks the terminator. Here the text must not exceed the input's byte
        // count, e.g. at most 3 units for E0 80 80.
        EXPECT_LE(Decode(input).size(), input.size());
    }
}

} // namespace
