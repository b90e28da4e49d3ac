/* Stand-in for the platform log library: lines go to stderr tagged with module and level, and to a
 * capture callback that tests install to assert exact texts. */
#include "NUXInterface.h"
#include "NuxCapture.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

/* Guards the three variables below and stays held while a line is written and handed to the
   callback, so lines from several threads come out whole. The mutex is not recursive: a callback
   must not print through this library or call the setters here. */
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static nuxstub_capture_fn g_capture = NULL;
static void* g_user = NULL;
static int g_echo = 1;

nuxstub_capture_fn nuxstub_set_capture(nuxstub_capture_fn fn, void* user)
{
    pthread_mutex_lock(&g_lock);
    nuxstub_capture_fn previous = g_capture;
    g_capture = fn;
    g_user = user;
    pthread_mutex_unlock(&g_lock);
    return previous;
}

void nuxstub_set_echo(int on)
{
    pthread_mutex_lock(&g_lock);
    g_echo = on;
    pthread_mutex_unlock(&g_lock);
}

static void emit(int module, int level, const char* format, va_list args)
{
    char small[1024];
    va_list copy;
    /* Formatting consumes a va_list, so the first pass works on a copy and args is still unread
       for the second pass. */
    va_copy(copy, args);
    int n = vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    char* text = small;
    if (n < 0) {
        return;
    }
    /* n leaves out the terminating zero: 1023 characters still fit, while 1024 need a heap buffer
       of 1025 bytes. */
    if ((size_t)n >= sizeof small) {
        text = malloc((size_t)n + 1);
        if (!text) {
            return;
        }
        vsnprintf(text, (size_t)n + 1, format, args);
    }
    pthread_mutex_lock(&g_lock);
    if (g_echo) {
        if (module >= 0) {
            fprintf(stderr, "[nux %d/%d] %s", module, level, text);
        } else {
            fputs(text, stdout); /* the console */
            fflush(stdout);
        }
    }
    /* Runs with the echo off too. The text lives only until emit returns, so a callback that keeps
       it must copy it. */
    if (g_capture) {
        g_capture(module, level, text, g_user);
    }
    pthread_mutex_unlock(&g_lock);
    if (text != small) {
        free(text);
    }
}

void NUX_Print(int module, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    emit(module, level, format, args);
    va_end(args);
}

int nux_vprintf(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(NULL, 0, format, copy);
    va_end(copy);
    emit(-1, -1, format, args);
    return n;
}
