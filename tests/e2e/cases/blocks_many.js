// A full screen of blocks through the registered DLL (blocks_many.scene):
// 1169 blocks of the ink, one of them a 600 x 300 area that the walks split
// at their depth limit, listed from the last first pixel in scan order to the
// first. At similarity 0.9 the 130 rectangles one step from the ink that lie
// outside the large area count as well.
var plugin = new ActiveXObject("VeskPlugin.Color");
var failures = 0;

function check(what, got, expected) {
  if (got === expected) return;
  var shown = String(got);
  if (shown.length > 200) shown = shown.substr(0, 200) + "...";
  WScript.Echo("FAIL " + what + ": got " + shown + " (" + typeof got + ")");
  failures++;
}

var entries = [];
for (var j = 26; j >= 0; j--) {
  for (var i = 47; i >= 0; i--) {
    if (i >= 2 && i <= 17 && j >= 3 && j <= 10) continue;  // under the large area
    entries.push((40 * i + 5) + "," + (40 * j + 5) + ",3,3");
  }
  if (j == 3) entries.push("80,120,600,300");  // its first pixel follows row 2's dots
}
check("GetBlockRange of the whole screen", plugin.GetBlockRange(0, 0, 1919, 1079, "FF0000", 1.0),
      entries.join("|"));
check("CountBlockNum of the whole screen", plugin.CountBlockNum(0, 0, 1919, 1079, "FF0000", 1.0), 1169);
check("CountBlockNum at 0.9", plugin.CountBlockNum(0, 0, 1919, 1079, "FF0000", 0.9), 1299);
// The large area alone, with the rectangles of other colors under it.
check("GetBlockRange of the large area", plugin.GetBlockRange(60, 100, 700, 440, "FF0000", 1.0),
      "80,120,600,300");

if (failures > 0) WScript.Quit(1);
WScript.Echo("blocks_many.js: a full screen of blocks");
