// What one method call can reach: the platform seam and the language file,
// and, for a host that looks at a call again (the command line's --explain
// and --mark), what the call asks of its family's run and where it keeps
// the call and the run's outcome.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "capture/evidence.h"
#include "capture/platform.h"
#include "plugin/profile_store.h"

namespace vesk {

class PictureCache;
// A screen method's call record and its run's outcome, as the method kept
// them.
template <typename Call, typename Outcome>
struct KeptCall {
  Call call;
  Outcome outcome;
};

// The KeptCall of the last call that kept one, whatever its types; a host
// asks for the types it knows (Get), and gets null for any other.
class KeptOutcome {
 public:
  template <typename Call, typename Outcome>
  void Keep(Call call, Outcome outcome) {
    using Kept = KeptCall<Call, Outcome>;
    value_ = std::make_shared<Kept>(Kept{std::move(call), std::move(outcome)});
    type_ = &kTag<Kept>;
  }
  template <typename Call, typename Outcome>
  const KeptCall<Call, Outcome>* Get() const {
    using Kept = KeptCall<Call, Outcome>;
    return type_ == &kTag<Kept> ? static_cast<const Kept*>(value_.get()) : nullptr;
  }
  bool empty() const { return value_ == nullptr; }

 private:
  // One address a type: what Get compares.
  template <typename T>
  static inline const char kTag = 0;
  std::shared_ptr<const void> value_;
  const void* type_ = nullptr;
};

struct Host {
  Platform& platform;
  // The language file of the description methods; null or an empty path means
  // that they read no file and write none.
  ProfileStore* profile = nullptr;
  std::string languageFilePath;
  // Where a method may say why its answer is the failure answer (the
  // command-line host prints it on stderr); null: nowhere.
  std::string* notes = nullptr;
  // The pictures of the image searches, kept from call to call (by the
  // plug-in object, or for one command-line run); null: each call reads its
  // picture afresh.
  PictureCache* pictures = nullptr;
  // What a screen method asks of its run besides the answer, and where it
  // keeps its call and outcome; null: the method keeps nothing (the plug-in).
  Ask ask = Ask();
  KeptOutcome* kept = nullptr;
};

}  // namespace vesk
