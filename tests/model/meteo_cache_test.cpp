// The weather read once: the cache in the output directory is used on the next run with the same
// weather file, period and roughness, rebuilt when any of them changes or when it is damaged, and
// never changes a result.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "meteo_cache.h"
#include "support.h"
#include "text.h"

namespace {

using namespace model_test;

class MeteoCache : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_NE(libraryPing(), nullptr) << dlerror();
        writeFile(root.input() / "weer.dat", threeDays());
        param = {(root.input() / "weer.dat").string(),
                 "1995",
                 "6",
                 "1",
                 "1",
                 "1995",
                 "6",
                 "3",
                 "24",
                 "5000",
                 "0.18",
                 "20"};
        bronnen = {kBronnenTitle, kBronnenHeader,
                   "1 EP1                  155000 463000 6.5 5 0.5 4 12000",
                   "2 EP2                  155020 463010 8 0 0.4 6 6000"};
        ggl = {kGglHeader, "3 Woning 1             155100 463100 2",
               "4 Woning 2             155300 463300 3.5",
               "5 Woning 3             154900 463400 2"};
        writeInputs();
    }
    void writeInputs() {
        writeFile(root.input() / "Param.dat", crlf(param));
        writeFile(root.input() / "Bronnen.dat", crlf(bronnen));
        writeFile(root.input() / "GGL.dat", crlf(ggl));
    }
    // A run's results file and log.
    std::pair<std::string, std::string> run() {
        const CwdGuard cwd(root.home());
        int32_t in = 3;
        EXPECT_EQ(libraryPing()(&in), 0) << readFile(root.output() / "zivirare.log");
        return {readFile(root.output() / "RepGeurBelast.dat"),
                readFile(root.output() / "zivirare.log")};
    }
    // The same run without the cache, which it neither reads nor writes.
    std::string runWithoutCache() {
        const EnvGuard off("ZIVIRARE_METEO_CACHE", "uit");
        const auto cache = root.output() / "zivirare-meteo.cache";
        const std::string before = std::filesystem::exists(cache) ? readFile(cache) : "";
        const auto [results, log] = run();
        EXPECT_EQ(log.find("cache"), std::string::npos) << log;
        EXPECT_EQ(std::filesystem::exists(cache) ? readFile(cache) : "", before);
        return results;
    }
    [[nodiscard]] std::filesystem::path cacheFile() const {
        return root.output() / "zivirare-meteo.cache";
    }

    TempRoot root;
    std::vector<std::string> param, bronnen, ggl;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(MeteoCache, UsedOnTheSecondRunWithTheSameResults) {
    const auto [first, firstLog] = run();
    EXPECT_TRUE(contains(firstLog, "Meteocache geschreven")) << firstLog;
    EXPECT_FALSE(contains(firstLog, "Meteo uit de cache")) << firstLog;
    ASSERT_TRUE(std::filesystem::exists(cacheFile()));
    const auto [second, secondLog] = run();
    EXPECT_TRUE(contains(secondLog, "Meteo uit de cache")) << secondLog;
    EXPECT_FALSE(contains(secondLog, "Meteocache geschreven")) << secondLog;
    EXPECT_EQ(second, first);
    // The counts of hours in the log are those of the weather file either way.
    EXPECT_TRUE(contains(secondLog, "Uren in de periode: 72, geldig 72")) << secondLog;
    EXPECT_EQ(runWithoutCache(), first);
}

struct Change {
    const char* name;
    std::function<void(MeteoCache&)> change;
    const char* why;
};

