#pragma once
// The weather of a run read once: parsing a weather file and computing its hourly boundary layer
// give the same for every run with the same file, period and roughness, so the result is kept in
// a binary file in the output directory and taken from there when everything it was made from is
// unchanged: the weather file's size, modification time and a hash of its bytes, the period and
// z0, and the model's version. A cache that does not match, or whose own check fails (cut short,
// changed, written by another version), is not used; the run then computes afresh and replaces
// it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "boundary_layer.h"
#include "meteo.h"

namespace zivirare {

inline constexpr std::string_view kMeteoCacheFile = "zivirare-meteo.cache";
inline constexpr std::string_view kMeteoCacheTempFile = "zivirare-meteo.cache.tmp";
// "uit" switches the cache off.
inline constexpr const char* kMeteoCacheEnv = "ZIVIRARE_METEO_CACHE";

struct WeatherKey {
    uint64_t size = 0;
    int64_t modified = 0;  // modification time of the weather file, in its clock's ticks
    uint64_t hash = 0;     // of the file's bytes
    Period period{};
    double z0 = 0.0;
};

// What a run takes from its weather: the counts it reports and the valid hours.
struct Weather {
    int32_t station = kMissing;
    bool synthetic = false;
    int64_t validCount = 0, calmCount = 0, variableCount = 0, invalidCount = 0;
    int64_t duplicateCount = 0, missingCloudCount = 0;
    std::vector<HourState> states;  // the valid hours only
};

// A 64-bit hash of bytes, fast enough for a weather file of tens of megabytes: blocks of a
// megabyte hashed on `threads` threads, the same value for any number of them.
[[nodiscard]] uint64_t contentHash(std::string_view bytes, int threads = 1);

// The cache as bytes, and back. fromCache() is false, with the reason in `why`, when the bytes
// are not a complete cache of this version for `key`.
[[nodiscard]] std::string toCache(const WeatherKey& key, const Weather& weather, int threads = 1);
[[nodiscard]] bool fromCache(std::string_view bytes, const WeatherKey& key, Weather& weather,
                             std::string& why, int threads = 1);

// Whether the cache is switched on (ZIVIRARE_METEO_CACHE is not "uit").
[[nodiscard]] bool meteoCacheEnabled();

}  // namespace zivirare
