// The description methods through the registered DLL under code page 936:
// the built-in texts reach the script as Unicode, the language file beside
// the DLL is created and filled with the missing entries, and a translator's
// edits show on the next call. Chinese texts are written as \u escapes so that
// the script reads the same in any code page.
var shell = new ActiveXObject("WScript.Shell");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var langFile = shell.Environment("PROCESS")("VESK_LANG_FILE");
var plugin = new ActiveXObject("VeskPlugin.Color");
var failures = 0;

var COLOR_PLUGIN = "\u989c\u8272\u63d2\u4ef6";  // "Color plug-in"
// "Split the RGB value of color $1 into the variables ($2, $3, $4)"
var COLOR_TO_RGB_TEMPLATE = "\u5206\u89e3\u989c\u8272$1\u7684RGB\u503c\uff0c" +
    "\u4fdd\u5b58\u5230\u53d8\u91cf\uff08$2\uff0c$3\uff0c$4\uff09\u4e2d";
var EQUALS_STAND_IN = "\u3013";  // GBK A1 FE
var Q = '"';

function show(s) {
  if (typeof s != "string") return "(" + typeof s + ") " + s;
  var out = "";
  for (var i = 0; i < s.length && i < 60; i++) {
    var c = s.charCodeAt(i);
    out += (c >= 32 && c < 127) ? s.charAt(i) : "\\u" + ("000" + c.toString(16)).slice(-4);
  }
  return '"' + out + (s.length > 60 ? '"... (' + s.length + " chars)" : '"');
}

function check(what, got, want) {
  if (typeof got === "string" && got === want) return;
  WScript.Echo("FAIL " + what + ": got " + show(got) + ", want " + show(want));
  failures++;
}

function readFile() {
  if (!fso.FileExists(langFile)) return null;
  if (fso.GetFile(langFile).Size == 0) return "";
  var f = fso.OpenTextFile(langFile, 1);
  var text = f.ReadAll();
  f.Close();
  return text;
}

function writeFile(text) {
  removeFile();
  var f = fso.CreateTextFile(langFile, true, false);  // ANSI: code page 936
  f.Write(text);
  f.Close();
}

function removeFile() {
  if (fso.FileExists(langFile)) {
    fso.GetFile(langFile).Attributes = 0;
    fso.DeleteFile(langFile, true);
  }
}

// The lines of the file that are entries (hold "="), in order.
function entries() {
  var text = readFile();
  var out = [];
  if (text === null) return out;
  var lines = text.split(/\r\n|\r|\n/);
  for (var i = 0; i < lines.length; i++) {
    if (lines[i].indexOf("=") >= 0) out.push(lines[i]);
  }
  return out;
}

function hasLine(line) {
  var text = readFile();
  if (text === null) return false;
  var lines = text.split(/\r\n|\r|\n/);
  for (var i = 0; i < lines.length; i++) if (lines[i] === line) return true;
  return false;
}

function entryOf(text) { return Q + text + Q + "=" + Q + text + Q; }

// 1. No language file: the built-in text, and the file with its one entry.
removeFile();
var first = plugin.Get_Plugin_Description("");
if (first.length == 8) {
  // Each GBK byte became a character of its own.
  WScript.Echo("FAIL the process's ANSI code page is not 936: wine needs " +
               "LC_ALL=zh_CN.UTF-8 (LANG alone is not enough without that glibc locale)");
  WScript.Quit(1);
}
check("description of the plug-in", first, COLOR_PLUGIN);
check("language file created", readFile() === null ? "missing" : "present", "present");
check("section line", hasLine("[language]") ? "yes" : "no", "yes");
check("the one entry", entries().join("|"), entryOf(COLOR_PLUGIN));

// 2. The same call again: same text, the file unchanged.
var before = readFile();
check("second call", plugin.Get_Plugin_Description(""), COLOR_PLUGIN);
check("file after the second call", readFile(), before);

// 3. A translator's edits, each read on the next call.
var edits = [
  ["plain", "Color plug-in", "Color plug-in"],
  ["double quotes", Q + "Color plug-in" + Q, "Color plug-in"],
  ["single quotes", "'Color plug-in'", "Color plug-in"],
  ["stand-in for =", "a" + EQUALS_STAND_IN + "b" + EQUALS_STAND_IN, "a=b="],
  ["Chinese", "\u989c\u8272\u63d2\u4ef6\u4e8c", "\u989c\u8272\u63d2\u4ef6\u4e8c"],
  ["white space around", "   spaced out   ", "spaced out"],
  ["empty value", "", COLOR_PLUGIN]
];
for (var i = 0; i < edits.length; i++) {
  writeFile("[language]\r\n" + Q + COLOR_PLUGIN + Q + "=" + edits[i][1] + "\r\n");
  check("edit " + edits[i][0], plugin.Get_Plugin_Description(""), edits[i][2]);
}
check("empty entry written back", hasLine(entryOf(COLOR_PLUGIN)) ? "yes" : "no", "yes");

// 4. The template with its placeholders, untouched.
removeFile();
check("template of ColorToRGB", plugin.Get_Plugin_Interpret_Template("ColorToRGB"),
      COLOR_TO_RGB_TEMPLATE);
