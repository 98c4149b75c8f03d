#pragma once

// DVD volumes whose programs or navigation packs are damaged, each played by
// dvd_program_case.exe in a process of its own: an abort, a crash or a hang
// ends that case only and is counted as what it is. The DvdGraph tests run a
// table of fixed seeds; the benchmark bench/dvd-programs.sh runs several
// hundred.

#include "tests/support/DvdVolumeBytes.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// How a case ended: dvd_program_case.exe's exit codes. An abort ends it with
// the C runtime's 3, a crash with the exception's code.
enum class EProgramOutcome
{
    Plays = 10,        // pictures came, and their time moved on to a title's end or its next cell
    Refused = 11,      // the volume was refused when the graph was built
    FailsCleanly = 12, // the navigator reported an error or the end instead
    Freezes = 13,      // playback stood still: a title's time stopped without a still or an end
    Hang = 14,         // a call into the graph or the navigator held on too long
    Abort = 3,
    Crash = 1,
    NotStarted = 2, // the case program could not be started
};

inline const char* ProgramOutcomeName(EProgramOutcome outcome)
{
    switch (outcome)
    {
    case EProgramOutcome::Plays:
        return "plays";
    case EProgramOutcome::Refused:
        return "refused";
    case EProgramOutcome::FailsCleanly:
        return "fails cleanly";
    case EProgramOutcome::Freezes:
        return "freezes";
    case EProgramOutcome::Hang:
        return "hang";
    case EProgramOutcome::Abort:
        return "abort";
    case EProgramOutcome::Crash:
        return "crash";
    case EProgramOutcome::NotStarted:
        return "not started";
    }
    return "?";
}

// Longest that one call into the graph or the navigator may take: the window
// answers again within 30 s. The whole case takes less than
// kProgramCaseLimitMs.
constexpr DWORD kProgramCallLimitMs = 30000;
constexpr DWORD kProgramCaseLimitMs = 150000;

// What a case writes when an error ended the disc's unattended play.
constexpr const char* kUnattendedStopLine = "dvd_program_case: an error ended unattended play";

enum class EProgramDamage
{
    Commands,       // whole commands of the chains' tables, aimed at the machine's corners
    CommandBytes,   // single bytes of the commands
    CommandHeaders, // the counts of the command tables
    ProgramMaps,    // programs, cells and the chains' links to each other
    Buttons,        // the menu buttons' commands in the navigation packs
    // A title's navigation packs:
    PackAddresses,    // a VOBU's end, the pack's own address, its reference pictures' ends
    SearchPointers,   // the next and previous VOBU and the search pointers
    PackTimes,        // the VOBU's presentation times and the cell's elapsed time
    AngleInformation, // the seamless and angle information
    UnreadablePack,   // one pack as a scratched disc reads it back: zeros, a video pack, noise, or its VOB cut
};

inline const char* ProgramDamageName(EProgramDamage damage)
{
    switch (damage)
    {
    case EProgramDamage::Commands:
        return "commands";
    case EProgramDamage::CommandBytes:
        return "command bytes";
    case EProgramDamage::CommandHeaders:
        return "command headers";
    case EProgramDamage::ProgramMaps:
        return "program maps";
    case EProgramDamage::Buttons:
        return "buttons";
    case EProgramDamage::PackAddresses:
        return "pack addresses";
    case EProgramDamage::SearchPointers:
        return "search pointers";
    case EProgramDamage::PackTimes:
        return "pack times";
    case EProgramDamage::AngleInformation:
        return "angles";
    case EProgramDamage::UnreadablePack:
        return "unreadable packs";
    }
    return "?";
}

// --- The programs of an information file -----------------------------------

// Byte offsets of a program chain's parts (the chain's own offset added).
struct SProgramChain
{
    size_t chain = 0;
    size_t commands = 0; // the command table, 0 when there is none
    size_t programMap = 0;
    size_t cellPlayback = 0;
    size_t cellPosition = 0;
    int programs = 0;
    int cells = 0;
};

inline void AddChain(const std::vector<BYTE>& ifo, size_t chain, std::vector<SProgramChain>& chains)
{
    if (chain + 0xEC > ifo.size())
        return;
    SProgramChain c;
    c.chain = chain;
    c.programs = ifo[chain + 2];
    c.cells = ifo[chain + 3];
    const auto part = [&](size_t field) {
        const uint32_t offset = IfoBig16(ifo, chain + field);
        return offset != 0 && chain + offset < ifo.size() ? chain + offset : 0;
    };
    c.commands = part(0xE4);
    c.programMap = part(0xE6);
    c.cellPlayback = part(0xE8);
    c.cellPosition = part(0xEA);
    chains.push_back(c);
}

