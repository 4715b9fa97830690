' FindColor, FindColorBlock and IsDisplayDead through the registered DLL on
' the painted screen of search.scene; the painter changes a square three
' seconds into the case, while IsDisplayDead watches it.
Option Explicit
Dim plugin, failures, c, args
failures = 0
Set plugin = CreateObject("VeskPlugin.Color")

Sub Check(what, got, expected)
  If TypeName(got) <> TypeName(expected) Or got <> expected Then
    WScript.Echo "FAIL " & what & ": got " & got & " (" & TypeName(got) & "), expected " & expected
    failures = failures + 1
  End If
End Sub

' left, top, right, bottom, color, direction, similarity, expected
For Each c In Array( _
    Array(0, 0, 10, 10, "0000FF", 0, 1.0, "2|2"), _
    Array(0, 0, 10, 10, "0000FF", 1, 1.0, "2|9"), _
    Array(0, 0, 10, 10, "0000FF", 2, 1.0, "8|2"), _
    Array(0, 0, 10, 10, "0000FF", 3, 1.0, "8|9"), _
    Array(0, 0, 10, 10, "0000FF", 4, 1.0, "2|2"), _
    Array(0, 0, 10, 10, "0000FF", 7, 1.0, "8|9"), _
    Array(0, 0, 10, 10, "0000FF", -1, 1.0, "-1|-1"), _
    Array(0, 0, 10, 10, "#0000ff", 0, 0.9, "2|2"), _
    Array(3, 3, 7, 7, "0000FF", 0, 1.0, "-1|-1"), _
    Array(0, 0, 10, 10, "0000FF", 0, 2, "-1|-1"), _
    Array(1900, 600, 2500, 600, "00FFFF", 0, 1.0, "1919|600"), _
    Array(1900, 600, 2500, 600, "00FFFF", 2, 1.0, "2500|600"), _
    Array(10, 10, 0, 0, "0000FF", 0, 1.0, "-1|-1"), _
    Array(0, 0, 10, 10, "0000FF", -2147483648, 1.0, "2|2"), _
    Array(0, 0, 10, 10, "0000FF", 2147483647, 1.0, "8|9"), _
    Array(0, 0, 10, 10, "FF", 0, 1.0, "-1|-1"), _
    Array(0, 0, 10, 10, "", 0, 1.0, "-1|-1"), _
    Array(2147483647, 2147483647, -2147483648, -2147483648, "282828", 0, 1.0, "-1|-1"), _
    Array(0, 0, 2147483647, 2147483647, "0000FF", 0, 1.0, "2|2"), _
    Array(0, 0, 2147483647, 2147483647, "0000FF", 3, 1.0, "8|9"), _
    Array(0, 0, 2147483647, 2147483647, "00FFFF", 2, 1.0, "2147483647|600"), _
    Array(-2147483648, -2147483648, 2147483647, 2147483647, "282828", 0, 1.0, "-2147483648|-2147483648"))
  args = c(0) & "," & c(1) & "," & c(2) & "," & c(3) & ",""" & c(4) & """," & c(5) & "," & c(6)
  Check "FindColor(" & args & ")", plugin.FindColor(c(0), c(1), c(2), c(3), c(4), c(5), c(6)), c(7)
Next

' left, top, right, bottom, color, width, height, direction, similarity, expected
For Each c In Array( _
    Array(0, 0, 100, 100, "FF0000", 10, 10, 0, 1.0, "20|20"), _
    Array(0, 0, 100, 100, "FF0000", 10, 10, 1, 1.0, "20|22"), _
    Array(0, 0, 100, 100, "FF0000", 10, 10, 2, 1.0, "22|20"), _
    Array(0, 0, 100, 100, "FF0000", 10, 10, 3, 1.0, "22|22"), _
    Array(0, 0, 100, 100, "FF0000", 10, 10, -2, 1.0, "-1|-1"), _
    Array(0, 0, 100, 100, "FF0000", 13, 12, 0, 1.0, "-1|-1"), _
    Array(0, 0, 100, 100, "FF0000", 0, 10, 0, 1.0, "-1|-1"), _
    Array(0, 0, 100, 100, "FF0000", -2147483648, -2147483648, 0, 1.0, "-1|-1"), _
    Array(0, 0, 100, 100, "FF0000", 2147483647, 2147483647, 0, 1.0, "-1|-1"), _
    Array(0, 0, 100, 100, "FF0000", 10, 10, -2147483648, 1.0, "20|20"), _
    Array(0, 0, 100, 100, "FF0000", 10, 10, 2147483647, 1.0, "22|22"), _
    Array(200, 0, 300, 100, "00FF00", 10, 10, 0, 1.0, "220|20"), _
    Array(200, 0, 300, 100, "00FF00", 10, 10, 2, 1.0, "260|20"), _
    Array(20, 20, 29, 29, "FF0000", 10, 10, 0, 1.0, "20|20"), _
    Array(0, 0, 2147483647, 2147483647, "FF0000", 12, 12, 3, 1.0, "20|20"))
  args = c(0) & "," & c(1) & "," & c(2) & "," & c(3) & ",""" & c(4) & """," & c(5) & "," & c(6) & "," & c(7) & "," & c(8)
  Check "FindColorBlock(" & args & ")", _
      plugin.FindColorBlock(c(0), c(1), c(2), c(3), c(4), c(5), c(6), c(7), c(8)), c(9)
Next

' A still region, a reversed one and one with no poll: true.
Check "IsDisplayDead(400,400,500,500,500)", plugin.IsDisplayDead(400, 400, 500, 500, 500), True
Check "IsDisplayDead(500,500,400,400,200)", plugin.IsDisplayDead(500, 500, 400, 400, 200), True
Check "IsDisplayDead(600,400,649,449,-100)", plugin.IsDisplayDead(600, 400, 649, 449, -100), True
Check "IsDisplayDead(whole range, INT_MIN)", _
    plugin.IsDisplayDead(-2147483648, -2147483648, 2147483647, 2147483647, -2147483648), True
Check "IsDisplayDead(whole range, 0)", _
    plugin.IsDisplayDead(-2147483648, -2147483648, 2147483647, 2147483647, 0), True

' The square that the painter changes: still as drawn, then watched until
' well after the change.
If plugin.GetPixelColor(610, 410, 0) <> "282828" Then
  WScript.Echo "FAIL the painter's change came before the watch began"
  failures = failures + 1
End If
Check "IsDisplayDead(600,400,649,449,20000) over the change", plugin.IsDisplayDead(600, 400, 649, 449, 20000), False
Check "GetPixelColor(610,410) after the change", plugin.GetPixelColor(610, 410, 0), "123456"
Check "IsDisplayDead(600,400,649,449,300) after the change", plugin.IsDisplayDead(600, 400, 649, 449, 300), True
Check "FindColor of the new color", plugin.FindColor(0, 0, 2147483647, 2147483647, "123456", 0, 1.0), "600|400"

If failures > 0 Then WScript.Quit 1
WScript.Echo "search.vbs: FindColor, FindColorBlock and IsDisplayDead on the painted screen"
