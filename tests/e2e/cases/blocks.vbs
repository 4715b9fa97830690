' CountBlockNum and GetBlockRange through the registered DLL, on the painted
' screen of blocks.scene: each case gives the ranges text and the count.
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

' left, top, right, bottom, color, similarity, ranges, count
For Each c In Array( _
    Array(0, 0, 9, 9, "FF0000", 1.0, "7,5,1,4|2,1,3,2", 2), _
    Array(0, 0, 9, 9, "#ff0000", 0.95, "7,5,1,4|2,1,3,2", 2), _
    Array(0, 0, 6, 9, "FF0000", 1, "2,1,3,2", 1), _
    Array(15, 15, 25, 25, "FF0000", 1.0, "20,20,2,2", 1), _
    Array(25, 0, 35, 9, "FF0000", 1.0, "-1,-1,-1,-1", 0), _
    Array(25, 0, 35, 9, "FF0000", 0.9, "30,5,1,1", 1), _
    Array(0, 0, 9, 9, "FF0000", -1, "0,0,10,10", 1), _
    Array(0, 0, 9, 9, "FF0000", 2, "-1,-1,-1,-1", 0), _
    Array(1910, 0, 1999, 30, "FF0000", 1.0, "1919,10,81,10", 1), _
    Array(98, 1070, 110, 1200, "FF0000", 1.0, "100,1075,4,126", 1), _
    Array(9, 0, 0, 9, "FF0000", -1, "-1,-1,-1,-1", 0), _
    Array(0, 9, 9, 0, "FF0000", -1, "-1,-1,-1,-1", 0), _
    Array(-2147483648, -2147483648, 2147483647, 2147483647, "FF0000", -1, "-1,-1,-1,-1", 0), _
    Array(-100000, -100000, 100000, 100000, "FF0000", -1, "-1,-1,-1,-1", 0), _
    Array(0, 0, 9, 9, "FF00", 1.0, "-1,-1,-1,-1", 0), _
    Array(0, 0, 1919, 1079, "00FF00", 1.0, "900,900,1,1|530,505,5,5|500,500,20,10", 3), _
    Array(0, 0, 9999, 9999, "00FF00", 1.0, "900,900,1,1|530,505,5,5|500,500,20,10", 3), _
    Array(-2147483648, -2147483648, 2147483647, 2147483647, "00FF00", 1.0, "900,900,1,1|530,505,5,5|500,500,20,10", 3), _
    Array(0, 0, 9999, 9999, "FF0000", 1.0, "-1,-1,-1,-1", 0))
  args = c(0) & "," & c(1) & "," & c(2) & "," & c(3) & ",""" & c(4) & """," & c(5)
  Check "GetBlockRange(" & args & ")", plugin.GetBlockRange(c(0), c(1), c(2), c(3), c(4), c(5)), c(6)
  Check "CountBlockNum(" & args & ")", plugin.CountBlockNum(c(0), c(1), c(2), c(3), c(4), c(5)), CLng(c(7))
Next

If failures > 0 Then WScript.Quit 1
WScript.Echo "blocks.vbs: CountBlockNum and GetBlockRange on the painted screen"
