#include "messages.h"

#include "decoder/safe_text.h"

namespace orva {
namespace {

// Every line orva-decode writes on stderr starts with this, added here only.
constexpr std::string_view kPrefix = "orva-decode: ";

}  // namespace

void PrintMessage(std::FILE* err, std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  std::string line(kPrefix);
  AppendSafeText(line, text);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), err);
  std::fflush(err);
}

void PrintOwnMessage(std::FILE* err, std::string_view text) {
  std::fwrite(kPrefix.data(), 1, kPrefix.size(), err);
  std::fwrite(text.data(), 1, text.size(), err);
  std::fputc('\n', err);
  std::fflush(err);
}

void StderrObserver::Message(std::string_view text) {
  // A run puts a follow-up message on a line of its own with a leading line
  // feed; here every message is a line of its own anyway.
  while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  PrintMessage(err_, context_.empty() ? std::string(text) : context_ + std::string(text));
}

}  // namespace orva
