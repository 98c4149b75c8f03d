/*
 * Exercises the signed self-update. CheckDownloadedProgram classifies a downloaded file by its
 * signature, the public key and the installed version. ReplaceAndRestart performs the first
 * replacement step in a scratch program folder: it checks the offered copy, waits within a bound
 * for the old program file to become free, moves the new bytes into place and starts the program
 * for the second step. Fixture files and the key come from UpdateFixtures, and every test skips
 * when they are not available. A fake launcher captures program starts while the fixture lives, so
 * the tests can inspect them without running anything.
 */
#include "core/SelfReplacement.h"
#include "core/UpdateProtocol.h"
#include "core/UpdateSignature.h"
#include "tests/support/AssocFakes.h"
#include "tests/support/FileBytes.h"
#include "tests/support/UpdateFixtures.h"

#include <gtest/gtest.h>

namespace
{

class SignedFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP only returns from this function, so derived fixtures must check IsSkipped
        // themselves.
        if (!UpdateFixtures::Available())
            GTEST_SKIP() << "LUMETRA_UPDATE_FIXTURES is not set";
    }
};

} // namespace

TEST_F(SignedFilesTest, OnlyASignedLaterBuildPasses)
{
    const CString key = UpdateFixtures::PublicKey();
    // The first row passes. Each later row changes one input: the file bytes, the signature, an
    // empty signature, the built-in default key, a key that is not hex, or a version that makes
    // the file no newer.
    const struct
    {
        const wchar_t* file;
        std::string signature;
        CString key;
        const wchar_t* installed;
        DownloadCheck expected;
    } cases[] = {
        {L"newer.dll", UpdateFixtures::Bytes(L"newer.dll.sig"), key, L"1.3.2.0\x03B1", DownloadCheck::Verified},
        {L"tampered.dll", UpdateFixtures::Bytes(L"newer.dll.sig"), key, L"1.3.2.0", DownloadCheck::BadSignature},
        {L"newer.dll", UpdateFixtures::Bytes(L"foreign.dll.sig"), key, L"1.3.2.0", DownloadCheck::BadSignature},
        {L"newer.dll", "", key, L"1.3.2.0", DownloadCheck::BadSignature},
        {L"newer.dll", UpdateFixtures::Bytes(L"newer.dll.sig"), kDefaultUpdatePublicKey, L"1.3.2.0",
         DownloadCheck::BadSignature},
        {L"newer.dll", UpdateFixtures::Bytes(L"newer.dll.sig"), L"not hex", L"1.3.2.0", DownloadCheck::BadSignature},
        // A signed old build sent again is no update.
        {L"older.dll", UpdateFixtures::Bytes(L"older.dll.sig"), key, L"1.3.2.0", DownloadCheck::NotNewer},
        {L"newer.dll", UpdateFixtures::Bytes(L"newer.dll.sig"), key, L"9.0.0.0", DownloadCheck::NotNewer},
    };
    for (const auto& c : cases)
    {
        // The message names the file, the first ten characters of the key and the installed
        // version, so a failing row can be told apart.
        EXPECT_EQ(CheckDownloadedProgram(UpdateFixtures::Path(c.file), c.signature, c.key, c.installed), c.expected)
            << CString(c.file).ToUtf8() << " " << c.key.Left(10).ToUtf8() << " " << CString(c.installed).ToUtf8();
    }
    // VerifyFileSignature takes the key with a leading "10001:" part, whereas
    // CheckDownloadedProgram is given the bare key.
    EXPECT_TRUE(VerifyFileSignature(UpdateFixtures::Path(L"newer.dll"), UpdateFixtures::Bytes(L"newer.dll.sig"),
                                    L"10001:" + key));
}

namespace
{

// A program folder as the update dialog leaves it: the old program and the
// two copies with the signature beside them.
class FirstStepTest : public SignedFilesTest
{
protected:
    void SetUp() override
    {
        SignedFilesTest::SetUp();
        // When the base SetUp skipped, the fixture files are not there, so nothing may be written
        // from them.
        if (IsSkipped())
            return;
        m_target = m_folder.Path(L"Lumetra Player.exe");
        // GetUpdateFiles derives the two copy names and the signature name from the target path,
        // beside it in the same folder.
        m_files = GetUpdateFiles(m_target);
        // Default state passes every check: an older build is installed, and a newer one is
        // offered with its own signature.
        Prepare(L"older.dll", L"newer.dll", L"newer.dll.sig");
    }
    // Both copies get the same offered bytes, as the update dialog leaves them.
    void Prepare(const wchar_t* installed, const wchar_t* offered, const wchar_t* signature)
    {
        WriteFileBytes(m_target, UpdateFixtures::Bytes(installed));
        WriteFileBytes(m_files.strCopy1, UpdateFixtures::Bytes(offered));
        WriteFileBytes(m_files.strCopy2, UpdateFixtures::Bytes(offered));
        WriteFileBytes(m_files.strSignature, UpdateFixtures::Bytes(signature));
    }
    // The first copy is the program being run. waitMs bounds how long the step waits for the old
    // program file to become free.
    ReplaceResult Run(DWORD waitMs = 2000)
    {
        return ReplaceAndRestart(m_files.strCopy1, UpdateFixtures::PublicKey(), waitMs);
    }

    ScratchFolder m_folder;
    CString m_target;
    UpdateFiles m_files;
    CFakeProcessLauncher m_launcher;
};

} // namespace