// The chains of a chain table (a title set's titles, or one menu language).
inline void AddChainTable(const std::vector<BYTE>& ifo, size_t table, std::vector<SProgramChain>& chains)
{
    const uint32_t count = IfoBig16(ifo, table);
    for (uint32_t i = 0; i < count && i < 100; ++i)
        AddChain(ifo, table + IfoBig32(ifo, table + 8 + 8 * i + 4), chains);
}

// Every chain of VIDEO_TS.IFO (first play, the manager's menus) or of a title
// set's information file (its titles and menus).
inline std::vector<SProgramChain> FindProgramChains(const std::vector<BYTE>& ifo, bool videoManager)
{
    std::vector<SProgramChain> chains;
    if (videoManager)
    {
        if (const uint32_t firstPlay = IfoBig32(ifo, 0x84))
            AddChain(ifo, firstPlay, chains);
    }
    else if (const uint32_t titles = IfoBig32(ifo, 0xCC))
        AddChainTable(ifo, static_cast<size_t>(titles) * 2048, chains);
    // Menus: each language unit holds a chain table.
    if (const uint32_t menus = IfoBig32(ifo, videoManager ? 0xC8 : 0xD0))
    {
        const size_t units = static_cast<size_t>(menus) * 2048;
        const uint32_t count = IfoBig16(ifo, units);
        for (uint32_t i = 0; i < count && i < 100; ++i)
            AddChainTable(ifo, units + IfoBig32(ifo, units + 8 + 8 * i + 4), chains);
    }
    return chains;
}

// --- Damage ------------------------------------------------------------------

// A command of a disc's program aimed at the machine's corners: links and
// jumps to numbers around those the volume has, calls and jumps from any
// domain, loops, and now and then plain noise.
inline std::array<BYTE, 8> RandomProgramCommand(std::mt19937& random)
{
    static const BYTE numbers[] = {0, 1, 2, 3, 4, 5, 9, 13, 99, 127, 255};
    const auto n = [&] { return numbers[random() % (sizeof(numbers) / sizeof(numbers[0]))]; };
    std::array<BYTE, 8> c{};
    switch (random() % 15)
    {
    case 0: // link by sub-instruction: cells, programs, chains, resume, reserved codes
        c = {0x20, 0x01, 0, 0, 0, 0, static_cast<BYTE>((random() % 4) << 2), static_cast<BYTE>(random() % 0x20)};
        break;
    case 1: // link to a chain
        c = {0x20, 0x04, 0, 0, 0, 0, 0, n()};
        break;
    case 2: // link to a part
        c = {0x20, 0x05, 0, 0, 0, 0, 0, n()};
        break;
    case 3: // link to a program
        c = {0x20, 0x06, 0, 0, 0, 0, 0, n()};
        break;
    case 4: // link to a cell
        c = {0x20, 0x07, 0, 0, 0, 0, 0, n()};
        break;
    case 5: // exit
        c = {0x30, 0x01, 0, 0, 0, 0, 0, 0};
        break;
    case 6: // jump to a title
        c = {0x30, 0x02, 0, 0, 0, static_cast<BYTE>(n() & 0x7F), 0, 0};
        break;
    case 7: // jump to a title of the title set
        c = {0x30, 0x03, 0, 0, 0, static_cast<BYTE>(n() & 0x7F), 0, 0};
        break;
    case 8: // jump to a part of a title of the title set
        c = {0x30, 0x05, 0, n(), 0, static_cast<BYTE>(n() & 0x7F), 0, 0};
        break;
    case 9: // jump to first play, a manager's menu, a title set's menu or a chain
        c = {0x30, 0x06, 0, n(), n(), static_cast<BYTE>((random() % 4) << 6 | (random() % 8)), 0, 0};
        break;
    case 10: // call first play or a menu, resuming at some cell
        c = {0x30, 0x08, 0, n(), n(), static_cast<BYTE>((random() % 4) << 6 | (random() % 8)), 0, 0};
        break;
    case 11: // go to a line of the list
        c = {0x00, 0x01, 0, 0, 0, 0, 0, n()};
        break;
    case 12: // set the audio, subpicture and angle numbers
        c = {0x51, 0x00, 0, static_cast<BYTE>(0x80 | n()), static_cast<BYTE>(0x80 | n()), static_cast<BYTE>(0x80 | n()),
             0,    0};
        break;
    default:
        for (BYTE& b : c)
            b = static_cast<BYTE>(random());
        break;
    }
    return c;
}