const Change kChanges[] = {
    {"weather_file_changed_same_size",
     [](MeteoCache& t) {
         std::string w = threeDays();
         w.replace(w.find("19950602,1,") + 11, 3, "330");  // another direction in one hour
         writeFile(t.root.input() / "weer.dat", w);
     },
     "gewijzigd"},
    {"weather_file_longer",
     [](MeteoCache& t) {
         writeFile(t.root.input() / "weer.dat", threeDays() + "# een regel erbij\r\n");
     },
     "gewijzigd"},
    {"roughness_changed",
     [](MeteoCache& t) {
         t.param[10] = "0.25";
         t.writeInputs();
     },
     "gewijzigd"},
    {"period_changed",
     [](MeteoCache& t) {
         t.param[7] = "2";
         t.writeInputs();
     },
     "gewijzigd"},
    {"cache_bit_flipped",
     [](MeteoCache& t) {
         std::string c = readFile(t.cacheFile());
         c[c.size() / 2] = static_cast<char>(c[c.size() / 2] ^ 0x10);
         writeFile(t.cacheFile(), c);
     },
     "beschadigd"},
    {"cache_cut_short",
     [](MeteoCache& t) {
         std::string c = readFile(t.cacheFile());
         writeFile(t.cacheFile(), c.substr(0, c.size() - 40));
     },
     "beschadigd"},
    {"cache_empty", [](MeteoCache& t) { writeFile(t.cacheFile(), ""); }, "geen meteocache"},
    {"cache_of_another_kind",
     [](MeteoCache& t) { writeFile(t.cacheFile(), std::string(4000, 'x')); }, "geen meteocache"},
};

void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class MeteoCacheRebuilt : public MeteoCache, public ::testing::WithParamInterface<Change> {};

// After a change of what the cache was made from, or damage to it, the run computes afresh,
// says why, gets what a run without the cache gets, and leaves a cache that the next run uses.
TEST_P(MeteoCacheRebuilt, ComputedAfreshAndWrittenAgain) {
    (void)run();
    GetParam().change(*this);
    const auto [results, log] = run();
    EXPECT_TRUE(contains(log, "Meteocache niet gebruikt")) << log;
    EXPECT_TRUE(contains(log, GetParam().why)) << log;
    EXPECT_TRUE(contains(log, "Meteocache geschreven")) << log;
    EXPECT_EQ(results, runWithoutCache());
    EXPECT_TRUE(contains(run().second, "Meteo uit de cache"));
}

INSTANTIATE_TEST_SUITE_P(Changes, MeteoCacheRebuilt, ::testing::ValuesIn(kChanges),
                         [](const auto& test) { return std::string(test.param.name); });

// Every part of the key counts, and the hours come back as they went in.
TEST(MeteoCacheFile, KeyAndRoundTrip) {
    using namespace zivirare;
    WeatherKey key;
    key.size = 13508121;
    key.modified = 1234567890123;
    key.hash = contentHash("uurgegevens");
    key.period = Period{2011, 1, 1, 1, 2020, 12, 31, 24};
    key.z0 = 0.18;
    Weather w;
    w.station = 370;
    w.validCount = 2;
    w.calmCount = 1;
    w.invalidCount = 5;
    HourState a, b;
    a.valid = b.valid = true;
    a.klasse = kB;
    a.u10 = 3.1;
    a.direction = 225.0;
    a.temperature = 288.15;
    a.mixingHeight = 812.5;
    b.klasse = kF;
    b.u10 = 0.5;
    b.mixingHeight = bl::kNoLid;
    w.states = {a, b};
    const std::string bytes = toCache(key, w);
    Weather back;
    std::string why;
    ASSERT_TRUE(fromCache(bytes, key, back, why)) << why;
    EXPECT_EQ(back.station, 370);
    EXPECT_EQ(back.invalidCount, 5);
    ASSERT_EQ(back.states.size(), 2u);
    EXPECT_EQ(back.states[0].klasse, kB);
    EXPECT_EQ(back.states[0].mixingHeight, 812.5);
    EXPECT_EQ(back.states[1].klasse, kF);
    EXPECT_EQ(back.states[1].mixingHeight, bl::kNoLid);
    for (const auto& other : std::vector<std::function<void(WeatherKey&)>>{
             [](WeatherKey& k) { k.size += 1; }, [](WeatherKey& k) { k.modified += 1; },
             [](WeatherKey& k) { k.hash ^= 1; }, [](WeatherKey& k) { k.period.lastHour = 23; },
             [](WeatherKey& k) { k.period.firstYear = 2012; },
             [](WeatherKey& k) { k.z0 = 0.180001; }}) {
        WeatherKey changed = key;
        other(changed);
        EXPECT_FALSE(fromCache(bytes, changed, back, why));
    }
    // A cache whose own check holds but whose hours do not fit its count, or name a class that
    // does not exist, is not used either.
    const auto resealed = [](std::string body) {
        const uint64_t check = contentHash(body);
        body.append(reinterpret_cast<const char*>(&check), sizeof check);
        return body;
    };
    const std::string body = bytes.substr(0, bytes.size() - sizeof(uint64_t));
    const std::size_t hourBytes = 1 + 4 * sizeof(double);
    std::string badClass = body;
    badClass[body.size() - hourBytes] = static_cast<char>(kKlasseCount);
    for (const std::string& damaged :
         {resealed(body + std::string(hourBytes, '\0')),
          resealed(body.substr(0, body.size() - hourBytes)), resealed(badClass)}) {
        EXPECT_FALSE(fromCache(damaged, key, back, why));
        EXPECT_EQ(why, "meteocache onvolledig");
    }
    EXPECT_TRUE(fromCache(resealed(body), key, back, why)) << why;
    // Hashes of bytes that differ in one bit, or only in length, differ.
    EXPECT_NE(contentHash("uurgegevens"), contentHash("uurgegevenr"));
    EXPECT_NE(contentHash(std::string(8, '\0')), contentHash(std::string(9, '\0')));
}

}  // namespace

