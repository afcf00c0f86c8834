#pragma once

// Keys at the end of the widest line of a 10 MB script: a line wider than any other is put in its
// middle and shown, and at its end Backspace (the widest line gets narrower, so the editor must find
// how wide the text now is) and a letter (it gets wider again) take turns, each posted to a freely
// running event loop (see LoopDriver). Per key: its time until painted and the longest the loop was held
// (a frame is 16 ms), the SQL editor against the plain editor (median, 90th percentile and worst of the
// rounds' keys; the editors taking turns round after round, each going first in turn).
//
//   build/bin/editor_open_and_type_bench --widest-line [rounds]
namespace WidestLineKeys
{

// Prints the table; rounds 5 unless given.
int run(int argc, char **argv);

} // namespace WidestLineKeys
