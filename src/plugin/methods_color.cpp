/*
 * Converts between colour text and components without using the host: the two parsing methods hand
 * components back as out-values, and only GetRGB fills the result.
 */
#include "color/color_text.h"
#include "plugin/methods.h"

namespace vesk {

VESK_METHOD(ColorToRGB) {
  (void)host;
  (void)result;
  const Rgb rgb = ReadColorText(args[0].text.c_str());
  // Argument 0 holds the input text, so the out-values start at 1.
  args[1].out.SetInt(rgb.red);
  args[2].out.SetInt(rgb.green);
  args[3].out.SetInt(rgb.blue);
}

VESK_METHOD(GetRGB) {
  (void)host;
  result.text = JoinRgb(args[0].i, args[1].i, args[2].i);
}

VESK_METHOD(ColorToHSL) {
  (void)host;
  (void)result;
  const Hsl hsl = RgbToHsl(ReadColorText(args[0].text.c_str()));
  args[1].out.SetDouble(hsl.hue);
  args[2].out.SetDouble(hsl.saturation);
  args[3].out.SetDouble(hsl.lightness);
}

}  // namespace vesk
