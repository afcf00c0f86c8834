#pragma once

// Keys typed after a quote that opens a string or name to the end of a 10 MB script (or to the next
// quote), as a user meets them: each key is posted to the event loop, which runs freely meanwhile, and
// the key lasts from its posting until the loop is free again after the view painted it. A heartbeat on
// the loop measures the longest time the loop was held between two turns (a frame is 16 ms), over the
// keys and the idle time between them, in which the editor scans and colours in the background. In each
// dialect, in the script with no other `"` and in one with quoted names, for `"` and `'`: the opener,
// the keys typed after it (median, 90th percentile, worst), the closing quote, undo of the typed run,
// a paste of a quote and its undo; the SQL editor against the line-local regex highlighter (the peer)
// and the plain editor, the editors taking turns round after round.
//
//   build/bin/editor_open_and_type_bench --after-opener [rounds] [dialect]
//
// Run under Xvfb with QT_QPA_PLATFORM=xcb for a mapped window; offscreen otherwise.
namespace OpenerKeys
{

// Prints the tables; rounds per table (3 unless given), every dialect unless one is named ("default",
// "PostgreSQL", "MySQL", "SQLite").
int run(int argc, char **argv);

} // namespace OpenerKeys
