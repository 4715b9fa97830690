#include "plugin/text_output.h"

namespace vesk {

// Placeholder until the GBK conversion lands: ASCII passes through unchanged.
std::string DescriptionTextForOutput(const std::string& gbk) { return gbk; }

}  // namespace vesk
