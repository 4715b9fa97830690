#include "spelling.h"

#include <algorithm>

#include "commands.h"
#include "plugin/ascii_case.h"
#include "plugin/method_table.h"

namespace vesk::cli {
namespace {

// Edit distance of two words, letter case aside, a swap of two neighbouring
// letters counting as one edit.
size_t Distance(const std::string& a, const std::string& b) {
  const size_t w = b.size() + 1;
  std::vector<size_t> d((a.size() + 1) * w);
  auto at = [&](size_t i, size_t j) -> size_t& { return d[i * w + j]; };
  auto same = [&](size_t i, size_t j) { return AsciiLower(a[i]) == AsciiLower(b[j]); };
  for (size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1,
                           at(i - 1, j - 1) + (same(i - 1, j - 1) ? 0 : 1)});
      if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1)) {
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
      }
    }
  }
  return at(a.size(), b.size());
}

bool StartsWith(const std::string& name, const std::string& prefix) {
  return prefix.size() <= name.size() &&
         EqualsIgnoringAsciiCase(std::string_view(name).substr(0, prefix.size()), prefix);
}

}  // namespace

std::string NearestName(const std::string& word, const std::vector<std::string>& names) {
  // A beginning of one name only, as "--lang" of "--lang-file".
  std::string start;
  int starts = 0;
  for (const std::string& name : names) {
    if (word.size() >= 4 && StartsWith(name, word)) {
      start = name;
      ++starts;
    }
  }
  if (starts == 1) return start;
  std::string best;
  size_t bestDistance = 3;
  for (const std::string& name : names) {
    // Two words differ by at least their difference in length: a word much
    // longer or shorter than every name is measured against none.
    const size_t gap = word.size() > name.size() ? word.size() - name.size()
                                                 : name.size() - word.size();
    if (gap >= bestDistance) continue;
    const size_t d = Distance(word, name);
    if (d < bestDistance && 2 * d < name.size()) {
      best = name;
      bestDistance = d;
    }
  }
  return best;
}

std::string MethodHint(const std::string& word) {
  std::vector<std::string> names;
  for (int id = 1; id <= kMethodCount; ++id) names.push_back(FindMethod(id)->name);
  for (size_t i = 0; i < kCommandCount; ++i) names.push_back(kCommands[i].name);
  const std::string nearest = NearestName(word, names);
  return nearest.empty() ? std::string() : " (did you mean " + nearest + "?)";
}

}  // namespace vesk::cli
