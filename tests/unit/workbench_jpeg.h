// The JPEG trip of the workbench fixtures (workbench_jpeg.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "test_image.h"

namespace vesk::test {

// Encodes the pixel words (byte 0 blue) as JPEG at `quality` and decodes
// them again in place; false when either step fails.
bool JpegRoundTrip(int32_t width, int32_t height, std::vector<uint32_t>& pixels, int quality);

// A copy of the image after that trip; the test fails when the trip does.
TestImage Jpeg(const TestImage& image, int quality);

}  // namespace vesk::test
