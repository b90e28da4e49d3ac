/*
 * Helpers that give a test its own directory, environment settings and log record, and undo them
 * when the object goes out of scope, plus small file and command functions. Environment variables
 * and the log hook belong to the whole process, so these scopes affect other threads too. Only the
 * captured lines are guarded by a mutex.
 */
#include "support/TestSupport.h"

#include "NuxCapture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tavtest {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/tavtest-XXXXXX";
    // mkdtemp() writes the chosen name over the X's in place, so it needs the string's own
    // writable buffer.
    if (!mkdtemp(&templ[0])) {
        throw std::runtime_error("TempDir: mkdtemp failed");
    }
    _path = templ;
}

TempDir::~TempDir()
{
    // FTW_DEPTH visits the contents before their directory, which remove() can delete only when
    // empty. FTW_PHYS does not follow symbolic links, so a link is removed and its target stays.
    nftw(
        _path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

ScopedEnv::ScopedEnv(const std::string& name, const std::string& value) : _name(name)
{
    const char* old = std::getenv(name.c_str());
    // Keeps a variable that was unset apart from one set to an empty value, so the destructor can
    // restore either. Nested scopes for the same name must end in reverse order.
    _had = old != nullptr;
    if (_had) {
        _old = old;
    }
    setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (_had) {
        setenv(_name.c_str(), _old.c_str(), 1);
    } else {
        unsetenv(_name.c_str());
    }
}

LogCapture::LogCapture(bool echo)
{
    nuxstub_set_echo(echo ? 1 : 0);
    nuxstub_set_capture(&LogCapture::onLine, this);
}

LogCapture::~LogCapture()
{
    // Unhooks the callback before the members it writes to are destroyed. Echo is then switched
    // on, whatever it was before.
    nuxstub_set_capture(nullptr, nullptr);
    nuxstub_set_echo(1);
}

void LogCapture::onLine(int module, int level, const char* text, void* self)
{
    auto* capture = static_cast<LogCapture*>(self);
    std::lock_guard<std::mutex> lock(capture->_mutex);
    capture->_lines.push_back({module, level, text});
}

std::vector<LogLine> LogCapture::lines() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _lines;
}

std::vector<std::string> LogCapture::texts() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::string> out;
    for (const auto& l : _lines) {
        out.push_back(l.text);
    }
    return out;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _lines.clear();
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// True for directories as well; a symbolic link whose target is gone counts as absent.
bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Collects standard output only. The status is in wait form, to be read with WIFEXITED and
// WEXITSTATUS, or -1 when the pipe cannot be opened.
std::string commandOutput(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return output;
    }
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, got);
    }
    status = pclose(pipe);
    return output;
}

}  // namespace tavtest
