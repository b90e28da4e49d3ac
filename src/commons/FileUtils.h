// Whole-file reading and writing, a self-removing temporary file, and two diagnostic log lines.
#pragma once

#include <cstddef>
#include <string>

// A new, empty, uniquely named file, open for the object's life and readable and writable by its
// owner only. The rule database stages in-memory images in one and reads `_path` directly.
class TempFile {
public:
    // Creates "<directory>/<prefix>XXXXXX" with mkstemp under the file-creation mask 077 (the
    // previous mask is restored). Throws std::runtime_error
    // "Can't create temporary file in <directory>" when the file cannot be created.
    TempFile(const std::string& directory, const std::string& prefix, bool removeOnDestroy);
    // Removes the file when `_removeOnDestroy` is set, then closes `_fd`; failures are ignored.
    ~TempFile();

    // One object owns one descriptor: a copy would close it twice.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Public with no accessors on purpose: the rule database reads _path directly.
    bool _removeOnDestroy;
    std::string _path;
    int _fd;
};

// Writes all bytes of the content to the file (created or truncated) and closes it. Returns false
// when the file cannot be opened, written or closed.
bool string_to_file(const std::string& content, const std::string& path);

// Reads the whole file into `out`. Returns false, leaving `out` unchanged, when the file cannot be
// opened or is not a regular file, and false when it cannot be read in full.
bool file_to_string(std::string& out, const std::string& path);

// The file's whole content; throws the std::string "file_to_string: Can't read file: <path>" when
// the two-argument form returns false.
std::string file_to_string(const std::string& path);

// Available physical memory in bytes; logs "FreeMemory = <n> byte".
size_t getFreeMemory();

// The file's size in bytes; logs "Size of <path> database = <n> byte". A path that stat cannot
// examine gives 0 (and logs 0).
size_t getFileSize(const std::string& path);
