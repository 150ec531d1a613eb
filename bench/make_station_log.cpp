// Writes the benchmark log for any station's telemetry: fifty stations sending
// T# reports and base-91 position telemetry, their PARM/UNIT/EQNS/BITS
// messages now and then, the two spacecraft and other traffic in between. The
// same bytes on every run and machine.
//
// Usage: orva-bench-station-log OUTPUT [LINES]   (LINES defaults to 1,000,000)

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// xorshift64*: the same seed always gives the same sequence, so the log's bytes depend only on the
// seed and the line count.
class Prng {
 public:
  explicit Prng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  // Takes the high 32 bits modulo n, giving 0 to n-1; n must be above zero, and Below(2) gives 0
  // or 1.
  unsigned Below(unsigned n) { return static_cast<unsigned>((Next() >> 32) % n); }

 private:
  std::uint64_t state_;
};

constexpr unsigned kStations = 50;

// Writes n as two base-91 digits from '!' upward with no terminator; n must be below 8281 (91 ×
// 91), e.g. 100 gives '"' then '*'.
void Base91(char* out, unsigned n) {
  out[0] = static_cast<char>('!' + n / 91);
  out[1] = static_cast<char>('!' + n % 91);
}

// The station is drawn before the kind on every line, so the draws stay in step whatever branch
// runs; kind splits into 30 % spacecraft, 40 % station T#, 10 % base-91, 5 % definitions, 8 %
// position and 7 % status.
int MakeLine(Prng& rng, char* buf, std::size_t size, const char* stamp, unsigned* seq,
             unsigned orva[2]) {
  const unsigned kind = rng.Below(100);
  const unsigned st = rng.Below(kStations);
  char call[16];
  // Station 17 gives "K17TLM-1"; the SSID is the station number modulo 16.
  std::snprintf(call, sizeof call, "K%uTLM-%u", st, st % 16);
  if (kind < 30) {
    const unsigned sat = rng.Below(2);
    const unsigned s = orva[sat];
    // Wrapping at 1000 keeps the spacecraft sequence within the three digits of %03u.
    orva[sat] = (s + 1) % 1000;
    return std::snprintf(buf, size,
                         "%s ORVA-%u>APRS,ARISS:T#%03u,%03u,%03u,%03u,%03u,%03u,%u%u%u%u%u%u%u%u",
                         stamp, sat + 1, s, rng.Below(256), rng.Below(256), rng.Below(256),
                         rng.Below(256), rng.Below(256), rng.Below(2), rng.Below(2), rng.Below(2),
                         rng.Below(2), rng.Below(2), rng.Below(2), rng.Below(2), rng.Below(2));
  }
  if (kind < 70) {
    const unsigned s = seq[st];
    // The T# and base-91 branches advance the same per-station counter in seq.
    seq[st] = (s + 1) % 1000;
    // The analog values take several shapes: one with a decimal point, one negative.
    return std::snprintf(buf, size, "%s %s>APRS,WIDE2-1:T#%03u,%u,%u.%u,%u,-%u,%u,%u%u%u%u%u%u%u%u",
                         stamp, call, s, rng.Below(1024), rng.Below(100), rng.Below(10),
                         rng.Below(256), rng.Below(50), rng.Below(256), rng.Below(2), rng.Below(2),
                         rng.Below(2), rng.Below(2), rng.Below(2), rng.Below(2), rng.Below(2),
                         rng.Below(2));
  }
  if (kind < 80) {
    const unsigned s = seq[st];
    seq[st] = (s + 1) % 8281;
    // Seven two-character base-91 pairs (sequence, five values, bits) fill 14 characters plus the
    // terminator.
    char t[15];
    Base91(t, s);
    // Each value stays below 8281 and the bits below 256, within Base91's range.
    for (int i = 0; i < 5; ++i) Base91(t + 2 + 2 * i, rng.Below(8281));
    Base91(t + 12, rng.Below(256));
    t[14] = '\0';
    return std::snprintf(buf, size, "%s %s>APRS,WIDE1-1:!%02u%02u.%02uN/%03u%02u.%02uW>|%s|", stamp,
                         call, rng.Below(90), rng.Below(60), rng.Below(100), rng.Below(180),
                         rng.Below(60), rng.Below(100), t);
  }
  if (kind < 85) {
    // Its definitions, sometimes sent for it by another station.
    const char* from = rng.Below(4) == 0 ? "N0GATE" : call;
    // %-9s pads the addressee to the nine characters a message's addressee field takes.
    switch (rng.Below(4)) {
      case 0:
        return std::snprintf(buf, size, "%s %s>APRS::%-9s:PARM.Vbat,Vsol,Temp,Press,Hum,Heat,GPS",
                             stamp, from, call);
      case 1:
        return std::snprintf(buf, size, "%s %s>APRS::%-9s:UNIT.V,V,degC,hPa,%%,on,lock", stamp,
                             from, call);
      case 2:
        return std::snprintf(buf, size,
                             "%s %s>APRS::%-9s:EQNS.0,0.01,0,0,0.1,0,0.001,-0.5,%u,0,2,0,0,0.5,0",
                             stamp, from, call, rng.Below(100));
      default:
        return std::snprintf(buf, size, "%s %s>APRS::%-9s:BITS.11100000,Station %u", stamp, from,
                             call, st);
    }
  }
  if (kind < 93) {
    return std::snprintf(buf, size, "%s %s>APRS,WIDE1-1:!%02u%02u.%02uN/%03u%02u.%02uE-PHG2360",
                         stamp, call, rng.Below(90), rng.Below(60), rng.Below(100), rng.Below(180),
                         rng.Below(60), rng.Below(100));
  }
  return std::snprintf(buf, size, "%s %s>APRS,WIDE2-2:>listening on 2m", stamp, call);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Usage: orva-bench-station-log OUTPUT [LINES]\n");
    return 2;
  }
  long long lines = 1000000;
  if (argc == 3) {
    char* end = nullptr;
    errno = 0;
    lines = std::strtoll(argv[2], &end, 10);
    // Rejects overflow, an empty or partly numeric argument and negative counts; zero writes an
    // empty file.
    if (errno != 0 || end == argv[2] || *end != '\0' || lines < 0) {
      std::fprintf(stderr, "orva-bench-station-log: bad line count '%s'\n", argv[2]);
      return 2;
    }
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::fprintf(stderr, "orva-bench-station-log: cannot create %s: %s\n", argv[1],
                 std::strerror(errno));
    return 1;
  }
  // A fixed seed, so every run writes the same bytes.
  Prng rng(0x53544154494F4E53ULL);
  // One sequence counter per station, all starting at zero.
  unsigned seq[kStations] = {};
  unsigned orva[2] = {0, 0};
  long long t = 0;
  std::string block;
  char stamp[32];
  char line[256];
  for (long long i = 0; i < lines; ++i) {
    // Time advances 1 to 4 s per line; t = 90061 gives "2026-12-02 01:01:01", and the day wraps
    // after 28.
    t += 1 + rng.Below(4);
    // A fixed day: the stamp's form is what matters, not the calendar.
    std::snprintf(stamp, sizeof stamp, "2026-12-%02lld %02lld:%02lld:%02lld", 1 + t / 86400 % 28,
                  t / 3600 % 24, t / 60 % 60, t % 60);
    const int n = MakeLine(rng, line, sizeof line, stamp, seq, orva);
    block.append(line, static_cast<std::size_t>(n));
    block.append("\r\n");
    // Writes in blocks of about 1 MiB; a short write stops the loop and the remainder is still
    // attempted below.
    if (block.size() >= (1 << 20)) {
      if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) break;
      block.clear();
    }
  }
  std::fwrite(block.data(), 1, block.size(), out);
  // ferror catches a failure of any earlier fwrite, and fclose reports one in flushing what stdio
  // still holds.
  const bool failed = std::ferror(out) != 0;
  if (std::fclose(out) != 0 || failed) {
    std::fprintf(stderr, "orva-bench-station-log: writing %s failed\n", argv[1]);
    return 1;
  }
  return 0;
}
