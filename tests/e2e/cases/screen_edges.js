// The last column and row of the screen and rectangles past its right and
// bottom edges, through the registered DLL on screen_edges.scene: the pixels
// on the screen read their painted colors, and what lies off the display
// reads black (000000).
var plugin = new ActiveXObject("VeskPlugin.Color");
var failures = 0;

function check(what, got, expected) {
  if (got === expected) return;
  WScript.Echo("FAIL " + what + ": got " + got + " (" + typeof got + "), expected " + expected);
  failures++;
}

var pixels = [
  [1919, 500, 0, "00FFFF"], [1919, 500, 1, "00FFFF"], [1919, 0, 0, "00FFFF"],
  [500, 1079, 0, "FF00FF"], [0, 1079, 1, "FF00FF"],
  [1919, 1079, 0, "FFFFFF"], [1919, 1079, 1, "FFFFFF"], [1918, 1078, 0, "0000FF"],
  [1918, 500, 0, "282828"], [500, 1078, 0, "282828"],
  [1920, 500, 0, "000000"], [500, 1080, 0, "000000"], [-1, 500, 0, "000000"]
];
for (var i = 0; i < pixels.length; i++) {
  var p = pixels[i];
  check("GetPixelColor(" + p.slice(0, 3) + ")", plugin.GetPixelColor(p[0], p[1], p[2]), p[3]);
}

// left, top, right, bottom, color, expected count
var counts = [
  [0, 0, 9999, 9999, "00FFFF", 1079],
  [0, 0, 9999, 9999, "FF00FF", 1919],
  [0, 0, 9999, 9999, "FFFFFF", 1],
  [1919, 0, 1919, 1079, "00FFFF", 1079],
  [0, 0, 1919, 0, "282828", 1919],
  // The snapshot reaches one column and one row off the display: black.
  [1900, 1070, 1920, 1080, "000000", 31],
  [1900, 1070, 9999, 9999, "000000", 31],
  [0, 0, 1920, 1080, "000000", 3001],
  [0, 0, 2147483647, 2147483647, "FFFFFF", 1]
];
for (var i = 0; i < counts.length; i++) {
  var c = counts[i];
  check("CountColor(" + c.slice(0, 5) + ")", plugin.CountColor(c[0], c[1], c[2], c[3], c[4], 1.0), c[5]);
}

// left, top, right, bottom, color, direction, expected
var finds = [
  [1900, 0, 9999, 9999, "FFFFFF", 0, "1919|1079"],
  [1900, 0, 9999, 9999, "FFFFFF", 3, "9999|9999"],
  [0, 1079, 9999, 1079, "FF00FF", 0, "0|1079"],
  [1919, 0, 1919, 1079, "00FFFF", 1, "1919|1078"],
  [1910, 1079, 2000, 1079, "FFFFFF", 2, "2000|1079"],
  [1918, 1078, 1918, 1078, "0000FF", 0, "1918|1078"]
];
for (var i = 0; i < finds.length; i++) {
  var f = finds[i];
  check("FindColor(" + f.slice(0, 6) + ")", plugin.FindColor(f[0], f[1], f[2], f[3], f[4], f[5], 1.0), f[6]);
}

var corner = "1|0|00FFFF,0|1|FF00FF,1|1|FFFFFF";
check("FindMultiColorEx forward past the corner",
      plugin.FindMultiColorEx(1900, 1070, 9999, 9999, "0000FF", corner, 1.0, 1), "1918|1078");
check("FindMultiColorEx backward past the corner",
      plugin.FindMultiColorEx(1900, 1070, 9999, 9999, "0000FF", corner, 1.0, 0), "1918|1078");
check("FindMultiColorEx at the corner",
      plugin.FindMultiColorEx(0, 0, 1919, 1079, "FFFFFF", "-1|0|FF00FF,0|-1|00FFFF,-1|-1|0000FF", 1.0, 1),
      "1919|1079");
check("FindMultiColorEx the whole screen as 0,0,9999,9999",
      plugin.FindMultiColorEx(0, 0, 9999, 9999, "FFFFFF", "-1|0|FF00FF,0|-1|00FFFF,-1|-1|0000FF", 1.0, 0),
      "1919|1079");

check("FindShape past the corner", plugin.FindShape(1900, 1070, 9999, 9999, "1|0|0,0|1|0,1|1|0", 1.0), "1918|1077");
check("FindShape in the last two rows", plugin.FindShape(0, 1078, 1919, 1079, "1|0|0,0|1|0", 1.0), "1917|1078");
check("FindShape at the last column", plugin.FindShape(1915, 0, 9999, 5, "1|0|0", 1.0), "1918|0");

if (failures > 0) {
  WScript.Echo(failures + " check(s) failed");
  WScript.Quit(1);
}
WScript.Echo("screen edges: all checks passed");