// Where the commands of a chain are: the first command of each list, and the
// list lengths as the table gives them.
struct SCommandLists
{
    size_t first[3] = {};
    uint32_t count[3] = {};
};

inline SCommandLists CommandListsOf(const std::vector<BYTE>& ifo, const SProgramChain& chain)
{
    SCommandLists lists;
    if (!chain.commands)
        return lists;
    size_t at = chain.commands + 8;
    for (int i = 0; i < 3; ++i)
    {
        lists.count[i] = IfoBig16(ifo, chain.commands + 2 * i);
        lists.first[i] = at;
        at += 8 * lists.count[i];
    }
    return lists;
}

// One damage of the chains of an information file; false when the file has
// nothing of that kind.
inline bool DamageChains(std::vector<BYTE>& ifo, bool videoManager, EProgramDamage damage, std::mt19937& random)
{
    const std::vector<SProgramChain> chains = FindProgramChains(ifo, videoManager);
    if (chains.empty())
        return false;
    const SProgramChain& chain = chains[random() % chains.size()];
    const SCommandLists lists = CommandListsOf(ifo, chain);
    switch (damage)
    {
    case EProgramDamage::Commands:
    case EProgramDamage::CommandBytes:
    {
        std::vector<size_t> commands;
        for (int list = 0; list < 3; ++list)
            for (uint32_t i = 0; i < lists.count[list]; ++i)
                if (lists.first[list] + 8 * (i + 1) <= ifo.size())
                    commands.push_back(lists.first[list] + 8 * i);
        if (commands.empty())
            return false;
        const size_t at = commands[random() % commands.size()];
        if (damage == EProgramDamage::Commands)
        {
            const std::array<BYTE, 8> command = RandomProgramCommand(random);
            std::copy(command.begin(), command.end(), ifo.begin() + static_cast<ptrdiff_t>(at));
        }
        else
            ifo[at + random() % 8] ^= static_cast<BYTE>(1 + random() % 255);
        return true;
    }
    case EProgramDamage::CommandHeaders:
    {
        if (!chain.commands)
            return false;
        static const uint32_t counts[] = {0, 1, 2, 3, 7, 40, 255, 0xFFFF};
        const size_t field = chain.commands + 2 * (random() % 4); // pre, post, cell, last byte
        const uint32_t old = IfoBig16(ifo, field);
        IfoPut16(ifo, field, random() % 2 ? counts[random() % 8] : old + 1 - 2 * (random() % 2));
        return true;
    }
    case EProgramDamage::ProgramMaps:
    {
        static const BYTE numbers[] = {0, 1, 2, 3, 4, 5, 99, 255};
        const BYTE n = numbers[random() % sizeof(numbers)];
        switch (random() % 7)
        {
        case 0: // the numbers of programs and cells
            ifo[chain.chain + 2 + random() % 2] = n;
            break;
        case 1: // a program's first cell
            if (!chain.programMap || chain.programs == 0)
                return false;
            ifo[chain.programMap + random() % chain.programs] = n;
            break;
        case 2: // a cell's block, still time or cell command
        {
            if (!chain.cellPlayback || chain.cells == 0)
                return false;
            const size_t cell = chain.cellPlayback + 24 * (random() % chain.cells);
            static const size_t fields[] = {0, 2, 3};
            const size_t field = fields[random() % 3];
            if (cell + 24 > ifo.size())
                return false;
            ifo[cell + field] = field == 0 ? static_cast<BYTE>(random()) : n;
            break;
        }
        case 3: // a cell's sectors
        {
            if (!chain.cellPlayback || chain.cells == 0)
                return false;
            const size_t at = chain.cellPlayback + 24 * (random() % chain.cells) + 8 + random() % 16;
            if (at >= ifo.size())
                return false;
            ifo[at] = static_cast<BYTE>(random());
            break;
        }
        case 4: // a cell's position
        {
            if (!chain.cellPosition || chain.cells == 0)
                return false;
            const size_t at = chain.cellPosition + 4 * (random() % chain.cells) + 1 + random() % 3;
            if (at >= ifo.size())
                return false;
            ifo[at] = n;
            break;
        }
        default: // the next, previous and up chains
            IfoPut16(ifo, chain.chain + 0x9C + 2 * (random() % 3), n);
            break;
        }
        return true;
    }
    default:
        break;
    }
    return false;
}