TEST_F(FirstStepTest, PutsTheNewFileInPlaceAndStartsIt)
{
    const ReplaceResult result = Run();
    EXPECT_EQ(result.outcome, ReplaceOutcome::Started);
    EXPECT_EQ(ReadFileBytes(m_target), UpdateFixtures::Bytes(L"newer.dll"));
    ASSERT_EQ(m_launcher.m_programStarts.size(), 1u);
    EXPECT_EQ(m_launcher.m_programStarts[0].first, m_target.Str());
    // The restart names the second step on its command line.
    EXPECT_EQ(m_launcher.m_programStarts[0].second, L"/update_step_2");
    // The second copy is gone, its bytes now being the target's, while the first copy and the
    // signature remain for the second step.
    EXPECT_EQ(m_folder.List(), L"Lumetra Player.exe Lumetra Player.exe.tmp.sig Lumetra Player.exe.tmp1.exe");

    // RemoveUpdateCopies removes the first copy and the signature, leaving only the program.
    EXPECT_TRUE(RemoveUpdateCopies(m_target, 1000));
    EXPECT_EQ(m_folder.List(), L"Lumetra Player.exe");
    // Run again by hand, with no first copy left: reported.
    EXPECT_FALSE(RemoveUpdateCopies(m_target, 1000));
}

TEST_F(FirstStepTest, RefusesWhatFailsItsCheckAndLeavesTheProgram)
{
    const struct
    {
        const wchar_t* installed;
        const wchar_t* offered;
        const wchar_t* signature;
    } cases[] = {
        {L"older.dll", L"tampered.dll", L"newer.dll.sig"},
        {L"older.dll", L"newer.dll", L"foreign.dll.sig"},
        {L"newer.dll", L"older.dll", L"older.dll.sig"},
    };
    for (const auto& c : cases)
    {
        // Each row breaks one check: tampered bytes, a foreign signature, or an older build
        // offered over a newer one. The installed program must stay byte for byte.
        Prepare(c.installed, c.offered, c.signature);
        EXPECT_EQ(Run().outcome, ReplaceOutcome::NotVerified) << CString(c.offered).ToUtf8();
        EXPECT_EQ(ReadFileBytes(m_target), UpdateFixtures::Bytes(c.installed));
    }
    ::DeleteFileW(m_files.strSignature);
    // A missing signature file is refused like a wrong one. Across all these runs nothing was
    // started.
    EXPECT_EQ(Run().outcome, ReplaceOutcome::NotVerified);
    EXPECT_TRUE(m_launcher.m_programStarts.empty());
}

TEST_F(FirstStepTest, WaitsForTheOldProgramWithABound)
{
    // Share mode 0 holds the target exclusively, as a still-running old program would.
    HANDLE held = ::CreateFileW(m_target, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // With the file held for the whole 300 ms bound, the step gives up and the old bytes stay.
    EXPECT_EQ(Run(300).outcome, ReplaceOutcome::Timeout);
    ::CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(m_target), UpdateFixtures::Bytes(L"older.dll"));

    // A program that ends while the step waits is replaced.
    held = ::CreateFileW(m_target, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The thread releases the file after 400 ms, well inside the 5000 ms bound, so the wait sees
    // it freed and goes on to replace it.
    HANDLE release = ::CreateThread(
        nullptr, 0,
        [](void* handle) -> DWORD {
            ::Sleep(400);
            ::CloseHandle(static_cast<HANDLE>(handle));
            return 0;
        },
        held, 0, nullptr);
    EXPECT_EQ(Run(5000).outcome, ReplaceOutcome::Started);
    ::WaitForSingleObject(release, INFINITE);
    ::CloseHandle(release);

    ::DeleteFileW(m_target);
    // A missing target is reported as a file error with ERROR_FILE_NOT_FOUND, not as a timeout.
    const ReplaceResult missing = Run(300);
    EXPECT_EQ(missing.outcome, ReplaceOutcome::FileError);
    EXPECT_EQ(missing.dwError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// The rename failing midway loses nothing: the old program and both copies stay.
TEST_F(FirstStepTest, FailedReplacementKeepsTheOldProgram)
{
    // Another process reading the new file (a virus scanner, say) keeps it
    // from being renamed.
    HANDLE reader = ::CreateFileW(m_files.strCopy2, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The reader shares only reading, which blocks renaming or deleting the second copy.
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const ReplaceResult result = Run();
    ::CloseHandle(reader);
    // The failure is reported with its system error code, and neither the program nor the second
    // copy changed.
    EXPECT_EQ(result.outcome, ReplaceOutcome::FileError);
    EXPECT_NE(result.dwError, 0u);
    EXPECT_EQ(ReadFileBytes(m_target), UpdateFixtures::Bytes(L"older.dll"));
    EXPECT_EQ(ReadFileBytes(m_files.strCopy2), UpdateFixtures::Bytes(L"newer.dll"));
    EXPECT_TRUE(m_launcher.m_programStarts.empty());
}

TEST_F(FirstStepTest, ReportsAStartThatFailedAndAFileThatIsNoCopy)
{
    // The fake launcher now refuses starts. The replacement still happens, but the outcome reports
    // the failed start.
    m_launcher.m_bProgramStarts = false;
    EXPECT_EQ(Run().outcome, ReplaceOutcome::StartFailed);
    // The target itself is not one of the update copies, so the step refuses it before any check.
    EXPECT_EQ(ReplaceAndRestart(m_target, UpdateFixtures::PublicKey(), 100).outcome, ReplaceOutcome::NotACopy);
}
