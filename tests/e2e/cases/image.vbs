' FindImage and FindImageAll through the registered DLL on the painted screen
' of image.scene, with picture files the rig drew into C:\vesk\run
' (image.NAME.scene): the four directions, the ignored color, similarities,
' a rectangle past the screen's corner, a relative path against the current
' directory, pictures that cannot be read (answered in-band), and a loop
' whose picture file changes between calls (read again each time it does).
Option Explicit
Dim plugin, fso, shell, failures, c, run, button, mark, loopFile, i
failures = 0
Set plugin = CreateObject("VeskPlugin.Color")
Set fso = CreateObject("Scripting.FileSystemObject")
Set shell = CreateObject("WScript.Shell")
run = "C:\vesk\run\"
button = run & "image.button.png"
mark = run & "image.mark.png"

Sub Check(what, got, expected)
  If TypeName(got) <> TypeName(expected) Or got <> expected Then
    WScript.Echo "FAIL " & what & ": got " & got & " (" & TypeName(got) & "), expected " & expected
    failures = failures + 1
  End If
End Sub

' left, top, right, bottom, picture, similarity, direction, expected
For Each c In Array( _
    Array(0, 0, 1919, 1079, button, 1.0, 0, "600|400"), _
    Array(0, 0, 1919, 1079, button, 0.95, 2, "800|400"), _
    Array(0, 0, 1919, 1079, button, 0.96, 2, "600|400"), _
    Array(0, 0, 1919, 1079, button, 2.0, 0, "-1|-1"), _
    Array(600, 400, 639, 419, button, 1.0, 0, "600|400"), _
    Array(600, 400, 638, 419, button, 1.0, 0, "-1|-1"), _
    Array(-2147483648, -2147483648, 2147483647, 2147483647, button, 1.0, 3, "600|400"), _
    Array(0, 0, 1919, 1079, run & "image.button_pink.png", 1.0, 0, "-1|-1"), _
    Array(0, 0, 1919, 1079, run & "image.button_pink.png|*FF00FF", 1.0, 0, "600|400"), _
    Array(0, 0, 1000, 1000, mark, 1.0, 0, "100|100"), _
    Array(0, 0, 1000, 1000, mark, 1.0, 1, "100|300"), _
    Array(0, 0, 1000, 1000, mark, 1.0, 2, "300|100"), _
    Array(0, 0, 1000, 1000, mark, 1.0, 3, "300|300"), _
    Array(0, 0, 1000, 1000, mark, 1.0, -1, "-1|-1"), _
    Array(1900, 1060, 3000, 3000, mark, 1.0, 0, "1917|1077"))
  Check "FindImage(" & c(0) & "," & c(1) & "," & c(2) & "," & c(3) & ",""" & c(4) & """," & c(5) & "," & c(6) & ")", _
        plugin.FindImage(c(0), c(1), c(2), c(3), c(4), c(5), c(6)), c(7)
Next

Check "FindImageAll marks", plugin.FindImageAll(0, 0, 1919, 1079, mark, 1.0), "100,100|300,100|100,300|300,300|1917,1077"
Check "FindImageAll buttons at 0.95", plugin.FindImageAll(0, 0, 1919, 1079, button, 0.95), "600,400|800,400"
Check "FindImageAll none", plugin.FindImageAll(0, 0, 1919, 1079, run & "image.other.png", 1.0), "-1,-1"

' A relative path is the current directory's file.
shell.CurrentDirectory = run
Check "relative path in C:\vesk\run", plugin.FindImage(0, 0, 1919, 1079, "image.button.png", 1.0, 0), "600|400"
shell.CurrentDirectory = "C:\"
Check "relative path in C:\", plugin.FindImage(0, 0, 1919, 1079, "image.button.png", 1.0, 0), "-1|-1"

' Pictures that cannot be read answer not found; nothing is raised.
Dim text
Set text = fso.CreateTextFile(run & "image.text.png", True)
text.Write "not a picture"
text.Close
For Each c In Array(run & "image.missing.png", run, run & "image.text.png", "", "C:\vesk\VeskPlugin.dll", _
                    String(5000, "a") & ".png", run & "image.scene.png|*12345")
  Check "FindImage of " & Left(c, 60), plugin.FindImage(0, 0, 1919, 1079, c, 1.0, 0), "-1|-1"
  Check "FindImageAll of " & Left(c, 60), plugin.FindImageAll(0, 0, 1919, 1079, c, 1.0), "-1,-1"
Next

' The loop: one object, one file, changed between calls.
loopFile = run & "image.loop.png"
For i = 1 To 3
  fso.CopyFile button, loopFile, True
  Check "loop " & i & ", the button", plugin.FindImage(0, 0, 1919, 1079, loopFile, 1.0, 0), "600|400"
  fso.CopyFile run & "image.other.png", loopFile, True
  Check "loop " & i & ", another picture", plugin.FindImage(0, 0, 1919, 1079, loopFile, 1.0, 0), "-1|-1"
  fso.CopyFile mark, loopFile, True
  Check "loop " & i & ", the mark", plugin.FindImageAll(0, 0, 400, 400, loopFile, 1.0), "100,100|300,100|100,300|300,300"
Next
fso.DeleteFile loopFile
Check "loop, the file gone", plugin.FindImage(0, 0, 1919, 1079, loopFile, 1.0, 0), "-1|-1"

' Many calls of one picture in a loop: each answers the same.
For i = 1 To 200
  If plugin.FindImage(0, 0, 1919, 1079, button, 1.0, 0) <> "600|400" Then
    Check "call " & i & " of the loop", plugin.FindImage(0, 0, 1919, 1079, button, 1.0, 0), "600|400"
    Exit For
  End If
Next

If failures = 0 Then
  WScript.Echo "image: all checks passed"
Else
  WScript.Echo "image: " & failures & " failure(s)"
  WScript.Quit 1
End If
