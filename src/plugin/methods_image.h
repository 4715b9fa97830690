// What the image family's methods share with the command line's `cut`: the
// pictures a host keeps from call to call.
#pragma once

#include "image/picture_cache.h"
#include "plugin/host.h"

namespace vesk {

// The host's pictures, or, for a host that keeps none, `once` (a cache of
// this call alone).
PictureCache& PicturesOf(Host& host, PictureCache& once);

}  // namespace vesk
