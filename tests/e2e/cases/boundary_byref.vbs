' What VBScript passes that JScript does not: variables by reference
' (VT_BYREF) in every position, Empty, Null, Nothing, arrays, dates,
' currency and bytes, and out-values into variables that hold anything
' beforehand. Every call gives its in-band answer or one of the allowed
' automation errors (VBScript may report them under its own numbers); the
' out-values come back as Long and Double in their ranges; afterwards the
' object still finds the pixel that the scene puts on the screen.
Option Explicit

Const E_TYPEMISMATCH = &H80020005
Const E_OVERFLOW = &H8002000A
Const E_BADPARAMCOUNT = &H8002000E
Const INT_MIN = -2147483648
Const INT_MAX = 2147483647

Dim plugin, failures, calls
Set plugin = CreateObject("VeskPlugin.Color")
failures = 0
calls = 0

' The VBScript numbers under which it may report an automation error.
Function SameError(code, allowed)
  SameError = (code = allowed)
  If allowed = E_TYPEMISMATCH And code = 13 Then SameError = True
  If allowed = E_OVERFLOW And code = 6 Then SameError = True
  If allowed = E_BADPARAMCOUNT And code = 450 Then SameError = True
End Function

Sub Failed(what)
  WScript.Echo "FAIL " & what
  failures = failures + 1
End Sub

' Checks the outcome of the call just made (Err holds its error):
' `allowed` is an array of "ok" and/or error codes; `got` the result.
Sub Judge(name, what, got, resultType, allowed)
  Dim code, k, ok
  code = Err.Number
  Err.Clear
  calls = calls + 1
  ' (An index loop: wine's VBScript mislays its stack when a Sub is left
  ' from inside a For Each.)
  ok = False
  For k = 0 To UBound(allowed)
    If VarType(allowed(k)) = vbString Then
      If code = 0 And TypeName(got) = resultType Then ok = True
    ElseIf code <> 0 Then
      If SameError(code, allowed(k)) Then ok = True
    End If
  Next
  If ok Then Exit Sub
  If code <> 0 Then
    Failed name & " with " & what & ": error " & Hex(code)
  Else
    Failed name & " with " & what & ": gave a " & TypeName(got)
  End If
End Sub

' Hostile values for a position, as (label, value, allowed outcomes).
Dim emptyVar, nullVar, nothingVar, arr, dt, cur, byt, nulText, longText, i
nullVar = Null
Set nothingVar = Nothing
arr = Array(1, 2, 3)
dt = DateSerial(2001, 2, 3)
cur = CCur(922337203685477)
byt = CByte(255)
nulText = "0000FF" & Chr(0) & "zz"
longText = String(100000, "F")

' Every screen method with variables by reference in every position, then
' with one position given each kind of hostile value.
Dim x0, y0, x1, y1, color, feature, similar, direction, bw, bh, waitMs, style, r
x0 = 0 : y0 = 0 : x1 = 20 : y1 = 20 : color = "0000FF" : feature = "1|0|0000FF"
similar = 0.9 : direction = 0 : bw = 2 : bh = 2 : waitMs = -101 : style = 0

On Error Resume Next
r = plugin.FindColor(x0, y0, x1, y1, color, direction, similar) : Judge "FindColor", "variables", r, "String", Array("ok")
r = plugin.FindColorBlock(x0, y0, x1, y1, color, bw, bh, direction, similar) : Judge "FindColorBlock", "variables", r, "String", Array("ok")
r = plugin.CountColor(x0, y0, x1, y1, color, similar) : Judge "CountColor", "variables", r, "Long", Array("ok")
r = plugin.FindMultiColor(x0, y0, x1, y1, color, feature, similar) : Judge "FindMultiColor", "variables", r, "String", Array("ok")
r = plugin.FindMultiColorEx(x0, y0, x1, y1, color, feature, similar, direction) : Judge "FindMultiColorEx", "variables", r, "String", Array("ok")
r = plugin.FindShape(x0, y0, x1, y1, feature, similar) : Judge "FindShape", "variables", r, "String", Array("ok")
r = plugin.GetPixelColor(x0, y0, style) : Judge "GetPixelColor", "variables", r, "String", Array("ok")
r = plugin.CountBlockNum(x0, y0, x1, y1, color, similar) : Judge "CountBlockNum", "variables", r, "Long", Array("ok")
r = plugin.GetBlockRange(x0, y0, x1, y1, color, similar) : Judge "GetBlockRange", "variables", r, "String", Array("ok")
r = plugin.IsDisplayDead(x0, y0, x1, y1, waitMs) : Judge "IsDisplayDead", "variables", r, "Boolean", Array("ok")
r = plugin.GetRGB(x1, x1, x1) : Judge "GetRGB", "variables", r, "String", Array("ok")
r = plugin.Get_Plugin_Description(color) : Judge "Get_Plugin_Description", "a variable", r, "String", Array("ok")
r = plugin.Get_Plugin_Interpret_Template(color) : Judge "Get_Plugin_Interpret_Template", "a variable", r, "String", Array("ok")

