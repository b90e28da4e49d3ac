// Small fixtures shared by the test suites: a temporary directory removed with its contents, a
// scoped environment variable, and a capture of the platform log lines.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace tavtest {

// A fresh directory under $TMPDIR (or /tmp), removed recursively on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

// Sets an environment variable for the scope, restoring the previous value afterwards.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string _name;
    bool _had;
    std::string _old;
};

struct LogLine {
    int module;  // -1 for console prints
    int level;  // -1 for console prints
    std::string text;
};

// Collects every NUX_Print and console line while it lives (one capture at a time).
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    std::vector<std::string> texts() const;  // the texts alone, in order
    void clear();

private:
    static void onLine(int module, int level, const char* text, void* self);
    mutable std::mutex _mutex;
    std::vector<LogLine> _lines;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
bool fileExists(const std::string& path);

// Runs a shell command and gives all it wrote to its standard output; `status` gets pclose's wait
// status, or -1 when the command could not be started.
std::string commandOutput(const std::string& command, int& status);

}  // namespace tavtest