// --- Navigation packs ----------------------------------------------------------

// A 32-bit field of a pack made to lie: the values a damaged disc gives, the
// old one nudged, or noise.
inline uint32_t LyingAddress(uint32_t old, std::mt19937& random)
{
    static const uint32_t values[] = {0, 1, 2, 0x3FFFFFFF, 0x7FFFFFFF, 0x80000001, 0xBFFFFFFF, 0xFFFFFFFF};
    switch (random() % 4)
    {
    case 0:
        return values[random() % (sizeof(values) / sizeof(values[0]))];
    case 1:
        return old + 1 - 2 * (random() % 2);
    case 2:
        return old + static_cast<uint32_t>(random() % 4000) - 2000;
    default:
        return static_cast<uint32_t>(random());
    }
}

inline uint32_t LyingTime(uint32_t old, std::mt19937& random)
{
    static const uint32_t hour = 3600 * 90000;
    switch (random() % 5)
    {
    case 0:
        return old + hour;
    case 1:
        return old - hour;
    case 2:
        return old + static_cast<uint32_t>(random() % 180000) - 90000; // within two seconds
    case 3:
        return random() % 2 ? 0 : 0xFFFFFFFF;
    default:
        return static_cast<uint32_t>(random());
    }
}

// A cell time (hours, minutes, seconds, frames in BCD) made to lie.
inline uint32_t LyingCellTime(uint32_t old, std::mt19937& random)
{
    switch (random() % 3)
    {
    case 0:
        return old + 0x01000000; // an hour later
    case 1:
        return 0x99595999; // the most it can say, and an unknown rate
    default:
        return static_cast<uint32_t>(random());
    }
}

// One field of one navigation pack damaged as `damage` says; false for a
// damage of another kind.
inline bool DamageNavigationPack(std::vector<BYTE>& vob, size_t pack, EProgramDamage damage, std::mt19937& random)
{
    using namespace NavPack;
    const auto address = [&](size_t at) { IfoPut32(vob, pack + at, LyingAddress(IfoBig32(vob, pack + at), random)); };
    const auto time = [&](size_t at) { IfoPut32(vob, pack + at, LyingTime(IfoBig32(vob, pack + at), random)); };
    switch (damage)
    {
    case EProgramDamage::PackAddresses:
    {
        static const size_t fields[] = {kVobuEnd,       kVobuEnd,           kDsiLbn,           kPciLbn,
                                        kReferenceEnds, kReferenceEnds + 4, kReferenceEnds + 8};
        address(fields[random() % (sizeof(fields) / sizeof(fields[0]))]);
        return true;
    }
    case EProgramDamage::SearchPointers:
        switch (random() % 4)
        {
        case 0:
            address(kNextVobu);
            break;
        case 1:
            address(random() % 2 ? kPreviousVobu : kNextVideo + (random() % 2) * (kPreviousVideo - kNextVideo));
            break;
        case 2:
            address(kForwardPointers + 4 * (random() % 19));
            break;
        default:
            address(kBackwardPointers + 4 * (random() % 19));
            break;
        }
        return true;
    case EProgramDamage::PackTimes:
        switch (random() % 6)
        {
        case 0:
            time(kVobuStartPtm);
            break;
        case 1:
            time(kVobuEndPtm);
            break;
        case 2: // both: the pack's whole claim
            time(kVobuStartPtm);
            time(kVobuEndPtm);
            break;
        case 3:
            time(random() % 2 ? kSequenceEndPtm : kDsiScr);
            break;
        default:
        {
            const size_t at = random() % 4 ? kCellTime : kPciCellTime;
            IfoPut32(vob, pack + at, LyingCellTime(IfoBig32(vob, pack + at), random));
            break;
        }
        }
        return true;
    case EProgramDamage::AngleInformation:
        switch (random() % 4)
        {
        case 0: // an interleaved unit's first or last VOBU, or noise
        {
            static const uint32_t categories[] = {0x5000, 0x6000, 0xF000, 0x1000};
            IfoPut16(vob, pack + kSeamlessCategory,
                     random() % 2 ? categories[random() % 4] : static_cast<uint32_t>(random() & 0xFFFF));
            break;
        }
        case 1:
            address(random() % 2 ? kInterleavedEnd : kInterleavedNext);
            break;
        case 2:
            address(kSeamlessAngles + 6 * (random() % 9));
            break;
        default:
            address(kNonSeamlessAngles + 4 * (random() % 9));
            break;
        }
        // Angle information is read only in an interleaved unit's last VOBU.
        if (random() % 2)
            IfoPut16(vob, pack + kSeamlessCategory, 0x5000);
        return true;
    default:
        return false;
    }
}

