// Linked into every Qt Test program: a program that ends through exit() while one of its test
// functions runs (one of the program's own ways to end the process, taken by the code under test)
// ends with a failure, not with the 0 that would count as a pass.

#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

void failWhenATestIsRunning()
{
    if (const char *running = QTest::currentTestFunction()) {
        std::fprintf(stderr, "FAIL!  : the process ended through exit() inside %s\n", running);
        std::fflush(stderr);
        _exit(1);
    }
}

[[maybe_unused]] const int installed = std::atexit(failWhenATestIsRunning);

}  // namespace
