// The script examples of docs/guide.md, run through the registered DLL of
// this build: its ```vb blocks in a cscript of this build's bitness, its
// two-line ```js block there too and its long one here (and the long one's
// hsl() compared with ColorToHSL on 220 colors); then the lines of its ```bat
// blocks that remove a registration by hand. This build's class line must
// leave this build's class uncreatable ("Class not registered" for a C++
// client, error 429 for a script) and the other build, when it is
// registered, working; with every line the class is gone from both; the
// registrations are restored at the end. The screen is guide_scripts.scene.
var shell = new ActiveXObject("WScript.Shell");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var env = shell.Environment("PROCESS");
var bits = env("VESK_BITS");
var own = {name: bits + "-bit", dll: env("VESK_DLL"), cscript: env("VESK_CSCRIPT"),
           regsvr32: env("VESK_REGSVR32"), client: env("VESK_CLIENT"), bits: bits};
var other = null;
if (env("VESK_OTHER_DLL") !== "") {
  var otherBits = bits === "64" ? "32" : "64";
  other = {name: otherBits + "-bit", dll: env("VESK_OTHER_DLL"), cscript: env("VESK_OTHER_CSCRIPT"),
           regsvr32: env("VESK_OTHER_REGSVR32"), client: env("VESK_OTHER_CLIENT"), bits: otherBits};
}
var run = "C:\\vesk\\run\\guide_scripts." + bits;
var failures = 0;

