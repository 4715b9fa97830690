' The demonstration: each line below calls one method of VeskPlugin.Color
' and prints the call and its answer (the automation error of a method that
' fails). To show another call, add a line of the same form:
'   Try: v = plugin.Method(arguments): Show "plugin.Method(arguments)"
Option Explicit
Dim plugin, v, r, g, b, h, s, l, out, outPath
Set plugin = CreateObject("VeskPlugin.Color")

' With VESK_DEMO_OUT set, the lines go to that file in UTF-16 instead of to
' WScript.Echo: wine's cscript overruns a buffer when it echoes text beyond
' ASCII (the description texts) into a file or a pipe.
Set out = Nothing
outPath = CreateObject("WScript.Shell").ExpandEnvironmentStrings("%VESK_DEMO_OUT%")
If outPath <> "%VESK_DEMO_OUT%" Then
  Set out = CreateObject("Scripting.FileSystemObject").CreateTextFile(outPath, True, True)
End If

Sub Say(text)
  If out Is Nothing Then
    WScript.Echo text
  Else
    out.WriteLine text
  End If
End Sub

On Error Resume Next

' Clears the error before a call.
Sub Try()
  Err.Clear
  v = Empty
End Sub

' Prints the call and its result, or the error the call raised.
Sub Show(what)
  Dim code, description
  code = Err.Number
  description = Err.Description
  If code <> 0 Then
    Say what & "  ->  error &H" & Hex(code) & " " & description
  ElseIf VarType(v) = vbString Then
    Say what & "  ->  """ & v & """"
  ElseIf VarType(v) = vbBoolean Then
    If v Then Say what & "  ->  True" Else Say what & "  ->  False"
  Else
    Say what & "  ->  " & v
  End If
End Sub

Say "-- color conversions"
Try: plugin.ColorToRGB "3C14DC", r, g, b: v = r & ", " & g & ", " & b: Show "plugin.ColorToRGB ""3C14DC"", r, g, b   (r, g, b)"
Try: v = plugin.GetRGB(220, 20, 60): Show "plugin.GetRGB(220, 20, 60)"
Try: plugin.ColorToHSL "3C14DC", h, s, l: v = h & ", " & s & ", " & l: Show "plugin.ColorToHSL ""3C14DC"", h, s, l   (h, s, l)"
Try: plugin.ColorToRGB "#0000FF", r, g, b: v = r & ", " & g & ", " & b: Show "plugin.ColorToRGB ""#0000FF"", r, g, b   (r, g, b)"

Say "-- the screen (the demonstration scene is at the top left)"
Try: v = plugin.GetPixelColor(50, 50, 0): Show "plugin.GetPixelColor(50, 50, 0)"
Try: v = plugin.GetPixelColor(310, 70, 1): Show "plugin.GetPixelColor(310, 70, 1)"
Try: v = plugin.FindColor(0, 0, 479, 319, "0000FF", 0, 1.0): Show "plugin.FindColor(0, 0, 479, 319, ""0000FF"", 0, 1.0)"
Try: v = plugin.FindColor(0, 0, 479, 319, "FF0000", 3, 1.0): Show "plugin.FindColor(0, 0, 479, 319, ""FF0000"", 3, 1.0)"
Try: v = plugin.FindColor(0, 0, 479, 319, "123456", 0, 1.0): Show "plugin.FindColor(0, 0, 479, 319, ""123456"", 0, 1.0)"
Try: v = plugin.FindColorBlock(0, 0, 479, 319, "FF0000", 10, 10, 0, 1.0): Show "plugin.FindColorBlock(0, 0, 479, 319, ""FF0000"", 10, 10, 0, 1.0)"
Try: v = plugin.CountColor(0, 0, 479, 319, "0000FF", 1.0): Show "plugin.CountColor(0, 0, 479, 319, ""0000FF"", 1.0)"
Try: v = plugin.FindMultiColor(0, 0, 479, 319, "FFFFFF", "1|0|00FFFF", 1.0): Show "plugin.FindMultiColor(0, 0, 479, 319, ""FFFFFF"", ""1|0|00FFFF"", 1.0)"
Try: v = plugin.FindMultiColorEx(0, 0, 479, 319, "FFFFFF", "1|0|00FFFF", 1.0, 1): Show "plugin.FindMultiColorEx(0, 0, 479, 319, ""FFFFFF"", ""1|0|00FFFF"", 1.0, 1)"
Try: v = plugin.FindShape(395, 245, 405, 255, "1|0|0", 1.0): Show "plugin.FindShape(395, 245, 405, 255, ""1|0|0"", 1.0)"
Try: v = plugin.CountBlockNum(0, 180, 479, 319, "00FF00", 1.0): Show "plugin.CountBlockNum(0, 180, 479, 319, ""00FF00"", 1.0)"
Try: v = plugin.GetBlockRange(0, 180, 479, 319, "00FF00", 1.0): Show "plugin.GetBlockRange(0, 180, 479, 319, ""00FF00"", 1.0)"
Try: v = plugin.IsDisplayDead(0, 0, 100, 100, 500): Show "plugin.IsDisplayDead(0, 0, 100, 100, 500)"
Try: v = plugin.IsDisplayDead(420, 0, 479, 39, 3000): Show "plugin.IsDisplayDead(420, 0, 479, 39, 3000)   (repainted meanwhile)"

Say "-- the plug-in protocol"
Try: v = plugin.Get_Plugin_Description(""): Show "plugin.Get_Plugin_Description("""")"
Try: v = plugin.Get_Plugin_Description("FindColor"): Show "plugin.Get_Plugin_Description(""FindColor"")"
Try: v = plugin.Get_Plugin_Interpret_Template("ColorToRGB"): Show "plugin.Get_Plugin_Interpret_Template(""ColorToRGB"")"
Try: v = plugin.Get_Plugin_Interpret_Template("GetRGB"): Show "plugin.Get_Plugin_Interpret_Template(""GetRGB"")"
Try: v = plugin.Get_Plugin_Description("colortorgb"): Show "plugin.Get_Plugin_Description(""colortorgb"")   (item names match in their exact case)"

Say "-- errors of the automation boundary"
Try: v = plugin.GetRGB(1, 2): Show "plugin.GetRGB(1, 2)"
Try: v = plugin.GetRGB("abc", 0, 0): Show "plugin.GetRGB(""abc"", 0, 0)"
Try: v = plugin.NoSuchMethod(1): Show "plugin.NoSuchMethod(1)"
