// Our SDL's mutexes are critical sections. They must keep the contract of the
// kernel mutexes they replace: one holder at a time, taken again by their
// holder without blocking, and the partner of SDL's condition variables.
#include <gtest/gtest.h>
#include <SDL.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(SdlMutex, OneHolderAtATimeAndTakenAgainByItsHolder)
{
    SDL_mutex* mutex = SDL_CreateMutex();
    ASSERT_NE(mutex, nullptr);

    // Unguarded, these increments would lose some to each other.
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    long long total = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round)
            {
                ASSERT_EQ(SDL_mutexP(mutex), 0);
                ASSERT_EQ(SDL_mutexP(mutex), 0);
                const long long seen = total;
                total = seen + 1;
                ASSERT_EQ(SDL_mutexV(mutex), 0);
                ASSERT_EQ(SDL_mutexV(mutex), 0);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(total, static_cast<long long>(kThreads) * kRounds);

    // Held twice and let go once, it is still held.
    ASSERT_EQ(SDL_mutexP(mutex), 0);
    ASSERT_EQ(SDL_mutexP(mutex), 0);
    ASSERT_EQ(SDL_mutexV(mutex), 0);
    std::atomic<bool> taken{false};
    std::thread other([&] {
        SDL_mutexP(mutex);
        taken = true;
        SDL_mutexV(mutex);
    });
    SDL_Delay(50);
    EXPECT_FALSE(taken);
    ASSERT_EQ(SDL_mutexV(mutex), 0);
    other.join();
    EXPECT_TRUE(taken);

    EXPECT_EQ(SDL_mutexP(nullptr), -1);
    SDL_DestroyMutex(mutex);
}

TEST(SdlMutex, ServesConditionVariables)
{
    SDL_mutex* mutex = SDL_CreateMutex();
    SDL_cond* changed = SDL_CreateCond();
    ASSERT_NE(mutex, nullptr);
    ASSERT_NE(changed, nullptr);

    bool bReady = false;
    std::thread signaller([&] {
        SDL_mutexP(mutex);
        bReady = true;
        SDL_mutexV(mutex);
        SDL_CondSignal(changed);
    });
    ASSERT_EQ(SDL_mutexP(mutex), 0);
    while (!bReady)
        ASSERT_EQ(SDL_CondWait(changed, mutex), 0);
    ASSERT_EQ(SDL_mutexV(mutex), 0);
    signaller.join();

    // A wait that nobody ends times out, the mutex held again afterwards.
    ASSERT_EQ(SDL_mutexP(mutex), 0);
    EXPECT_EQ(SDL_CondWaitTimeout(changed, mutex, 20), SDL_MUTEX_TIMEDOUT);
    ASSERT_EQ(SDL_mutexV(mutex), 0);

    SDL_DestroyCond(changed);
    SDL_DestroyMutex(mutex);
}
