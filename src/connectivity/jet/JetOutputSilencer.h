// Keeps libmdb's own diagnostics off the user's terminal and out of the
// program's output. libmdb writes warnings to stderr and, on some damaged
// files, stray text to stdout; the provider reports failures through DbError
// instead. While a libmdb call runs, file descriptors 1 and 2 point at
// /dev/null, and stdio's buffers are flushed on entry (what the program wrote
// goes out) and on exit (what libmdb wrote is dropped). The program is
// single-threaded: another thread writing to either stream inside that window
// would be silenced too. Silencers nest; only the outermost one redirects.
//
// A table cursor makes one around each run of rows it reads ahead, and the
// catalogue reads make their own, so it is kept cheap:
// /dev/null and a duplicate of each stream are opened once and kept, and a
// silencer only checks that each stream is still the file it duplicated and
// points the stream away and back. When the program has pointed a stream
// elsewhere since (a test's capture, a redirection), the duplicate is made
// anew, so the stream is always restored to what it was when the call began.
#pragma once

class JetOutputSilencer
{
public:
    JetOutputSilencer();
    ~JetOutputSilencer();
    JetOutputSilencer(const JetOutputSilencer &) = delete;
    JetOutputSilencer &operator=(const JetOutputSilencer &) = delete;
};
