/* Test control of the log stand-in: hand every formatted line to a callback as well as to stderr.
 * Only tests and tools include this; the library sees NUXInterface.h alone. */
#ifndef NUX_CAPTURE_H
#define NUX_CAPTURE_H

#ifdef __cplusplus
extern "C" {
#endif

/* module and level are -1 for console prints. The text is the whole formatted output of one call. */
typedef void (*nuxstub_capture_fn)(int module, int level, const char* text, void* user);

/* Installs (or with NULL removes) the capture callback; returns the previous one. */
nuxstub_capture_fn nuxstub_set_capture(nuxstub_capture_fn fn, void* user);
/* 0 silences the copy on stderr, 1 restores it. */
void nuxstub_set_echo(int on);

#ifdef __cplusplus
}
#endif

#endif
