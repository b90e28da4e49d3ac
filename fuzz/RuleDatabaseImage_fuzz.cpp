// A rule database opened from an image of arbitrary bytes: the constructor either throws one of its
// errors or yields a database whose rules and string sets can be read, never a crash or a leak, and
// the staging directory is empty again afterwards.
#include "libtav/Database.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace {

std::string stageDir;

bool stageIsEmpty()
{
    DIR* dir = opendir(stageDir.c_str());
    if (!dir)
        return false;
    int entries = 0;
    while (readdir(dir))
        ++entries;
    closedir(dir);
    return entries == 2;  // "." and ".."
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* base = std::getenv("TMPDIR");
    stageDir = std::string(base && *base ? base : "/tmp") + "/tav-fuzz-stage-XXXXXX";
    if (!mkdtemp(&stageDir[0]))
        std::abort();
    setenv("TAV_TMP_DIR", stageDir.c_str(), 1);
    std::atexit([] { rmdir(stageDir.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    try {
        DecisionMakingDatabase db(reinterpret_cast<const char*>(data), static_cast<unsigned>(size));
        for (const std::string& name : db.functionNames)
            db.loadFunctionByName(name, true);
        db.loadFunctionByName("", false);
        db.loadStringSet("", false);
        db.stringIsInSet("", "", true);
        db.insertIntoStringSet("s", "v");
    } catch (const std::runtime_error&) {
        // SQLiteError or FunctionNotFoundError: the errors a bad image may give
    }
    if (!stageIsEmpty()) {
        std::fprintf(stderr, "files left in %s\n", stageDir.c_str());
        std::abort();
    }
    return 0;
}
