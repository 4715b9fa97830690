// Every call of answers.calls through the registered DLL on the painted
// answers.scene, its answer printed one a line; each must be the answer that
// the native vesk-color gives to the same call on the scene's picture
// (C:\vesk\run\answers.expected, which the rig writes). The rig compares what
// the two builds print line by line. Every argument is passed as text, which
// the automation layer converts to the parameter's type; the methods that
// answer through by-reference variables are not called (JScript has none).
var fso = new ActiveXObject("Scripting.FileSystemObject");
var plugin = new ActiveXObject("VeskPlugin.Color");
var failures = 0;

function readLines(path) {
  var f = fso.OpenTextFile(path, 1);
  var text = f.AtEndOfStream ? "" : f.ReadAll();
  f.Close();
  return text.replace(/\r/g, "").replace(/\n$/, "").split("\n");
}

// The answer of one call, written as vesk-color writes it. A member call
// by a computed name invokes that name as a method.
function answer(fields) {
  var m = fields[0], a = fields.slice(1), r;
  switch (a.length) {
    case 3: r = plugin[m](a[0], a[1], a[2]); break;
    case 5: r = plugin[m](a[0], a[1], a[2], a[3], a[4]); break;
    case 6: r = plugin[m](a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case 7: r = plugin[m](a[0], a[1], a[2], a[3], a[4], a[5], a[6]); break;
    case 8: r = plugin[m](a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); break;
    case 9: r = plugin[m](a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); break;
    default: return "(this case makes no call of " + a.length + " arguments)";
  }
  return String(r);
}

var here = fso.GetParentFolderName(WScript.ScriptFullName);
var calls = readLines(fso.BuildPath(here, "answers.calls"));
var expected = readLines("C:\\vesk\\run\\answers.expected");
if (expected.length !== calls.length) {
  WScript.Echo("FAIL " + calls.length + " calls, " + expected.length + " expected answers");
  failures++;
}
var n = 0;
for (var k = 0; k < calls.length; k++) {
  var line = calls[k], got;
  if (line === "" || line.charAt(0) === "#") {
    got = line;
  } else {
    got = answer(line.split("\t"));
    n++;
  }
  WScript.Echo(got);
  if (k < expected.length && got !== expected[k]) {
    WScript.Echo("FAIL line " + (k + 1) + ": " + line.replace(/\t/g, " ") + " gave " + got +
                 ", vesk-color gives " + expected[k]);
    failures++;
  }
}
WScript.Echo(n + " calls, " + failures + " failure(s)");
WScript.Quit(failures > 0 ? 1 : 0);
