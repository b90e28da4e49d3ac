// Console print, the device record log, and steady-clock timing. Scripts reach the last four as
// getTimePoint, getDiffTime, systemTime and writeToLog.
#pragma once

#include <boost/chrono.hpp>

// printf-style print to the platform console; no prefix, no line end added.
void TAV_Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Nanosecond steady-clock time point; unaffected by changes of the wall clock.
typedef boost::chrono::steady_clock::time_point TimePoint;

TimePoint get_time_point();

// a - b in nanoseconds; an interval beyond the int range (about 2.15 s) gives INT_MAX, or INT_MIN
// when negative.
int get_diff_time(TimePoint a, TimePoint b);

// Seconds since the epoch (wall clock).
long system_time();

// Appends "a;b;c;d;number;duration\n" to the device log (tav::settings::deviceLogPath()), the
// duration being `nanoseconds` / 1e6 in default stream notation (milliseconds). A null text is
// written as an empty field. Failures are not reported: the record is lost. The directory is
// never created.
void write_to_log(const char* a, const char* b, const char* c, const char* d, int number, int nanoseconds);
