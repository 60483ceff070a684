/*
 * Ends the process at once on Windows after flushing C's streams; elsewhere it only returns the
 * code.
 */
#include "platform/process_end.h"

#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace vandrel {

int endProcess(int code)
{
#ifdef Q_OS_WIN
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(code));
#endif
    return code;
}

} // namespace vandrel
