// orva-decode --kiss against a KISS server of the test's own: frames become
// rows as they arrive, a server that goes away is connected to again without
// losing a frame, bad frames are skipped and counted, and the options that do
// not fit a TNC are refused. (tests/check-kiss does the same with direwolf.)

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "follow_process.h"
#include "test_support.h"

namespace orva {
namespace {

using testing::CommandResult;
using testing::FollowProcess;
using testing::ReadFile;
using testing::RunDecode;
using testing::TempDir;

std::string Address(const std::string& call, int ssid, bool last) {
  std::string a;
  for (std::size_t i = 0; i < 6; ++i) {
    a.push_back(static_cast<char>((i < call.size() ? call[i] : ' ') << 1));
  }
  a.push_back(static_cast<char>(0x60 | (ssid << 1) | (last ? 1 : 0)));
  return a;
}

std::string Frame(const std::string& info) {
  return std::string("\xC0\x00", 2) + Address("APRS", 0, false) + Address("ORVA", 1, true) +
         "\x03\xF0" + info + "\xC0";
}

// A KISS TCP server on a free port of 127.0.0.1.
class KissServer {
 public:
  KissServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listen_, 4), 0);
    EXPECT_EQ(::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &size), 0);
    port_ = ntohs(address.sin_port);
  }
  ~KissServer() {
    Drop();
    ::close(listen_);
  }
  std::string target() const { return "127.0.0.1:" + std::to_string(port_); }
  bool Accept() {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) return false;
    client_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // The TNC goes away, as a restarted direwolf does.
  void Drop() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
  }

 private:
  int listen_ = -1;
  int client_ = -1;
  int port_ = 0;
};

TEST(KissInput, FramesBecomeRowsAndALostTncIsConnectedAgain) {
  TempDir dir;
  KissServer server;
  FollowProcess run({"--kiss", server.target(), "--raw", "--tlm", "--side-dir", dir.path().string(),
                     "--columns", "frame,source,sequence"});
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(run.WaitForStderr("connected to the TNC " + server.target()));
  server.Send(Frame("T#001,1,2,3,4,5,00000000"));
  EXPECT_EQ(run.NextRow(), "frame,source,sequence");
  EXPECT_EQ(run.NextRow(), "1,ORVA-1,001");
  // Half a frame, then the TNC is gone: that frame was never received whole.
  const std::string cut = Frame("T#002,1,2,3,4,5,00000000");
  server.Send(cut.substr(0, cut.size() / 2));
  server.Drop();
  ASSERT_TRUE(run.WaitForStderr("lost the TNC " + server.target()));
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(run.WaitForStderr("connected to the TNC again: " + server.target()));
  // Bad frames between good ones: skipped, counted, the run goes on.
  server.Send(std::string("\xC0\x01\x32\xC0", 4) + Frame("T#003,1,2,3,4,5,00000000") +
              std::string("\xC0\x00", 2) + Address("APRS", 0, false) + Address("ORVA", 1, true) +
              std::string("\x00\xF0x\xC0", 4) + Frame("T#004,1,2,3,4,5,00000000"));
  EXPECT_EQ(run.NextRow(), "2,ORVA-1,003");
  EXPECT_EQ(run.NextRow(), "3,ORVA-1,004");
  EXPECT_EQ(run.Stop(SIGTERM), 0);
  const std::string err = run.Stderr();
  EXPECT_NE(err.find("2 frames from the TNC were skipped (1 not data on port 0, 1 not a UI "
                     "frame)"),
            std::string::npos)
      << err;
  // Each line stamped with its receive time, as the program reads it back.
  const CommandResult again = RunDecode({"--columns", "time_utc,sequence", dir / "tnc.raw"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadFile(dir / "tnc.tlm").find("T#002"), std::string::npos);
  EXPECT_EQ(std::count(again.out.begin(), again.out.end(), '\n'), 4) << again.out;
  EXPECT_NE(again.out.find("Z,004\n"), std::string::npos) << again.out;
}

// A station's rows and a daily archive come from a TNC as they arrive.
TEST(KissInput, StationRowsAndDailyArchive) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* rows;
  };
  const Case cases[] = {
      {{"--station", "orva-1", "--columns", "station,sequence"},
       "station,sequence\nORVA-1,001\nORVA-1,002\n"},
      {{"--archive-dir", dir.path().string(), "--columns", "frame,sequence"},
       "frame,sequence\n1,001\n2,002\n"},
  };
  for (const Case& c : cases) {
    KissServer server;
    std::vector<std::string> args = {"--kiss", server.target()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    FollowProcess run(args);
    ASSERT_TRUE(server.Accept());
    server.Send(Frame("T#001,1,2,3,4,5,00000000") + Frame("T#002,1,2,3,4,5,00000000"));
    // The rows come while the TNC is still connected.
    for (std::string_view rows = c.rows; !rows.empty();) {
      const std::size_t nl = rows.find('\n');
      EXPECT_EQ(run.NextRow(), rows.substr(0, nl));
      rows.remove_prefix(nl + 1);
    }
    server.Drop();
    ASSERT_TRUE(run.WaitForStderr("lost the TNC"));
    EXPECT_EQ(run.Stop(SIGTERM), 0) << run.Stderr();
  }
  int dailyFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".raw")) {
      ++dailyFiles;
      EXPECT_EQ(
          std::count(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(entry.path())),
                     std::istreambuf_iterator<char>(), '\n'),
          2);
    }
  }
  EXPECT_EQ(dailyFiles, 1);
}

TEST(KissInput, OptionsThatDoNotFitATncAreRefused) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--kiss", "127.0.0.1:8001", "pass.txt"}, "'pass.txt' is one too many"},
      {{"--kiss", "127.0.0.1:8001", "--since", "2026-12-13"}, "--since and --until cannot be used"},
      {{"--kiss", "127.0.0.1:8001", "--raw"}, "need --side-dir DIR (or --archive-dir DIR)"},
      {{"--kiss", "127.0.0.1:8001", "--stations"}, "--stations cannot be used with a TNC"},
      {{"--kiss", "127.0.0.1:8001", "--kiss-device", "/dev/ttyUSB0"}, "only one TNC"},
      {{"--kiss", "127.0.0.1:99999"}, "is no TCP port"},
      {{"--kiss-device", "/dev/ttyUSB0:1234"}, "is not one a serial port is set to"},
      {{"--kiss"}, "needs a HOST:PORT"},
  };
  for (const Case& c : cases) {
    const CommandResult run = RunDecode(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace orva
