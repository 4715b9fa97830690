' The demonstration: each line below calls one method of VeskPlugin.Color
' and prints the call and its answer (an error number for a method that is
' not built). To show another call, add a Show or ShowOut line.
Option Explicit
Dim plugin, r, g, b, h, s, l
Set plugin = CreateObject("VeskPlugin.Color")

' Show "expression": prints the expression and what it gives.
Sub Show(expression)
  Dim value
  On Error Resume Next
  value = Eval(expression)
  If Err.Number <> 0 Then
    WScript.Echo expression & "  ->  error &H" & Hex(Err.Number) & " " & Err.Description
  ElseIf VarType(value) = vbString Then
    WScript.Echo expression & "  ->  """ & value & """"
  Else
    WScript.Echo expression & "  ->  " & value
  End If
  On Error GoTo 0
End Sub

' ShowOut "statement", "variables": runs a call that fills variables and
' prints them.
Sub ShowOut(statement, variables)
  On Error Resume Next
  ExecuteGlobal statement
  If Err.Number <> 0 Then
    WScript.Echo statement & "  ->  error &H" & Hex(Err.Number) & " " & Err.Description
  Else
    WScript.Echo statement & "  ->  " & variables & " = " & Eval("Join(Array(" & variables & "), "", "")")
  End If
  On Error GoTo 0
End Sub

WScript.Echo "-- color conversions"
ShowOut "plugin.ColorToRGB ""3C14DC"", r, g, b", "r, g, b"
Show "plugin.GetRGB(220, 20, 60)"
ShowOut "plugin.ColorToHSL ""3C14DC"", h, s, l", "h, s, l"
ShowOut "plugin.ColorToRGB ""#0000FF"", r, g, b", "r, g, b"

WScript.Echo "-- the screen (the demonstration scene is at the top left)"
Show "plugin.GetPixelColor(50, 50, 0)"
Show "plugin.GetPixelColor(310, 70, 1)"
Show "plugin.FindColor(0, 0, 479, 319, ""0000FF"", 0, 1.0)"
Show "plugin.FindColor(0, 0, 479, 319, ""FF0000"", 3, 1.0)"
Show "plugin.FindColor(0, 0, 479, 319, ""123456"", 0, 1.0)"
Show "plugin.FindColorBlock(0, 0, 479, 319, ""FF0000"", 10, 10, 0, 1.0)"
Show "plugin.CountColor(0, 0, 479, 319, ""0000FF"", 1.0)"
Show "plugin.FindMultiColor(0, 0, 479, 319, ""FFFFFF"", ""1|0|00FFFF"", 1.0)"
Show "plugin.FindMultiColorEx(0, 0, 479, 319, ""FFFFFF"", ""1|0|00FFFF"", 1.0, 1)"
Show "plugin.FindShape(395, 245, 405, 255, ""1|0|0"", 1.0)"
Show "plugin.CountBlockNum(0, 180, 479, 319, ""00FF00"", 1.0)"
Show "plugin.GetBlockRange(0, 180, 479, 319, ""00FF00"", 1.0)"
Show "plugin.IsDisplayDead(0, 0, 100, 100, 500)"
Show "plugin.IsDisplayDead(420, 0, 479, 39, 3000)"

WScript.Echo "-- the plug-in protocol"
Show "plugin.Get_Plugin_Description("""")"
Show "plugin.Get_Plugin_Description(""FindColor"")"
Show "plugin.Get_Plugin_Interpret_Template(""ColorToRGB"")"
