/*
 * Keeps one process-wide ending function, stored atomically so any thread may install or read it.
 */
#include "platform/ProcessEnd.h"

#include <atomic>
#include <cstdlib>

namespace
{
std::atomic<ProcessEnd::Ending> installedEnding{nullptr};
}

void ProcessEnd::install(Ending ending)
{
    installedEnding = ending;
}

void ProcessEnd::exitWith(int status)
{
    if (const Ending ending = installedEnding.load())
        ending(status);
    std::exit(status);
}
