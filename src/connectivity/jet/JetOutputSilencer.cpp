#include "connectivity/jet/JetOutputSilencer.h"

#include <cstdarg>
#include <cstddef>
#include <dlfcn.h>
#include <stdio.h>

namespace {

// How deep the calling thread is in silencers.
thread_local int depth = 0;

bool dropped(FILE *stream)
{
    return depth > 0 && (stream == stdout || stream == stderr);
}

// The C library's own definition of a call this file stands in for.
template <typename Function>
Function next(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

JetOutputSilencer::JetOutputSilencer()
{
    ++depth;
}

JetOutputSilencer::~JetOutputSilencer()
{
    --depth;
}

// The calls libmdb writes its messages with, as the program's own: a
// library's call of one of them finds the program's definition before the C
// library's. Built with _FORTIFY_SOURCE, libmdb calls the checking forms
// (__fprintf_chk and its kind). Each passes on unless the calling thread is
// inside a silencer and the stream is stdout or stderr.
extern "C" {

int __vfprintf_chk(FILE *stream, int flag, const char *format, va_list arguments)
{
    using Call = int (*)(FILE *, int, const char *, va_list);
    static const Call call = next<Call>("__vfprintf_chk");
    return dropped(stream) ? 0 : call(stream, flag, format, arguments);
}

int __fprintf_chk(FILE *stream, int flag, const char *format, ...)
{
    if (dropped(stream))
        return 0;
    va_list arguments;
    va_start(arguments, format);
    const int written = __vfprintf_chk(stream, flag, format, arguments);
    va_end(arguments);
    return written;
}

int __printf_chk(int flag, const char *format, ...)
{
    if (dropped(stdout))
        return 0;
    va_list arguments;
    va_start(arguments, format);
    const int written = __vfprintf_chk(stdout, flag, format, arguments);
    va_end(arguments);
    return written;
}

int fputc(int character, FILE *stream)
{
    using Call = int (*)(int, FILE *);
    static const Call call = next<Call>("fputc");
    return dropped(stream) ? character : call(character, stream);
}

int putc(int character, FILE *stream)
{
    using Call = int (*)(int, FILE *);
    static const Call call = next<Call>("putc");
    return dropped(stream) ? character : call(character, stream);
}

int putchar(int character)
{
    using Call = int (*)(int);
    static const Call call = next<Call>("putchar");
    return dropped(stdout) ? character : call(character);
}

int fputs(const char *text, FILE *stream)
{
    using Call = int (*)(const char *, FILE *);
    static const Call call = next<Call>("fputs");
    return dropped(stream) ? 1 : call(text, stream);
}

int puts(const char *text)
{
    using Call = int (*)(const char *);
    static const Call call = next<Call>("puts");
    return dropped(stdout) ? 1 : call(text);
}

size_t fwrite(const void *data, size_t size, size_t count, FILE *stream)
{
    using Call = size_t (*)(const void *, size_t, size_t, FILE *);
    static const Call call = next<Call>("fwrite");
    return dropped(stream) ? count : call(data, size, count, stream);
}

void perror(const char *text)
{
    using Call = void (*)(const char *);
    static const Call call = next<Call>("perror");
    if (!dropped(stderr))
        call(text);
}

} // extern "C"
