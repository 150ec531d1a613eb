/*
 * Turns orva-decode's command line into a DecodeOptions and a ParsedArguments verdict in three
 * passes, which ParseDecodeArguments runs in order. ReadCommandLine records each option and log
 * without judging how they combine. CheckCombinations, helped by CheckTnc and CheckStationOptions,
 * reads the values that depend on other options and refuses options that do not fit together.
 * CheckFileSystem then stats the logs and the side and archive folders. ReadArguments carries what
 * the later passes need beyond DecodeOptions, and every pass stops at its first problem with a
 * one-line UsageError.
 */
#include "decode_arguments.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

namespace orva {

// The whole --help text is one concatenated literal, printed as it stands. Its account of defaults
// and refusals is prose only; the checks that enforce them are the functions below.
const char* const kDecodeUsage =
    "Usage: orva-decode [OPTION]... LOG...\n"
    "       orva-decode --station CALL [OPTION]... LOG...\n"
    "       orva-decode --stations [OPTION]... LOG...\n"
    "       orva-decode --kiss HOST:PORT | --kiss-device PATH[:BAUD] [OPTION]...\n"
    "Decodes the ORVA telemetry reports in packet logs and prints one row per frame.\n"
    "LOG may be - for standard input. Several logs are decoded one after another,\n"
    "each as a run of its own (its own frame numbers and side files); their rows\n"
    "then carry the log's name (a log column after frame, a \"log\" key in JSON).\n"
    "Standard input that is a pipe or a terminal is decoded live: each row is\n"
    "printed as soon as its line is in the side files, every frame numbered on,\n"
    "and the side files (stdin.raw, stdin.tlm) are added to (--follow - is the\n"
    "same).\n"
    "\n"
    "  --satellite NAME   keep the lines that contain NAME (default ORVA-1)\n"
    "  --source-only      keep only the lines whose packet is sent by NAME: not the\n"
    "                     ones that name it in the path, as a message's addressee or\n"
    "                     inside a longer call (ORVA-10 for ORVA-1)\n"
    "  --keep-transmitted keep the lines the receiving station sent itself\n"
    "                     (direwolf's [0H] and [0L], aprx's T), which are left out\n"
    "                     and counted by default: a digipeated report would count\n"
    "                     twice\n"
    "  --show-all         gather every report into frame 0 and print that one row\n"
    "  --all-frames       print every frame, numbering on past the 2500 that are\n"
    "                     listed without it\n"
    "  --format FORMAT    csv (default; RFC 4180 quoting, LF line ends) or jsonl\n"
    "  --columns LIST     the CSV columns / JSON keys, comma-separated, in order:\n"
    "                     frame, log, line (its number in its file), time (the\n"
    "                     timestamp the line starts with, or that direwolf -T or\n"
    "                     multimon-ng --timestamp wrote), time_utc (that time in\n"
    "                     ISO 8601 UTC: 2026-12-13T04:26:33Z), source (the packet's\n"
    "                     sender, after any timestamp and receiver prefix),\n"
    "                     sequence, status_bits, the twenty channel names\n"
    "                     (\"Temp Batt A\", ...), report\n"
    "  --raw              write the RAW file (every accepted line) beside the log\n"
    "  --tlm              write the TLM file (header and every report) beside the log\n"
    "  --side-dir DIR     write the side files into DIR instead (needed for -)\n"
    "  --follow           keep decoding what is appended to LOG until Ctrl-C or\n"
    "                     SIGTERM; the side files are an archive that only grows:\n"
    "                     started again, it takes up LOG where the archive stopped\n"
    "  --from-start       --follow: read LOG again from its beginning into fresh side\n"
    "                     files, the earlier ones renamed aside (NAME.before-TIME)\n"
    "  --archive-dir DIR  --follow: keep the RAW and TLM archive as daily files\n"
    "                     DIR/YYYY-MM-DD.raw and .tlm (the UTC day of the line's\n"
    "                     own time, else of the clock) instead of side files\n"
    "  --kiss HOST:PORT   read a KISS TNC over TCP instead of a LOG (direwolf's\n"
    "                     KISSPORT; PORT defaults to 8001): each UI frame is a line\n"
    "                     received now, decoded as live standard input is, its\n"
    "                     RAW line stamped with the receive time (UTC); the TNC is\n"
    "                     connected to again when it goes away. Side files (tnc.raw,\n"
    "                     tnc.tlm) need --side-dir DIR or --archive-dir DIR\n"
    "  --kiss-device PATH[:BAUD]\n"
    "                     the same from a serial KISS TNC (/dev/ttyUSB0, direwolf\n"
    "                     -p's /tmp/kisstnc), set raw at BAUD (default 9600)\n"
    "  --stats            print a summary of each LOG instead of rows (jsonl: one\n"
    "                     JSON object per LOG, with every list complete)\n"
    "  --pass-gap TIME    --stats: a silence longer than TIME ends a pass (default\n"
    "                     10 minutes; 90s, 15m, 1h; a bare number is minutes)\n"
    "  --log-zone ZONE    the zone of the log's times written without one: an IANA\n"
    "                     name (Europe/Berlin) or an offset (+01:00); default UTC.\n"
    "                     In the hour the clocks go back, a log's time is the\n"
    "                     second occurrence when the first would go back in the\n"
    "                     log, a --since/--until time the first\n"
    "  --since TIME       keep only the lines received from TIME on, for the rows,\n"
    "                     --stats and the side files (2026-12-13, 2026-12-13T04:26,\n"
    "                     2026-12-13T04:26:33Z; without a zone in --log-zone's)\n"
    "  --until TIME       keep only the lines received before TIME (a date alone is\n"
    "                     its midnight: --since 2026-12-12 --until 2026-12-13 is one\n"
    "                     day). A line without a time counts as received with the\n"
    "                     line before it\n"
    "  --station CALL     the telemetry of any APRS station: its T# reports and\n"
    "                     base-91 comment telemetry, named, calibrated and sensed by\n"
    "                     the PARM, UNIT, EQNS and BITS messages addressed to it\n"
    "                     (CALL with its SSID, any case); ORVA-1 and ORVA-2 give\n"
    "                     their twenty channels. Works with --format, --columns\n"
    "                     (frame, log, line, time, station, sequence, A1 ... A20,\n"
    "                     B1 ... B8, notes, parm_line, unit_line, eqns_line,\n"
    "                     bits_line, report), --stats, --since and --until (the\n"
    "                     rows of the range, calibrated by the definitions of the\n"
    "                     whole log) and --follow (each row calibrated by the\n"
    "                     definitions received before it)\n"
    "  --stations         one row per station that sent telemetry: reports,\n"
    "                     definitions and who sent them, first and last time, title\n"
    "                     (with --since or --until, of the lines in the range)\n"
    "  --strict           with --station: leave out lines with a tolerated defect\n"
    "                     (the codes of the notes column) instead of reading them\n"
    "  --profile FILE     with --station: the station's PARM., UNIT., EQNS. and BITS.\n"
    "                     lines from FILE, standing above what the log says\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "Side files are named after the log: pass.txt gives pass.raw and pass.tlm;\n"
    "standard input gives stdin.raw and stdin.tlm. A run never replaces a side\n"
    "file it could not write in place (read-only, another user's). Text in CSV\n"
    "and messages is UTF-8 (bytes that are not are read as Latin-1), control\n"
    "characters shown as U+FFFD; a CSV text cell starting with = + - @ or a tab\n"
    "gets a leading ' so that a spreadsheet takes it for text.\n"
    "\n"
    "A line's time and sender are read after what stands before its packet: a\n"
    "timestamp (2026-12-13 04:26:33, ISO 8601, a Unix time, syslog's\n"
    "Dec 13 04:26:33 with its host and tag), direwolf's [0.3] (with -T's time\n"
    "inside), aprx's port and direction after its time (N0TEST-2  R) or\n"
    "multimon-ng's APRS: (with --timestamp's time before it). A\n"
    "syslog time takes the latest year that puts it at most a day after now.\n"
    "\n"
    "--stats sums up only the spacecraft's own packets: those whose source is NAME,\n"
    "or NAME with an SSID when NAME has none (ORVA gives ORVA-1 and ORVA-2, each\n"
    "apart); other lines that name it (relayed, quoted) are counted as left out.\n"
    "A sender's reports form passes, split where nothing came for longer than the\n"
    "pass gap; no continuity is carried across that silence. Within a pass each\n"
    "sequence number is held against the highest one so far (after 999 comes 000),\n"
    "d being how far it is ahead:\n"
    "  in order    one ahead\n"
    "  duplicate   the same number, or one already received up to 10 behind\n"
    "  reordered   up to 10 behind and not yet received: it fills its gap\n"
    "  reset       000 or 001, lower than the highest and more than 10 ahead (a\n"
    "              short wrap such as 997 to 000 is a gap); also 000 or 001 as\n"
    "              the first of a pass, lower than the last number before\n"
    "  gap         any other d: the d-1 numbers between are missing, with the\n"
    "              time of the report after them (across 999 also a wrap)\n"
    "The text cuts lists after 20 entries (\"... and N more\"). Values that are\n"
    "not finite are counted apart and left out of min, mean and max.\n"
    "\n"
    "Exit status: 0 rows printed, 1 no frame found, 2 usage error or unreadable log\n"
    "(or side files another follower holds), 3 a side file asked for could not be\n"
    "written completely (or the log shrank or was replaced while it was read),\n"
    "4 standard output could not be written (closed, or its reader went away).\n"
    "\n"
    "Examples:\n"
    "  orva-decode --satellite ORVA-2 --format jsonl pass.txt\n"
    "  orva-decode --columns time,source,sequence,frame --all-frames *.txt\n"
    "  receiver | orva-decode --raw --side-dir /var/log/orva -\n"
    "  orva-decode --kiss 127.0.0.1:8001 --raw --tlm --side-dir /var/lib/orva\n"
    "  orva-decode --follow --format jsonl pass.txt | jq .values\n"
    "  orva-decode --stats pass.txt\n"
    "  orva-decode --stations aprs.log\n"
    "  orva-decode --station M0XER-3 --format jsonl aprs.log\n";

namespace {

// Every refusal in this file goes through here, so a UsageError always carries a message and never
// an empty one.
ParsedArguments Error(std::string what) {
  return {Request::UsageError, std::move(what)};
}

// Two logs whose side files would overwrite each other lose the first one's.
std::string SameSideFiles(const DecodeOptions& options) {
  // With neither side file asked for, nothing can be overwritten, and the empty string means no
  // clash.
  if (!options.settings.writeRaw && !options.settings.writeTlm) return {};
  // Maps each resolved TLM path to the first log that claimed it, so the message can name both
  // logs.
  std::map<std::string, std::string> seen;
  for (const std::string& log : options.logs) {
    // Whether the log is standard input is passed along, so that "-" takes its stem from inputName
    // and sideDir rather than from its own name.
    const std::string base = SideFilesNamedAfter(
        log, log == kStandardInput, options.settings.sideDir, options.settings.inputName);
    // The same folder may be named in many ways (relative, absolute, through
    // a symbolic link): the key is the one the file system resolves to.
    std::error_code error;
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so it works
    // before the TLM file has been created. Only the TLM path is keyed; the message lists both
    // paths from the same base.
    std::filesystem::path key =
        std::filesystem::weakly_canonical(std::filesystem::absolute(TlmPathFor(base)), error);
    // If resolution fails, the path as given is normalised lexically. "a/./pass.tlm" and
    // "a/pass.tlm" still match, but two routes through a symbolic link would not.
    if (error) key = std::filesystem::path(TlmPathFor(base)).lexically_normal();
    // emplace keeps the first log's entry; fresh is false when the key was already taken.
    const auto [it, fresh] = seen.emplace(key.string(), log);
    // For example, pass.txt and ./pass.txt in the current folder give one key, and the second log
    // is refused with both names.
    if (!fresh) {
      return "the logs " + it->second + " and " + log + " would write the same side files (" +
             RawPathFor(base) + ", " + TlmPathFor(base) + ")";
    }
  }
  return {};
}

// Minutes, or a whole number with s, m or h; at least one second.
bool ParsePassGap(std::string_view text, long long& seconds) {
  // n collects the leading digits, and i ends at the first non-digit (or at the cap).
  long long n = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && n < 100000000) {
    n = n * 10 + (text[i++] - '0');
  }
  // A text with no leading digit, such as "-5" or "m", is no time.
  if (i == 0) return false;
  const std::string_view unit = text.substr(i);
  long long scale = 0;
  // A bare number and "m" or "min" are minutes: "15" gives 900 seconds and "90s" gives 90.
  // Anything else left after the digits, such as ".5h", leaves scale 0 and is refused.
  if (unit.empty() || unit == "m" || unit == "min") {
    scale = 60;
  } else if (unit == "s") {
    scale = 1;
  } else if (unit == "h") {
    scale = 3600;
  }
  // n == 0 refuses "0" and "0s", which keeps the gap at one second at least. The cap bounds the
  // largest result to 99999999 hours in seconds, well inside long long.
  if (scale == 0 || n == 0 || n >= 100000000) return false;
  seconds = n * scale;
  return true;
}

// --station, --stations, --strict and --profile: what goes with them.
std::string CheckStationOptions(DecodeOptions& options, const std::string& columnList,
                                bool columnsGiven) {
  // An empty station means --station was not given; ReadCommandLine refuses an empty CALL.
  const bool station = !options.station.empty();
  if (station && options.stations) return "--station and --stations cannot be used together";
  // --strict and --profile only change how --station reads a station, so alone they are refused.
  if (!station && (options.strict || !options.profile.empty())) {
    return std::string(options.strict ? "--strict" : "--profile") + " needs --station CALL";
  }
  // Neither mode is on, so the clash table below does not apply.
  if (!station && !options.stations) return {};
  // The mode named in every message below.
  const char* mode = station ? "--station" : "--stations";
  struct Clash {
    bool given;
    const char* name;
  };
  // The table is scanned in order and the first given entry is reported. --satellite counts as
  // given only when it differs from a default-constructed RunSettings, so naming the default value
  // passes. The entries guarded by options.stations apply to --stations alone. The last entry can
  // only fire for --station, since --stations with --columns is caught one entry earlier.
  const Clash clashes[] = {
      // A station's archive is its own RAW and TLM files, not daily ones.
      {!options.settings.archiveDir.empty(), "--archive-dir"},
      {options.settings.designator != RunSettings().designator, "--satellite"},
      {options.settings.showAll, "--show-all"},
      {options.allFrames, "--all-frames"},
      {options.settings.sourceOnly, "--source-only"},
      {options.stations && options.follow, "--follow"},
      {options.stations && options.settings.writeRaw, "--raw"},
      {options.stations && options.settings.writeTlm, "--tlm"},
      {options.stations && !options.settings.sideDir.empty(), "--side-dir"},
      {options.stations && options.stats, "--stats"},
      {options.stations && columnsGiven, "--columns"},
      {options.stats && columnsGiven, "--columns"},
  };
  for (const Clash& clash : clashes) {
    if (clash.given) return std::string(mode) + " and " + clash.name + " cannot be used together";
  }
  // With --station, the list is read against the station's own column names, which is why
  // ReadCommandLine only keeps it as text.
  if (station && columnsGiven) {
    std::string bad;
    // An empty bad value means an empty name, such as the one in "A1,,A2"; otherwise bad holds the
    // name that was not recognised.
    if (!ParseStationColumns(columnList, options.stationColumns, &bad)) {
      return (bad.empty() ? std::string("empty column name") : "unknown column '" + bad + "'") +
             " in --columns; with --station the columns are: " + StationColumnNames();
    }
    // "A1" and "a1" are one column, whose JSON key would stand twice.
    const std::vector<StationColumn>& chosen = options.stationColumns;
    // The list is walked in step with the parsed columns to find the name to report: the i-th
    // comma-separated name is taken as the i-th chosen column.
    for (std::size_t i = 0, start = 0; i < chosen.size(); ++i) {
      const std::size_t comma = columnList.find(',', start);
      // On the last name, comma is npos, so comma - start wraps to a huge count and substr takes
      // the rest of the text.
      const std::string name = columnList.substr(start, comma - start);
      start = comma + 1;
      // Each column is compared with all those before it. For example, "A1,a1" passes the
      // text-only check in ReadCommandLine but is refused here, naming 'a1'.
      for (std::size_t j = 0; j < i; ++j) {
        if (chosen[j].kind == chosen[i].kind && chosen[j].index == chosen[i].index) {
          return "column '" + name + "' is given twice in --columns";
        }
      }
    }
  }
  return {};
}

// What the command line said, read without judging how the options combine.
struct ReadArguments {
  // Holds Run unless reading stopped early for help, version or an error.
  ParsedArguments parsed;
  // Kept apart from columnList, because "--columns=" gives an empty list that was still given.
  bool columnsGiven = false;
  // Tells an explicit --side-dir apart from a sideDir filled in any other way; the TNC and
  // standard-input checks depend on it.
  bool sideDirGiven = false;
  // Which columns there are depends on --station, which may come later.
  std::string columnList;
  // Read once the whole line is known: --log-zone may come after them.
  std::optional<std::string> sinceText;
  // Either bound stays empty when its option was not given.
  std::optional<std::string> untilText;
};

// Options are applied as they come, so a repeated option such as --format keeps its last value.
// --kiss and --kiss-device are the exception and are refused twice.
ReadArguments ReadCommandLine(int argc, const char* const* argv, DecodeOptions& options) {
  // Side files start off whatever DecodeOptions holds; only --raw, --tlm or --archive-dir turn
  // them on.
  options.settings.writeRaw = false;
  options.settings.writeTlm = false;
  ReadArguments read;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // After "--", an empty argument, one without a leading dash, or the standard-input name is a
    // log, kept in command-line order.
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == kStandardInput) {
      options.logs.emplace_back(arg);
      continue;
    }
    std::string_view name = arg;
    std::string_view value;
    bool hasValue = false;
    // Only long options are split at "=": "--format=csv" gives name --format and value csv, while
    // "-h=x" stays whole and ends as an unknown option.
    if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != arg.npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    // Uses the "=" value if there is one; otherwise it takes the next argument whatever it looks
    // like, advancing i so it is not read again. "--station --raw" thus sets station to "--raw".
    auto takeValue = [&]() -> bool {
      if (hasValue) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    // A flag never takes "=value": "--raw=1" fails here and falls through to the unknown-option
    // error.
    auto flag = [&](std::string_view longName, bool& target, std::string_view shortName = {}) {
      if ((name != longName && (shortName.empty() || name != shortName)) || hasValue) return false;
      target = true;
      return true;
    };
    // Stores the verdict and returns a copy of read, so Help, Version and errors leave the loop at
    // once with later arguments unread.
    const auto stop = [&read](ParsedArguments parsed) {
      read.parsed = std::move(parsed);
      return read;
    };
    // Throwaway targets, since flag needs a bool to set; these two branches return instead.
    bool help = false;
    bool version = false;
    if (name == "--" && !hasValue) {
      optionsEnded = true;
    } else if (flag("--help", help, "-h")) {
      return stop({Request::Help, {}});
    } else if (flag("--version", version, "-V")) {
      return stop({Request::Version, {}});
    } else if (flag("--show-all", options.settings.showAll) ||
               flag("--raw", options.settings.writeRaw) ||
               flag("--tlm", options.settings.writeTlm) || flag("--follow", options.follow) ||
               flag("--from-start", options.fromStart) || flag("--stats", options.stats) ||
               flag("--all-frames", options.allFrames) ||
               flag("--source-only", options.settings.sourceOnly) ||
               flag("--keep-transmitted", options.settings.keepTransmitted) ||
               flag("--stations", options.stations) || flag("--strict", options.strict)) {
    } else if (name == "--kiss" || name == "--kiss-device") {
      // Both options share the checks below and differ only in which parser reads the value.
      const bool device = name == "--kiss-device";
      if (!takeValue()) {
        return stop(Error("option " + std::string(name) +
                          (device ? " needs a PATH" : " needs a HOST:PORT")));
      }
      // fromTnc is set only after a value has parsed, so this check catches a second TNC option,
      // not a first one that failed.
      if (options.fromTnc) return stop(Error("only one TNC (--kiss or --kiss-device) can be read"));
      std::string why;
      // The parser fills options.tnc or explains in why; why is put in the message after the
      // option's name.
      if (!(device ? ParseKissDevice(value, options.tnc, &why)
                   : ParseKissHost(value, options.tnc, &why))) {
        return stop(Error(std::string(name) + ": " + why));
      }
      // From here the TNC stands in for a log; CheckTnc does the rest.
      options.fromTnc = true;
    } else if (name == "--station") {
      if (!takeValue()) return stop(Error("option --station needs a CALL"));
      // Catches "--station=" and an empty next argument, which takeValue accepts.
      if (value.empty()) return stop(Error("option --station needs a CALL that is not empty"));
      options.station = std::string(value);
    } else if (name == "--profile") {
      if (!takeValue()) return stop(Error("option --profile needs a FILE"));
      if (value.empty()) return stop(Error("option --profile needs a FILE that is not empty"));
      options.profile = std::string(value);
    } else if (name == "--satellite") {
      if (!takeValue()) return stop(Error("option --satellite needs a NAME"));
      if (value.empty()) return stop(Error("option --satellite needs a NAME that is not empty"));
      // Any non-empty NAME is taken as it is; CheckStationOptions refuses it with either station
      // mode.
      options.settings.designator = std::string(value);
    } else if (name == "--format") {
      if (!takeValue()) return stop(Error("option --format needs csv or jsonl"));
      // Matching is exact: "CSV" or "json" is refused.
      if (value == "csv") {
        options.format = Format::Csv;
      } else if (value == "jsonl") {
        options.format = Format::Jsonl;
      } else {
        return stop(Error("unknown format '" + std::string(value) + "' (use csv or jsonl)"));
      }
    } else if (name == "--columns") {
      // Names are only compared as text here. Which names exist depends on --station, which may
      // come later, so they are checked in CheckCombinations.
      if (!takeValue()) return stop(Error("option --columns needs a LIST"));
      // Each name stands for one column: a repeated one would give JSON keys
      // twice, which readers take in different ways.
      std::set<std::string_view> names;
      // "frame,frame" is refused at once. "a,,b" holds one empty name and passes here, to be
      // refused later as an empty column name.
      for (std::string_view rest = value;;) {
        const std::size_t comma = rest.find(',');
        if (!names.insert(rest.substr(0, comma)).second) {
          return stop(Error("column '" + std::string(rest.substr(0, comma)) +
                            "' is given twice in --columns"));
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      // Copied into a string, because value may point into argv only for as long as this loop
      // runs.
      read.columnList = std::string(value);
      read.columnsGiven = true;
    } else if (name == "--pass-gap") {
      if (!takeValue()) return stop(Error("option --pass-gap needs a TIME"));
      // On failure, passGapSeconds is left as it was, since ParsePassGap writes only on success.
      if (!ParsePassGap(value, options.passGapSeconds)) {
        return stop(Error("--pass-gap '" + std::string(value) +
                          "' is no time (use minutes, or a number with s, m or h: 90s, 15m, 1h)"));
      }
    } else if (name == "--log-zone") {
      if (!takeValue()) return stop(Error("option --log-zone needs a ZONE"));
      std::string why;
      // The zone is parsed at once, because --since and --until, read later, depend on it.
      if (!ParseLogZone(value, options.zone, &why)) return stop(Error("--log-zone: " + why));
    } else if (name == "--since" || name == "--until") {
      // Only the text is kept; ParseTimeBound needs the final --log-zone, which may come after
      // this.
      if (!takeValue()) return stop(Error("option " + std::string(name) + " needs a TIME"));
      (name == "--since" ? read.sinceText : read.untilText) = std::string(value);
    } else if (name == "--archive-dir") {
      if (!takeValue()) return stop(Error("option --archive-dir needs a DIR"));
      if (value.empty()) return stop(Error("option --archive-dir needs a DIR that is not empty"));
      // The folder is only stored here; CheckFileSystem checks that it is one.
      options.settings.archiveDir = std::string(value);
    } else if (name == "--side-dir") {
      if (!takeValue()) return stop(Error("option --side-dir needs a DIR"));
      if (value.empty()) return stop(Error("option --side-dir needs a DIR that is not empty"));
      // As with --archive-dir, existence is checked by CheckFileSystem.
      options.settings.sideDir = std::string(value);
      // Recorded apart, so the later checks ask whether --side-dir was given rather than whether
      // sideDir is empty.
      read.sideDirGiven = true;
    } else {
      // The whole argument is quoted, "=value" included, so the message shows what was typed.
      return stop(Error("unknown option '" + std::string(arg) + "'"));
    }
  }
  // parsed is still Run here: every other way out went through stop.
  return read;
}

// The options that cannot go together, judged on the words alone. The values
// that depend on other options are read here too: the times on --log-zone,
// the column names on --station.
// A TNC is read as live standard input is, its side files named "tnc".
ParsedArguments CheckTnc(DecodeOptions& options, const ReadArguments& read) {
  // A TNC replaces every LOG, so any positional argument is refused and the first one is named.
  if (!options.logs.empty()) {
    return Error("--kiss and --kiss-device read the TNC instead of a LOG; '" +
                 options.logs.front() + "' is one too many");
  }
  // Each row pairs the option, or nullptr when it was not given, with the reason it cannot go with
  // a TNC.
  const char* refused[][2] = {
      {read.sinceText || read.untilText ? "--since and --until" : nullptr,
       "a TNC's frames are received now"},
      {options.fromStart ? "--from-start" : nullptr, "a TNC cannot be read again"},
      {options.stations ? "--stations" : nullptr, "it lists the stations of a finished log"},
  };
  // Rows are checked in order and the first given option is reported.
  for (const auto& [option, why] : refused) {
    if (option != nullptr) return Error(std::string(option) + " cannot be used with a TNC: " + why);
  }
  // Checked here because a TNC skips the archive checks in CheckCombinations.
  if (!options.settings.archiveDir.empty() && !options.station.empty()) {
    return Error("--station and --archive-dir cannot be used together");
  }
  // --archive-dir already means both side files, so naming them again is refused rather than
  // merged.
  if (!options.settings.archiveDir.empty() &&
      (options.settings.writeRaw || options.settings.writeTlm || read.sideDirGiven)) {
    return Error("--archive-dir replaces --raw, --tlm and --side-dir");
  }
  // The daily archive holds both RAW and TLM.
  if (!options.settings.archiveDir.empty()) {
    options.settings.writeRaw = true;
    options.settings.writeTlm = true;
  } else if (!read.sideDirGiven && (options.settings.writeRaw || options.settings.writeTlm)) {
    return Error("--raw and --tlm need --side-dir DIR (or --archive-dir DIR) for a TNC");
  }
  // The TNC then runs as a single standard-input log named "tnc". That keeps the "no LOG given"
  // check quiet and gives the side files the stem tnc.
  options.logs.emplace_back(kStandardInput);
  options.settings.inputName = "tnc";
  // Live input is decoded as it arrives without follow mode, so any --follow is cleared.
  options.follow = false;
  // allFrames is set only where it cannot clash: CheckCombinations refuses it with --show-all, and
  // CheckStationOptions refuses it with --station.
  if (!options.settings.showAll && options.station.empty()) options.allFrames = true;
  // An empty ParsedArguments is Run, so the caller carries on.
  return {};
}

ParsedArguments CheckCombinations(DecodeOptions& options, const ReadArguments& read) {
  // The TNC is checked first, because it adds the standard-input log that the next check needs.
  if (options.fromTnc) {
    if (ParsedArguments tnc = CheckTnc(options, read); tnc.request != Request::Run) return tnc;
  }
  if (options.logs.empty()) return Error("no LOG given");
  // Both bounds are parsed the same way, now that --log-zone has its final value.
  for (auto [text, bound, option] :
       {std::tuple{&read.sinceText, &options.settings.since, "--since"},
        std::tuple{&read.untilText, &options.settings.until, "--until"}}) {
    // A bound that was not given stays unset.
    if (!*text) continue;
    *bound = ParseTimeBound(**text, options.zone);
    // An unset result means the text did not parse, and the usage's three accepted shapes are
    // suggested.
    if (!*bound) {
      return Error(std::string(option) + " '" + **text +
                   "' is no time (use 2026-12-13, 2026-12-13T04:26 or "
                   "2026-12-13T04:26:33Z)");
    }
  }
  // The range must not be empty: equal bounds are refused as well as reversed ones.
  if (options.settings.since && options.settings.until &&
      !(*options.settings.since < *options.settings.until)) {
    return Error("--until must be later than --since");
  }
  // The zone is copied to the settings only after both bounds parsed, so a refused run leaves
  // settings.zone as it was.
  options.settings.zone = options.zone;
  // The station checks come before the generic columns, so a --station list is never read against
  // the frame column names.
  if (std::string error = CheckStationOptions(options, read.columnList, read.columnsGiven);
      !error.empty()) {
    return Error(error);
  }
  // Without --station, the list is read against the frame columns; an empty bad value means an
  // empty name.
  if (read.columnsGiven && options.station.empty()) {
    std::string bad;
    if (!ParseColumns(read.columnList, options.columns, &bad)) {
      return Error(
          (bad.empty() ? std::string("empty column name") : "unknown column '" + bad + "'") +
          " in --columns; the columns are: " + ColumnNames());
    }
  }
  // Builds the usual message for two options that exclude each other.
  const auto together = [](const char* a, const char* b) {
    return Error(std::string(a) + " and " + b + " cannot be used together");
  };
  if (options.follow && options.stats) return together("--follow", "--stats");
  if (options.fromStart && !options.follow) return Error("--from-start needs --follow");
  // A TNC's archive was settled in CheckTnc; here it applies only to a followed log.
  if (!options.settings.archiveDir.empty() && !options.fromTnc) {
    if (!options.follow) return Error("--archive-dir needs --follow");
    if (options.settings.writeRaw) return together("--archive-dir", "--raw");
    if (options.settings.writeTlm) return together("--archive-dir", "--tlm");
    if (read.sideDirGiven) return together("--archive-dir", "--side-dir");
    // As for a TNC, the archive turns on both side files.
    options.settings.writeRaw = true;
    options.settings.writeTlm = true;
  }
  if (options.settings.showAll && options.stats) return together("--show-all", "--stats");
  if (options.settings.showAll && options.allFrames) return together("--show-all", "--all-frames");
  if (options.stats && read.columnsGiven) return together("--columns", "--stats");
  // The standard-input name is counted, since "-" can appear more than once on the command line.
  int standardInputs = 0;
  for (const std::string& log : options.logs) standardInputs += log == kStandardInput ? 1 : 0;
  if (standardInputs > 1) return Error("standard input (-) can be read only once");
  // Checked after the TNC has added its log, but CheckTnc has already cleared follow, so a TNC is
  // never refused here.
  if (options.follow && options.logs.size() > 1) return Error("--follow takes a single LOG");
  // --follow on standard input is reduced to live decoding: it is either refused, or cleared with
  // allFrames set.
  if (options.follow && standardInputs > 0) {
    // A station's rows are made by a follower of a log file; standard input
    // is read for them once, to its end.
    if (!options.station.empty()) {
      return Error("--follow needs a log file for --station, not standard input (-)");
    }
    // Standard input cannot be read again, and its side files are named
    // stdin.raw and stdin.tlm in --side-dir, not after a day.
    if (options.fromStart)
      return Error("--from-start reads a LOG again, which standard input cannot be");
    // Archive files are named after a day, while standard input's side files need --side-dir.
    if (!options.settings.archiveDir.empty()) {
      return Error("--archive-dir is for a followed LOG; for standard input use --side-dir DIR");
    }
    // Standard input is followed as it arrives anyway; --follow adds that every
    // frame is printed, as a followed log's are.
    options.follow = false;
    // allFrames is skipped under --show-all, which CheckCombinations would otherwise refuse with
    // --all-frames.
    if (!options.settings.showAll) options.allFrames = true;
  }
  // A TNC is left out because CheckTnc already demanded --side-dir or --archive-dir for its side
  // files.
  if (standardInputs > 0 && !read.sideDirGiven && !options.fromTnc &&
      (options.settings.writeRaw || options.settings.writeTlm)) {
    return Error("--raw and --tlm need --side-dir DIR for standard input (-)");
  }
  // Run: the options fit together, and only the file system is left to check.
  return {};
}

// What only the file system can tell: whether the side folder is one, whether
// a log is a pipe or a device, and whether two logs' side files are the same.
ParsedArguments CheckFileSystem(const DecodeOptions& options, const ReadArguments& read) {
  // A pipe or a device is read as a log (a feed, a process substitution), but
  // its name says nothing about where side files belong: they need --side-dir.
  // (--follow refuses such a log in any case, and says so itself.)
  if (!read.sideDirGiven && !options.follow &&
      (options.settings.writeRaw || options.settings.writeTlm)) {
    // Needed only when side files would be named after the log itself; under --follow the follower
    // refuses such a log.
    for (const std::string& log : options.logs) {
      struct stat st {};
      // A log that cannot be stat-ed (a missing file) is not refused here, and neither is a
      // folder; only pipes, devices and similar files are.
      if (log != kStandardInput && ::stat(log.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
          !S_ISDIR(st.st_mode)) {
        return Error("--raw and --tlm need --side-dir DIR for " + log +
                     ", which is not a regular file");
      }
    }
  }
  // Both folders must exist and be folders; a folder that was not given is skipped.
  for (const auto& [given, option, dir] :
       {std::tuple{read.sideDirGiven, "--side-dir", &options.settings.sideDir},
        std::tuple{!options.settings.archiveDir.empty(), "--archive-dir",
                   &options.settings.archiveDir}}) {
    if (!given) continue;
    struct stat st {};
    // The message carries the system's reason, such as no such file or permission denied.
    if (::stat(dir->c_str(), &st) != 0) {
      return Error(std::string(option) + " " + *dir + ": " + std::strerror(errno));
    }
    // stat succeeded but found a file of another kind, reported with the ENOTDIR text.
    if (!S_ISDIR(st.st_mode)) {
      return Error(std::string(option) + " " + *dir + ": " + std::strerror(ENOTDIR));
    }
  }
  // Run last, after the folders are known to exist, so weakly_canonical can resolve them.
  if (std::string clash = SameSideFiles(options); !clash.empty()) return Error(clash);
  return {};
}

}  // namespace

// options is filled in as reading goes on, so after a refusal it may hold part of the command
// line; only a Run verdict makes it complete.
ParsedArguments ParseDecodeArguments(int argc, const char* const* argv, DecodeOptions& options) {
  // The first pass only reads and refuses malformed options; Help and Version come back from it
  // too.
  const ReadArguments read = ReadCommandLine(argc, argv, options);
  if (read.parsed.request != Request::Run) return read.parsed;
  // Combinations may still change options, for example by setting allFrames or clearing follow.
  if (ParsedArguments combined = CheckCombinations(options, read);
      combined.request != Request::Run) {
    return combined;
  }
  // Safe only here: CheckCombinations refuses an empty log list, and for a TNC it adds the
  // standard-input log first.
  options.log = options.logs.front();
  // The file-system checks come last, so no folder or log is touched for a command line that was
  // refused already.
  return CheckFileSystem(options, read);
}

}  // namespace orva
