// Keeps libmdb's own diagnostics off the user's terminal and out of the
// program's output. libmdb writes warnings to stderr and, on some damaged
// files, stray text to stdout; the provider reports failures through DbError
// instead. While a libmdb call runs, file descriptors 1 and 2 point at
// /dev/null, and stdio's buffers are flushed on entry (what the program wrote
// goes out) and on exit (what libmdb wrote is dropped). The program is
// single-threaded: another thread writing to either stream inside that window
// would be silenced too. Silencers nest; only the outermost one redirects.
#pragma once

class JetOutputSilencer
{
public:
    JetOutputSilencer();
    ~JetOutputSilencer();
    JetOutputSilencer(const JetOutputSilencer &) = delete;
    JetOutputSilencer &operator=(const JetOutputSilencer &) = delete;
};
