// A script host killed at a random moment while the DLL adds an entry to a
// large language file leaves the old file or the new one, byte for byte,
// every time; the next write leaves no temporary file. A second script host
// (helpers/texts_killed.js) makes the call; this one ends it with
// TerminateProcess (under wine the process is killed outright) a random
// time after the host says it is about to call. VESK_KILLED_MB (default 8) and VESK_KILLED_ROUNDS
// (default 6) make it larger by hand: 60 and 25 are the figures of the
// lead's measurement. Prints how many rounds left each file, as notes.
var shell = new ActiveXObject("WScript.Shell");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var env = shell.Environment("PROCESS");
var langFile = env("VESK_LANG_FILE");
var folder = fso.GetParentFolderName(langFile);
var run = folder + "\\run";
var plugin = new ActiveXObject("VeskPlugin.Color");
var failures = 0;
var megabytes = Number(env("VESK_KILLED_MB") || 8);
var rounds = Number(env("VESK_KILLED_ROUNDS") || 6);
var Q = '"';

function check(what, ok) {
  if (ok) return;
  WScript.Echo("FAIL " + what);
  failures++;
}

function removeIf(path) {
  if (fso.FileExists(path)) fso.DeleteFile(path, true);
}

function readAll(path) {
  var f = fso.OpenTextFile(path, 1);
  var text = f.AtEndOfStream ? "" : f.ReadAll();
  f.Close();
  return text;
}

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
check("a temporary file is left", !fso.FileExists(folder + "\\.VeskPlugin.ini.new") &&
      !fso.FileExists(folder + "\\.VeskPlugin64.ini.new"));
removeIf(langFile);
removeIf(oldFile);
WScript.Quit(failures == 0 ? 0 : 1);
