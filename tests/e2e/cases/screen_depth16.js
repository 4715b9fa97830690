// A 16-bit screen (screen_depth16.depth): every screen method reads it. The
// color GetPixelColor reads at a painted square is found there by FindColor
// and FindColorBlock, counted by CountColor and CountBlockNum, bounded by
// GetBlockRange, and the square stays still for IsDisplayDead. The log lists
// what each painted color reads as.
var plugin = new ActiveXObject("VeskPlugin.Color");
var failures = 0;

function check(what, got, expected) {
  if (got === expected) return;
  WScript.Echo("FAIL " + what + ": got " + got + " (" + typeof got + "), expected " + expected);
  failures++;
}

var squares = [
  [100, 100, "0000FF"], [200, 100, "FF0000"], [300, 100, "00FF00"],
  [400, 100, "123456"], [500, 100, "808080"], [600, 100, "FFFFFF"],
  [700, 100, "0A141E"], [1900, 1060, "0000FF"]
];
// The last square ends at the screen's corner: reads past it read the last
// column and row, so the walks around it go on 5 pixels past the square.
for (var i = 0; i < squares.length; i++) {
  var x = squares[i][0], y = squares[i][1], r = x + 19, b = y + 19;
  var past = (r == 1919) ? 5 : 0;
  var c = plugin.GetPixelColor(x + 5, y + 5, 0);
  WScript.Echo("painted " + squares[i][2] + " reads " + c);
  check("GetPixelColor with CAPTUREBLT at " + x, plugin.GetPixelColor(x + 5, y + 5, 1), c);
  check("GetPixelColor of the square's corner at " + x, plugin.GetPixelColor(r, b, 0), c);
  check("FindColor at " + x, plugin.FindColor(x, y, r, b, c, 0, 1.0), x + "|" + y);
  check("FindColor around " + x, plugin.FindColor(x - 5, y - 5, r + 5, b + 5, c, 3, 1.0),
        (r + past) + "|" + (b + past));
  check("FindColor of one pixel at " + x, plugin.FindColor(x + 5, y + 5, x + 5, y + 5, c, 0, 1.0), (x + 5) + "|" + (y + 5));
  check("CountColor at " + x, plugin.CountColor(x, y, r, b, c, 1.0), 400);
  check("CountColor of one pixel at " + x, plugin.CountColor(x + 5, y + 5, x + 5, y + 5, c, 1.0), 1);
  check("FindColorBlock at " + x, plugin.FindColorBlock(x - 5, y - 5, r + 5, b + 5, c, 20, 20, 0, 1.0), x + "|" + y);
  check("CountBlockNum at " + x, plugin.CountBlockNum(x - 5, y - 5, r + 5, b + 5, c, 1.0), 1);
  check("GetBlockRange at " + x, plugin.GetBlockRange(x - 5, y - 5, r + 5, b + 5, c, 1.0),
        x + "," + y + "," + (20 + past) + "," + (20 + past));
  check("IsDisplayDead at " + x, plugin.IsDisplayDead(x, y, r, b, 100), true);
}

if (failures > 0) {
  WScript.Echo(failures + " check(s) failed");
  WScript.Quit(1);
}
WScript.Echo("16-bit screen: all checks passed");