namespace {

// Bytes that differ from block to block: a few megabytes, so that they span several blocks of
// the hash and several parts of the reading.
std::string largeBytes() {
    std::string bytes(3 * (std::size_t{1} << 20) + 12345, '\0');
    uint64_t x = 88172645463325252ULL;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x);
    }
    return bytes;
}

// A weather file is hashed in blocks on the threads: the same hash for any number of them, and
// a changed byte, or blocks in another order, give another.
TEST(MeteoCacheFile, HashInBlocksOnThreads) {
    using namespace zivirare;
    const std::string bytes = largeBytes();
    const uint64_t one = contentHash(bytes, 1);
    for (const int threads : {2, 3, 7}) {
        EXPECT_EQ(contentHash(bytes, threads), one) << threads << " threads";
    }
    std::string changed = bytes;
    changed[2 * (std::size_t{1} << 20) + 5] ^= 0x10;
    EXPECT_NE(contentHash(changed, 2), one);
    const std::size_t block = std::size_t{1} << 20;
    std::string swapped =
        bytes.substr(block, block) + bytes.substr(0, block) + bytes.substr(2 * block);
    EXPECT_NE(contentHash(swapped, 2), one);
}

// The weather file read in parts on the threads comes back whole; a missing file and a directory
// are told apart as before.
TEST(MeteoCacheFile, WeatherFileReadInParts) {
    using namespace zivirare;
    const TempRoot root;
    const std::string bytes = largeBytes();
    writeFile(root.input() / "groot.txt", bytes);
    for (const int threads : {1, 2, 3, 7}) {
        Bytes read;
        ASSERT_EQ(text::readFile((root.input() / "groot.txt").string(), read, threads),
                  text::ReadStatus::kOk);
        EXPECT_TRUE(std::string_view(read.data(), read.size()) == bytes) << threads << " threads";
    }
    Bytes read;
    EXPECT_EQ(text::readFile((root.input() / "weg.txt").string(), read, 2),
              text::ReadStatus::kMissing);
    EXPECT_EQ(text::readFile(root.input().string(), read, 2), text::ReadStatus::kUnreadable);
    writeFile(root.input() / "leeg.txt", "");
    EXPECT_EQ(text::readFile((root.input() / "leeg.txt").string(), read, 2), text::ReadStatus::kOk);
    EXPECT_TRUE(read.empty());
}

}  // namespace
