#pragma once

// The memory a keystroke touches, as cache misses counted by valgrind's callgrind with its cache
// simulation: the SQL editor and the plain QPlainTextEdit each typed in while the other editors of the
// typing benchmark take their keys beside it, in the same order as on the wall clock, so that the other
// editors' work evicts what a key left in the caches as it does there. Only the measured editor's keys
// are counted; the simulated caches stand for one core's (32 KB instruction and 48 KB data first
// level, 512 KB second level), whose misses are what a key waits for and instruction counts do not see.
//
//   build/bin/editor_open_and_type_bench --misses [PostgreSQL|MySQL|SQLite]
namespace KeystrokeMisses
{

// As the program's main: the parent that runs the two measured editors under callgrind and prints the
// table, or (with "child <editor>") one of those runs.
int run(int argc, char **argv);

} // namespace KeystrokeMisses
