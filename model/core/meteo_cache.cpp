/*
 * Stores a computed Weather as bytes and reads it back only when the key, format and version still
 * match. A cache is the identity bytes, then the station, flag and counts, then one record per
 * hour state, and finally a contentHash of everything before it. fromCache checks in turn the
 * length and format prefix, the hash and the full identity, then parses into a local Weather.
 * contentHash hashes megabyte blocks on the threads and folds them in block order, so its value
 * does not depend on the thread count.
 */
#include "meteo_cache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "parallel.h"

#include "constants.h"

namespace zivirare {

namespace {

constexpr std::string_view kMagic = "ZIVIRARE-METEOCACHE\n";
// Raised whenever what is stored, or how the hourly state is computed, changes.
constexpr uint32_t kFormat = 2;

uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

class Writer {
public:
    template <typename T>
    void put(const T& value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        m_bytes.append(raw, sizeof(T));
    }
    // A std::string_view argument takes this overload: a uint32_t length, then the bytes.
    void put(std::string_view text) {
        put(static_cast<uint32_t>(text.size()));
        m_bytes.append(text);
    }
    std::string& bytes() { return m_bytes; }

private:
    std::string m_bytes;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    template <typename T>
    bool get(T& value) {
        // m_at never exceeds the size, so this cannot wrap. A failed read leaves value and
        // position unchanged.
        if (m_bytes.size() - m_at < sizeof(T)) {
            return false;
        }
        std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    bool get(std::string& text) {
        uint32_t size = 0;
        if (!get(size) || m_bytes.size() - m_at < size) {
            return false;
        }
        text.assign(m_bytes.substr(m_at, size));
        m_at += size;
        return true;
    }
    [[nodiscard]] std::size_t rest() const { return m_bytes.size() - m_at; }
    [[nodiscard]] const char* here() const { return m_bytes.data() + m_at; }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

void putKey(Writer& w, const WeatherKey& key) {
    w.put(key.size);
    w.put(key.modified);
    w.put(key.hash);
    for (const int v :
         {key.period.firstYear, key.period.firstMonth, key.period.firstDay, key.period.firstHour,
          key.period.lastYear, key.period.lastMonth, key.period.lastDay, key.period.lastHour}) {
        w.put(static_cast<int32_t>(v));
    }
    w.put(key.z0);
}

// What identifies the cache: format, model version, the layout of the numbers, and the key.
std::string identity(const WeatherKey& key) {
    Writer w;
    w.put(kMagic);
    w.put(kFormat);
    w.put(kVersion);
    w.put(static_cast<uint32_t>(sizeof(double)));
    // Storing the size and the bytes of 1.0 makes a cache from another double layout or byte order
    // fail the identity compare.
    w.put(1.0);  // the byte order of doubles
    putKey(w, key);
    return std::move(w.bytes());
}

}  // namespace

uint64_t contentHash(std::string_view bytes, int threads) {
    // Blocks of a megabyte hashed each on their own, on the threads, then in order into one.
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    // Even empty input gets one block. For example, 2.5 MB gives 3 blocks.
    const std::size_t blocks = std::max<std::size_t>((bytes.size() + kBlock - 1) / kBlock, 1);
    std::vector<uint64_t> hashes(blocks);
    parallelFor(blocks, threads, [&](std::size_t first, std::size_t last) {
        for (std::size_t b = first; b < last; ++b) {
            const std::string_view block = bytes.substr(b * kBlock, kBlock);
            // Each block and each word is mixed with its offset, so equal bytes at different
            // places hash differently.
            uint64_t h = 0x9e3779b97f4a7c15ULL ^ (b * kBlock);
            std::size_t i = 0;
            for (; i + 8 <= block.size(); i += 8) {
                uint64_t word = 0;
                std::memcpy(&word, block.data() + i, 8);
                h = (h ^ mix(word + i)) * 0x9e3779b97f4a7c15ULL;
            }
            uint64_t tail = 0;
            // The remaining 0 to 7 bytes go into a zeroed word.
            std::memcpy(&tail, block.data() + i, block.size() - i);
            hashes[b] = mix(h ^ mix(tail + 0x632be59bd9b4e019ULL));
        }
    });
    uint64_t h = mix(bytes.size() + 0x2545f4914f6cdd1dULL);
    for (const uint64_t block : hashes) {
        h = mix(h ^ block) * 0x9e3779b97f4a7c15ULL;
    }
    return mix(h);
}

std::string toCache(const WeatherKey& key, const Weather& weather, int threads) {
    Writer w;
    w.bytes() = identity(key);
    w.put(weather.station);
    w.put(static_cast<uint8_t>(weather.synthetic ? 1 : 0));
    for (const int64_t n :
         {weather.validCount, weather.calmCount, weather.variableCount, weather.invalidCount,
          weather.duplicateCount, weather.missingCloudCount}) {
        w.put(n);
    }
    // fromCache accepts the cache only when this count equals validCount.
    w.put(static_cast<uint64_t>(weather.states.size()));
    for (const HourState& s : weather.states) {
        w.put(static_cast<uint8_t>(s.klasse));
        w.put(s.u10);
        w.put(s.direction);
        w.put(s.temperature);
        w.put(s.mixingHeight);
    }
    // These last 8 bytes are stripped by fromCache before it recomputes the hash.
    w.put(contentHash(w.bytes(), threads));
    return std::move(w.bytes());
}

bool fromCache(std::string_view bytes, const WeatherKey& key, Weather& weather, std::string& why,
               int threads) {
    const std::string expected = identity(key);
    // The prefix covers kMagic.size() + 8 bytes: the 4-byte length before the magic, the magic
    // itself and the 4-byte kFormat.
    if (bytes.size() < expected.size() + sizeof(uint64_t) ||
        bytes.substr(0, kMagic.size() + 8) !=
            std::string_view(expected).substr(0, kMagic.size() + 8)) {
        why = "geen meteocache van deze versie";
        return false;
    }
    uint64_t check = 0;
    std::memcpy(&check, bytes.data() + bytes.size() - sizeof check, sizeof check);
    // A damaged file is reported as damaged before any key difference is.
    if (check != contentHash(bytes.substr(0, bytes.size() - sizeof check), threads)) {
        why = "meteocache beschadigd";
        return false;
    }
    if (bytes.substr(0, expected.size()) != expected) {
        why = "meteobestand, periode, ruwheid of versie gewijzigd";
        return false;
    }
    Reader r(bytes.substr(expected.size(), bytes.size() - expected.size() - sizeof check));
    Weather w;
    uint8_t synthetic = 0;
    uint64_t count = 0;
    // The reads stop at the first short field. The count must equal validCount and be at most
    // 878400 hours (100 years of 366 days).
    bool ok = r.get(w.station) && r.get(synthetic) && r.get(w.validCount) && r.get(w.calmCount) &&
              r.get(w.variableCount) && r.get(w.invalidCount) && r.get(w.duplicateCount) &&
              r.get(w.missingCloudCount) && r.get(count) &&
              count == static_cast<uint64_t>(w.validCount) && count <= 100ULL * 366 * 24;
    w.synthetic = synthetic != 0;
    // The hours: each its class and four numbers, nothing after them.
    constexpr std::size_t kHourBytes = sizeof(uint8_t) + 4 * sizeof(double);
    // With 8-byte doubles each hour takes 33 bytes, and any extra or missing bytes fail the cache.
    ok = ok && r.rest() == count * kHourBytes;
    if (ok) {
        w.states.resize(static_cast<std::size_t>(count));
        const char* at = r.here();
        for (HourState& s : w.states) {
            const auto klasse = static_cast<uint8_t>(*at);
            ok = ok && klasse < kKlasseCount;
            s.valid = true;
            s.klasse = static_cast<Klasse>(klasse);
            std::memcpy(&s.u10, at + 1, sizeof(double));
            std::memcpy(&s.direction, at + 1 + sizeof(double), sizeof(double));
            std::memcpy(&s.temperature, at + 1 + 2 * sizeof(double), sizeof(double));
            std::memcpy(&s.mixingHeight, at + 1 + 3 * sizeof(double), sizeof(double));
            at += kHourBytes;
        }
    }
    if (!ok) {
        why = "meteocache onvolledig";
        return false;
    }
    // weather changes only here, so on any failure the caller's value is left as it was.
    weather = std::move(w);
    return true;
}

bool meteoCacheEnabled() {
    const char* env = std::getenv(kMeteoCacheEnv);
    // Only the exact value "uit" turns the cache off.
    return env == nullptr || std::string_view(env) != "uit";
}

}  // namespace zivirare
