// The script examples of docs/guide.md, run through the registered DLL: its
// ```vb block in a cscript of its own, its ```js block here (and its hsl()
// compared with ColorToHSL on 220 colors), and the lines of its ```bat block that
// remove the registration by hand, after which the class must not be
// creatable; the registration is restored at the end. The screen is
// guide_scripts.scene.
var shell = new ActiveXObject("WScript.Shell");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var dll = shell.Environment("PROCESS")("VESK_DLL");
var cscript = "C:\\windows\\syswow64\\cscript.exe";
var run = "C:\\vesk\\run\\guide_scripts";
var failures = 0;

function fail(what) {
  WScript.Echo("FAIL " + what);
  failures++;
}

function readFile(path) {
  var f = fso.OpenTextFile(path, 1);
  var text = f.AtEndOfStream ? "" : f.ReadAll();
  f.Close();
  return text;
}

function writeFile(path, text) {
  var f = fso.CreateTextFile(path, true);
  f.Write(text);
  f.Close();
}

// The blocks of the guide fenced as ```lang, in order.
function blocks(guide, lang) {
  var lines = guide.replace(/\r/g, "").split("\n");
  var found = [], current = null;
  for (var i = 0; i < lines.length; i++) {
    if (current === null && lines[i] === "```" + lang) {
      current = [];
    } else if (current !== null && lines[i] === "```") {
      found.push(current.join("\r\n") + "\r\n");
      current = null;
    } else if (current !== null) {
      current.push(lines[i]);
    }
  }
  return found;
}

// Runs a script file in a cscript of its own; its output lines.
function runScript(path) {
  var out = path + ".out";
  var status = shell.Run('cmd /c ' + cscript + ' //nologo "' + path + '" > "' + out + '" 2>&1', 0, true);
  var text = readFile(out).replace(/\r/g, "").replace(/\n+$/, "");
  if (status !== 0) fail(path + " ended with status " + status + ": " + text);
  return text;
}

function creatable() {
  var probe = run + "\\probe.js";
  writeFile(probe, 'try { new ActiveXObject("VeskPlugin.Color"); WScript.Echo("yes"); }\r\n' +
                   'catch (e) { WScript.Echo("no"); }\r\n');
  return runScript(probe) === "yes";
}

if (!fso.FolderExists(run)) fso.CreateFolder(run);
var here = fso.GetParentFolderName(WScript.ScriptFullName);
var guide = readFile(fso.BuildPath(here, "..\\..\\..\\docs\\guide.md"));

// VBScript: the search and the two out-value conversions.
var vb = blocks(guide, "vb");
if (vb.length !== 1) fail("the guide has " + vb.length + " vb blocks, this case runs one");
if (vb.length > 0) {
  writeFile(run + "\\guide.vbs", vb[0] + 'WScript.Echo r & " " & g & " " & b & " " & h & " " & s & " " & l\r\n');
  var got = runScript(run + "\\guide.vbs");
  if (got !== "found at 40, 30\n220 20 60 232 200 113") fail("vb block printed: " + got);
}

// JScript: the color text split by hand.
var js = blocks(guide, "js");
if (js.length !== 1) fail("the guide has " + js.length + " js blocks, this case runs one");
if (js.length > 0) {
  var r, g, b, text;
  eval(js[0]);
  if (text !== "3C14DC" || r !== 220 || g !== 20 || b !== 60) {
    fail("js block gave text " + text + ", r " + r + ", g " + g + ", b " + b);
  }
}

// The guide's hsl() against the DLL's ColorToHSL, called from a VBScript.
var colors = ["0000FF", "00FF00", "FF0000", "00FFFF", "FFFF00", "FF00FF", "0080FF",
              "3C14DC", "0100FF", "010000", "FFFFFF", "808080", "C0C0C0", "000000",
              "0A141E", "D9904A", "2222CC", "237132", "7F7F80", "FEFF00"];
for (var c = 0; c < 200; c++) {
  var v = (c * 2654435761) % 16777216;
  colors.push(("00000" + v.toString(16).toUpperCase()).slice(-6));
}
var vbs = 'Set plugin = CreateObject("VeskPlugin.Color")\r\n';
for (var i = 0; i < colors.length; i++) {
  vbs += 'plugin.ColorToHSL "' + colors[i] + '", h, s, l : WScript.Echo h & " " & s & " " & l\r\n';
}
writeFile(run + "\\hsl.vbs", vbs);
var dllHsl = runScript(run + "\\hsl.vbs").split("\n");
if (typeof hsl !== "function") {
  fail("the js block defines no hsl()");
} else {
  for (var i = 0; i < colors.length; i++) {
    var mine = hsl(colors[i]).join(" ");
    if (mine !== dllHsl[i]) fail("hsl(" + colors[i] + ") is " + mine + ", ColorToHSL gives " + dllHsl[i]);
  }
}

// Removing the registration by hand: the guide's reg.exe lines.
if (!creatable()) fail("VeskPlugin.Color is not creatable before the removal");
var removal = [];
var bat = blocks(guide, "bat");
for (var i = 0; i < bat.length; i++) {
  var lines = bat[i].split("\r\n");
  for (var j = 0; j < lines.length; j++) {
    if (/reg\.exe delete /.test(lines[j])) removal.push(lines[j]);
  }
}
if (removal.length !== 2) fail("the guide has " + removal.length + " reg.exe delete lines, expected 2");
for (var k = 0; k < removal.length; k++) {
  var status = shell.Run("cmd /c " + removal[k], 0, true);
  if (status !== 0) fail(removal[k] + " ended with status " + status);
}
if (creatable()) fail("VeskPlugin.Color is still creatable after the removal");
var restored = false;
for (var t = 0; t < 3 && !restored; t++) {
  shell.Run('C:\\windows\\syswow64\\regsvr32.exe /s "' + dll + '"', 0, true);
  restored = creatable();
}
if (!restored) fail("the registration could not be restored");

if (failures > 0) {
  WScript.Echo(failures + " check(s) failed");
  WScript.Quit(1);
}
WScript.Echo("guide scripts: ok");
