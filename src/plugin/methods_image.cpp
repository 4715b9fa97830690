#include "plugin/methods_image.h"

#include "image/find_image.h"
#include "plugin/methods.h"

namespace vesk {

PictureCache& PicturesOf(Host& host, PictureCache& once) {
  return host.pictures != nullptr ? *host.pictures : once;
}

namespace {

// The call records, from the arguments in the order of the table's rows.

FindImageAllCall FindImageAllCallOf(const std::vector<Argument>& args) {
  // nLeft, nTop, nRight, nBottom, strImage, fSimilarity
  FindImageAllCall call;
  call.left = args[0].i;
  call.top = args[1].i;
  call.right = args[2].i;
  call.bottom = args[3].i;
  call.picture = args[4].text;
  call.similarity = args[5].f;
  return call;
}

FindImageCall FindImageCallOf(const std::vector<Argument>& args) {
  // nLeft, nTop, nRight, nBottom, strImage, fSimilarity, nDirect
  FindImageCall call;
  static_cast<PictureSearchCall&>(call) = FindImageAllCallOf(args);
  call.direct = args[6].i;
  return call;
}

// The family's run on the host's pictures, with why nothing could be
// searched in the host's notes.
template <typename Call, typename Outcome>
auto OnPictures(Host& host, PictureCache& once,
                Outcome (*run)(Platform&, PictureCache&, const Call&, const Ask&)) {
  return [&host, &once, run](Platform& platform, const Call& call, const Ask& ask) {
    Outcome out = run(platform, PicturesOf(host, once), call, ask);
    if (host.notes != nullptr && !out.problem.empty()) *host.notes = out.problem;
    return out;
  };
}

}  // namespace

VESK_METHOD(FindImage) {
  PictureCache once;
  RunMethod(host, OnPictures(host, once, RunFindImage), FindImageCallOf(args), result.text);
}

VESK_METHOD(FindImageAll) {
  PictureCache once;
  RunMethod(host, OnPictures(host, once, RunFindImageAll), FindImageAllCallOf(args), result.text);
}

}  // namespace vesk
