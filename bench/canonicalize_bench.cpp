// canonicalizeURL on a table of realistic URLs against one soup_uri_new and soup_uri_free of the same
// URLs, the parse that canonicalisation starts from. Target: ratio at most 3.
#include "commons/GoogleSafebrowsingApi/Canonicalize.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::vector<std::string>& urls()
{
    static const std::vector<std::string> table = {
        "http://www.example.com/",
        "https://www.google.com/search?q=safe+browsing&ie=UTF-8&oe=UTF-8",
        "http://news.bbc.co.uk/2/hi/technology/default.stm",
        "https://en.wikipedia.org/wiki/Uniform_Resource_Locator#Syntax",
        "http://login.bank-secure.example.net:8080/account/verify.php?id=12345&session=abcdef",
        "https://cdn.static.example.org/assets/js/app.min.js?v=3.2.1",
        "http://203.0.113.7/phish/index.html",
        "http://shop.example.de/produkte/kategorie/schuhe/herren/index.html?sort=preis&seite=2",
        "https://mail.example.com/mail/u/0/#inbox",
        "http://www.example.com/a/b/../c/./d.html",
        "https://accounts.example.com/ServiceLogin?continue=https%3A%2F%2Fmail.example.com%2F&hl=en",
        "http://user:secret@ftp.example.com/pub/files/archive.tar.gz",
        "http://example.com/search?q=%E4%BD%A0%E5%A5%BD",
        "https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42s",
        "http://WWW.EXAMPLE.COM/Index.HTML",
        "https://api.example.io/v2/users/1234/profile?fields=name,email",
    };
    return table;
}

void BM_canonicalizeURL(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& url : urls()) {
            benchmark::DoNotOptimize(canonicalizeURL(url));
        }
    }
}
BENCHMARK(BM_canonicalizeURL);

void BM_soupUriNewFree(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& url : urls()) {
            SoupURI* uri = soup_uri_new(url.c_str());
            benchmark::DoNotOptimize(uri);
            soup_uri_free(uri);
        }
    }
}
BENCHMARK(BM_soupUriNewFree);

}  // namespace

int main(int argc, char** argv)
{
    benchratio::Reporter reporter;
    benchratio::runAll(argc, argv, 6, reporter);  // near its bound: the best of 6 interleaved runs
    benchratio::printRatio(reporter, "BM_canonicalizeURL", "BM_soupUriNewFree",
                           "ratio canonicalizeURL / soup_uri_new+soup_uri_free: %.2f (target <= 3)\n");
    return 0;
}
