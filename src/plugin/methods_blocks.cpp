#include "blocks/block_methods.h"
#include "plugin/methods.h"

namespace vesk {

namespace {

BlockQuery QueryOf(const std::vector<Argument>& args) {
  BlockQuery query;
  query.left = args[0].i;
  query.top = args[1].i;
  query.right = args[2].i;
  query.bottom = args[3].i;
  query.color = args[4].text.c_str();
  query.similarity = args[5].f;
  return query;
}

}  // namespace

VESK_METHOD(CountBlockNum) {
  result.i = CountBlockNum(host.platform, QueryOf(args));
  return true;
}

VESK_METHOD(GetBlockRange) {
  result.text = GetBlockRange(host.platform, QueryOf(args));
  return true;
}

}  // namespace vesk
