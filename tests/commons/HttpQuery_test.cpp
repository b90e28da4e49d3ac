#include "HttpQuery.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(SendQueryTest, OnlyPostIsSupported)
{
    for (const char* method : {"GET", "post", "", "POST "}) {
        int status = -1;
        try {
            send_query(method, "http://127.0.0.1:1/", "", status);
            ADD_FAILURE() << "no throw for " << method;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "send_query(): unsupported method");
        }
        EXPECT_EQ(status, -1);
    }
}
