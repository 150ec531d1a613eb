// A follower's archive kept as daily files: DIR/YYYY-MM-DD.raw and .tlm by
// the UTC day a line was received, changing at midnight.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "decoder/side_files.h"
#include "follow_process.h"
#include "station/archive_state.h"
#include "station/log_follower.h"
#include "test_support.h"

namespace orva {
namespace {

using std::chrono::system_clock;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string Report(int sequence) {
  char line[80];
  std::snprintf(line, sizeof line, "ORVA-1>APRS:T#%03d,1,2,3,4,5,00000000", sequence);
  return line;
}

std::string Header() {
  return TlmHeaderLine1() + "\r\n" + std::string(kTlmHeaderLine2) + "\r\n\r\n";
}

// 2026-12-13T23:59:58Z
const system_clock::time_point kBeforeMidnight = system_clock::from_time_t(1797206398);

struct DailyRun {
  explicit DailyRun(const TempDir& dir, system_clock::time_point& now) {
    settings.archiveDir = dir / "archive";
    settings.writeRaw = settings.writeTlm = true;
    settings.numberPastLimit = true;
    settings.clock = [&now] { return now; };
    std::filesystem::create_directories(settings.archiveDir);
    follower = std::make_unique<LogFollower>(dir / "rx.log", settings, *state, observer);
  }
  void Decode() {
    for (int i = 0; i < 10 && follower->Step(1000) != LogFollower::Status::Idle; ++i) {
    }
  }
  RunSettings settings;
  std::unique_ptr<DecoderState> state = std::make_unique<DecoderState>();
  testing::FakeObserver observer;
  std::unique_ptr<LogFollower> follower;
};

// A follower started at `now`, reading what the log holds, then stopped.
void FollowOnce(const TempDir& dir, system_clock::time_point& now) {
  DailyRun run(dir, now);
  run.Decode();
  run.follower->Finish();
}

TEST(DailyArchive, LinesGoToTheFilesOfTheDayTheyWereReceived) {
  TempDir dir;
  system_clock::time_point now = kBeforeMidnight;
  WriteFile(dir / "rx.log", Report(1) + "\r\nOTHER>APRS:hello\r\n");
  {
    DailyRun run(dir, now);
    run.Decode();
    now += std::chrono::seconds(3);  // 00:00:01 the next day
    testing::Append(dir / "rx.log", Report(2) + "\r\n");
    run.Decode();
    run.follower->Finish();
  }
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-13.raw"), Report(1) + "\r\n");
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-13.tlm"), Header() + Report(1).substr(12) + "\r\n");
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-14.raw"), Report(2) + "\r\n");
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-14.tlm"), Header() + Report(2).substr(12) + "\r\n");

  // Started again later that day: the day's files go on, nothing twice.
  now += std::chrono::hours(5);
  testing::Append(dir / "rx.log", Report(3) + "\r\n");
  FollowOnce(dir, now);
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-14.raw"), Report(2) + "\r\n" + Report(3) + "\r\n");
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-14.tlm"),
            Header() + Report(2).substr(12) + "\r\n" + Report(3).substr(12) + "\r\n");
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-13.raw"), Report(1) + "\r\n");
}

// A follower catching up after a night down files each line under the day
// its own time gives; a line without a time goes with the one before it.
// Yesterday's files compressed meanwhile are not needed to take up the log.
TEST(DailyArchive, LinesAreFiledByTheirOwnTimeAndCompressedDaysAreNotNeeded) {
  TempDir dir;
  system_clock::time_point now = kBeforeMidnight + std::chrono::hours(6);
  const std::string late = "2026-12-13 23:59:50 " + Report(1);
  const std::string untimed = Report(2);
  const std::string early = "2026-12-14 00:00:05 " + Report(3);
  WriteFile(dir / "rx.log", late + "\r\n" + untimed + "\r\n" + early + "\r\n");
  FollowOnce(dir, now);
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-13.raw"), late + "\r\n" + untimed + "\r\n");
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-14.raw"), early + "\r\n");
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-14.tlm"), Header() + Report(3).substr(12) + "\r\n");

  // The next day yesterday's files are compressed, and the follower is
  // started again: it takes up the log after its last line.
  now += std::chrono::hours(24);
  for (const char* kind : {".raw", ".tlm"}) {
    std::filesystem::rename(dir / ("archive/2026-12-14" + std::string(kind)),
                            dir / ("archive/2026-12-14" + std::string(kind) + ".gz"));
  }
  const std::string next = "2026-12-15 06:00:00 " + Report(4);
  testing::Append(dir / "rx.log", next + "\r\n");
  {
    DailyRun run(dir, now);
    run.Decode();
    run.follower->Finish();
    std::string messages;
    for (const std::string& message : run.observer.messages) messages += message;
    EXPECT_NE(messages.find("The daily files of 2026-12-14 are no longer in"), std::string::npos)
        << messages;
  }
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-15.raw"), next + "\r\n");
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-13.raw"), late + "\r\n" + untimed + "\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "archive/2026-12-14.raw"));
}

