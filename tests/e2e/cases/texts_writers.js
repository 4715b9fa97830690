// Writers of one language file at once lose no entry: this script host and
// a second one (helpers/texts_writers.js), and this script host and the native
// vesk-color, each add entries of their own to a large file at the same
// moment, a few times over. Every entry is there once afterwards and the
// lines that were there before are all there; no temporary file is left.
// VESK_WRITERS_LINES (lines of another section before ours, default 60000)
// and VESK_WRITERS_TRIALS (default 2) make it larger by hand.
var shell = new ActiveXObject("WScript.Shell");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var env = shell.Environment("PROCESS");
var langFile = env("VESK_LANG_FILE");
var folder = fso.GetParentFolderName(langFile);
var run = folder + "\\run";
var plugin = new ActiveXObject("VeskPlugin.Color");
var failures = 0;
var lines = Number(env("VESK_WRITERS_LINES") || 60000);
var trials = Number(env("VESK_WRITERS_TRIALS") || 2);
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

function readFile() {
  var f = fso.OpenTextFile(langFile, 1);
  var text = f.ReadAll();
  f.Close();
  return text;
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
  var text = readFile();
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
  check(label + ": a temporary file is left", !fso.FileExists(folder + "\\.VeskPlugin.ini.new") &&
        !fso.FileExists(folder + "\\.VeskPlugin64.ini.new"));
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

removeIf(langFile);
WScript.Quit(failures == 0 ? 0 : 1);
