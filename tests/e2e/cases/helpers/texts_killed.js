// The script host that the case texts_writers.js (and language_stress.sh)
// kills: says it is about to call (the file named by its argument), makes
// one call that adds an entry to the language file beside the DLL, and says
// it is done (the same name and ".done"). In a folder of its own, which the
// rig does not take for cases.
var plugin = new ActiveXObject("VeskPlugin.Color");
var fso = new ActiveXObject("Scripting.FileSystemObject");
fso.CreateTextFile(WScript.Arguments(0), true).Close();
plugin.Get_Plugin_Description("");
fso.CreateTextFile(WScript.Arguments(0) + ".done", true).Close();
