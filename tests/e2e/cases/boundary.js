// The worst arguments a JScript host can pass, for every method of the
// registered plug-in: 32-bit edges, NaN and infinite similarities, empty and
// 100,000-byte texts, texts beyond ASCII and with a NUL inside, values of the
// wrong type and the wrong number of arguments. Each call must give its
// in-band answer (a result of the method's type) or one of the automation
// errors that the row allows; afterwards the object and a new one still
// answer normal calls, and find the pixel that the scene puts on the screen.
//
// Each call's time is printed when it is long; the rig's case timeout stops
// a call that hangs.

var INT_MIN = -2147483648, INT_MAX = 2147483647;
var NAN = Number.NaN, INF = Number.POSITIVE_INFINITY, NINF = Number.NEGATIVE_INFINITY;

var E = {
  MEMBERNOTFOUND: 0x80020003,
  TYPEMISMATCH: 0x80020005,
  OVERFLOW: 0x8002000A,
  BADPARAMCOUNT: 0x8002000E
};

function repeat(s, n) {
  var out = "";
  while (out.length < n) out += s;
  return out.substr(0, n);
}

var LONG_ASCII = repeat("0123456789ABCDEF", 100000);   // 100,000 bytes
var LONG_WIDE = repeat("\u989c\u8272", 50000);         // 100,000 bytes in GBK
var LONG_FEATURE = repeat("1|0|000000,", 100000);
var HIGH = "\u00e9\u00ff\u0080\u989c\u8272\u63d2\u4ef6";  // beyond ASCII
var ODD = "\ud800\udfff\ufffd\u20ac";  // lone surrogates and characters outside GBK
var WITH_NUL = "0000FF\u0000zz";

// The method table, as the build lists it (methods.txt, at VESK_METHODS):
// name, parameter kinds (i int, f float, t text, o out-value), result type.
var METHODS = readMethods(new ActiveXObject("WScript.Shell").Environment("PROCESS")("VESK_METHODS"));

function readMethods(path) {
  var types = {S: "string", L: "number", B: "boolean", "-": "undefined"};
  var f = new ActiveXObject("Scripting.FileSystemObject").OpenTextFile(path, 1);
  var lines = (f.AtEndOfStream ? "" : f.ReadAll()).split(/\r?\n/);
  f.Close();
  var methods = [];
  for (var k = 0; k < lines.length; ++k) {
    if (lines[k] == "" || lines[k].charAt(0) == "#") continue;
    var field = lines[k].split("\t");
    methods.push([field[1], field[2], types[field[3]]]);
  }
  if (methods.length < 17) throw new Error(path + " lists " + methods.length + " methods");
  return methods;
}

// Plain arguments of each kind, for the positions not under test.
function plainArgs(name, kinds) {
  var a = [];
  for (var k = 0; k < kinds.length; ++k) {
    var c = kinds.charAt(k);
    if (c == "t") a.push(name == "FindShape" || (k == 5 && kinds.length >= 7) ? "1|0|1" : "0000FF");
    else if (c == "f") a.push(0.9);
    else if (c == "o") a.push(0);
    else a.push(k < 4 ? [0, 0, 20, 20][k] : 1);
  }
  return a;
}