' The variables kept their values: nothing but the out-values is written.
If x0 <> 0 Or x1 <> 20 Or color <> "0000FF" Or similar <> 0.9 Or waitMs <> -101 Then
  Failed "an in-parameter passed by reference was changed"
End If

Dim kinds, kind, label, value, intAllowed, textAllowed, floatAllowed
' (label, value, allowed for an integer, for a float, for a text)
kinds = Array( _
  Array("Empty", emptyVar, Array("ok"), Array("ok"), Array("ok")), _
  Array("Null", nullVar, Array(E_TYPEMISMATCH), Array(E_TYPEMISMATCH), Array(E_TYPEMISMATCH)), _
  Array("Nothing", nothingVar, Array(E_TYPEMISMATCH, "ok"), Array(E_TYPEMISMATCH, "ok"), Array(E_TYPEMISMATCH, "ok")), _
  Array("an array", arr, Array(E_TYPEMISMATCH), Array(E_TYPEMISMATCH), Array(E_TYPEMISMATCH)), _
  Array("a date", dt, Array("ok"), Array("ok"), Array("ok")), _
  Array("the largest currency", cur, Array(E_OVERFLOW, E_TYPEMISMATCH), Array("ok"), Array("ok")), _
  Array("a byte", byt, Array("ok"), Array("ok"), Array("ok")), _
  Array("a text with a NUL", nulText, Array(E_TYPEMISMATCH), Array(E_TYPEMISMATCH), Array("ok")), _
  Array("100,000 bytes", longText, Array(E_TYPEMISMATCH, E_OVERFLOW), Array(E_TYPEMISMATCH, E_OVERFLOW), Array("ok")))

For Each kind In kinds
  label = kind(0)
  If IsObject(kind(1)) Then
    Set value = kind(1)
  Else
    value = kind(1)
  End If
  intAllowed = kind(2) : floatAllowed = kind(3) : textAllowed = kind(4)
  ' A left edge, a color, a similarity: one of each kind per method.
  r = plugin.FindColor(value, 0, 20, 20, "0000FF", 0, 0.9) : Judge "FindColor", label & " as nLeft", r, "String", intAllowed
  r = plugin.FindColor(0, 0, 20, 20, value, 0, 0.9) : Judge "FindColor", label & " as the color", r, "String", textAllowed
  r = plugin.FindColor(0, 0, 20, 20, "0000FF", 0, value) : Judge "FindColor", label & " as the similarity", r, "String", floatAllowed
  r = plugin.FindColorBlock(0, 0, 20, 20, "0000FF", value, 2, 0, 0.9) : Judge "FindColorBlock", label & " as nWidth", r, "String", intAllowed
  r = plugin.CountColor(0, value, 20, 20, "0000FF", 0.9) : Judge "CountColor", label & " as nTop", r, "Long", intAllowed
  r = plugin.CountColor(0, 0, 20, 20, "0000FF", value) : Judge "CountColor", label & " as the similarity", r, "Long", floatAllowed
  r = plugin.FindMultiColor(0, 0, 20, 20, "0000FF", value, 0.9) : Judge "FindMultiColor", label & " as the feature string", r, "String", textAllowed
  r = plugin.FindMultiColorEx(0, 0, 20, 20, "0000FF", "1|0|0", 0.9, value) : Judge "FindMultiColorEx", label & " as the direction", r, "String", intAllowed
  r = plugin.FindShape(0, 0, value, 20, "1|0|1", 0.9) : Judge "FindShape", label & " as nRight", r, "String", intAllowed
  r = plugin.GetPixelColor(0, 0, value) : Judge "GetPixelColor", label & " as the mode", r, "String", intAllowed
  r = plugin.CountBlockNum(0, 0, 20, value, "0000FF", 0.9) : Judge "CountBlockNum", label & " as nBottom", r, "Long", intAllowed
  r = plugin.GetBlockRange(0, 0, 20, 20, value, 0.9) : Judge "GetBlockRange", label & " as the color", r, "String", textAllowed
  ' (A date as a wait is a watch of some 37 seconds: a long call, not a bad one.)
  If label <> "a date" Then
    r = plugin.IsDisplayDead(0, 0, 20, 20, value) : Judge "IsDisplayDead", label & " as the wait", r, "Boolean", intAllowed
  End If
  r = plugin.GetRGB(value, 0, 0) : Judge "GetRGB", label & " as R", r, "String", intAllowed
  r = plugin.Get_Plugin_Description(value) : Judge "Get_Plugin_Description", label, r, "String", textAllowed
  r = plugin.Get_Plugin_Interpret_Template(value) : Judge "Get_Plugin_Interpret_Template", label, r, "String", textAllowed
