// A test that hangs is killed by ctest's time-out with nothing to show where
// it stood. This watch, in every test program, prints the stack of every
// thread (Wine's debugger) and ends the program when one test runs far longer
// than any should.

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace
{

std::chrono::seconds HangLimit()
{
    // LUMETRA_TEST_HANG_SECONDS=0 turns the watch off (for a debugger).
    const char* text = std::getenv("LUMETRA_TEST_HANG_SECONDS");
    return std::chrono::seconds(text ? std::atoi(text) : 180);
}

void PrintEveryStack()
{
    wchar_t command[] = L"winedbg.exe --command \"bt all\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    {
        std::fprintf(stderr, "(no stacks: winedbg did not start, error %lu)\n", ::GetLastError());
        return;
    }
    ::WaitForSingleObject(process.hProcess, 120000);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

class CHangWatch : public testing::EmptyTestEventListener
{
public:
    explicit CHangWatch(std::chrono::seconds limit)
        : m_limit(limit)
    {
        m_thread = std::thread([this] { Watch(); });
    }

    void OnTestStart(const testing::TestInfo& test) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_test = std::string(test.test_suite_name()) + "." + test.name();
        m_deadline = std::chrono::steady_clock::now() + m_limit;
        m_running = true;
        m_wake.notify_all();
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_running = false;
    }

    void OnTestProgramEnd(const testing::UnitTest&) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_quit = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    ~CHangWatch() override { OnTestProgramEnd(*testing::UnitTest::GetInstance()); }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_quit)
        {
            if (!m_running)
            {
                m_wake.wait(lock);
                continue;
            }
            const auto deadline = m_deadline;
            if (m_wake.wait_until(lock, deadline) != std::cv_status::timeout || !m_running || m_deadline != deadline)
                continue;
            const std::string test = m_test;
            std::fprintf(stderr, "\n*** %s has run for %lld s: the stacks of every thread follow.\n", test.c_str(),
                         static_cast<long long>(m_limit.count()));
            std::fflush(stderr);
            lock.unlock();
            PrintEveryStack();
            // Once more after the stacks: a shortened log keeps its head and tail.
            std::fprintf(stderr, "\n*** %s ran for %lld s and was ended: its stacks are above.\n", test.c_str(),
                         static_cast<long long>(m_limit.count()));
            std::fflush(stderr);
            ::TerminateProcess(::GetCurrentProcess(), 3);
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::string m_test;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_running = false;
    bool m_quit = false;
    std::thread m_thread;
};

// Registered before gtest_main runs the tests; gtest owns and deletes it.
const bool g_registered = [] {
    const std::chrono::seconds limit = HangLimit();
    if (limit.count() > 0)
        testing::UnitTest::GetInstance()->listeners().Append(new CHangWatch(limit));
    return true;
}();

} // namespace
