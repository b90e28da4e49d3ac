/* The platform log library's C interface, as the library uses it: a printf-style log print with a
 * module number and a level (0 error, 4 information), and the console print behind TAV_Print. */
#ifndef NUX_INTERFACE_H
#define NUX_INTERFACE_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

void NUX_Print(int module, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
int nux_vprintf(const char* format, va_list args);

#ifdef __cplusplus
}
#endif

#endif
