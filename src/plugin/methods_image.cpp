#include "plugin/methods_image.h"

#include "plugin/methods.h"

namespace vesk {

FindImageAllCall FindImageAllCallOf(const std::vector<Argument>& args) {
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
  FindImageCall call;
  static_cast<PictureSearchCall&>(call) = FindImageAllCallOf(args);
  call.direct = args[6].i;
  return call;
}

PictureCache& PicturesOf(Host& host, PictureCache& once) {
  return host.pictures != nullptr ? *host.pictures : once;
}

namespace {

void Note(Host& host, const std::string& problem) {
  if (host.notes != nullptr && !problem.empty()) *host.notes = problem;
}

}  // namespace

// FindImage(nLeft, nTop, nRight, nBottom, strImage, fSimilarity, nDirect)
VESK_METHOD(FindImage) {
  PictureCache once;
  const FindImageOutcome out =
      RunFindImage(host.platform, PicturesOf(host, once), FindImageCallOf(args), Ask());
  Note(host, out.problem);
  result.text = out.answer;
}

// FindImageAll(nLeft, nTop, nRight, nBottom, strImage, fSimilarity)
VESK_METHOD(FindImageAll) {
  PictureCache once;
  const FindImageAllOutcome out =
      RunFindImageAll(host.platform, PicturesOf(host, once), FindImageAllCallOf(args), Ask());
  Note(host, out.problem);
  result.text = out.answer;
}

}  // namespace vesk