Next

'' The object itself, by reference, where a number, a float or a text goes:
' the runtime's coercion asks it for its value, which it does not have.
Dim self
Set self = plugin
r = plugin.GetRGB(self, 0, 0) : Judge "GetRGB", "the object itself as R", r, "String", Array(E_TYPEMISMATCH)
r = plugin.FindColor(0, 0, 20, 20, "0000FF", 0, self) : Judge "FindColor", "the object itself as the similarity", r, "String", Array(E_TYPEMISMATCH)
r = plugin.Get_Plugin_Description(self) : Judge "Get_Plugin_Description", "the object itself", r, "String", Array(E_TYPEMISMATCH)

' Out-values: whatever the variables held, they come back as Long (RGB) and
' Double (HSL) in their ranges, for the worst texts too.
Sub CheckOut(method, t, hold)
  Dim a, b, c, code, what
  On Error Resume Next
  a = hold : b = Array(1, 2) : c = "c"
  If method = "ColorToRGB" Then
    plugin.ColorToRGB t, a, b, c
  Else
    plugin.ColorToHSL t, a, b, c
  End If
  code = Err.Number
  Err.Clear
  On Error GoTo 0
  calls = calls + 1
  what = method & " with a text of " & Len(t) & " characters into a " & TypeName(hold)
  If code <> 0 Then
    Failed what & ": error " & Hex(code)
  ElseIf method = "ColorToRGB" Then
    If VarType(a) <> vbLong Or VarType(b) <> vbLong Or VarType(c) <> vbLong Then
      Failed what & ": out-values of types " & TypeName(a) & ", " & TypeName(b) & ", " & TypeName(c)
    ElseIf a < 0 Or a > 255 Or b < 0 Or b > 255 Or c < 0 Or c > 255 Then
      Failed what & ": out-values out of range"
    End If
  Else
    If VarType(a) <> vbDouble Or VarType(b) <> vbDouble Or VarType(c) <> vbDouble Then
      Failed what & ": out-values of types " & TypeName(a) & ", " & TypeName(b) & ", " & TypeName(c)
    ElseIf a < 0 Or a > 240 Or b < 0 Or b > 240 Or c < 0 Or c > 240 Or a <> Int(a) Or b <> Int(b) Or c <> Int(c) Then
      Failed what & ": out-values out of range"
    End If
  End If
End Sub

Dim texts, holders, ti, hi, a, b, c
Dim wideText
'' Bytes above 0x7F, one by one (wine's VBScript has no ChrW and takes no
' double-byte code in Chr): the GBK bytes of the two characters of "color".
wideText = Chr(209) & Chr(213) & Chr(201) & Chr(171)
Do While Len(wideText) > 0 And Len(wideText) < 100000
  wideText = wideText & wideText
Loop
texts = Array("0000FF", "", longText, nulText, "-1", "123456789", Chr(209) & Chr(213) & Chr(201) & Chr(171), Left(wideText, 100000))
holders = Array(Empty, Null, "text", 1.5)
On Error GoTo 0
For ti = 0 To UBound(texts)
  For hi = 0 To UBound(holders)
    CheckOut "ColorToRGB", texts(ti), holders(hi)
    CheckOut "ColorToHSL", texts(ti), holders(hi)
  Next
Next
On Error Resume Next

' The wrong number of arguments, with variables.
r = plugin.FindColor(x0, y0, x1, y1, color, direction) : Judge "FindColor", "6 arguments", r, "String", Array(E_BADPARAMCOUNT)
r = plugin.IsDisplayDead(x0, y0, x1, y1, waitMs, waitMs) : Judge "IsDisplayDead", "6 arguments", r, "Boolean", Array(E_BADPARAMCOUNT)
plugin.ColorToRGB color, a, b : Judge "ColorToRGB", "3 arguments", Empty, "Empty", Array(E_BADPARAMCOUNT)
On Error GoTo 0

' The process keeps working.
Sub Expect(what, got, want)
  If got <> want Then Failed "after the table, " & what & " gave " & got & ", expected " & want
End Sub
Expect "GetRGB(255, 0, 0)", plugin.GetRGB(255, 0, 0), "0000FF"
Dim rr, gg, bb
plugin.ColorToRGB "0000FF", rr, gg, bb
Expect "ColorToRGB(0000FF)", rr & "," & gg & "," & bb, "255,0,0"
Expect "FindColor of the scene's red square", plugin.FindColor(0, 0, 300, 300, "0000FF", 0, 1.0), "100|100"

WScript.Echo calls & " calls"
If failures = 0 Then
  WScript.Echo "PASS"
Else
  WScript.Echo "FAIL: " & failures & " failure(s)"
End If
WScript.Quit failures
