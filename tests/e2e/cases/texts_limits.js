// The description methods on the files and names that could lose a
// translator's work: an item name ends at its first NUL, and a language file
// past the size limit (64 MiB) beside the DLL is neither read nor rewritten.
var shell = new ActiveXObject("WScript.Shell");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var langFile = shell.Environment("PROCESS")("VESK_LANG_FILE");
var plugin = new ActiveXObject("VeskPlugin.Color");
var failures = 0;
var Q = '"';
var COLOR_PLUGIN = "\u989c\u8272\u63d2\u4ef6";  // "Color plug-in"

function check(what, got, want) {
  if (got === want) return;
  WScript.Echo("FAIL " + what + ": got " + got + ", want " + want);
  failures++;
}

function removeFile() {
  if (fso.FileExists(langFile)) fso.DeleteFile(langFile, true);
}

function readFile() {
  if (!fso.FileExists(langFile)) return null;
  var f = fso.OpenTextFile(langFile, 1);
  var text = f.AtEndOfStream ? "" : f.ReadAll();
  f.Close();
  return text;
}

// 1. A name with a NUL inside is the name before it.
removeFile();
var plain = plugin.Get_Plugin_Interpret_Template("ColorToRGB");
removeFile();
check("template of ColorToRGB NUL xyz",
      plugin.Get_Plugin_Interpret_Template("ColorToRGB\u0000xyz"), plain);
check("entry written for it", readFile().indexOf("\n" + Q + plain + Q + "=" + Q + plain + Q) >= 0, true);
check("no entry of an empty text", readFile().indexOf(Q + Q + "=") < 0, true);
check("plain template is not empty", plain.length > 10, true);
removeFile();
check("description of NUL ColorToRGB", plugin.Get_Plugin_Description("\u0000ColorToRGB"),
      COLOR_PLUGIN);

// 2. A file one byte past 64 MiB with a translation in it: the built-in text
//    is the answer and the file keeps its size, its time and its bytes.
var limit = 64 * 1024 * 1024;
var head = "[language]\r\n" + Q + COLOR_PLUGIN + Q + "=translated\r\n";
var block = ";";
while (block.length < 1024 * 1024) block += block;
var f = fso.CreateTextFile(langFile, true, false);  // ANSI: code page 936
f.Write(head);
f.Close();
var headBytes = fso.GetFile(langFile).Size;
f = fso.OpenTextFile(langFile, 8);
var left = limit + 1 - headBytes;
while (left >= block.length) { f.Write(block); left -= block.length; }
f.Write(block.substr(0, left));
f.Close();
var before = fso.GetFile(langFile);
var size = before.Size;
var stamp = String(before.DateLastModified);
check("size of the big file", size, limit + 1);
check("description beside the big file", plugin.Get_Plugin_Description(""), COLOR_PLUGIN);
check("template beside the big file", plugin.Get_Plugin_Interpret_Template("GetRGB").length > 0, true);
var after = fso.GetFile(langFile);
check("size after the calls", after.Size, size);
check("time after the calls", String(after.DateLastModified), stamp);
var start = fso.OpenTextFile(langFile, 1);
check("first lines after the calls", start.Read(head.length), head);
start.Close();
removeFile();

WScript.Quit(failures == 0 ? 0 : 1);
