#pragma once

// How the process ends once its main function is done. exit() destroys the process's globals while
// other threads still run; a library whose own threads read its globals without a lock (the Java VM's
// compilers do) installs an ending that stops those threads first. Without one the process exits
// plainly.
namespace ProcessEnd
{
// An ending ends the process with the status and never returns.
using Ending = void (*)(int status);

void install(Ending ending);
// Ends the process through the installed ending, or through exit() when none is installed.
[[noreturn]] void exitWith(int status);
} // namespace ProcessEnd
