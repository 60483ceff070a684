// Linked into every test program of the Windows build, whose link wraps main: once the tests
// have run and main has returned, the program ends as the client does (see endProcess).
// Without it, a program that ran many requests could stay behind after its last test until
// ctest gave up on it.

#include "platform/process_end.h"

extern "C" int __real_main(int argc, char** argv);

extern "C" int __wrap_main(int argc, char** argv)
{
    return vandrel::endProcess(__real_main(argc, argv));
}
