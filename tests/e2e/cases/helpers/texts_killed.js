// The script host that the case texts_killed.js kills: says it is about to
// call (the file named by its argument), then makes one call that adds an
// entry to the language file beside the DLL. In a folder of its own, which
// the rig does not take for cases.
var plugin = new ActiveXObject("VeskPlugin.Color");
new ActiveXObject("Scripting.FileSystemObject").CreateTextFile(WScript.Arguments(0), true).Close();
plugin.Get_Plugin_Description("");
