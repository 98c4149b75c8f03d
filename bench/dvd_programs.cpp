// Several hundred DVD volumes whose programs (commands, command tables,
// program and cell maps, menu buttons) or navigation packs (addresses, search
// pointers, times, angle information) are damaged, each a copy of a good
// volume played by dvd_program_case.exe in a process of its own, so that an
// abort, a crash, a freeze and a hang are each counted. Prints every case that
// did not end well and the tally. KINDS is "programs", "packs", "all" (the
// default) or one kind by its name, dashes for spaces ("unreadable-packs"). Usage:
//   dvd_programs GOOD_VIDEO_TS_FOLDER CASE_PROGRAM CASES [FIRST_SEED] [AT_ONCE] [KINDS]
#include "tests/support/DvdProgramCases.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The damage kinds that "programs" and "all" select; with "all" they come before the pack kinds,
// and that order sets which kind each case number gets.
const EProgramDamage kProgramDamages[] = {EProgramDamage::Commands, EProgramDamage::CommandBytes,
                                          EProgramDamage::CommandHeaders, EProgramDamage::ProgramMaps,
                                          EProgramDamage::Buttons};
const EProgramDamage kPackDamages[] = {EProgramDamage::PackAddresses, EProgramDamage::SearchPointers,
                                       EProgramDamage::PackTimes, EProgramDamage::AngleInformation,
                                       EProgramDamage::UnreadablePack};
// Only these six files are copied into each case's volume and deleted after it, so any other file
// in the good folder never reaches the cases.
const wchar_t* const kFiles[] = {L"VIDEO_TS.IFO", L"VIDEO_TS.BUP", L"VTS_01_0.IFO",
                                 L"VTS_01_0.BUP", L"VTS_01_0.VOB", L"VTS_01_1.VOB"};

