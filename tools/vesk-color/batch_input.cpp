#include "batch_input.h"

#include <cstring>

#include "byte_input.h"

namespace vesk::cli {

BatchInput::BatchInput(std::FILE* in) : in_(in) { ReadBytesAsTheyAre(in); }

bool BatchInput::Next(BatchLine& line) {
  line.text.clear();
  line.length = 0;
  line.tooLong = false;
  // Byte by byte, so that a line is answered as soon as it has come (a
  // read of a whole buffer would wait on a pipe for lines not yet written).
  // Room for the line and the CR of a CR LF end.
  const size_t room = kMaxBatchLineBytes + 1;
  int c = std::getc(in_);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(in_)) {
    if (++line.length <= room) {
      line.text += static_cast<char>(c);
    } else if (!line.tooLong) {
      line.tooLong = true;
      std::string().swap(line.text);
    }
  }
  line.number = ++number_;
  if (!line.tooLong && !line.text.empty() && line.text.back() == '\r') {
    line.text.pop_back();
    --line.length;
  }
  if (line.number == 1 && !line.tooLong && line.text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    line.text.erase(0, 3);
    line.length -= 3;
  }
  if (line.length > kMaxBatchLineBytes) {
    line.tooLong = true;
    std::string().swap(line.text);
  }
  return true;
}

namespace {

// Adds a field, or only counts it past the kept ones.
void AddField(BatchFields& out, size_t maxFields, std::string& field) {
  if (out.count++ < maxFields) out.fields.push_back(std::move(field));
  field.clear();
}

}  // namespace

bool SplitBatchLine(std::string_view line, size_t maxFields, BatchFields& out,
                    std::string& error) {
  out = BatchFields();
  std::string field;
  if (line.find('\t') != std::string_view::npos) {
    out.tabs = true;
    size_t start = 0;
    for (;;) {
      const size_t tab = line.find('\t', start);
      if (out.count < maxFields) field.assign(line.substr(start, tab - start));
      AddField(out, maxFields, field);
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    return true;
  }
  // The shell's word splitting, quotes and escapes, without expansions. A
  // field past the kept ones is walked all the same (its quotes must close)
  // but not stored.
  bool inField = false;
  size_t i = 0;
  const auto keep = [&](char c) {
    if (out.count < maxFields) field += c;
  };
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ') {
      if (inField) AddField(out, maxFields, field);
      inField = false;
      ++i;
      continue;
    }
    inField = true;
    if (c == '\'') {
      const size_t close = line.find('\'', i + 1);
      if (close == std::string_view::npos) {
        error = "the single quote at byte " + std::to_string(i + 1) + " is never closed";
        return false;
      }
      if (out.count < maxFields) field.append(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '"') {
      size_t j = i + 1;
      for (;;) {
        if (j == line.size()) {
          error = "the double quote at byte " + std::to_string(i + 1) + " is never closed";
          return false;
        }
        const char d = line[j];
        if (d == '"') break;
        if (d == '\\' && j + 1 < line.size() && line[j + 1] != '\0' &&
            std::strchr("\"\\$`", line[j + 1]) != nullptr) {
          keep(line[j + 1]);
          j += 2;
          continue;
        }
        keep(d);
        ++j;
      }
      i = j + 1;
    } else if (c == '\\') {
      if (i + 1 == line.size()) {
        error = "the line ends in a backslash, which escapes nothing";
        return false;
      }
      keep(line[i + 1]);
      i += 2;
    } else {
      keep(c);
      ++i;
    }
  }
  if (inField) AddField(out, maxFields, field);
  return true;
}

}  // namespace vesk::cli