// Hostile values by parameter kind, each with what it may give: "ok" an
// in-band answer; a list of error codes; or both ("ok" among the codes).
var OBJ = {};
var HOSTILE = {
  i: [["INT_MIN", INT_MIN, ["ok"]], ["INT_MAX", INT_MAX, ["ok"]], ["-1", -1, ["ok"]],
      ["2147483648", 2147483648, [E.OVERFLOW, E.TYPEMISMATCH]],
      ["-2147483649", -2147483649, [E.OVERFLOW, E.TYPEMISMATCH]],
      ["1e300", 1e300, [E.OVERFLOW, E.TYPEMISMATCH]],
      ["NaN", NAN, [E.OVERFLOW, E.TYPEMISMATCH, "ok"]],
      ["2.5", 2.5, ["ok"]], ["\"12\"", "12", ["ok"]], ["true", true, ["ok"]],
      ["\"abc\"", "abc", [E.TYPEMISMATCH]], ["\"\"", "", [E.TYPEMISMATCH]],
      ["null", null, [E.TYPEMISMATCH]], ["an object", OBJ, [E.TYPEMISMATCH]]],
  f: [["NaN", NAN, ["ok"]], ["Infinity", INF, ["ok", E.OVERFLOW, E.TYPEMISMATCH]],
      ["-Infinity", NINF, ["ok", E.OVERFLOW, E.TYPEMISMATCH]],
      ["1e300", 1e300, ["ok", E.OVERFLOW, E.TYPEMISMATCH]], ["-0", -0, ["ok"]],
      ["1.5", 1.5, ["ok"]], ["-1", -1, ["ok"]], ["INT_MIN", INT_MIN, ["ok"]],
      ["5e-324", 5e-324, ["ok"]], ["\"0.9\"", "0.9", ["ok"]],
      ["\"abc\"", "abc", [E.TYPEMISMATCH]], ["null", null, [E.TYPEMISMATCH]],
      ["an object", OBJ, [E.TYPEMISMATCH]]],
  t: [["empty text", "", ["ok"]], ["100,000 ASCII bytes", LONG_ASCII, ["ok"]],
      ["100,000 GBK bytes", LONG_WIDE, ["ok"]], ["a long feature string", LONG_FEATURE, ["ok"]],
      ["bytes above 0x7F", HIGH, ["ok"]], ["lone surrogates", ODD, ["ok"]],
      ["a NUL inside", WITH_NUL, ["ok"]], ["a number", 255, ["ok"]], ["NaN", NAN, ["ok"]],
      ["true", true, ["ok"]], ["null", null, [E.TYPEMISMATCH]],
      // An object converts to text through its default value, as the
      // automation runtime's coercion does.
      ["an object", OBJ, ["ok", E.TYPEMISMATCH]]],
  o: [["a number", 5, ["ok"]], ["a text", "x", ["ok"]], ["null", null, ["ok"]],
      ["an object", OBJ, ["ok"]]]
};

// Whole rectangles at the edges. The whole-screen searches walk a rectangle
// as given, so these stay a few pixels wide there; the snapshot family
// clamps to the screen and takes the widest ones too.
var RECTS_ALL = [[INT_MAX - 2, INT_MAX - 2, INT_MAX, INT_MAX], [INT_MIN, INT_MIN, INT_MIN + 2, INT_MIN + 2],
                 [INT_MAX, INT_MAX, INT_MIN, INT_MIN], [INT_MAX, 0, INT_MIN, 5], [10, 10, 0, 0],
                 [0, 5, 10, 4], [1915, 1075, 1925, 1085], [-5, -5, 3, 3], [100000, 100000, 100003, 100003]];
// The last two become, after the clamp and the swap, a snapshot taller or
// wider than 32767 pixels: a size that some display drivers refuse.
var RECTS_CLAMPED = [[INT_MIN, INT_MIN, INT_MAX, INT_MAX], [INT_MIN, 0, INT_MIN, 0],
                     [0, INT_MIN, 0, INT_MIN], [INT_MAX, INT_MAX, INT_MAX, INT_MAX],
                     [0, 33000, 20, 20], [40000, 0, 20, 20]];
var CLAMPED = {CountColor: 1, FindMutiColor: 1, FindMultiColor: 1, FindMutiColorEx: 1,
               FindMultiColorEx: 1, FindShape: 1};

var plugin = new ActiveXObject("VeskPlugin.Color");

