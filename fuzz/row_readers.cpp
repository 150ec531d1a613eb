/*
 * Two strict validators. ReadStrictCsv scans the text once with a single index and builds records
 * cell by cell. JsonReader is a recursive descent over one index `i_`, where each parse step moves
 * `i_` past what it accepted. Objects and arrays raise the depth by one, and `kMaxDepth` bounds
 * the recursion. In unique-keys mode, each object keeps its own set of unescaped keys.
 */
#include "row_readers.h"

#include <cstddef>
#include <set>
#include <string>

#include "decoder/safe_text.h"

namespace orva::fuzz {

// Records are cleared first, and a false result can leave some records already read. Empty text
// gives true with no records.
bool ReadStrictCsv(std::string_view text, std::vector<CsvRecord>& records) {
  records.clear();
  if (!IsValidUtf8(text)) return false;
  std::size_t i = 0;
  while (i < text.size()) {
    CsvRecord record;
    for (;;) {
      std::string cell;
      // In a quoted cell, a doubled quote stands for one literal quote, and a CR or LF inside
      // fails.
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) return false;  // a quoted cell never closed
          const char c = text[i++];
          if (c == '\r' || c == '\n') return false;
          if (c != '"') {
            cell.push_back(c);
          } else if (i < text.size() && text[i] == '"') {
            cell.push_back('"');
            ++i;
          } else {
            break;
          }
        }
      } else {
        // An unquoted cell stops at a comma or LF. A quote or CR anywhere in it fails, so CR LF
        // record ends are refused.
        while (i < text.size() && text[i] != ',' && text[i] != '\n') {
          if (text[i] == '"' || text[i] == '\r') return false;
          cell.push_back(text[i++]);
        }
      }
      record.push_back(std::move(cell));
      // Text that stops mid-record fails, for example "a,b" with no final LF.
      if (i >= text.size()) return false;  // every record ends in LF
      if (text[i] == '\n') {
        ++i;
        break;
      }
      // Only a comma or LF may follow a closing quote, so "\"a\"x" fails.
      if (text[i] != ',') return false;  // text after a closing quote
      ++i;
    }
    records.push_back(std::move(record));
  }
  return true;
}

namespace {

class JsonReader {
 public:
  // uniqueKeys: an object that holds a key twice is no value either, as a
  // reader that keeps the last one would lose the first.
  JsonReader(std::string_view text, bool uniqueKeys) : text_(text), uniqueKeys_(uniqueKeys) {}

  // No white space is skipped anywhere, so a trailing blank or LF leaves `i_` short of the end and
  // fails.
  bool Whole() { return Value(0) && i_ == text_.size(); }

 private:
  static constexpr int kMaxDepth = 64;

  bool Peek(char c) const { return i_ < text_.size() && text_[i_] == c; }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++i_;
    return true;
  }
  bool Word(std::string_view word) {
    if (text_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  bool Digit() const { return i_ < text_.size() && text_[i_] >= '0' && text_[i_] <= '9'; }
  bool Digits() {
    if (!Digit()) return false;
    while (Digit()) ++i_;
    return true;
  }

  bool Value(int depth) {
    // Any first character not handled here falls to Number, which rejects it. Examples are a '+'
    // sign or a blank.
    if (depth > kMaxDepth || i_ >= text_.size()) return false;
    switch (text_[i_]) {
      case '{':
        return Object(depth + 1);
      case '[':
        return Array(depth + 1);
      case '"':
        return String();
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Word("null");
      default:
        return Number();
    }
  }

  bool Object(int depth) {
    ++i_;
    if (Take('}')) return true;
    std::set<std::string> keys;
    do {
      const std::size_t start = i_;
      if (!Peek('"') || !String() || !Take(':')) return false;
      if (uniqueKeys_ && !keys.insert(Unescaped(text_.substr(start + 1, i_ - start - 3))).second) {
        return false;
      }
      if (!Value(depth)) return false;
    } while (Take(','));
    return Take('}');
  }

  // A string's text with its escapes read; "\uXXXX" as the UTF-8 of that
  // code unit, which tells apart what differs.
  static std::string Unescaped(std::string_view body) {
    std::string text;
    for (std::size_t k = 0; k < body.size(); ++k) {
      if (body[k] != '\\') {
        text.push_back(body[k]);
        continue;
      }
      // String has already accepted this escape, so a character and, for 'u', four hex digits are
      // sure to follow.
      const char escape = body[++k];
      if (escape != 'u') {
        const std::size_t at = std::string_view("\"\\/bfnrt").find(escape);
        text.push_back("\"\\/\b\f\n\r\t"[at]);
        continue;
      }
      const unsigned unit =
          static_cast<unsigned>(std::stoul(std::string(body.substr(k + 1, 4)), nullptr, 16));
      k += 4;
      // Each code unit is encoded on its own, so a surrogate pair becomes two three-byte
      // sequences. Distinct units still give distinct bytes.
      if (unit < 0x80) {
        text.push_back(static_cast<char>(unit));
      } else if (unit < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
      } else {
        text.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        text.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
      }
    }
    return text;
  }

  bool Array(int depth) {
    ++i_;
    if (Take(']')) return true;
    do {
      if (!Value(depth)) return false;
    } while (Take(','));
    return Take(']');
  }

  bool String() {
    const std::size_t start = ++i_;
    for (;;) {
      if (i_ >= text_.size()) return false;
      const auto c = static_cast<unsigned char>(text_[i_++]);
      if (c == '"') break;
      // Raw bytes below 0x20 are refused, tab and LF included.
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (i_ >= text_.size()) return false;
      const char escape = text_[i_++];
      if (escape == 'u') {
        for (int k = 0; k < 4; ++k, ++i_) {
          if (i_ >= text_.size() || std::string_view("0123456789abcdefABCDEF").find(text_[i_]) ==
                                        std::string_view::npos) {
            return false;
          }
        }
      } else if (std::string_view("\"\\/bfnrt").find(escape) == std::string_view::npos) {
        return false;
      }
    }
    // The UTF-8 check covers the raw bytes between the quotes, with escapes left as they are.
    return IsValidUtf8(text_.substr(start, i_ - 1 - start));
  }

  bool Number() {
    Take('-');
    // A leading zero may not be followed by a digit, so "01" fails. "-0" passes.
    if (Take('0')) {
      if (Digit()) return false;
    } else if (!Digits()) {
      return false;
    }
    // A point needs digits after it, so "1." fails.
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return true;
  }

  std::string_view text_;
  bool uniqueKeys_;
  std::size_t i_ = 0;
};

}  // namespace

bool IsJsonValue(std::string_view text) {
  return JsonReader(text, false).Whole();
}

bool IsJsonValueWithUniqueKeys(std::string_view text) {
  return JsonReader(text, true).Whole();
}

}  // namespace orva::fuzz