// The process id in the name keeps two runs at the same time from sharing case folders;
// GetTempPathW's result ends in a backslash, so the name is appended directly.
std::wstring TempFolder()
{
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"lumetra-dvd-programs-" + std::to_wstring(::GetCurrentProcessId());
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr,
                     "usage: dvd_programs GOOD_VIDEO_TS_FOLDER CASE_PROGRAM CASES [FIRST_SEED] [AT_ONCE] [KINDS]\n");
        return 2;
    }
    const std::wstring good = argv[1];
    const std::wstring runner = argv[2];
    const int cases = _wtoi(argv[3]);
    const unsigned firstSeed = argc > 4 ? static_cast<unsigned>(_wtoi(argv[4])) : 1;
    // AT_ONCE is raised to at least one worker, so a zero or unreadable value still runs the
    // cases.
    const int atOnce = argc > 5 ? std::max(1, _wtoi(argv[5])) : 4;
    const std::wstring kinds = argc > 6 ? argv[6] : L"all";
    std::vector<EProgramDamage> damages;
    if (kinds == L"all" || kinds == L"programs")
        damages.insert(damages.end(), std::begin(kProgramDamages), std::end(kProgramDamages));
    if (kinds == L"all" || kinds == L"packs")
        damages.insert(damages.end(), std::begin(kPackDamages), std::end(kPackDamages));
    // Matches KINDS against each kind's name with spaces turned to dashes, so a name "unreadable
    // packs" is chosen by "unreadable-packs"; it only adds to the group choices above.
    const auto byName = [&](const EProgramDamage* first, const EProgramDamage* last) {
        for (; first != last; ++first)
        {
            std::wstring name;
            for (const char* c = ProgramDamageName(*first); *c; ++c)
                name += *c == ' ' ? L'-' : static_cast<wchar_t>(*c);
            if (kinds == name)
                damages.push_back(*first);
        }
    };
    byName(std::begin(kProgramDamages), std::end(kProgramDamages));
    byName(std::begin(kPackDamages), std::end(kPackDamages));
    // An empty list means KINDS matched no group and no name; it exits with 2, as a usage error
    // does.
    if (damages.empty())
    {
        std::fprintf(stderr, "dvd_programs: no damage kind \"%ls\"\n", kinds.c_str());
        return 2;
    }
    const std::wstring temp = TempFolder();
    ::CreateDirectoryW(temp.c_str(), nullptr);

    std::mutex lock;
    std::map<EProgramOutcome, int> tally;
    std::map<EProgramDamage, std::map<EProgramOutcome, int>> byDamage;
    std::map<EProgramDamage, int> unattendedStops; // an error ended the unattended play
    int allUnattendedStops = 0;
    // The shared case counter: each worker takes the next index atomically, so each case number
    // runs exactly once across all workers.
    std::atomic<int> next{0};
    const auto start = std::chrono::steady_clock::now();
    const auto work = [&] {
        for (int n = next++; n < cases; n = next++)
        {
            // Kinds rotate by case number: with all ten kinds, case 13 gets the fourth. To replay
            // one printed case alone, give its seed as FIRST_SEED and its kind as KINDS, since
            // with one kind every index maps to it.
            const EProgramDamage damage = damages[static_cast<size_t>(n) % damages.size()];
            const unsigned seed = firstSeed + static_cast<unsigned>(n);
            // A folder per case index keeps parallel workers from writing into each other's
            // volume.
            const std::wstring folder = temp + L"\\" + std::to_wstring(n);
            const std::wstring volume = folder + L"\\VIDEO_TS";
            ::CreateDirectoryW(folder.c_str(), nullptr);
            ::CreateDirectoryW(volume.c_str(), nullptr);
            for (const wchar_t* file : kFiles)
                ::CopyFileW((good + L"\\" + file).c_str(), (volume + L"\\" + file).c_str(), FALSE);
            // The generator is seeded from the case's seed alone, so its sequence is the same
            // whenever that seed is given again.
            std::mt19937 random(seed);
            DamagePrograms(volume, damage, random);
            const SProgramCaseResult result = RunProgramCase(runner, volume);
            const EProgramOutcome outcome = result.outcome;
            // Files and folders go before the lock is taken, so the disk holds at most about
            // AT_ONCE damaged volumes at a time.
            for (const wchar_t* file : kFiles)
                ::DeleteFileW((volume + L"\\" + file).c_str());
            ::RemoveDirectoryW(volume.c_str());
            ::RemoveDirectoryW(folder.c_str());

            // One lock covers the counts and the printing, so one case's report is never
            // interleaved with another's.
            std::lock_guard<std::mutex> guard(lock);
            ++tally[outcome];
            ++byDamage[damage][outcome];
            // An error that ended unattended play is counted from the case's output, separately
            // from its outcome.
            if (result.output.find(kUnattendedStopLine) != std::string::npos)
            {
                ++unattendedStops[damage];
                ++allUnattendedStops;
            }
            if (IsBadProgramOutcome(outcome))
                std::printf("case %d (%s, seed %u): %s\n%s\n", n, ProgramDamageName(damage), seed,
                            ProgramOutcomeName(outcome), result.output.c_str());
            // Flushed after each case, so progress shows while the output is piped.
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < atOnce; ++i)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();
    ::RemoveDirectoryW(temp.c_str());

    // Fixes the column order of the tally lines, whatever order the maps hold.
    const EProgramOutcome order[] = {
        EProgramOutcome::Plays, EProgramOutcome::Refused, EProgramOutcome::FailsCleanly, EProgramOutcome::Freezes,
        EProgramOutcome::Abort, EProgramOutcome::Crash,   EProgramOutcome::Hang,         EProgramOutcome::NotStarted};
    // The map's operator[] adds a zero for outcomes never seen, so every line prints every column.
    const auto line = [&](const char* what, std::map<EProgramOutcome, int>& counts, int stops) {
        std::printf("%-16s", what);
        for (EProgramOutcome outcome : order)
            std::printf(" %s %d,", ProgramOutcomeName(outcome), counts[outcome]);
        std::printf(" unattended play ended by an error %d\n", stops);
    };
    const double minutes = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60;
    std::printf("%d damaged volumes, seeds %u to %u, %d at once, %.1f minutes\n", cases, firstSeed,
                firstSeed + static_cast<unsigned>(cases) - 1, atOnce, minutes);
    // With KINDS naming one kind, this prints a single line before "all".
    for (EProgramDamage damage : damages)
        line(ProgramDamageName(damage), byDamage[damage], unattendedStops[damage]);
    line("all", tally, allUnattendedStops);
    // Plays, Refused and FailsCleanly are left out of this sum; any case with one of the five
    // other outcomes makes the exit status 1.
    const int bad = tally[EProgramOutcome::Freezes] + tally[EProgramOutcome::Abort] + tally[EProgramOutcome::Crash] +
                    tally[EProgramOutcome::Hang] + tally[EProgramOutcome::NotStarted];
    return bad == 0 ? 0 : 1;
}
