// Keeps libmdb's own diagnostics off the user's terminal. libmdb writes its
// warnings straight to stderr; the provider reports failures through DbError
// instead, so while a libmdb call runs, file descriptor 2 points at /dev/null.
// The program is single-threaded: another thread writing to stderr inside
// that window would be silenced too. Silencers nest; only the outermost one
// redirects and restores.
#pragma once

class JetStderrSilencer
{
public:
    JetStderrSilencer();
    ~JetStderrSilencer();
    JetStderrSilencer(const JetStderrSilencer &) = delete;
    JetStderrSilencer &operator=(const JetStderrSilencer &) = delete;
};
