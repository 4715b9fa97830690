' The description methods as a VBScript host calls them: strings by value,
' any letter case of the method name, the item name's case exact.
Option Explicit

Dim plugin, failures, colorPlugin, getRgbTemplate
failures = 0
Set plugin = CreateObject("VeskPlugin.Color")

' The plug-in's description and the template of GetRGB. VBScript here has
' no ChrW; Chr of a double-byte code gives that character of the ANSI code
' page, 936, so the texts are spelled by their GBK codes.
colorPlugin = Chr(&HD1D5) & Chr(&HC9AB) & Chr(&HB2E5) & Chr(&HBCFE)
getRgbTemplate = Chr(&HBACF) & Chr(&HB2A2) & "RGB" & Chr(&HCEAA) & Chr(&HA3A8) & "$1" & Chr(&HA3AC) & _
  "$2" & Chr(&HA3AC) & "$3" & Chr(&HA3A9) & Chr(&HB5C4) & Chr(&HD1D5) & Chr(&HC9AB)

Sub Check(what, got, expected)
  If VarType(got) = vbString And got = expected Then Exit Sub
  WScript.Echo "FAIL " & what & ": got " & Len(got) & " characters (type " & VarType(got) & _
               "), expected " & Len(expected)
  failures = failures + 1
End Sub

Dim c, cases
cases = Array( _
  Array("Get_Plugin_Description", "", colorPlugin), _
  Array("get_plugin_description", "", colorPlugin), _
  Array("GET_PLUGIN_DESCRIPTION", "colortorgb", ""), _
  Array("Get_Plugin_Interpret_Template", "GetRGB", getRgbTemplate), _
  Array("get_plugin_interpret_template", "FindMutiColor", ""), _
  Array("Get_Plugin_Interpret_Template", "", ""))
For Each c In cases
  Select Case LCase(c(0))
    Case "get_plugin_description"
      Check c(0) & "(" & c(1) & ")", plugin.Get_Plugin_Description(c(1)), c(2)
    Case "get_plugin_interpret_template"
      Check c(0) & "(" & c(1) & ")", plugin.Get_Plugin_Interpret_Template(c(1)), c(2)
  End Select
Next
' The late-bound names in other letter cases reach the same methods.
Check "lower-case call", plugin.get_plugin_description(""), colorPlugin
Check "upper-case call", plugin.GET_PLUGIN_INTERPRET_TEMPLATE("GetRGB"), getRgbTemplate
' A number as the item name converts to its text, which names no row.
Check "numeric name", plugin.Get_Plugin_Description(12), ""

If failures = 0 Then WScript.Echo "texts_vbscript: all passed"
WScript.Quit failures