// Wine's cscript may crash echoing text beyond ASCII into a file (a
// command's message in the code page 936, say): such characters are
// written as \u escapes.
function fail(what) {
  WScript.Echo("FAIL " + what.replace(/[^\x20-\x7e]/g, function (c) {
    return "\\u" + ("000" + c.charCodeAt(0).toString(16)).slice(-4);
  }));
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

function lineCount(block) { return block.split("\r\n").length - 1; }

// Runs a command line through cmd; its output lines, without the last line
// end. A status other than 0 fails the case unless `mayFail`.
function runCommand(command, what, mayFail) {
  var out = run + "\\command.out";
  var status = shell.Run('cmd /c ' + command + ' > "' + out + '" 2>&1', 0, true);
  var text = readFile(out).replace(/\r/g, "").replace(/\n+$/, "");
  if (status !== 0 && !mayFail) fail(what + " ended with status " + status + ": " + text);
  return text;
}

// Runs a script file in a cscript of the build's bitness.
function runScript(build, path) {
  return runCommand(build.cscript + ' //nologo "' + path + '"', path);
}

// Whether a script of the build's bitness creates the object: "yes", or the
// error number in hexadecimal.
function creation(build) {
  var probe = run + "\\probe.js";
  writeFile(probe, 'try { new ActiveXObject("VeskPlugin.Color"); WScript.Echo("yes"); }\r\n' +
                   'catch (e) { WScript.Echo((e.number >>> 0).toString(16).toUpperCase()); }\r\n');
  return runScript(build, probe);
}

function expectCreation(build, expected, when) {
  var got = creation(build);
  if (got !== expected) fail(when + ": a " + build.name + " script creating the object gave " + got +
                             ", expected " + expected);
}

// What the build's C++ client sees creating the object by its ProgID.
function expectClient(build, expected, when) {
  var got = runCommand(build.client + " --create", build.client);
  if (got !== expected) fail(when + ": the " + build.name + " client gave \"" + got + "\", expected \"" +
                             expected + "\"");
}

// The DLL that the build's view of the registry names for the class, or "".
function serverOf(build) {
  var clsid = shell.RegRead("HKCR\\VeskPlugin.Color\\CLSID\\");
  var out = runCommand('reg.exe query "HKCR\\CLSID\\' + clsid + '\\InprocServer32" /ve /reg:' + build.bits,
                       "reg.exe query", true);
  var m = /REG_SZ\s+(.*)$/m.exec(out);
  return m ? m[1] : "";
}

function register(build) {
  for (var t = 0; t < 3; t++) {
    shell.Run(build.regsvr32 + ' /s "' + build.dll + '"', 0, true);
    if (creation(build) === "yes") return;
  }
  fail("the " + build.name + " registration could not be restored");
}

if (!fso.FolderExists(run)) fso.CreateFolder(run);
var here = fso.GetParentFolderName(WScript.ScriptFullName);
var guide = readFile(fso.BuildPath(here, "..\\..\\..\\docs\\guide.md"));

// VBScript: the two-line example, and the search with the two out-value
// conversions.
var vb = blocks(guide, "vb");
if (vb.length !== 2) fail("the guide has " + vb.length + " vb blocks, this case runs two");
for (var i = 0; i < vb.length; i++) {
  var path = run + "\\guide" + i + ".vbs";
  if (lineCount(vb[i]) === 2) {
    writeFile(path, vb[i]);
    var got = runScript(own, path);
    if (got !== "40|30") fail("the two-line vb block printed: " + got);
  } else {
    writeFile(path, vb[i] + 'WScript.Echo r & " " & g & " " & b & " " & h & " " & s & " " & l\r\n');
    var got = runScript(own, path);
    if (got !== "found at 40, 30\n220 20 60 232 200 113") fail("vb block printed: " + got);
  }
}

// JScript: the two-line example in a cscript of its own; the color text
// split by hand here.
var js = blocks(guide, "js");
if (js.length !== 2) fail("the guide has " + js.length + " js blocks, this case runs two");
for (var i = 0; i < js.length; i++) {
  if (lineCount(js[i]) === 2) {
    var path = run + "\\guide" + i + ".js";
    writeFile(path, js[i]);
    var got = runScript(own, path);
    if (got !== "40|30") fail("the two-line js block printed: " + got);
  } else {
    var r, g, b, text;
    eval(js[i]);
    if (text !== "3C14DC" || r !== 220 || g !== 20 || b !== 60) {
      fail("js block gave text " + text + ", r " + r + ", g " + g + ", b " + b);
    }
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
var dllHsl = runScript(own, run + "\\hsl.vbs").split("\n");
if (typeof hsl !== "function") {
  fail("the js block defines no hsl()");
} else {
  for (var i = 0; i < colors.length; i++) {
    var mine = hsl(colors[i]).join(" ");
    if (mine !== dllHsl[i]) fail("hsl(" + colors[i] + ") is " + mine + ", ColorToHSL gives " + dllHsl[i]);
  }
}

// Removing the registrations by hand: the guide's reg.exe lines, one for
// each build's class (named by its view) and one for the shared ProgID.
var removal = {"32": [], "64": [], shared: []};
var bat = blocks(guide, "bat");
for (var i = 0; i < bat.length; i++) {
  var lines = bat[i].split("\r\n");
  for (var j = 0; j < lines.length; j++) {
    if (!/reg\.exe delete /.test(lines[j])) continue;
    var view = /\/reg:(32|64)\b/.exec(lines[j]);
    removal[view ? view[1] : "shared"].push(lines[j]);
  }
}
for (var key in removal) {
  if (removal[key].length !== 1) fail("the guide has " + removal[key].length + " reg.exe delete lines for " + key);
}
function remove(key) {
  for (var k = 0; k < removal[key].length; k++) runCommand(removal[key][k], removal[key][k]);
}

var NOT_REGISTERED = "800A01AD";  // "ActiveX component can't create object"
expectCreation(own, "yes", "before the removal");
if (other !== null) expectCreation(other, "yes", "before the removal");

// This build's class: gone from this build's view only.
remove(own.bits);
expectCreation(own, NOT_REGISTERED, "after the " + own.name + " class line");
expectClient(own, "CLSIDFromProgID S_OK, CoCreateInstance REGDB_E_CLASSNOTREG",
             "after the " + own.name + " class line");
if (other !== null) {
  expectCreation(other, "yes", "after the " + own.name + " class line");
  expectClient(other, "CLSIDFromProgID S_OK, CoCreateInstance S_OK, GetRGB 030201",
               "after the " + own.name + " class line");
}
// Registering it again leaves the other build's registration as it was.
register(own);
if (serverOf(own) !== own.dll) fail("the " + own.name + " view names " + serverOf(own));
if (other !== null) {
  expectCreation(other, "yes", "after registering the " + own.name + " DLL again");
  if (serverOf(other) !== other.dll) fail("the " + other.name + " view names " + serverOf(other));
}

// Every line: no build is creatable, and the ProgID is unknown.
remove(own.bits);
if (other !== null) remove(other.bits);
remove("shared");
expectCreation(own, NOT_REGISTERED, "after every line");
expectClient(own, "CLSIDFromProgID CO_E_CLASSSTRING", "after every line");
if (other !== null) expectCreation(other, NOT_REGISTERED, "after every line");
register(own);
if (other !== null) register(other);

if (failures > 0) {
  WScript.Echo(failures + " check(s) failed");
  WScript.Quit(1);
}
WScript.Echo("guide scripts: ok");
