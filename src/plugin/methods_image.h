// The image family's calls as its methods read them from their converted
// arguments, for the method bodies and the command line's workbench alike.
#pragma once

#include <vector>

#include "image/find_image.h"
#include "plugin/method_table.h"

namespace vesk {

FindImageCall FindImageCallOf(const std::vector<Argument>& args);
FindImageAllCall FindImageAllCallOf(const std::vector<Argument>& args);

// The host's pictures, or, for a host that keeps none, `once` (a cache of
// this call alone).
PictureCache& PicturesOf(Host& host, PictureCache& once);

}  // namespace vesk
