// Writers of one language file lose nothing. At once: this script host and
// a second one (helpers/texts_writers.js), and this script host and the
// native vesk-color, each add entries of their own to a large file at the
// same moment, a few times over; every entry is there once afterwards and
// the lines that were there before are all there. Killed: a script host
// (helpers/texts_killed.js) that this one ends with TerminateProcess (under
// wine the process is killed outright) a random time after it says it is
// about to add an entry leaves the old file or the new one, byte for byte,
// every time. No temporary file is left after a write.
// By hand, larger: VESK_WRITERS_LINES (lines of another section before ours,
// default 30000), VESK_WRITERS_TRIALS (default 2), VESK_KILLED_MB (default 4)
// and VESK_KILLED_ROUNDS (default 5); the kills' counts print as notes.
var shell = new ActiveXObject("WScript.Shell");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var env = shell.Environment("PROCESS");
var langFile = env("VESK_LANG_FILE");
var folder = fso.GetParentFolderName(langFile);
var run = folder + "\\run";
var plugin = new ActiveXObject("VeskPlugin.Color");
var failures = 0;
var lines = Number(env("VESK_WRITERS_LINES") || 30000);
var trials = Number(env("VESK_WRITERS_TRIALS") || 2);
var megabytes = Number(env("VESK_KILLED_MB") || 4);
var rounds = Number(env("VESK_KILLED_ROUNDS") || 5);
var Q = '"';

function check(what, ok) {
  if (ok) return;
  WScript.Echo("FAIL " + what);
  failures++;
}

function waitFor(path, seconds) {
  var until = new Date().getTime() + seconds * 1000;
  while (!fso.FileExists(path)) {
    if (new Date().getTime() > until) return false;
  }
  return true;
}

function removeIf(path) {
  if (fso.FileExists(path)) fso.DeleteFile(path, true);
}

// The file: another section of `lines` lines, then an empty one of ours.
function makeFile() {
  removeIf(langFile);
  var f = fso.CreateTextFile(langFile, true, false);
  var chunk = "";
  for (var i = 0; i < lines; i++) {
    chunk += "k" + i + "=value number " + i + " of the other section\r\n";
    if (chunk.length > 65536) { f.Write(chunk); chunk = ""; }
  }
  f.Write(chunk + "[language]\r\n");
  f.Close();
}

function readAll(path) {
  var f = fso.OpenTextFile(path, 1);
  var text = f.AtEndOfStream ? "" : f.ReadAll();
  f.Close();
  return text;
}

function noTemporaryFile() {
  return !fso.FileExists(folder + "\\.VeskPlugin.ini.new") &&
         !fso.FileExists(folder + "\\.VeskPlugin64.ini.new");
}

// The item names of the texts each writer asks for: this host the
// descriptions and templates of the first seven rows, the other writer those
// of the last seven.
var NAMES = ["", "ColorToRGB", "GetRGB", "ColorToHSL", "CountColor", "FindMultiColor",
             "FindMultiColorEx", "FindShape", "GetPixelColor", "FindColor", "FindColorBlock",
             "CountBlockNum", "GetBlockRange", "IsDisplayDead"];

function askFor(first, last) {
  for (var i = first; i <= last; i++) {
    plugin.Get_Plugin_Description(NAMES[i]);
    if (NAMES[i] != "") plugin.Get_Plugin_Interpret_Template(NAMES[i]);
  }
}

// Every entry once, and the other section whole.
function verify(label) {
  var text = readAll(langFile);
  for (var i = 0; i < NAMES.length; i++) {
    var texts = [plugin.Get_Plugin_Description(NAMES[i])];
    if (NAMES[i] != "") texts.push(plugin.Get_Plugin_Interpret_Template(NAMES[i]));
    for (var k = 0; k < texts.length; k++) {
      var entry = "\n" + Q + texts[k] + Q + "=" + Q + texts[k] + Q + "\r\n";
      var at = text.indexOf(entry);
      check(label + ": the entry of " + (k ? "the template of " : "the description of ") +
            (NAMES[i] || "the plug-in") + (at < 0 ? " is missing" : " is there twice"),
            at >= 0 && text.indexOf(entry, at + 1) < 0);
    }
  }
  var others = text.split("of the other section").length - 1;
  check(label + ": " + others + " lines of the other section, want " + lines, others == lines);
  check(label + ": a temporary file is left", noTemporaryFile());
}

// 1. Two script hosts: the helper waits for the go file, as this host does.
for (var t = 1; t <= trials; t++) {
  makeFile();
  removeIf(run + "\\writers.ready");
  removeIf(run + "\\writers.go");
  removeIf(run + "\\writers.done");
  shell.Run(Q + env("VESK_CSCRIPT") + Q + " //nologo " + Q +
            fso.GetParentFolderName(WScript.ScriptFullName) + "\\helpers\\texts_writers.js" + Q +
            " " + Q + run + Q, 0, false);
  check("trial " + t + ": the second script host did not start", waitFor(run + "\\writers.ready", 60));
  fso.CreateTextFile(run + "\\writers.go", true).Close();
  askFor(0, 6);
  check("trial " + t + ": the second script host did not finish", waitFor(run + "\\writers.done", 120));
  verify("two script hosts, trial " + t);
}

