// Keeps libmdb's own diagnostics off the user's terminal and out of the
// program's output. libmdb writes warnings to stderr and, on some damaged
// files, stray text to stdout; the provider reports failures through DbError
// instead.
//
// libmdb 1.0 offers no hook for its messages: it writes them with stdio's
// calls (fprintf, fputs, putchar and their kind) straight to stdout and
// stderr. The program defines those calls itself (JetOutputSilencer.cpp):
// each passes on to the C library's own, except on a thread inside a
// silencer, where what is meant for stdout or stderr is dropped. The
// process's streams and descriptors are never touched, so other threads
// (a progress bar, a watcher, a second run's rows) write on as always, and
// a silencer costs no system call. Silencers nest.
//
// A table cursor makes one around each run of rows it reads ahead, and the
// catalogue reads make their own.
#pragma once

class JetOutputSilencer
{
public:
    JetOutputSilencer();
    ~JetOutputSilencer();
    JetOutputSilencer(const JetOutputSilencer &) = delete;
    JetOutputSilencer &operator=(const JetOutputSilencer &) = delete;
};
