#include "Settings.h"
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