// 2. This script host and the native vesk-color, through a shell script
//    that waits for the go file too.
var native = env("VESK_NATIVE_COLOR"), work = env("VESK_NATIVE_WORK");
var iniName = fso.GetFileName(langFile);
var script = "cd '" + work + "/run' || exit 1\n" +
    "rm -f native.done\n: >native.ready\n" +
    "while [ ! -e native.go ]; do sleep 0.01; done\n" +
    "for n in GetPixelColor FindColor FindColorBlock CountBlockNum GetBlockRange IsDisplayDead FindShape; do\n" +
    "  '" + native + "' --lang-file '" + work + "/" + iniName + "' Get_Plugin_Description $n >/dev/null\n" +
    "  '" + native + "' --lang-file '" + work + "/" + iniName + "' Get_Plugin_Interpret_Template $n >/dev/null\n" +
    "done\n: >native.done\n";
var sh = fso.CreateTextFile(run + "\\native.sh", true, false);
sh.Write(script);
sh.Close();
for (var t = 1; t <= trials; t++) {
  makeFile();
  removeIf(run + "\\native.ready");
  removeIf(run + "\\native.go");
  removeIf(run + "\\native.done");
  shell.Run("Z:\\bin\\sh " + work + "/run/native.sh", 0, false);
  check("trial " + t + ": vesk-color's script did not start", waitFor(run + "\\native.ready", 60));
  fso.CreateTextFile(run + "\\native.go", true).Close();
  askFor(0, 6);
  check("trial " + t + ": vesk-color's script did not finish", waitFor(run + "\\native.done", 120));
  verify("a script host and vesk-color, trial " + t);
}

// 3. Killed at random moments of a write.
// The old file: a large other section, then ours without the entry asked for.
var oldFile = run + "\\killed.old";
var line = "k=value of the other section, long enough to make the file large quickly\r\n";
var block = "";
while (block.length < 1024 * 1024) block += line;
var f = fso.CreateTextFile(oldFile, true, false);
f.Write("[other]\r\n");
for (var i = 0; i < megabytes; i++) f.Write(block);
f.Write("[language]\r\n\"a\"=b\r\n");
f.Close();
var oldText = readAll(oldFile);
var COLOR_PLUGIN = plugin.Get_Plugin_Description("");  // beside no file yet
removeIf(langFile);
var newText = oldText + Q + COLOR_PLUGIN + Q + "=" + Q + COLOR_PLUGIN + Q + "\r\n";

// How long the call takes here, for the moments of the kills.
fso.CopyFile(oldFile, langFile, true);
var started = new Date().getTime();
plugin.Get_Plugin_Description("");
var callMs = new Date().getTime() - started;
WScript.Echo("note: one call on the file of " + megabytes + " MB takes " + callMs + " ms");

var olds = 0, news = 0, helper = fso.GetParentFolderName(WScript.ScriptFullName) +
                                 "\\helpers\\texts_killed.js";
for (var r = 1; r <= rounds; r++) {
  fso.CopyFile(oldFile, langFile, true);
  removeIf(run + "\\killed.calling");
  var host = shell.Exec(Q + env("VESK_CSCRIPT") + Q + " //nologo " + Q + helper + Q + " " + Q +
                        run + "\\killed.calling" + Q);
  // Somewhere from just before its call to past its end.
  var until = new Date().getTime() + 60000;
  while (!fso.FileExists(run + "\\killed.calling") && host.Status == 0 &&
         new Date().getTime() < until) {}
  until = new Date().getTime() + Math.floor(Math.random() * 1.5 * callMs);
  while (new Date().getTime() < until && host.Status == 0) {}
  if (host.Status == 0) host.Terminate();
  var spin = new Date().getTime() + 10000;
  while (host.Status == 0 && new Date().getTime() < spin) {}
  var now = readAll(langFile);
  if (now === oldText) olds++;
  else if (now === newText) news++;
  else check("round " + r + ": the file is neither the old one nor the new one (" + now.length +
             " characters, " + oldText.length + " before)", false);
}
WScript.Echo("note: killed script hosts: " + olds + " left the old file, " + news + " the new one");
// The next call writes the entry and leaves no temporary file beside it.
fso.CopyFile(oldFile, langFile, true);
check("the call after the kills", plugin.Get_Plugin_Description("") === COLOR_PLUGIN &&
      readAll(langFile) === newText);
check("a temporary file is left after the kills", noTemporaryFile());
removeIf(oldFile);
removeIf(langFile);
WScript.Quit(failures == 0 ? 0 : 1);
