/*
 * Wraps POSIX and standard file calls for temporary files, whole-file transfer and two logged size
 * queries. Failures surface differently: the TempFile constructor and the one-argument reader
 * throw, the other transfers return false, and the size queries give 0.
 */
#include "commons/FileUtils.h"

#include "NUXInterface.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

TempFile::TempFile(const std::string& directory, const std::string& prefix, bool removeOnDestroy)
    : _removeOnDestroy(removeOnDestroy), _path(directory + "/" + prefix + "XXXXXX"), _fd(-1)
{
    const mode_t previous = ::umask(077);
    // mkstemp overwrites the six X characters in place, so _path then names the real file.
    _fd = ::mkstemp(&_path[0]);
    ::umask(previous);
    // Throwing here means the destructor never runs, so no invalid descriptor is closed.
    if (_fd < 0) {
        throw std::runtime_error("Can't create temporary file in " + directory);
    }
}

TempFile::~TempFile()
{
    if (_removeOnDestroy) {
        ::unlink(_path.c_str());
    }
    ::close(_fd);
}

bool string_to_file(const std::string& content, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // Closed even after a short write; buffered bytes may reach the disk only now, so a full disk
    // can first show here.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

bool file_to_string(std::string& out, const std::string& path)
{
    // A directory opens for reading too, and reports a meaningless size; only regular files are read.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    // Opening at the end lets tellg report the size.
    std::ifstream in(path, std::ios::in | std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        return false;
    }
    in.seekg(0, std::ios::beg);
    std::string content;
    try {
        content.resize(static_cast<size_t>(size));
    } catch (const std::exception&) {
        return false;
    }
    in.read(&content[0], size);
    // A file that shrank after being measured fails here; an empty one passes with zero bytes.
    if (!in || in.gcount() != size) {
        return false;
    }
    // Swapped only after a complete read, which keeps the caller's string intact on every failure.
    out.swap(content);
    return true;
}

std::string file_to_string(const std::string& path)
{
    std::string content;
    if (!file_to_string(content, path)) {
        // The thrown object is a std::string, so a handler for std::exception does not catch it.
        throw std::string("file_to_string: Can't read file: ") + path;
    }
    return content;
}

size_t getFreeMemory()
{
    // sysconf gives -1 for a value it cannot determine, which ends up as 0 bytes.
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // Multiplied in size_t: in 32 bits the product wraps on any machine with 4 GiB free.
    const size_t bytes = (pages > 0 && pageSize > 0) ? static_cast<size_t>(pages) * static_cast<size_t>(pageSize) : 0;
    NUX_Print(1, 4, "FreeMemory = %zu byte\n", bytes);
    return bytes;
}

size_t getFileSize(const std::string& path)
{
    struct stat st;
    // 0 can therefore mean an empty file or a failed stat.
    const size_t size = ::stat(path.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    NUX_Print(1, 4, "Size of %s database = %zu byte\n", path.c_str(), size);
    return size;
}
