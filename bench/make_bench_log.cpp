// Writes the benchmark packet log: the same bytes on every run and machine, so
// that figures from different days and builds compare.
//
// Usage: orva-bench-log OUTPUT [LINES]   (LINES defaults to 1,000,000)

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// xorshift64*: tiny, fast and identical everywhere, unlike the distributions
// of <random>, whose output the standard leaves to the library.
class Prng {
 public:
  explicit Prng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  // Uniform enough for a test log; the modulo bias is irrelevant here.
  unsigned Below(unsigned n) { return static_cast<unsigned>((Next() >> 32) % n); }

 private:
  std::uint64_t state_;
};

struct Civil {
  int year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to a proleptic Gregorian date, without the C library,
// whose time zone handling would make the bytes depend on the machine.
Civil CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), m, d};
}

constexpr const char* kSpacecraftPaths[] = {
    "APRS,WIDE2-1", "APRS,ARISS", "APRS", "APRS,WIDE2-1", "APRS,RS0ISS*,WIDE2-1",
};

constexpr const char* kStations[] = {
    "DL1ABC-9", "OE3XYZ", "W1AW-7", "G4ABC-1", "JA1YAA", "VK2RG-5", "PA3DEF", "F5GHI-10",
};

constexpr const char* kStationPaths[] = {
    "APRS,WIDE1-1,WIDE2-1",
    "APRS,WIDE2-2",
    "APU25N,TCPIP*,qAC,T2EUROPE",
    "APRS,DB0ABC*,WIDE2-1",
};

constexpr const char* kStatusTexts[] = {
    "just a station",
    "QRV 145.825 via sat",
    "Portable ops, 5W",
    "listening on 2m",
};

constexpr const char* kMessageTexts[] = {
    "73 and thanks", "QSL via bureau", "hello from JO62", "ack", "nice pass tonight",
};

// Formats one line (without its line end) into buf; returns its length.
int MakeLine(Prng& rng, char* buf, std::size_t size, const char* stamp, unsigned seq[2]) {
  const unsigned kind = rng.Below(100);
  if (kind < 80) {
    // A telemetry beacon of one of the two spacecraft, each with its own
    // sequence counter; the frame type (first two status bits) varies freely.
    const unsigned sat = rng.Below(2);
    const unsigned s = seq[sat];
    seq[sat] = (s + 1) % 1000;
    unsigned a[5];
    for (unsigned& v : a) v = rng.Below(256);
    char bits[9];
    for (int i = 0; i < 8; ++i) bits[i] = rng.Below(2) ? '1' : '0';
    bits[8] = '\0';
    const char* path = kSpacecraftPaths[rng.Below(std::size(kSpacecraftPaths))];
    return std::snprintf(buf, size, "%s ORVA-%u>%s:T#%03u,%03u,%03u,%03u,%03u,%03u,%s", stamp,
                         sat + 1, path, s, a[0], a[1], a[2], a[3], a[4], bits);
  }
  const char* from = kStations[rng.Below(std::size(kStations))];
  const char* path = kStationPaths[rng.Below(std::size(kStationPaths))];
  if (kind < 90) {
    // Degrees and hundredths of minutes, as in the packets.
    const unsigned lat = rng.Below(90 * 6000);
    const unsigned lon = rng.Below(180 * 6000);
    return std::snprintf(buf, size, "%s %s>%s:!%02u%02u.%02u%c/%03u%02u.%02u%c-PHG2360", stamp,
                         from, path, lat / 6000, lat / 100 % 60, lat % 100,
                         rng.Below(2) ? 'N' : 'S', lon / 6000, lon / 100 % 60, lon % 100,
                         rng.Below(2) ? 'E' : 'W');
  }
  if (kind < 94) {
    return std::snprintf(buf, size, "%s %s>%s:>%s", stamp, from, path,
                         kStatusTexts[rng.Below(std::size(kStatusTexts))]);
  }
  if (kind < 97) {
    // Some messages name a spacecraft: such lines are accepted but hold no report.
    const char* to = rng.Below(3) == 0 ? (rng.Below(2) ? "ORVA-1" : "ORVA-2")
                                       : kStations[rng.Below(std::size(kStations))];
    return std::snprintf(buf, size, "%s %s>%s::%-9s:%s{%u", stamp, from, path, to,
                         kMessageTexts[rng.Below(std::size(kMessageTexts))], rng.Below(100));
  }
  // Other stations send telemetry too; it must not be taken for the spacecraft's.
  return std::snprintf(buf, size, "%s %s>%s:T#%03u,%03u,%03u,%03u,%03u,%03u,00000000", stamp, from,
                       path, rng.Below(1000), rng.Below(256), rng.Below(256), rng.Below(256),
                       rng.Below(256), rng.Below(256));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Usage: orva-bench-log OUTPUT [LINES]\n");
    return 2;
  }
  long long lines = 1000000;
  if (argc == 3) {
    char* end = nullptr;
    errno = 0;
    lines = std::strtoll(argv[2], &end, 10);
    if (errno != 0 || end == argv[2] || *end != '\0' || lines < 0) {
      std::fprintf(stderr, "orva-bench-log: bad line count '%s'\n", argv[2]);
      return 2;
    }
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::fprintf(stderr, "orva-bench-log: cannot create %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }

  Prng rng(0x4F52564142454E43ULL);
  unsigned seq[2] = {0, 0};
  std::int64_t t = 1196503200;  // 2007-12-01 10:00:00 UTC
  std::string block;
  block.reserve(1 << 20);
  char stamp[32];
  char line[256];
  for (long long i = 0; i < lines; ++i) {
    t += 1 + rng.Below(6);
    const std::int64_t days = t / 86400;
    const unsigned secs = static_cast<unsigned>(t % 86400);
    const Civil c = CivilFromDays(days);
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u %02u:%02u:%02u", c.year, c.month, c.day,
                  secs / 3600, secs / 60 % 60, secs % 60);
    const int n = MakeLine(rng, line, sizeof line, stamp, seq);
    block.append(line, static_cast<std::size_t>(n));
    block.append("\r\n");
    if (block.size() >= (1 << 20) - 512) {
      if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) break;
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), out);
  const bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) {
    std::fprintf(stderr, "orva-bench-log: writing %s failed\n", argv[1]);
    return 1;
  }
  return 0;
}
