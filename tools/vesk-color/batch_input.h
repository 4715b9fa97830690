// The input of --batch: its lines, read in bounded memory whatever their
// length, and the fields of each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::cli {

// The longest line a batch takes, in bytes without its line end. A longer
// line is read to its end without being kept and answers an error.
constexpr size_t kMaxBatchLineBytes = size_t{1} << 20;

struct BatchLine {
  size_t number = 0;    // 1 for the first line
  std::string text;     // without its line end (LF or CR LF); empty when too long
  uint64_t length = 0;  // its length in bytes, also when too long
  bool tooLong = false;
};

// Reads lines from a stream, each as soon as it has come, its bytes as they
// are (byte_input.h). A UTF-8
// byte-order mark at the start of the input is no part of the first line; a
// last line without a line end is a line.
class BatchInput {
 public:
  explicit BatchInput(std::FILE* in);
  BatchInput(const BatchInput&) = delete;
  BatchInput& operator=(const BatchInput&) = delete;

  // The next line; false at the end of the input.
  bool Next(BatchLine& line);

 private:
  std::FILE* in_;
  size_t number_ = 0;
};

// The fields of a batch line, at most `maxFields` of them kept; `count` is
// how many the line has.
struct BatchFields {
  std::vector<std::string> fields;
  size_t count = 0;
  bool tabs = false;  // split at TABs
};

// Splits a line into fields. A line that holds a TAB is split at its TABs
// alone, and its fields are taken as they stand. Any other line is split as
// a shell splits a command without expansions: at runs of blanks, where
// single quotes keep everything up to the next single quote, double quotes
// everything up to the next unescaped double quote (a backslash escapes
// '"', '\', '$' and '`' there), and a backslash outside quotes keeps the
// byte after it; the quotes and those backslashes are removed, and '' or ""
// makes an empty field. False, with the reason in `error`, for a quote that
// is never closed or a backslash that ends the line.
bool SplitBatchLine(std::string_view line, size_t maxFields, BatchFields& out,
                    std::string& error);

}  // namespace vesk::cli
