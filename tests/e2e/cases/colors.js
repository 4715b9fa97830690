// The color conversions through the registered DLL from JScript: results by
// value, names in any letter case. JScript passes plain values, so the
// out-values of ColorToRGB and ColorToHSL do not reach the script; the calls
// must still be accepted.
var plugin = new ActiveXObject("VeskPlugin.Color");
var failures = 0;

function check(what, got, expected) {
  if (got === expected) return;
  WScript.Echo("FAIL " + what + ": got " + got + " (" + typeof got + "), expected " + expected);
  failures++;
}

var rgbCases = [
  [255, 0, 0, "0000FF"],
  [0, 0, 255, "FF0000"],
  [18, 171, 12, "0CAB12"],
  [1, 2, 3, "030201"],
  [0, 0, 256, "000100"],
  [0, 0, -1, "FFFFFF"],
  [300, 0, 0, "00002C"],
  [-1, 0, 0, "0000FF"]
];
for (var i = 0; i < rgbCases.length; i++) {
  var c = rgbCases[i];
  check("GetRGB(" + c.slice(0, 3) + ")", plugin.GetRGB(c[0], c[1], c[2]), c[3]);
}

// Letter case of the name does not matter.
check("getrgb", plugin.getrgb(18, 171, 12), "0CAB12");
check("GETRGB", plugin.GETRGB(18, 171, 12), "0CAB12");
check("gEtRgB", plugin.gEtRgB(1, 2, 3), "030201");

// Arguments convert to the declared types: texts and fractions to integers.
check("GetRGB of texts", plugin.GetRGB("18", "171", "12"), "0CAB12");
check("GetRGB of 2.5 (rounds to even)", plugin.GetRGB(2.5, 0, 0), "000002");
check("GetRGB of true", plugin.GetRGB(0, 0, true), "FFFFFF");

// Plain values in the out positions are taken; the call has no result.
var r = 7;
check("ColorToRGB result", plugin.ColorToRGB("0000FF", r, r, r), undefined);
check("ColorToRGB leaves the script's value", r, 7);
check("ColorToHSL result", plugin.colortohsl("0000FF", 0, 0, 0), undefined);

// Boundary errors reach the script as exceptions with the automation codes.
function errorOf(f) {
  try { f(); } catch (e) { return e.number >>> 0; }
  return 0;
}
check("GetRGB with two arguments", errorOf(function () { plugin.GetRGB(1, 2); }), 0x8002000E);
check("GetRGB with a text that is no number", errorOf(function () { plugin.GetRGB("abc", 0, 0); }), 0x80020005);
check("an unknown method", errorOf(function () { plugin.NoSuchMethod(1); }) !== 0, true);

// The aliases resolve: a wrong argument count is the only error they give here.
check("FindMutiColor with no arguments", errorOf(function () { plugin.FindMutiColor(); }), 0x8002000E);
check("findmuticolorex with no arguments", errorOf(function () { plugin.findmuticolorex(); }), 0x8002000E);

if (failures > 0) {
  WScript.Echo(failures + " check(s) failed");
  WScript.Quit(1);
}
WScript.Echo("colors.js: all checks passed");
