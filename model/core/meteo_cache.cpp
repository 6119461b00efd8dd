#include "meteo_cache.h"

#include <cstdlib>
#include <cstring>

#include "constants.h"

namespace zivirare {

namespace {

constexpr std::string_view kMagic = "ZIVIRARE-METEOCACHE\n";
// Raised whenever what is stored, or how the hourly state is computed, changes.
constexpr uint32_t kFormat = 1;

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
    [[nodiscard]] std::size_t at() const { return m_at; }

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
    w.put(1.0);  // the byte order of doubles
    putKey(w, key);
    return std::move(w.bytes());
}

}  // namespace

uint64_t contentHash(std::string_view bytes) {
    uint64_t h = 0x9e3779b97f4a7c15ULL ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ mix(word + i)) * 0x9e3779b97f4a7c15ULL;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    return mix(h ^ mix(tail + 0x632be59bd9b4e019ULL));
}

std::string toCache(const WeatherKey& key, const Weather& weather) {
    Writer w;
    w.bytes() = identity(key);
    w.put(weather.station);
    w.put(static_cast<uint8_t>(weather.synthetic ? 1 : 0));
    for (const int64_t n :
         {weather.validCount, weather.calmCount, weather.variableCount, weather.invalidCount,
          weather.duplicateCount, weather.missingCloudCount}) {
        w.put(n);
    }
    w.put(static_cast<uint64_t>(weather.states.size()));
    for (const HourState& s : weather.states) {
        w.put(static_cast<uint8_t>(s.klasse));
        w.put(s.u10);
        w.put(s.direction);
        w.put(s.temperature);
        w.put(s.mixingHeight);
    }
    w.put(contentHash(w.bytes()));
    return std::move(w.bytes());
}

bool fromCache(std::string_view bytes, const WeatherKey& key, Weather& weather, std::string& why) {
    const std::string expected = identity(key);
    if (bytes.size() < expected.size() + sizeof(uint64_t) ||
        bytes.substr(0, kMagic.size() + 8) !=
            std::string_view(expected).substr(0, kMagic.size() + 8)) {
        why = "geen meteocache van deze versie";
        return false;
    }
    uint64_t check = 0;
    std::memcpy(&check, bytes.data() + bytes.size() - sizeof check, sizeof check);
    if (check != contentHash(bytes.substr(0, bytes.size() - sizeof check))) {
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
    bool ok = r.get(w.station) && r.get(synthetic) && r.get(w.validCount) && r.get(w.calmCount) &&
              r.get(w.variableCount) && r.get(w.invalidCount) && r.get(w.duplicateCount) &&
              r.get(w.missingCloudCount) && r.get(count) &&
              count == static_cast<uint64_t>(w.validCount) && count <= 100ULL * 366 * 24;
    w.synthetic = synthetic != 0;
    if (ok) {
        w.states.resize(static_cast<std::size_t>(count));
        for (HourState& s : w.states) {
            uint8_t klasse = 0;
            ok = ok && r.get(klasse) && klasse < kKlasseCount && r.get(s.u10) &&
                 r.get(s.direction) && r.get(s.temperature) && r.get(s.mixingHeight);
            s.valid = true;
            s.klasse = static_cast<Klasse>(klasse);
        }
    }
    if (!ok || r.at() != bytes.size() - expected.size() - sizeof check) {
        why = "meteocache onvolledig";
        return false;
    }
    weather = std::move(w);
    return true;
}

bool meteoCacheEnabled() {
    const char* env = std::getenv(kMeteoCacheEnv);
    return env == nullptr || std::string_view(env) != "uit";
}

}  // namespace zivirare
