#include "UrlUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(UrlPartsTest, HostPathQuery)
{
    const std::string url = "http://www.example.com/a/b.html?q=1%202";
    EXPECT_EQ(host_from_url(url), "www.example.com");
    EXPECT_EQ(path_from_url(url), "/a/b.html");
    EXPECT_EQ(query_from_url(url), "q=1%202");
    EXPECT_EQ(query_from_url("http://www.example.com/a"), "");
}