inline std::vector<BYTE> ReadVolumeFile(const std::wstring& path)
{
    std::vector<BYTE> bytes;
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    bytes.resize(::GetFileSize(h, nullptr));
    DWORD read = 0;
    if (!::ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        bytes.clear();
    bytes.resize(read);
    ::CloseHandle(h);
    return bytes;
}

inline bool WriteVolumeFile(const std::wstring& path, const std::vector<BYTE>& bytes)
{
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(h);
    return ok && written == bytes.size();
}

// Sets the command of a menu button (1-based) in every navigation pack of a
// menu VOB that has it; false when none has.
inline bool SetButtonCommand(std::vector<BYTE>& vob, int button, const std::array<BYTE, 8>& command)
{
    bool found = false;
    for (size_t pack = 0; pack + 2048 <= vob.size(); pack += 2048)
    {
        // The PCI packet follows the pack and system headers: 00 00 01 BF, then its substream 00.
        const size_t pci = pack + 45;
        if (IfoBig32(vob, pack + 38) != 0x1BF || vob[pack + 44] != 0 || button > std::min<int>(vob[pci + 113], 36))
            continue;
        const size_t at = pci + 142 + 18 * (button - 1) + 10; // the button's table entry ends with its command
        std::copy(command.begin(), command.end(), vob.begin() + static_cast<ptrdiff_t>(at));
        found = true;
    }
    return found;
}

// Each menu button gets one command, the same in every pack, so that pressing
// it runs it.
inline bool DamageButtons(std::vector<BYTE>& vob, std::mt19937& random)
{
    bool found = false;
    for (int button = 1; button <= 36; ++button)
        found = SetButtonCommand(vob, button, RandomProgramCommand(random)) || found;
    return found;
}

// Replaces a command of a chain (first play first in VIDEO_TS.IFO, the titles
// first in a title set's file); list 0 pre, 1 post, 2 cell commands. False
// when the chain has no such command.
inline bool ReplaceProgramCommand(std::vector<BYTE>& ifo, bool videoManager, size_t chain, int list, uint32_t index,
                                  const std::array<BYTE, 8>& command)
{
    const std::vector<SProgramChain> chains = FindProgramChains(ifo, videoManager);
    if (chain >= chains.size())
        return false;
    const SCommandLists lists = CommandListsOf(ifo, chains[chain]);
    if (index >= lists.count[list] || lists.first[list] + 8 * (index + 1) > ifo.size())
        return false;
    std::copy(command.begin(), command.end(), ifo.begin() + static_cast<ptrdiff_t>(lists.first[list] + 8 * index));
    return true;
}

// Damages the programs of a copy of a volume (its VIDEO_TS folder). One to
// three edits; the backup information files get the same bytes.
inline void DamagePrograms(const std::wstring& folder, EProgramDamage damage, std::mt19937& random)
{
    if (damage == EProgramDamage::Buttons)
    {
        std::vector<BYTE> menu = ReadVolumeFile(folder + L"\\VTS_01_0.VOB");
        if (DamageButtons(menu, random))
            WriteVolumeFile(folder + L"\\VTS_01_0.VOB", menu);
        return;
    }
    if (damage == EProgramDamage::UnreadablePack)
    {
        std::vector<BYTE> titles = ReadVolumeFile(folder + L"\\VTS_01_1.VOB");
        const std::vector<size_t> packs = FindNavigationPacks(titles);
        if (packs.size() < 2)
            return;
        const size_t n = random() % (packs.size() - 1);
        const auto pack = titles.begin() + static_cast<ptrdiff_t>(packs[n]);
        switch (random() % 4)
        {
        case 0:
            std::fill(pack, pack + 2048, BYTE{0});
            break;
        case 1: // the video pack after it
            std::copy(pack + 2048, pack + 4096, pack);
            break;
        case 2:
            std::generate(pack, pack + 2048, [&random] { return static_cast<BYTE>(random()); });
            break;
        default: // cut halfway into its VOBU, on a sector
            titles.resize((packs[n] + packs[n + 1]) / 2 / 2048 * 2048);
            break;
        }
        WriteVolumeFile(folder + L"\\VTS_01_1.VOB", titles);
        return;
    }
    if (damage >= EProgramDamage::PackAddresses)
    {
        // One to three packs of the titles, one field each.
        std::vector<BYTE> titles = ReadVolumeFile(folder + L"\\VTS_01_1.VOB");
        const std::vector<size_t> packs = FindNavigationPacks(titles);
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < edits && !packs.empty(); ++i)
            DamageNavigationPack(titles, packs[random() % packs.size()], damage, random);
        WriteVolumeFile(folder + L"\\VTS_01_1.VOB", titles);
        return;
    }
    struct SFile
    {
        const wchar_t* ifo;
        const wchar_t* bup;
        bool manager;
    } files[] = {{L"VIDEO_TS.IFO", L"VIDEO_TS.BUP", true}, {L"VTS_01_0.IFO", L"VTS_01_0.BUP", false}};
    std::vector<BYTE> bytes[2] = {ReadVolumeFile(folder + L"\\" + files[0].ifo),
                                  ReadVolumeFile(folder + L"\\" + files[1].ifo)};
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int done = 0, tries = 0; done < edits && tries < 50; ++tries)
    {
        const int file = static_cast<int>(random() % 2);
        if (DamageChains(bytes[file], files[file].manager, damage, random))
            ++done;
    }
    for (int file = 0; file < 2; ++file)
    {
        WriteVolumeFile(folder + L"\\" + files[file].ifo, bytes[file]);
        WriteVolumeFile(folder + L"\\" + files[file].bup, bytes[file]);
    }
}