function invoke(obj, name, a) {
  var f = name;
  switch (a.length) {
    case 0: return obj[f]();
    case 1: return obj[f](a[0]);
    case 2: return obj[f](a[0], a[1]);
    case 3: return obj[f](a[0], a[1], a[2]);
    case 4: return obj[f](a[0], a[1], a[2], a[3]);
    case 5: return obj[f](a[0], a[1], a[2], a[3], a[4]);
    case 6: return obj[f](a[0], a[1], a[2], a[3], a[4], a[5]);
    case 7: return obj[f](a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case 8: return obj[f](a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    case 9: return obj[f](a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    case 10: return obj[f](a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
    case 11: return obj[f](a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
    case 12: return obj[f](a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11]);
  }
  throw new Error("no call form for " + a.length + " arguments");
}

function hex(code) { return "0x" + (code >>> 0).toString(16).toUpperCase(); }

var failures = 0, calls = 0, slowest = 0, slowestWhat = "";

// Calls `name` with `a`; `allowed` lists "ok" and/or error codes.
function check(name, resultType, a, label, allowed) {
  var what = name + " with " + label;
  var t0 = new Date().getTime(), got, code = null;
  try {
    got = invoke(plugin, name, a);
  } catch (e) {
    code = e.number >>> 0;
  }
  var ms = new Date().getTime() - t0;
  ++calls;
  if (ms > slowest) { slowest = ms; slowestWhat = what; }
  if (ms > 1000) WScript.Echo("note: " + what + " took " + ms + " ms");
  for (var k = 0; k < allowed.length; ++k) {
    if (allowed[k] == "ok" && code === null && typeof got == resultType) return;
    if (allowed[k] !== "ok" && code === (allowed[k] >>> 0)) return;
  }
  var want = [];
  for (var j = 0; j < allowed.length; ++j) {
    want.push(allowed[j] == "ok" ? "a " + resultType : hex(allowed[j]));
  }
  WScript.Echo("FAIL " + what + ": " + (code === null ? "gave a " + typeof got + " (" +
               String(got).substr(0, 40) + ")" : "error " + hex(code)) +
               ", expected " + want.join(" or "));
  ++failures;
}

for (var m = 0; m < METHODS.length; ++m) {
  var name = METHODS[m][0], kinds = METHODS[m][1], type = METHODS[m][2];
  WScript.Echo(name + "...");  // so that a call that ends the process is found
  var plain = plainArgs(name, kinds);
  var waitPos = name == "IsDisplayDead" ? 4 : -1;

  // One hostile value at one position, the others plain.
  for (var p = 0; p < kinds.length; ++p) {
    var list = HOSTILE[kinds.charAt(p)];
    for (var h = 0; h < list.length; ++h) {
      var v = list[h];
      // A wait of INT_MAX milliseconds is a watch of 24 days, not a bad input.
      if (p == waitPos && v[0] == "INT_MAX") continue;
      var a = plain.slice(0);
      a[p] = v[1];
      check(name, type, a, "argument " + (p + 1) + " = " + v[0], v[2]);
    }
  }
  // Rectangles at the edges.
  if (kinds.substr(0, 4) == "iiii") {
    var rects = RECTS_ALL.concat(CLAMPED[name] ? RECTS_CLAMPED : []);
    for (var r = 0; r < rects.length; ++r) {
      var b = plain.slice(0);
      for (var q = 0; q < 4; ++q) b[q] = rects[r][q];
      check(name, type, b, "rectangle (" + rects[r].join(", ") + ")", ["ok"]);
    }
  }
  // Wrong counts: none, one too few, one too many, far too many.
  var counts = [0, kinds.length - 1, kinds.length + 1, 12];
  for (var c = 0; c < counts.length; ++c) {
    if (counts[c] < 0 || counts[c] == kinds.length) continue;
    var args = [];
    for (var n = 0; n < counts[c]; ++n) args.push(n < plain.length ? plain[n] : 1);
    check(name, type, args, counts[c] + " arguments", [E.BADPARAMCOUNT]);
  }
}

// Edges of the method-specific integers.
var SPECIFIC = [
  ["FindColor", [0, 0, 20, 20, "0000FF", INT_MIN, 0.9], "direction INT_MIN"],
  ["FindColor", [0, 0, 20, 20, "0000FF", INT_MAX, 0.9], "direction INT_MAX"],
  ["FindColorBlock", [0, 0, 20, 20, "0000FF", INT_MIN, INT_MIN, 0, 0.9], "block INT_MIN x INT_MIN"],
  ["FindColorBlock", [0, 0, 20, 20, "0000FF", INT_MAX, INT_MAX, 0, 0.0], "block INT_MAX x INT_MAX"],
  ["FindColorBlock", [INT_MAX - 2, 0, INT_MAX, 2, "0000FF", 2, 2, 3, 0.0], "block at INT_MAX"],
  ["FindColorBlock", [INT_MIN, INT_MIN, INT_MIN + 3, INT_MIN + 3, "000000", 2, 2, 0, 0.0], "block at INT_MIN"],
  ["FindColorBlock", [0, 0, 20, 20, "0000FF", 0, -1, 0, 0.0], "block 0 x -1"],
  ["FindMultiColorEx", [0, 0, 20, 20, "0000FF", "1|0|0000FF", 0.9, INT_MIN], "direction INT_MIN"],
  ["FindMultiColorEx", [0, 0, 20, 20, "0000FF", "1|0|0000FF", 0.9, INT_MAX], "direction INT_MAX"],
  ["FindMultiColor", [0, 0, 20, 20, "0000FF", "2147483647|2147483647|0,-2147483648|-2147483648|0", 0.0],
   "offsets at the edges"],
  ["FindShape", [0, 0, 1919, 1079, "-2147483648|2147483647|1", 0.0], "offsets at the edges"],
  ["GetPixelColor", [INT_MAX, INT_MAX, INT_MIN], "the last point"],
  ["GetPixelColor", [INT_MIN, INT_MIN, INT_MAX], "the first point"],
  ["GetRGB", [INT_MIN, INT_MIN, INT_MIN], "INT_MIN three times"],
  ["GetRGB", [INT_MAX, INT_MAX, INT_MAX], "INT_MAX three times"],
  ["IsDisplayDead", [0, 0, 20, 20, INT_MIN], "wait INT_MIN"],
  ["IsDisplayDead", [0, 0, 20, 20, -100], "wait -100"],
  ["IsDisplayDead", [INT_MAX, INT_MAX, INT_MIN, INT_MIN, 50], "reversed rectangle, one poll"],
  ["IsDisplayDead", [INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX, 150], "rectangle at INT_MAX, one poll"]
];
var TYPES = {};
for (var t = 0; t < METHODS.length; ++t) TYPES[METHODS[t][0]] = METHODS[t][2];
for (var s = 0; s < SPECIFIC.length; ++s) {
  check(SPECIFIC[s][0], TYPES[SPECIFIC[s][0]], SPECIFIC[s][1], SPECIFIC[s][2], ["ok"]);
}

// Names the object does not have: DISP_E_UNKNOWNNAME, which JScript reports
// as its own "object doesn't support this property or method".
var unknown = null;
try { plugin.NoSuchMethod(1); } catch (e) { unknown = e.number >>> 0; }
if (unknown !== (0x80020006 >>> 0) && unknown !== (0x800A01B6 >>> 0)) {
  WScript.Echo("FAIL an unknown name gave " + (unknown === null ? "no error" : hex(unknown)) +
               ", expected 0x80020006 or 0x800A01B6");
  ++failures;
}

// The process keeps working: this object and a new one answer plain calls,
// and the pixel the scene puts at (100, 100) is found.
function expectEqual(what, got, want) {
  if (got !== want) {
    WScript.Echo("FAIL after the table, " + what + " gave " + got + ", expected " + want);
    ++failures;
  }
}
var fresh = new ActiveXObject("VeskPlugin.Color");
var objs = [plugin, fresh];
for (var o = 0; o < objs.length; ++o) {
  expectEqual("GetRGB(255, 0, 0)", objs[o].GetRGB(255, 0, 0), "0000FF");
  try {
    expectEqual("FindColor of the scene's red square",
                objs[o].FindColor(0, 0, 300, 300, "0000FF", 0, 1.0), "100|100");
    expectEqual("GetPixelColor(105, 105, 0)", objs[o].GetPixelColor(105, 105, 0), "0000FF");
    expectEqual("CountColor of the red square", objs[o].CountColor(90, 90, 119, 119, "0000FF", 1.0), 100);
  } catch (e) {
    WScript.Echo("FAIL a plain call after the table: " + hex(e.number));
    ++failures;
  }
}

WScript.Echo(calls + " hostile calls");
WScript.Echo("note: the slowest took " + slowest + " ms (" + slowestWhat + ")");
WScript.Echo(failures ? "FAIL: " + failures + " failure(s)" : "PASS");
WScript.Quit(failures ? 1 : 0);
