#pragma once
// The threads the program makes for work of its own: none of them takes a
// signal meant for the process, which the program's own thread handles (a
// thread started with every signal blocked keeps them blocked).

#include <thread>
#include <utility>

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace callog::platform {

// A thread running `work`, made with every signal blocked; throws as
// std::thread does when no thread can be had.
template <typename Work>
std::thread quietThread(Work&& work) {
#if defined(_WIN32)
    return std::thread(std::forward<Work>(work));
#else
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    struct Restore {
        sigset_t mask;
        ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{before};
    return std::thread(std::forward<Work>(work));
#endif
}

}  // namespace callog::platform
