' The rig's own check: the painter shows its scene at (0,0), topmost, where
' another process's screen capture reads it, and repaints the rectangle of
' its --change-after argument when its time has come.
Option Explicit
Dim plugin, failures, c
failures = 0
Set plugin = CreateObject("VeskPlugin.Color")

Sub Check(what, got, expected)
  If got <> expected Then
    WScript.Echo "FAIL " & what & ": got " & got & ", expected " & expected
    failures = failures + 1
  End If
End Sub

' Before the change: the scene as drawn (colors are BBGGRR text).
For Each c In Array( _
    Array(0, 0, "ABCDEF"), Array(1, 0, "102030"), Array(10, 10, "0000FF"), _
    Array(29, 19, "0000FF"), Array(30, 19, "102030"), Array(50, 60, "00FF00"), _
    Array(199, 119, "FF0000"), Array(120, 20, "102030"))
  Check "GetPixelColor(" & c(0) & "," & c(1) & ") before the change", plugin.GetPixelColor(c(0), c(1), 0), c(2)
Next

' The change comes 500 ms after the case starts; poll for it, up to 10 s.
' (Wine's WScript.Sleep is a stub that fails, so the loop polls on Timer.)
Dim started
started = Timer
Do While plugin.GetPixelColor(120, 20, 0) <> "123456" And Timer - started < 10
Loop
For Each c In Array( _
    Array(120, 20, "123456"), Array(100, 0, "123456"), Array(149, 49, "123456"), _
    Array(150, 49, "102030"), Array(99, 10, "102030"), Array(10, 10, "0000FF"))
  Check "GetPixelColor(" & c(0) & "," & c(1) & ") after the change", plugin.GetPixelColor(c(0), c(1), 0), c(2)
Next

If failures > 0 Then WScript.Quit 1
WScript.Echo "rig_painter.vbs: the painter shows its scene and its change"
