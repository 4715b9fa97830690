// Copies of the DLL at other paths use the language file beside them that
// the module path gives: the path cut at its last dot, folders included, and
// ".ini" appended. Each copy is registered, created and asked for the
// plug-in's description; the registration of the rig's DLL is restored at
// the end.
var shell = new ActiveXObject("WScript.Shell");
var fso = new ActiveXObject("Scripting.FileSystemObject");
var env = shell.Environment("PROCESS");
var dll = env("VESK_DLL");
var rigLangFile = env("VESK_LANG_FILE");
var regsvr32 = env("VESK_REGSVR32");
var base = "C:\\vesk\\run\\texts_paths";
var COLOR_PLUGIN = "\u989c\u8272\u63d2\u4ef6";  // "Color plug-in"
var Q = '"';
var failures = 0;

function fail(what) {
  WScript.Echo("FAIL " + what);
  failures++;
}

function makeFolder(path) {
  if (!fso.FolderExists(path)) fso.CreateFolder(path);
}

function register(path) {
  return shell.Run(regsvr32 + ' /s "' + path + '"', 0, true);
}

function serverKey() {
  var clsid = shell.RegRead("HKCR\\VeskPlugin.Color\\CLSID\\");
  return "HKCR\\CLSID\\" + clsid + "\\InProcServer32\\";
}

function readFile(path) {
  var f = fso.OpenTextFile(path, 1);
  var text = f.ReadAll();
  f.Close();
  return text;
}

// folder and file of the copy; the language file it must use; files that it
// must not make. A file without an extension is loaded by the name with a
// trailing dot (the loader would append ".dll" otherwise); its module path
// is the name without the dot.
var copies = [
  {folder: "copies", file: "plugin.beta.dll", lang: "copies\\plugin.beta.ini",
   not: ["copies\\plugin.ini"]},
  {folder: "my.tools", file: "VeskPlugin.dll", lang: "my.tools\\VeskPlugin.ini",
   not: ["my.ini"]},
  {folder: "no.ext", file: "plugin", lang: "no.ini",
   not: ["no.ext\\plugin.ini", "no.ext\\plugin..ini"]}
];

makeFolder(base);
try {
  for (var i = 0; i < copies.length; i++) {
    var c = copies[i];
    var what = c.folder + "\\" + c.file;
    makeFolder(base + "\\" + c.folder);
    var target = base + "\\" + c.folder + "\\" + c.file;
    fso.CopyFile(dll, target, true);
    var noExtension = c.file.indexOf(".") < 0;
    var rc = register(noExtension ? target + "." : target);
    if (rc != 0) { fail(what + ": regsvr32 exited with " + rc); continue; }
    var server = shell.RegRead(serverKey());
    if (server != target) fail(what + ": registered as " + server);
    if (noExtension) shell.RegWrite(serverKey(), target + ".", "REG_SZ");

    var plugin = new ActiveXObject("VeskPlugin.Color");
    var got = plugin.Get_Plugin_Description("");
    plugin = null;
    CollectGarbage();
    if (got !== COLOR_PLUGIN) fail(what + ": description has " + got.length + " characters");

    var lang = base + "\\" + c.lang;
    if (!fso.FileExists(lang)) {
      fail(what + ": no language file " + lang);
    } else {
      var text = readFile(lang);
      var entry = Q + COLOR_PLUGIN + Q + "=" + Q + COLOR_PLUGIN + Q;
      if (text.indexOf("[language]") < 0 || text.indexOf(entry) < 0) {
        fail(what + ": " + lang + " lacks the entry");
      }
    }
    for (var k = 0; k < c.not.length; k++) {
      if (fso.FileExists(base + "\\" + c.not[k])) fail(what + ": made " + c.not[k]);
    }
    if (fso.FileExists(rigLangFile)) fail(what + ": made the rig's " + rigLangFile);
  }
} finally {
  var back = register(dll);
  if (back != 0 || shell.RegRead(serverKey()) != dll) {
    fail("the rig's DLL could not be registered again");
  }
}

WScript.Echo(failures == 0 ? "texts_language_paths: all passed" : failures + " failures");
WScript.Quit(failures == 0 ? 0 : 1);
