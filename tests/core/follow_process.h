#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace orva::testing {

// orva-decode as a child process, its rows and messages read from pipes. Every
// wait is generous, since a loaded machine may be slow.
class FollowProcess {
 public:
  // withStdin: standard input is a pipe that WriteStdin feeds; otherwise the
  // child shares the test's.
  explicit FollowProcess(const std::vector<std::string>& args, bool withStdin = false) {
    int out[2];
    int err[2];
    int in[2] = {-1, -1};
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    if (withStdin) {
      EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withStdin) posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> all = {ORVA_DECODE_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, ORVA_DECODE_BIN, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (withStdin) ::close(in[0]);
    out_ = out[0];
    err_ = err[0];
    in_ = in[1];
  }
  ~FollowProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    if (in_ >= 0) ::close(in_);
    ::close(err_);
  }
  FollowProcess(const FollowProcess&) = delete;
  FollowProcess& operator=(const FollowProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The next row.
  std::string NextRow() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      if (const std::size_t nl = pending_.find('\n'); nl != std::string::npos) {
        std::string row = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        return row;
      }
      if (std::chrono::steady_clock::now() > deadline) return "<timeout>";
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, 200) > 0) {
        char buf[4096];
        const ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0) return "<end>";
        pending_.append(buf, static_cast<std::size_t>(n));
      }
    }
  }

  // Feeds standard input and waits until the child has read all of it.
  bool WriteStdin(const std::string& bytes) {
    if (::write(in_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      int unread = 0;
      if (::ioctl(in_, FIONREAD, &unread) != 0) return false;
      if (unread == 0) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Feeds standard input without waiting for the child to read it; the
  // write blocks only when the pipe is full.
  bool FeedStdin(const std::string& bytes) {
    return ::write(in_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // Whether the child still leaves some of standard input unread after `wait`,
  // as it does while it waits for the reader of its rows.
  bool StdinStaysUnread(std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      int unread = 0;
      if (::ioctl(in_, FIONREAD, &unread) != 0 || unread == 0) return false;
      if (std::chrono::steady_clock::now() > deadline) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // The feed ends, as when the receiver writing into the pipe exits.
  void CloseStdin() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
  }

  // Everything written on stdout; after the end of the child.
  std::string Stdout() {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out_, buf, sizeof buf)) > 0)
      pending_.append(buf, static_cast<std::size_t>(n));
    return pending_;
  }

  // Waits until the child's rows fill the pipe, so that it waits for their
  // reader mid-run; false when that does not come.
  bool WaitForFullStdout() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const int capacity = ::fcntl(out_, F_GETPIPE_SZ);
    for (;;) {
      int unread = 0;
      if (::ioctl(out_, FIONREAD, &unread) != 0) return false;
      if (unread >= capacity) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // The reader of the rows goes away, as `| head` does.
  void CloseStdout() {
    ::close(out_);
    out_ = -1;
  }

  // Waits until stderr holds `text`; false when it does not come.
  bool WaitForStderr(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (stderr_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{err_, POLLIN, 0};
      if (::poll(&p, 1, 200) > 0) {
        char buf[4096];
        const ssize_t n = ::read(err_, buf, sizeof buf);
        if (n <= 0) return false;
        stderr_.append(buf, static_cast<std::size_t>(n));
      }
    }
    return true;
  }

  // Sends `signal` (none for 0) and waits for the end. The exit status, or -1
  // when a signal ended the child, or -2 when it did not end within a
  // generous bound (it is killed then).
  int Stop(int signal) {
    if (signal != 0) ::kill(pid_, signal);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return -2;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Everything written on stderr; after the end of the child.
  std::string Stderr() {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(err_, buf, sizeof buf)) > 0)
      stderr_.append(buf, static_cast<std::size_t>(n));
    return stderr_;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  int in_ = -1;
  std::string pending_;
  std::string stderr_;
};

inline void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes << std::flush;
}

}  // namespace orva::testing