// A power cut just after midnight: the record on the disk is the one synced
// before it, in the old day's files, while the new day's files already hold
// the line received after midnight. Started again, the follower finds that
// line there and does not write it twice.
TEST(DailyArchive, AFollowerCutOffJustAfterMidnightWritesNoLineTwice) {
  TempDir dir;
  system_clock::time_point now = kBeforeMidnight;
  WriteFile(dir / "rx.log", Report(1) + "\r\n");
  FollowOnce(dir, now);
  // What the cut-off follower had written after midnight, past its record.
  testing::Append(dir / "rx.log", Report(2) + "\r\n");
  WriteFile(dir / "archive/2026-12-14.raw", Report(2) + "\r\n");
  WriteFile(dir / "archive/2026-12-14.tlm", Header() + Report(2).substr(12) + "\r\n");

  now += std::chrono::seconds(7);
  testing::Append(dir / "rx.log", Report(3) + "\r\n");
  FollowOnce(dir, now);
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-13.raw"), Report(1) + "\r\n");
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-14.raw"), Report(2) + "\r\n" + Report(3) + "\r\n");
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-14.tlm"),
            Header() + Report(2).substr(12) + "\r\n" + Report(3).substr(12) + "\r\n");
}

// A follower taken up after an earlier one keeps that one's synced record
// until its own first sync, also while it is still comparing lines the
// archive already holds: a power cut meanwhile must find a record that fits.
TEST(DailyArchive, TheEarlierSyncedRecordIsKeptUntilTheFirstSync) {
  TempDir dir;
  system_clock::time_point now = kBeforeMidnight;
  WriteFile(dir / "rx.log", Report(1) + "\r\n");
  FollowOnce(dir, now);
  const std::string statePath = ArchiveStatePath(dir / "archive/archive");
  ArchiveState before;
  ASSERT_EQ(ReadArchiveState(statePath, before, nullptr), StateRead::Read);
  ASSERT_TRUE(before.synced);
  // Lines the earlier follower archived after its last record.
  for (int i = 2; i <= 3; ++i) {
    testing::Append(dir / "rx.log", Report(i) + "\r\n");
    testing::Append(dir / "archive/2026-12-13.raw", Report(i) + "\r\n");
    testing::Append(dir / "archive/2026-12-13.tlm", Report(i).substr(12) + "\r\n");
  }
  DailyRun run(dir, now);
  ASSERT_EQ(run.follower->Step(1), LogFollower::Status::Opened);
  run.follower->Step(1);  // the first held line compared: no sync can claim it yet
  run.follower->Step(1);
  ArchiveState during;
  ASSERT_EQ(ReadArchiveState(statePath, during, nullptr), StateRead::Read);
  ASSERT_TRUE(during.synced);
  // The earlier one, or this follower's own if it synced meanwhile.
  EXPECT_GE(during.synced->raw, before.synced->raw);
  EXPECT_GE(during.synced->offset, before.synced->offset);
  run.follower->Finish();
  EXPECT_EQ(ReadFile(dir / "archive/2026-12-13.raw"),
            Report(1) + "\r\n" + Report(2) + "\r\n" + Report(3) + "\r\n");
}

}  // namespace
}  // namespace orva
