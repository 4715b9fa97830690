// The pixel read and the multi-point methods through the registered DLL on
// the painted scene pattern.scene; tests/cli/test_pattern.sh checks the same
// answers through vesk-color on the same scene.
var plugin = new ActiveXObject("VeskPlugin.Color");
var failures = 0;

function check(what, got, expected) {
  if (got === expected) return;
  WScript.Echo("FAIL " + what + ": got " + got + " (" + typeof got + "), expected " + expected);
  failures++;
}

var P = "1|0|0000FF,0|1|-00FF00";

// GetPixelColor: BBGGRR text; iStyle 0 copies with SRCCOPY, any other value
// with CAPTUREBLT as well.
var pixels = [
  [20, 30, 0, "FF0000"], [21, 30, 1, "0000FF"], [5, 5, 0, "102030"],
  [5, 100, 0, "12AB0C"], [5, 100, 1, "12AB0C"], [5, 100, -1, "12AB0C"],
  [60, 41, 7, "00FF00"], [125, 25, 0, "00FF00"],
  [2147483647, 0, 0, "-1"], [0, 2147483647, 1, "-1"]
];
for (var i = 0; i < pixels.length; i++) {
  var p = pixels[i];
  check("GetPixelColor(" + p.slice(0, 3) + ")", plugin.GetPixelColor(p[0], p[1], p[2]), p[3]);
}

// FindMultiColorEx in both directions, FindMultiColor and the aliases.
var multi = [
  ["FindMultiColorEx forward", plugin.FindMultiColorEx(0, 0, 199, 119, "FF0000", P, 1.0, 1), "20|30"],
  ["FindMultiColorEx backward", plugin.FindMultiColorEx(0, 0, 199, 119, "FF0000", P, 1.0, 0), "150|90"],
  ["FindMultiColorEx reversed rectangle", plugin.FindMultiColorEx(199, 119, 0, 0, "FF0000", P, 1.0, 0), "150|90"],
  ["FindMultiColorEx iType 2", plugin.FindMultiColorEx(0, 0, 199, 119, "FF0000", P, 1.0, 2), "-1|-1"],
  ["FindMultiColor", plugin.FindMultiColor(0, 0, 199, 119, "FF0000", P, 1.0), "20|30"],
  ["FindMutiColor", plugin.FindMutiColor(0, 0, 199, 119, "FF0000", P, 1.0), "20|30"],
  ["FindMutiColorEx backward", plugin.FindMutiColorEx(0, 0, 199, 119, "FF0000", P, 1.0, 0), "150|90"],
  ["decoy without the negated group", plugin.FindMultiColorEx(0, 0, 199, 50, "FF0000", "1|0|0000FF", 1.0, 0), "60|40"],
  ["pattern in the upper band", plugin.FindMultiColorEx(0, 0, 199, 50, "FF0000", P, 1.0, 0), "20|30"],
  ["no groups", plugin.FindMultiColor(0, 0, 199, 119, "#FF0000", "", 1.0), "100|10"],
  ["within 10 at 0.9", plugin.FindMultiColor(0, 0, 199, 119, "0D1122", "", 0.9), "40|70"],
  ["not within 5 at 0.95", plugin.FindMultiColor(0, 0, 199, 119, "0D1122", "", 0.95), "-1|-1"],
  ["similarity above 1", plugin.FindMultiColor(0, 0, 199, 119, "FF0000", "", 1.5), "-1|-1"],
  ["pattern past the rectangle", plugin.FindMultiColorEx(0, 0, 20, 119, "FF0000", "1|0|0000FF", 1.0, 1), "-1|-1"],
  ["pattern inside the rectangle", plugin.FindMultiColorEx(0, 0, 21, 119, "FF0000", "1|0|0000FF", 1.0, 1), "20|30"]
];
for (var i = 0; i < multi.length; i++) check(multi[i][0], multi[i][1], multi[i][2]);

// CountColor.
check("CountColor green square", plugin.CountColor(120, 20, 129, 29, "00FF00", 1.0), 100);
check("CountColor reversed, #", plugin.CountColor(129, 29, 120, 20, "#00FF00", 1.0), 100);
check("CountColor green in the scene", plugin.CountColor(0, 0, 199, 119, "00FF00", 1.0), 101);
check("CountColor fill", plugin.CountColor(0, 0, 199, 119, "102030", 1.0), 23890);
check("CountColor absent", plugin.CountColor(0, 0, 199, 119, "FF00FF", 1.0), -1);
check("CountColor everything", plugin.CountColor(0, 0, 199, 119, "FF00FF", -7), 24000);

// FindShape.
check("FindShape", plugin.FindShape(0, 0, 199, 119, "1|0|1,0|1|1,1|1|0", 1.0), "99|9");
check("FindShape without groups", plugin.FindShape(10, 20, 50, 60, "", 1.0), "10|20");
check("FindShape right of the decoy", plugin.FindShape(101, 0, 199, 119, "1|0|1,0|1|1,1|1|0", 1.0), "119|19");

// Rectangles too large to copy answer in-band.
check("CountColor of a rectangle too large", plugin.CountColor(2147483647, 2147483647, 2147483647, 2147483647, "000000", -7), -1);
check("FindShape of a rectangle too large", plugin.FindShape(2147483647, 0, 0, 0, "", 1.0), "-1|-1");

if (failures > 0) {
  WScript.Echo(failures + " check(s) failed");
  WScript.Quit(1);
}
WScript.Echo("pattern.js: all checks passed");