check("template entry", entries().join("|"), entryOf(COLOR_TO_RGB_TEMPLATE));
check("template of the plug-in", plugin.Get_Plugin_Interpret_Template(""), "");

// 5. Names without a row: the empty text and the two-quote entry.
var longName = "";
for (var n = 0; n < 5000; n++) longName += "A";
var unknown = ["colortorgb", "COLORTORGB", "FindMutiColor", "FindMutiColorEx",
               "NoSuchItem", "ColorToRGB ", "\u989c\u8272", longName];
for (var i = 0; i < unknown.length; i++) {
  removeFile();
  check("description of " + show(unknown[i]), plugin.Get_Plugin_Description(unknown[i]), "");
  check("entry after " + show(unknown[i]), entries().join("|"), Q + Q + "=" + Q + Q);
}

// 6. A translation keyed by the method name alone is not the text's key.
writeFile("[language]\r\nColorToRGB=by name\r\n");
check("keyed by name", plugin.Get_Plugin_Interpret_Template("ColorToRGB"), COLOR_TO_RGB_TEMPLATE);
check("entries after keyed by name", entries().join("|"),
      "ColorToRGB=by name|" + entryOf(COLOR_TO_RGB_TEMPLATE));

// 7. A translation longer than 4095 characters comes back cut.
var longValue = "";
for (var n = 0; n < 5000; n++) longValue += "L";
writeFile("[language]\r\n" + Q + COLOR_PLUGIN + Q + "=" + longValue + "\r\n");
check("long translation", plugin.Get_Plugin_Description(""), longValue.substring(0, 4095));

// 8. Files that are odd: the Part's answer, never an error.
var junk = "";
for (var c = 1; c < 256; c++) junk += String.fromCharCode(c);
var huge = "";
var block = "[s]\r\nk=" + longValue.substring(0, 200) + "\r\n";
for (var n = 0; n < 12; n++) block += block;  // 4096 sections
huge = block + "[language]\r\n" + Q + COLOR_PLUGIN + Q + "=found at the end\r\n";
var odd = [
  ["section in capitals", "[LANGUAGE]\r\n" + Q + COLOR_PLUGIN + Q + "=caps\r\n", "caps"],
  ["no section", "[other]\r\n" + Q + COLOR_PLUGIN + Q + "=elsewhere\r\n", COLOR_PLUGIN],
  ["key holding =", "[language]\r\n" + Q + "\u989c\u8272=\u63d2\u4ef6" + Q + "=x\r\n", COLOR_PLUGIN],
  ["junk bytes", junk + "\r\n" + junk, COLOR_PLUGIN],
  ["huge", huge, "found at the end"]
];
for (var i = 0; i < odd.length; i++) {
  writeFile(odd[i][1]);
  check(odd[i][0], plugin.Get_Plugin_Description(""), odd[i][2]);
  check(odd[i][0] + ", again", plugin.Get_Plugin_Description(""), odd[i][2]);
}

// A read-only file: read as it is; the entry that cannot be written is not
// missed.
writeFile("[language]\r\n" + Q + COLOR_PLUGIN + Q + "=read only\r\n");
fso.GetFile(langFile).Attributes = 1;
check("read-only, translated", plugin.Get_Plugin_Description(""), "read only");
check("read-only, missing", plugin.Get_Plugin_Description("NoSuchItem"), "");
removeFile();

// 9. With the other build registered beside this one: a translator's file,
// copied beside the other DLL under that DLL's name, gives the other build
// the same translation, and the copy stays as it was (nothing was missing).
var otherDll = shell.Environment("PROCESS")("VESK_OTHER_DLL");
if (otherDll !== "") {
  var otherLang = otherDll.replace(/\.dll$/i, ".ini");
  var translated = "[language]\r\n" + Q + COLOR_PLUGIN + Q + "=Color plug-in\r\n";
  writeFile(translated);
  fso.CopyFile(langFile, otherLang, true);
  check("this build, translated", plugin.Get_Plugin_Description(""), "Color plug-in");
  var probe = "C:\\vesk\\run\\texts_other_build.js";
  var f = fso.CreateTextFile(probe, true);
  f.Write('WScript.Echo(new ActiveXObject("VeskPlugin.Color").Get_Plugin_Description(""));\r\n');
  f.Close();
  var out = probe + ".out";
  shell.Run('cmd /c ' + shell.Environment("PROCESS")("VESK_OTHER_CSCRIPT") + ' //nologo "' + probe +
            '" > "' + out + '" 2>&1', 0, true);
  f = fso.OpenTextFile(out, 1);
  var printed = f.AtEndOfStream ? "" : f.ReadAll().replace(/\r?\n$/, "");
  f.Close();
  check("the other build, with the same file under its name", printed, "Color plug-in");
  f = fso.OpenTextFile(otherLang, 1);
  check("the other build's copy afterwards", f.ReadAll(), translated);
  f.Close();
  fso.DeleteFile(otherLang, true);
  removeFile();
}

WScript.Echo(failures == 0 ? "texts_language_file: all passed" : failures + " failures");
WScript.Quit(failures == 0 ? 0 : 1);