// --- Running a case ------------------------------------------------------------

struct SProgramCaseResult
{
    EProgramOutcome outcome = EProgramOutcome::NotStarted;
    std::string output; // what the case wrote, the libraries' and Wine's messages with it
};

// Plays a volume through dvd_program_case.exe and says how it ended.
inline SProgramCaseResult RunProgramCase(const std::wstring& runner, const std::wstring& volume,
                                         DWORD limitMs = kProgramCaseLimitMs)
{
    SProgramCaseResult result;
    wchar_t folder[MAX_PATH] = {}, file[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    const auto failed = [&result](const char* what) {
        result.output += std::string(what) + " failed, error " + std::to_string(::GetLastError()) + "\n";
        return result;
    };
    if (!::GetTempFileNameW(folder, L"dvd", 0, file))
        return failed("GetTempFileName");
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    const HANDLE output = ::CreateFileW(file, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (output == INVALID_HANDLE_VALUE)
        return failed("CreateFile");

    std::wstring command = L"\"" + runner + L"\" \"" + volume + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    {
        ::CloseHandle(process.hThread);
        result.outcome = EProgramOutcome::Hang;
        if (::WaitForSingleObject(process.hProcess, limitMs) == WAIT_OBJECT_0)
        {
            DWORD code = 0;
            ::GetExitCodeProcess(process.hProcess, &code);
            switch (code)
            {
            case static_cast<DWORD>(EProgramOutcome::Plays):
            case static_cast<DWORD>(EProgramOutcome::Refused):
            case static_cast<DWORD>(EProgramOutcome::FailsCleanly):
            case static_cast<DWORD>(EProgramOutcome::Freezes):
            case static_cast<DWORD>(EProgramOutcome::Hang):
            case static_cast<DWORD>(EProgramOutcome::Abort):
                result.outcome = static_cast<EProgramOutcome>(code);
                break;
            default:
                result.outcome = EProgramOutcome::Crash;
                break;
            }
        }
        else
        {
            ::TerminateProcess(process.hProcess, static_cast<UINT>(EProgramOutcome::Hang));
            ::WaitForSingleObject(process.hProcess, 10000);
        }
        ::CloseHandle(process.hProcess);
    }
    else
        failed("CreateProcess");
    const DWORD size = ::GetFileSize(output, nullptr);
    std::string written(size, '\0');
    DWORD read = 0;
    ::SetFilePointer(output, 0, nullptr, FILE_BEGIN);
    if (size > 0)
        ::ReadFile(output, &written[0], size, &read, nullptr);
    written.resize(read);
    result.output = written + result.output;
    ::CloseHandle(output);
    ::DeleteFileW(file);
    return result;
}

// A case that neither played, was refused nor failed cleanly.
inline bool IsBadProgramOutcome(EProgramOutcome outcome)
{
    return outcome != EProgramOutcome::Plays && outcome != EProgramOutcome::Refused &&
           outcome != EProgramOutcome::FailsCleanly;
}
