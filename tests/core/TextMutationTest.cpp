/*
 * Drives DecodeTextBuffer and CLanguageTables::LoadFromBuffer with seeded random bytes, every
 * prefix of sample texts, prefixes of the two built-in language resources and mutated copies of
 * them. Each input is copied into a guarded buffer. Each run checks only return values and the
 * terminator, plus a few lookups after every load. One CLanguageTables object is reused for all
 * loads, so each load starts from whatever the previous one left.
 */
#include "core/Allgemein.h"
#include "core/LanguageTables.h"
#include "resources/resource.h"
#include "tests/core/GuardedBuffer.h"
#include "tests/support/ByteMutation.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

// Random and damaged input for the text decoder and the language parser,
// from fixed seeds: no crash, nothing read or written past a buffer (the
// guarded buffers fault at the first unit beyond their end).
namespace
{

// Bytes that steer the decoder and the parser into their branches.
const BYTE kInteresting[] = {0x00, 0x0A, 0x0D, '[',  ']',  '=',  '#',  '\\', 't',  'n',  ' ',  0x80,
                             0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xEF, 0xBB, 0xF0, 0xF4, 0xF5, 0xFE, 0xFF};

// Draws bytes from RandomBytes using kInteresting. In about one case of four it then overwrites
// the start with a UTF-16 LE, UTF-16 BE or UTF-8 mark, so the marked-encoding branches are
// reached.
std::vector<BYTE> RandomText(std::mt19937& random, size_t maxLength)
{
    std::vector<BYTE> bytes = RandomBytes(random, maxLength, kInteresting);
    if (bytes.size() >= 2 && random() % 4 == 0)
    {
        static const BYTE marks[3][3] = {{0xFF, 0xFE, 0}, {0xFE, 0xFF, 0}, {0xEF, 0xBB, 0xBF}};
        const BYTE* mark = marks[random() % 3];
        bytes[0] = mark[0];
        bytes[1] = mark[1];
        // The UTF-16 marks have only two bytes; their zero third entry leaves byte 2 as drawn.
        if (bytes.size() >= 3 && mark[2])
            bytes[2] = mark[2];
    }
    return bytes;
}

void ExpectDecodesWithinBounds(const std::vector<BYTE>& bytes)
{
    CGuardedBuffer<BYTE> input(bytes.data(), bytes.size());
    CGuardedBuffer<wchar_t> output(bytes.size() + 1);
    const int count = CAllgemein::DecodeTextBuffer(output.Data(), input.Data(), static_cast<int>(bytes.size()));
    // Empty input must be refused rather than yield a lone terminator.
    if (bytes.empty())
    {
        EXPECT_EQ(count, -1);
        return;
    }
    ASSERT_GE(count, 1);
    // count may reach the output size, bytes.size() + 1, but never exceed it.
    ASSERT_LE(static_cast<size_t>(count), bytes.size() + 1);
    EXPECT_EQ(output[count - 1], L'\0');
}

// Copies the LNG resource out of the test executable; the vector owns the bytes so they can be cut
// and mutated.
std::vector<BYTE> BuiltInLanguage(int id)
{
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"LNG");
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, info)));
    return std::vector<BYTE>(data, data + SizeofResource(nullptr, info));
}

void LoadAndLookUp(CLanguageTables& tables, const std::vector<BYTE>& bytes)
{
    CGuardedBuffer<BYTE> input(bytes.data(), bytes.size());
    const HRESULT result = tables.LoadFromBuffer(input.Data(), bytes.size());
    // Only empty input fails; any non-empty bytes, however damaged, must load with S_OK.
    EXPECT_EQ(result, bytes.empty() ? E_FAIL : S_OK);
    // Lookups with real and empty section and key names exercise the tables built from damaged
    // input; their results are ignored.
    tables.Code(L"VERSION_INFO");
    tables.GetString(L"MainMenu", L"IDM_DATEI");
    tables.GetString(L"", L"");
}

TEST(TextMutation, DecoderStaysWithinItsBuffers)
{
    std::mt19937 random(20240611);
    for (int i = 0; i < 3000; ++i)
        ExpectDecodesWithinBounds(RandomText(random, 64 + (i % 4) * 300));

    // Every truncation of text in each encoding.
    const std::vector<std::vector<BYTE>> samples = {
        {0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 'z'},
        {0xFF, 0xFE, 'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 'z', 0},
        {0xFE, 0xFF, 0, 'a', 0xD8, 0x3D, 0xDE, 0x00, 0, 'z'},
        {'G', 'r', 0xF6, 0xDF, 'e', 0xE4, 0xFC}};
    for (const std::vector<BYTE>& sample : samples)
        for (size_t length = 0; length <= sample.size(); ++length)
            ExpectDecodesWithinBounds(std::vector<BYTE>(sample.begin(), sample.begin() + length));
}

TEST(TextMutation, ParserSurvivesRandomAndDamagedLanguages)
{
    CLanguageTables tables;
    std::mt19937 random(19700101);
    for (int i = 0; i < 500; ++i)
        LoadAndLookUp(tables, RandomText(random, 2000));

    for (int id : {IDR_LNG_ENGLISH, IDR_LNG_GERMAN})
    {
        const std::vector<BYTE> language = BuiltInLanguage(id);
        ASSERT_FALSE(language.empty());
        // Steps of 97 bytes cut the resource at many different points within lines and sections,
        // and length 0 covers the empty case.
        for (size_t length = 0; length < language.size(); length += 97)
            LoadAndLookUp(tables, std::vector<BYTE>(language.begin(), language.begin() + length));
        for (int i = 0; i < 300; ++i)
        {
            std::vector<BYTE> damaged = language;
            Mutate(random, damaged, kInteresting);
            LoadAndLookUp(tables, damaged);
        }
    }
}

} // namespace
