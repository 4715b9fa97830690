' The color conversions through the registered DLL, as a VBScript host calls
' them: results by value, out-values into the script's own variables.
Option Explicit

Dim plugin, failures
failures = 0
Set plugin = CreateObject("VeskPlugin.Color")

Sub Check(what, got, expected)
  If got = expected And VarType(got) = VarType(expected) Then Exit Sub
  WScript.Echo "FAIL " & what & ": got " & got & " (type " & VarType(got) & _
               "), expected " & expected & " (type " & VarType(expected) & ")"
  failures = failures + 1
End Sub

' GetRGB: R, G, B -> color text.
Dim rgbCases, i, c
rgbCases = Array( _
  Array(255, 0, 0, "0000FF"), _
  Array(0, 0, 255, "FF0000"), _
  Array(18, 171, 12, "0CAB12"), _
  Array(1, 2, 3, "030201"), _
  Array(0, 0, 256, "000100"), _
  Array(0, 0, -1, "FFFFFF"), _
  Array(300, 0, 0, "00002C"), _
  Array(-1, 0, 0, "0000FF"))
For Each c In rgbCases
  Check "GetRGB(" & c(0) & "," & c(1) & "," & c(2) & ")", plugin.GetRGB(c(0), c(1), c(2)), c(3)
Next

' ColorToRGB and ColorToHSL: text -> R, G, B (Long) and H, S, L (Double).
Dim colorCases
colorCases = Array( _
  Array("0000FF", 255, 0, 0, 0, 240, 120), _
  Array("00FF00", 0, 255, 0, 80, 240, 120), _
  Array("FF0000", 0, 0, 255, 160, 240, 120), _
  Array("00FFFF", 255, 255, 0, 40, 240, 120), _
  Array("FFFF00", 0, 255, 255, 120, 240, 120), _
  Array("FF00FF", 255, 0, 255, 200, 240, 120), _
  Array("0080FF", 255, 128, 0, 20, 240, 120), _
  Array("3C14DC", 220, 20, 60, 232, 200, 113), _
  Array("0100FF", 255, 0, 1, 240, 240, 120), _
  Array("010000", 0, 0, 1, 160, 240, 0), _
  Array("FFFFFF", 255, 255, 255, 160, 0, 240), _
  Array("808080", 128, 128, 128, 160, 0, 120), _
  Array("C0C0C0", 192, 192, 192, 160, 0, 181), _
  Array("000000", 0, 0, 0, 160, 0, 0), _
  Array("0a141e", 30, 20, 10, 20, 120, 19), _
  Array("FF", 255, 0, 0, 0, 240, 120), _
  Array("0x0000FF", 255, 0, 0, 0, 240, 120), _
  Array("#0000FF", 0, 0, 0, 160, 0, 0), _
  Array("0000FFxyz", 255, 0, 0, 0, 240, 120), _
  Array("-1", 255, 255, 255, 160, 0, 240), _
  Array("-0000FF", 1, 255, 255, 120, 240, 120), _
  Array("123456789", 255, 255, 255, 160, 0, 240), _
  Array("", 0, 0, 0, 160, 0, 0))
Dim r, g, b, h, s, l
For Each c In colorCases
  r = "unset" : g = "unset" : b = "unset"
  plugin.ColorToRGB c(0), r, g, b
  Check "ColorToRGB(" & c(0) & ") R", r, CLng(c(1))
  Check "ColorToRGB(" & c(0) & ") G", g, CLng(c(2))
  Check "ColorToRGB(" & c(0) & ") B", b, CLng(c(3))
  h = Empty : s = Empty : l = Empty
  plugin.ColorToHSL c(0), h, s, l
  Check "ColorToHSL(" & c(0) & ") H", h, CDbl(c(4))
  Check "ColorToHSL(" & c(0) & ") S", s, CDbl(c(5))
  Check "ColorToHSL(" & c(0) & ") L", l, CDbl(c(6))
  ' Joining the parts again gives the six-digit text back, in upper case.
  If Len(c(0)) = 6 And Left(c(0), 1) <> "#" Then
    Check "GetRGB(ColorToRGB(" & c(0) & "))", plugin.GetRGB(r, g, b), UCase(c(0))
  End If
Next

' Names in any letter case reach the same method.
Check "getrgb", plugin.getrgb(18, 171, 12), "0CAB12"
Check "GETRGB", plugin.GETRGB(18, 171, 12), "0CAB12"
plugin.colortorgb "3C14DC", r, g, b
Check "colortorgb R", r, CLng(220)
plugin.COLORTOHSL "3C14DC", h, s, l
Check "COLORTOHSL H", h, CDbl(232)

' Numbers and text convert to the declared parameter types.
Check "GetRGB of texts", plugin.GetRGB("18", "171", "12"), "0CAB12"
Check "GetRGB of doubles", plugin.GetRGB(18.0, 171.0, 12.0), "0CAB12"
plugin.ColorToRGB 255, r, g, b
Check "ColorToRGB of the number 255 (text 255)", r, CLng(85)
Check "ColorToRGB of the number 255 (text 255) G", g, CLng(2)

' A constant in an out position is taken; its replacement goes nowhere.
r = "unset"
plugin.ColorToRGB "0000FF", 1, 2, r
Check "ColorToRGB with constants for R and G, B", r, CLng(0)

If failures > 0 Then
  WScript.Echo failures & " check(s) failed"
  WScript.Quit 1
End If
WScript.Echo "colors.vbs: all checks passed"
