#include "commons/Settings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using tavtest::ScopedEnv;

TEST(Settings, DefaultsAndOverrides)
{
    unsetenv("TAV_DB_DIR");
    unsetenv("TAV_API_KEY");
    EXPECT_EQ(tav::settings::dbDir(), "/qelda/Palvex/db");
    EXPECT_EQ(tav::settings::listDatabasePath(), "/qelda/Palvex/db/gdb.db");
    EXPECT_EQ(tav::settings::apiKey(), "");
    {
        ScopedEnv dir("TAV_DB_DIR", "/var/tmp/x");
        EXPECT_EQ(tav::settings::hostKeyFilePath(1), "/var/tmp/x/prefix/1");
        EXPECT_EQ(tav::settings::deviceLogPath(), "/var/tmp/x/log.txt");
    }
    EXPECT_EQ(tav::settings::dbDir(), "/qelda/Palvex/db");
    ScopedEnv empty("TAV_TMP_DIR", "");
    EXPECT_EQ(tav::settings::tmpDir(), "/tmp");  // an empty value counts as unset
}

TEST(Settings, HttpTimeoutIsAPositiveNumberOfSeconds)
{
    struct Case {
        const char* value;  // nullptr: unset
        int seconds;
    } cases[] = {
        {nullptr, 60},
        {"", 60},
        {"1", 1},
        {"15", 15},
        {"2147483647", 2147483647},
        {"0", 60},
        {"-5", 60},
        {"+5", 60},
        {" 5", 60},
        {"5s", 60},
        {"abc", 60},
        {"1.5", 60},
        {"2147483648", 60},
        {"99999999999999999999", 60},
    };
    for (const Case& c : cases) {
        unsetenv("TAV_HTTP_TIMEOUT");
        if (c.value) {
            setenv("TAV_HTTP_TIMEOUT", c.value, 1);
        }
        EXPECT_EQ(tav::settings::httpTimeout(), c.seconds) << (c.value ? c.value : "unset");
    }
    unsetenv("TAV_HTTP_TIMEOUT");
}
