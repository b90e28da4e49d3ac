// hasHostKey on 2^bits blobs holding 1,000,000 keys in all, against std::binary_search over the same
// blob bytes (the slot chosen the same way), in the same run. hasHostKey takes the host's mutex on
// every call. Target: ratio at most 1.5.
#include "commons/GoogleSafebrowsingApi/LazyGoogleSafebrowsingApi.h"

#include "BenchRatio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t kKeys = 1000000;
constexpr size_t kQueries = 4096;

struct Record {
    unsigned char bytes[4];
};
static_assert(sizeof(Record) == 4, "records are packed");

bool recordLess(const Record& a, const Record& b)
{
    return std::memcmp(a.bytes, b.bytes, 4) < 0;
}

struct Fixture {
    boost::mutex mutex;
    LazyGoogleSafebrowsingApi checker;
    std::vector<std::vector<unsigned char>> queries;  // half of them present

    explicit Fixture(int bits) : checker(bits, &mutex)
    {
        std::mt19937 random(42);
        std::vector<unsigned int> keys(kKeys);
        for (unsigned int& k : keys) {
            k = random();
        }
        std::sort(keys.begin(), keys.end());
        std::vector<std::string> blobs(checker.db_count());
        for (unsigned int k : keys) {
            const unsigned char b[4] = {static_cast<unsigned char>(k >> 24), static_cast<unsigned char>(k >> 16),
                                        static_cast<unsigned char>(k >> 8), static_cast<unsigned char>(k)};
            blobs[bits == 0 ? 0 : k >> (32 - bits)].append(reinterpret_cast<const char*>(b), 4);
        }
        for (int n = 0; n < checker.db_count(); ++n) {
            checker.setDBFileData(n, blobs[n]);
        }
        for (size_t i = 0; i < kQueries; ++i) {
            const unsigned int k = (i % 2) ? keys[random() % kKeys] : static_cast<unsigned int>(random());
            queries.push_back({static_cast<unsigned char>(k >> 24), static_cast<unsigned char>(k >> 16),
                               static_cast<unsigned char>(k >> 8), static_cast<unsigned char>(k)});
        }
    }
};

Fixture& fixture(int bits)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    std::unique_ptr<Fixture>& f = fixtures[bits];
    if (!f) {
        f.reset(new Fixture(bits));
    }
    return *f;
}

void BM_hasHostKey(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.checker.hasHostKey(f.queries[i++ % kQueries]));
    }
}
BENCHMARK(BM_hasHostKey)->Arg(0)->Arg(8)->Arg(12);

void BM_stdBinarySearch(benchmark::State& state)
{
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        const std::vector<unsigned char>& key = f.queries[i++ % kQueries];
        const std::string& blob = f.checker._dbFileData[f.checker.db_num_by_hostkey(key)];
        const Record* begin = reinterpret_cast<const Record*>(blob.data());
        const Record* end = begin + blob.size() / 4;
        Record wanted;
        std::memcpy(wanted.bytes, key.data(), 4);
        benchmark::DoNotOptimize(std::binary_search(begin, end, wanted, recordLess));
    }
}
BENCHMARK(BM_stdBinarySearch)->Arg(0)->Arg(8)->Arg(12);

}  // namespace

int main(int argc, char** argv)
{
    benchratio::Reporter reporter;
    benchratio::runAll(argc, argv, 0, reporter);
    for (const char* bits : {"0", "8", "12"}) {
        const double ratio =
            reporter.ratio(std::string("BM_hasHostKey/") + bits, std::string("BM_stdBinarySearch/") + bits);
        if (ratio > 0) {
            std::printf("bits %s: ratio hasHostKey / std::binary_search: %.2f (target <= 1.5)\n", bits, ratio);
        }
    }
    return 0;
}
