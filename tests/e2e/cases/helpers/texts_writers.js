// The second script host of the case texts_writers.js (in a folder of its
// own, which the rig does not take for cases): waits for the go file in the folder of
// its argument, asks for the texts of the last seven rows, says it is done.
var fso = new ActiveXObject("Scripting.FileSystemObject");
var run = WScript.Arguments(0);
var plugin = new ActiveXObject("VeskPlugin.Color");
var NAMES = ["GetPixelColor", "FindColor", "FindColorBlock", "CountBlockNum", "GetBlockRange",
             "IsDisplayDead", "FindShape"];
fso.CreateTextFile(run + "\\writers.ready", true).Close();
var until = new Date().getTime() + 60000;
while (!fso.FileExists(run + "\\writers.go") && new Date().getTime() < until) {}
for (var i = 0; i < NAMES.length; i++) {
  plugin.Get_Plugin_Description(NAMES[i]);
  plugin.Get_Plugin_Interpret_Template(NAMES[i]);
}
fso.CreateTextFile(run + "\\writers.done", true).Close();
