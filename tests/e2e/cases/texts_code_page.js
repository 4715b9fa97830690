// The description methods under a non-Chinese locale (code page 1252): the
// built-in texts are GBK and reach the script through GBK's code page, not
// the process's; the language file beside the DLL is GBK too, written and
// read as such. Under 1252 the characters U+00A0 to U+00FF are the bytes A0
// to FF, so a file written or read in the ANSI form shows its bytes one
// character each.
var shell = new ActiveXObject("WScript.Shell");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var langFile = shell.Environment("PROCESS")("VESK_LANG_FILE");
var plugin = new ActiveXObject("VeskPlugin.Color");
var failures = 0;
var Q = '"';

var COLOR_PLUGIN = "\u989c\u8272\u63d2\u4ef6";  // "Color plug-in"
// Its GBK bytes D1 D5 C9 AB B2 E5 BC FE, a byte a character.
var COLOR_PLUGIN_BYTES = "\u00d1\u00d5\u00c9\u00ab\u00b2\u00e5\u00bc\u00fe";
// "The color that joins the RGB values ($1, $2, $3)"
var GET_RGB_TEMPLATE = "\u5408\u5e76RGB\u4e3a\uff08$1\uff0c$2\uff0c$3\uff09\u7684\u989c\u8272";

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

function removeFile() {
  if (fso.FileExists(langFile)) fso.DeleteFile(langFile, true);
}

function writeFile(text, unicode) {
  removeFile();
  var f = fso.CreateTextFile(langFile, true, unicode);
  f.Write(text);
  f.Close();
}

function readAnsi() {
  if (!fso.FileExists(langFile)) return null;
  var f = fso.OpenTextFile(langFile, 1);
  var text = f.AtEndOfStream ? "" : f.ReadAll();
  f.Close();
  return text;
}

// The case means nothing under code page 936: a Chinese character written in
// the ANSI form must not come back.
writeFile("\u989c", false);
if (readAnsi() === "\u989c") {
  WScript.Echo("FAIL the ANSI code page is 936: the rig did not run the case under its .locale");
  WScript.Quit(1);
}

// 1. The built-in texts, and the entry the call adds: GBK bytes in the file.
removeFile();
check("description of the plug-in", plugin.Get_Plugin_Description(""), COLOR_PLUGIN);
check("template of GetRGB", plugin.Get_Plugin_Interpret_Template("GetRGB"), GET_RGB_TEMPLATE);
var lines = (readAnsi() || "").split(/\r\n/);
check("the entry written, in GBK", lines[1], Q + COLOR_PLUGIN_BYTES + Q + "=" + Q + COLOR_PLUGIN_BYTES + Q);
check("the same call again", plugin.Get_Plugin_Description(""), COLOR_PLUGIN);

// 2. A translator's GBK file, keyed by the GBK bytes of the text.
writeFile("[language]\r\n" + Q + COLOR_PLUGIN_BYTES + Q + "=Color plug-in\r\n", false);
check("translated in a GBK file", plugin.Get_Plugin_Description(""), "Color plug-in");

// 3. A translator's UTF-16 file, in Chinese: read and answered as Chinese.
writeFile("[language]\r\n" + Q + COLOR_PLUGIN + Q + "=\u8272\u5f69\u63d2\u4ef6\r\n", true);
check("translated in a UTF-16 file", plugin.Get_Plugin_Description(""), "\u8272\u5f69\u63d2\u4ef6");
removeFile();

if (failures === 0) WScript.Echo("texts_code_page: all passed");
WScript.Quit(failures);
