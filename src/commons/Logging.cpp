#include "commons/Logging.h"

#include "NUXInterface.h"
#include "commons/Settings.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <sstream>

void TAV_Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    nux_vprintf(format, args);
    va_end(args);
}

TimePoint get_time_point()
{
    return boost::chrono::steady_clock::now();
}

int get_diff_time(TimePoint a, TimePoint b)
{
    // An interval beyond the int range gives the bound on its side: its low 32 bits would read as
    // a short or negative interval. The subtraction itself may leave 64 bits for points far apart.
    const int64_t from = boost::chrono::duration_cast<boost::chrono::nanoseconds>(a.time_since_epoch()).count();
    const int64_t to = boost::chrono::duration_cast<boost::chrono::nanoseconds>(b.time_since_epoch()).count();
    int64_t ns;
    if (__builtin_sub_overflow(from, to, &ns)) {
        return from > to ? INT_MAX : INT_MIN;
    }
    if (ns > INT_MAX) {
        return INT_MAX;
    }
    if (ns < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(ns);
}

long system_time()
{
    return static_cast<long>(std::time(nullptr));
}

void write_to_log(const char* a, const char* b, const char* c, const char* d, int number, int nanoseconds)
{
    // The record is formatted whole first and written in one piece, so it never ends up in the file
    // without its line end.
    std::ostringstream record;
    for (const char* text : {a, b, c, d}) {
        record << (text ? text : "") << ';';
    }
    record << number << ';' << nanoseconds / 1000000.0 << '\n';
    const std::string line = record.str();

    std::ofstream log(tav::settings::deviceLogPath(), std::ios::out | std::ios::app);
    if (!log) {
        return;
    }
    log.write(line.data(), static_cast<std::streamsize>(line.size()));
    log.flush();
}
