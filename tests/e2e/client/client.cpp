// The e2e automation client: what a late-bound client sees of VeskPlugin.dll.
//
//   vesk_e2e_client.exe DLL_PATH              the boundary checks
//   vesk_e2e_client.exe --bad-input DLL_PATH  hostile arguments to every method
//   vesk_e2e_client.exe --create              what creating Color by its ProgID
//                                             gives, as one line
//   vesk_e2e_client.exe --threads DLL_PATH    one object called from 8 threads
//   vesk_e2e_client.exe --display-change DLL_PATH
//                                             an object across a change of
//                                             resolution (on a virtual desktop)
//
// DLL_PATH is the registered DLL; the client creates Color by its ProgID and
// also loads the DLL itself to call its entry points. Every failed check
// prints a line starting with FAIL; the exit status is 1 when any failed.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <ocidl.h>

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "VeskPlugin.h"
#include "method_list.h"

namespace {

// The run's shared verdict: Fail adds to it, the last line of output prints it, and wmain turns
// any value above zero into exit status 1. It is a plain int without a lock, so code on worker
// threads must not call Fail; CallFromThread keeps its findings in its own ThreadRun and the main
// thread reports them after the threads have ended.
int g_failures = 0;

// Formats like printf and counts one failure. It neither throws nor exits, so a check carries on
// after it; a caller that cannot go on without the missing pointer or identifier has to return by
// itself.
void Fail(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::printf("FAIL ");
  std::vprintf(format, args);
  std::printf("\n");
  // Flushed at once so that the line is out even if a later call into the DLL takes the process
  // down.
  std::fflush(stdout);
  va_end(args);
  ++g_failures;
}

std::string Narrow(const wchar_t* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    }
    // The length is tested after each unit, so the cut comes once more than 60 characters are out.
    // The result is at most 69 long: 60, one six-character escape, and the dots. This keeps the
    // 100,000-character arguments to one readable line.
    if (out.size() > 60) {
      out += "...";
      break;
    }
  }
  return out;
}

// Stops at the first NUL, unlike the overload with a length. The null case matters for names that
// a failed type library call left unset.
std::string Narrow(const wchar_t* text) { return text ? Narrow(text, wcslen(text)) : "(null)"; }

// Gives the symbolic name of the codes these checks expect. The returned pointer belongs to this
// function or to the program's literals; callers print it and do not free it.
const char* HrName(HRESULT hr) {
  switch (hr) {
    case S_OK: return "S_OK";
    case S_FALSE: return "S_FALSE";
    case E_NOTIMPL: return "E_NOTIMPL";
    case E_NOINTERFACE: return "E_NOINTERFACE";
    case E_POINTER: return "E_POINTER";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case E_UNEXPECTED: return "E_UNEXPECTED";
    case DISP_E_UNKNOWNNAME: return "DISP_E_UNKNOWNNAME";
    case DISP_E_MEMBERNOTFOUND: return "DISP_E_MEMBERNOTFOUND";
    case DISP_E_BADPARAMCOUNT: return "DISP_E_BADPARAMCOUNT";
    case DISP_E_TYPEMISMATCH: return "DISP_E_TYPEMISMATCH";
    case DISP_E_NONAMEDARGS: return "DISP_E_NONAMEDARGS";
    case DISP_E_UNKNOWNINTERFACE: return "DISP_E_UNKNOWNINTERFACE";
    case DISP_E_BADINDEX: return "DISP_E_BADINDEX";
    case DISP_E_OVERFLOW: return "DISP_E_OVERFLOW";
    case CLASS_E_NOAGGREGATION: return "CLASS_E_NOAGGREGATION";
    case CLASS_E_CLASSNOTAVAILABLE: return "CLASS_E_CLASSNOTAVAILABLE";
    case REGDB_E_CLASSNOTREG: return "REGDB_E_CLASSNOTREG";
    case CO_E_CLASSSTRING: return "CO_E_CLASSSTRING";
    default: {
      // One buffer shared by every unlisted code: the next such call overwrites it, and two
      // unlisted codes in one message would print alike. ExpectHr may call HrName twice in one
      // message because the codes it is told to expect are all in the list above.
      static char buf[16];
      std::snprintf(buf, sizeof buf, "0x%08lX", static_cast<unsigned long>(hr));
      return buf;
    }
  }
}

// Compares the exact code and not just success or failure. The DllCanUnloadNow checks depend on
// this, since S_OK and S_FALSE are both success codes with opposite meanings.
void ExpectHr(HRESULT got, HRESULT expected, const std::string& what) {
  if (got != expected) Fail("%s: %s, expected %s", what.c_str(), HrName(got), HrName(expected));
}

// A VARIANT that owns its content.
class Var {
 public:
  // VT_EMPTY from the start, so the destructor's VariantClear finds a valid type even when nothing
  // was ever stored.
  Var() { VariantInit(&v); }
  ~Var() { VariantClear(&v); }
  // Takes over the raw bytes and then empties the source. Without the second step both destructors
  // would free the same BSTR or release the same object.
  Var(Var&& other) noexcept : v(other.v) { VariantInit(&other.v); }
  Var& operator=(Var&& other) noexcept {
    // On a move to itself, the clear below would free the content just before it is taken over.
    if (this != &other) {
      VariantClear(&v);
      v = other.v;
      VariantInit(&other.v);
    }
    return *this;
  }
  // A member-wise copy would leave two owners of one BSTR or one object reference, so a Var can
  // only be moved. This is also why argument lists are built with Args and push_back of moved
  // values.
  Var(const Var&) = delete;
  Var& operator=(const Var&) = delete;

  static Var I4(LONG value) { Var r; V_VT(&r.v) = VT_I4; V_I4(&r.v) = value; return r; }
  static Var R8(double value) { Var r; V_VT(&r.v) = VT_R8; V_R8(&r.v) = value; return r; }
  static Var R4(float value) { Var r; V_VT(&r.v) = VT_R4; V_R4(&r.v) = value; return r; }
  // VARIANT_TRUE is -1, not 1, so a true that is converted to a number arrives as -1.
  static Var Bool(bool value) {
    Var r; V_VT(&r.v) = VT_BOOL; V_BOOL(&r.v) = value ? VARIANT_TRUE : VARIANT_FALSE; return r;
  }
  static Var Null() { Var r; V_VT(&r.v) = VT_NULL; return r; }
  static Var Empty() { return Var(); }
  static Var Str(const std::wstring& text) {
    Var r;
    V_VT(&r.v) = VT_BSTR;
    // The length goes along, so NULs inside the text are kept and counted. An empty text still
    // gives an allocated BSTR of length 0, which is a different argument from NullStr.
    V_BSTR(&r.v) = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return r;
  }
  static Var Object(IDispatch* object) {
    Var r;
    V_VT(&r.v) = VT_DISPATCH;
    V_DISPATCH(&r.v) = object;
    // The destructor releases what the VARIANT holds, so the Var needs a reference of its own;
    // without it each use as an argument would take one from the caller.
    if (object != nullptr) object->AddRef();
    return r;
  }
  // Type VT_BSTR with a null pointer, which automation treats as the empty string. Code that reads
  // the pointer without a test fails on it, which Str(L"") would not show.
  static Var NullStr() { Var r; V_VT(&r.v) = VT_BSTR; V_BSTR(&r.v) = nullptr; return r; }
  // A reference to another VARIANT, as script engines pass their variables.
  static Var Ref(Var& target) {
    // Stores the address of the target's VARIANT. Clearing a by-reference VARIANT frees nothing
    // behind it, so the target stays the owner; it must outlive the reference and must not be
    // moved while the call runs.
    Var r; V_VT(&r.v) = VT_BYREF | VT_VARIANT; V_VARIANTREF(&r.v) = &target.v; return r;
  }
  // Borrows the caller's LONG in the same way: the address is kept, nothing is owned.
  static Var RefI4(LONG* target) {
    Var r; V_VT(&r.v) = VT_BYREF | VT_I4; V_I4REF(&r.v) = target; return r;
  }

  VARTYPE type() const { return V_VT(&v); }
  // Takes the length from the BSTR itself, so embedded NULs survive. A null BSTR and any other
  // type both give the empty text, so a caller that cares has to look at type() as well, as IsStr
  // does.
  std::wstring str() const {
    if (V_VT(&v) != VT_BSTR || V_BSTR(&v) == nullptr) return std::wstring();
    return std::wstring(V_BSTR(&v), SysStringLen(V_BSTR(&v)));
  }
  // Type and value as one text for messages, such as VT_BSTR(6) 0CAB12. The number in brackets is
  // the full length in UTF-16 units, which still tells long texts apart after Narrow has cut them.
  std::string Describe() const {
    char buf[64];
    switch (V_VT(&v)) {
      case VT_EMPTY: return "VT_EMPTY";
      case VT_NULL: return "VT_NULL";
      case VT_I4: std::snprintf(buf, sizeof buf, "VT_I4 %ld", static_cast<long>(V_I4(&v))); return buf;
      case VT_R8: std::snprintf(buf, sizeof buf, "VT_R8 %g", V_R8(&v)); return buf;
      case VT_R4: std::snprintf(buf, sizeof buf, "VT_R4 %g", static_cast<double>(V_R4(&v))); return buf;
      case VT_BOOL: return V_BOOL(&v) ? "VT_BOOL true" : "VT_BOOL false";
      case VT_BSTR: {
        const std::wstring s = str();
        std::snprintf(buf, sizeof buf, "VT_BSTR(%u) ", static_cast<unsigned>(s.size()));
        return buf + Narrow(s.data(), s.size());
      }
      default: std::snprintf(buf, sizeof buf, "vt 0x%X", V_VT(&v)); return buf;
    }
  }

  // Public so that checks can read the union and set up reference types the factories do not
  // cover. Whoever writes to it must keep the type tag and the content in step, because the
  // destructor frees by the tag.
  VARIANT v;
};

// This and the next two test the type together with the value: the right number in another VARIANT
// type is a failed check. The comparison of doubles is exact, with no tolerance.
bool IsI4(const Var& var, LONG value) { return var.type() == VT_I4 && V_I4(&var.v) == value; }
bool IsR8(const Var& var, double value) { return var.type() == VT_R8 && V_R8(&var.v) == value; }
bool IsStr(const Var& var, const std::wstring& value) { return var.type() == VT_BSTR && var.str() == value; }

// Ends the recursion of the template below, which peels off one argument at a time.
std::vector<Var> Args() { return {}; }
template <typename... Rest>
std::vector<Var> Args(Var first, Rest... rest) {
  // Built by moving each Var in turn, because the braces of an initializer list would copy their
  // elements and Var forbids copies. Args(a, b, c) puts a first and then appends the list made
  // from b and c, so call order is kept.
  std::vector<Var> out;
  out.push_back(std::move(first));
  std::vector<Var> tail = Args(std::move(rest)...);
  for (Var& t : tail) out.push_back(std::move(t));
  return out;
}

// What an ordinary method call passes. A check that wants one unusual thing changes that field and
// leaves the rest normal, so the error it gets can be put down to that field.
struct CallOptions {
  WORD flags = DISPATCH_METHOD;
  // When false, Invoke passes a null pVarResult, as a host does that throws the result away.
  bool wantResult = true;
  GUID riid = IID_NULL;
  // Must be 0 or 1: Invoke supplies an array with a single named identifier, and a larger count
  // would have the callee read past it.
  UINT namedArgs = 0;
};

// Invokes `id` with `args` in call order (rgvarg holds them last first).
HRESULT Invoke(IDispatch* object, DISPID id, std::vector<Var>& args, Var* result,
               UINT* argErr = nullptr, const CallOptions& options = CallOptions()) {
  // DISPPARAMS wants the last argument first, so GetRGB(18, 171, 12) travels as {12, 171, 18}, and
  // call position p of n sits in slot n - 1 - p. The copies are shallow and never cleared here;
  // `args` still owns the content and has to live through the call.
  std::vector<VARIANT> reversed;
  for (size_t i = args.size(); i-- > 0;) reversed.push_back(args[i].v);  // shallow
  // The identifier that automation uses for the new value of an assignment. It is sent for each
  // call with a named argument, whether or not the flags ask for an assignment.
  DISPID named[1] = {DISPID_PROPERTYPUT};
  DISPPARAMS params = {};
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  params.rgdispidNamedArgs = options.namedArgs ? named : nullptr;
  params.cNamedArgs = options.namedArgs;
  // A value no argument slot can have, so a callee that reports no position can be told from one
  // that reports slot 0.
  UINT err = 0xFFFFFFFFu;
  // Catches the result when the caller did not ask for it, and its destructor frees it. A null
  // `result` therefore does not mean a null pVarResult; only wantResult = false does that.
  Var dummy;
  Var* out = result != nullptr ? result : &dummy;
  const HRESULT hr = object->Invoke(id, options.riid, LOCALE_USER_DEFAULT, options.flags, &params,
                                    options.wantResult ? &out->v : nullptr, nullptr, &err);
  if (argErr != nullptr) *argErr = err;
  return hr;
}

// Looks up one name. Without hrOut the failure code is dropped and the returned identifier is
// whatever the object stored, so callers that cannot be sure of the name ask for the code too.
DISPID IdOf(IDispatch* object, const wchar_t* name, HRESULT* hrOut = nullptr) {
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  // A marker that none of the checks expects, so an object that leaves the identifier unwritten
  // gives a mismatch.
  DISPID id = 12345;
  const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (hrOut != nullptr) *hrOut = hr;
  return id;
}

// Calls a method by name; a name that does not resolve is a failed check.
HRESULT Call(IDispatch* object, const wchar_t* name, std::vector<Var> args, Var* result = nullptr) {
  // `args` was taken by value and is freed on return, so what a method writes is seen only through
  // references to Vars or variables that the caller keeps.
  HRESULT hr = S_OK;
  const DISPID id = IdOf(object, name, &hr);
  if (FAILED(hr)) {
    Fail("GetIDsOfNames(%s): %s", Narrow(name).c_str(), HrName(hr));
    return hr;
  }
  return Invoke(object, id, args, result);
}

// Goes through the registry, so it reaches the DLL that is registered and not necessarily the one
// named on the command line. The result carries one reference that the caller must release; null
// means that the failure has already been reported.
IDispatch* CreateColor() {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"VeskPlugin.Color", &clsid);
  if (FAILED(hr)) {
    Fail("CLSIDFromProgID(VeskPlugin.Color): %s", HrName(hr));
    return nullptr;
  }
  // Reported but not fatal: the object is still created from the class that the registry names, so
  // the later checks can run.
  if (!IsEqualCLSID(clsid, CLSID_Color)) Fail("the ProgID names another class");
  IDispatch* object = nullptr;
  // In-process only, so the pointer leads straight to the DLL's object in this process. The module
  // count and the calls from several threads rely on that.
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                        reinterpret_cast<void**>(&object));
  if (FAILED(hr) || object == nullptr) {
    Fail("CoCreateInstance(Color): %s", HrName(hr));
    return nullptr;
  }
  return object;
}

// ---------------------------------------------------------------------------
// Entry points, through the DLL's exports.

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using NoArgFn = HRESULT(WINAPI*)();

// The exports under test, looked up by wmain. A null field means the DLL lacks that export; wmain
// tests all three before it passes the struct on, and the checks call them without another look.
struct Exports {
  GetClassObjectFn getClassObject = nullptr;
  NoArgFn canUnloadNow = nullptr;
  NoArgFn registerServer = nullptr;
};

// An outer object for the aggregation request; never really used.
class DummyUnknown : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID, void** ppv) override { *ppv = nullptr; return E_NOINTERFACE; }
  // Fixed counts: the object lives on the stack of CheckEntryPoints, so no Release may ever delete
  // it.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
};

// Follows the module's count of reasons to stay loaded through DllCanUnloadNow. Each block must
// give back all it took, since the next one starts from S_OK, and the whole function has to run
// while the client holds no other object of the DLL. That is why wmain calls it before creating
// the object for the later checks.
void CheckEntryPoints(const Exports& dll) {
  std::printf("-- entry points\n");
  // A foreign class identifier: no class object, nothing handed out.
  const GUID foreign[] = {IID_IDispatch, DIID_IVeskPlugin, LIBID_VeskPlugin, GUID_NULL};
  for (const GUID& clsid : foreign) {
    // The out pointer starts as 1, so a callee that fails without clearing it is noticed. COM asks
    // for null there on failure, because callers may release whatever is not null. The same marker
    // is used for the refusals further down.
    void* object = reinterpret_cast<void*>(1);
    ExpectHr(dll.getClassObject(clsid, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE,
             "DllGetClassObject(foreign class)");
    if (object != nullptr) Fail("DllGetClassObject(foreign class) left an interface pointer");
  }

  ExpectHr(dll.canUnloadNow(), S_OK, "DllCanUnloadNow with no object and no lock");

  // The factory is held until the end of this function, while several checks below still expect
  // S_OK. Holding the class object alone must therefore not count as a reason to keep the module
  // loaded.
  IClassFactory* factory = nullptr;
  ExpectHr(dll.getClassObject(CLSID_Color, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
           S_OK, "DllGetClassObject(Color, IClassFactory)");
  if (factory == nullptr) return;
  {
    IUnknown* unknown = nullptr;
    ExpectHr(dll.getClassObject(CLSID_Color, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK,
             "DllGetClassObject(Color, IUnknown)");
    if (unknown != nullptr) unknown->Release();
    void* none = reinterpret_cast<void*>(1);
    // IDispatch belongs to the objects that the factory makes, not to the class object itself, so
    // here it has to be refused.
    ExpectHr(dll.getClassObject(CLSID_Color, IID_IDispatch, &none), E_NOINTERFACE,
             "DllGetClassObject(Color, IDispatch)");
  }

  // Aggregation is refused and creates nothing.
  DummyUnknown outer;
  void* object = reinterpret_cast<void*>(1);
  // Asks for IID_IUnknown, the one interface an aggregating caller may request, so the refusal can
  // only be about the outer object.
  ExpectHr(factory->CreateInstance(&outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION,
           "CreateInstance with an outer object");
  if (object != nullptr) Fail("CreateInstance with an outer object left a pointer");
  ExpectHr(dll.canUnloadNow(), S_OK, "DllCanUnloadNow after a refused creation");

  // An interface the object does not answer: the new object goes again.
  object = reinterpret_cast<void*>(1);
  // The interface is described in the type library, yet the object does not answer it. An object
  // made before its interface was refused has to be destroyed again, and the check after this one
  // sees whether a count was left behind.
  ExpectHr(factory->CreateInstance(nullptr, DIID_IVeskPluginStandard, &object), E_NOINTERFACE,
           "CreateInstance(IVeskPluginStandard)");
  if (object != nullptr) Fail("CreateInstance(IVeskPluginStandard) left a pointer");
  ExpectHr(dll.canUnloadNow(), S_OK, "DllCanUnloadNow after a creation for a refused interface");

  // A living object keeps the module; two objects, released one by one.
  IDispatch* first = nullptr;
  IDispatch* second = nullptr;
  ExpectHr(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&first)), S_OK,
           "CreateInstance(IDispatch)");
  ExpectHr(factory->CreateInstance(nullptr, DIID_IVeskPlugin, reinterpret_cast<void**>(&second)),
           S_OK, "CreateInstance(IVeskPlugin)");
  ExpectHr(dll.canUnloadNow(), S_FALSE, "DllCanUnloadNow with two objects alive");
  if (first != nullptr) {
    // An extra reference taken and given back must leave the module's count alone: the module
    // counts objects, and this object still has its first reference.
    first->AddRef();
    first->Release();
    ExpectHr(dll.canUnloadNow(), S_FALSE, "DllCanUnloadNow after AddRef and Release");
    first->Release();
  }
  // One of two objects is gone. A module that kept a flag instead of a count would already answer
  // S_OK here.
  ExpectHr(dll.canUnloadNow(), S_FALSE, "DllCanUnloadNow with one object alive");
  if (second != nullptr) second->Release();
  ExpectHr(dll.canUnloadNow(), S_OK, "DllCanUnloadNow after the last release");

  // A client's lock counts like an object.
  ExpectHr(factory->LockServer(TRUE), S_OK, "LockServer(TRUE)");
  ExpectHr(dll.canUnloadNow(), S_FALSE, "DllCanUnloadNow with a server lock");
  // Locks add up. After TRUE, TRUE and FALSE one is left and the module must stay; the second
  // FALSE frees it.
  ExpectHr(factory->LockServer(TRUE), S_OK, "LockServer(TRUE) again");
  ExpectHr(factory->LockServer(FALSE), S_OK, "LockServer(FALSE)");
  ExpectHr(dll.canUnloadNow(), S_FALSE, "DllCanUnloadNow with one of two locks left");
  ExpectHr(factory->LockServer(FALSE), S_OK, "LockServer(FALSE) again");
  ExpectHr(dll.canUnloadNow(), S_OK, "DllCanUnloadNow after the locks are gone");

  // The object made by the runtime from the ProgID lives in the same module.
  IDispatch* created = CreateColor();
  if (created != nullptr) {
    // The exported function belongs to the module loaded by path, so it can only see this object
    // if the runtime resolved the ProgID to that same module. A registration that points to
    // another file shows up here.
    ExpectHr(dll.canUnloadNow(), S_FALSE, "DllCanUnloadNow with a CoCreateInstance object alive");
    created->Release();
    ExpectHr(dll.canUnloadNow(), S_OK, "DllCanUnloadNow after releasing it");
  }
  factory->Release();
}

// The machine a module is built for, from its PE header.
WORD MachineOf(HMODULE module) {
  // A module handle is the address at which the image is mapped. The DOS header there holds the
  // offset of the NT headers, and their file header is laid out alike for 32-bit and 64-bit
  // images, so the field is read correctly in both cases.
  const BYTE* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return nt->FileHeader.Machine;
}

// The DLL loaded into this process is built for the process's own machine,
// which is the one this client was built for: a 64-bit client checks the
// 64-bit DLL in a 64-bit process.
void CheckMachine(HMODULE module) {
  std::printf("-- machine\n");
#if defined(_WIN64)
  const WORD expected = IMAGE_FILE_MACHINE_AMD64;
#else
  const WORD expected = IMAGE_FILE_MACHINE_I386;
#endif
  // A null name gives the handle of the running program itself, so the client and the DLL are
  // measured in the same way.
  const WORD process = MachineOf(GetModuleHandleW(nullptr));
  const WORD dll = MachineOf(module);
  std::printf("note: process machine 0x%04X, DLL machine 0x%04X\n", process, dll);
  if (process != expected) Fail("the client runs as machine 0x%04X, expected 0x%04X", process, expected);
  if (dll != expected) Fail("the DLL is built for machine 0x%04X, expected 0x%04X", dll, expected);
}

// ---------------------------------------------------------------------------
// Registration.

struct RegValue {
  // Stays false both when the key is missing and when the key exists without this value, so a
  // caller cannot tell the two apart.
  bool present = false;
  DWORD type = 0;
  std::string data;  // bytes as stored, terminator included
};

// Reads one value under HKEY_CLASSES_ROOT; a null name means the key's default value. Nothing is
// reported here, a failure just leaves `present` false, because the snapshot taken before
// registration may lack entries.
RegValue ReadValue(const std::string& key, const char* name) {
  RegValue out;
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) {
    return out;
  }
  char buf[8192];
  // Capacity on the way in, stored bytes on the way out. A value above 8192 bytes makes the query
  // fail and counts as not present.
  DWORD size = sizeof buf;
  if (RegQueryValueExA(handle, name, nullptr, &out.type, reinterpret_cast<BYTE*>(buf), &size) ==
      ERROR_SUCCESS) {
    out.present = true;
    out.data.assign(buf, size);
  }
  RegCloseKey(handle);
  return out;
}

// Drops the terminators so that the text can be compared and printed. This hides whether a
// terminator was stored at all, which is why the ThreadingModel check looks at the raw data.
std::string AsText(const RegValue& v) {
  std::string s = v.data;
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

// The braced form is 38 characters long, below the point where Narrow cuts, so the result is
// complete and can be built into registry keys. StringFromCLSID allocates its text, and the caller
// has to return it with CoTaskMemFree.
std::string ClsidText() {
  LPOLESTR wide = nullptr;
  StringFromCLSID(CLSID_Color, &wide);
  std::string out = Narrow(wide);
  CoTaskMemFree(wide);
  return out;
}

// Label and value pairs in the fixed order of ReadRegistration. CheckRegistration pairs snapshots
// with each other and with its expected texts by index.
struct RegSnapshot {
  std::vector<std::pair<std::string, RegValue>> values;
};

RegSnapshot ReadRegistration() {
  const std::string clsid = ClsidText();
  const std::string cls = "CLSID\\" + clsid;
  RegSnapshot snap;
  // Key and value name, where null stands for the default value. The order is part of the
  // contract: CheckRegistration lists its expected texts in the same order and takes the last
  // entry to be ThreadingModel.
  const std::pair<std::string, const char*> where[] = {
      {"VeskPlugin.Color", nullptr},
      {"VeskPlugin.Color\\CLSID", nullptr},
      {cls, nullptr},
      {cls + "\\ProgID", nullptr},
      {cls + "\\InprocServer32", nullptr},
      {cls + "\\InprocServer32", "ThreadingModel"},
  };
  for (const auto& w : where) {
    // The label is the key, plus the value's name if it has one, so two values of one key stay
    // distinct in messages.
    snap.values.push_back({w.first + (w.second ? std::string(" : ") + w.second : std::string()),
                           ReadValue(w.first, w.second)});
  }
  return snap;
}

// Takes three snapshots: as found, after one registration and after a second. The second must
// change nothing, and the first must reproduce what was there before. The check really writes to
// the registry of the machine it runs on.
void CheckRegistration(const Exports& dll, HMODULE module) {
  std::printf("-- registration\n");
  const RegSnapshot before = ReadRegistration();
  ExpectHr(dll.registerServer(), S_OK, "DllRegisterServer");
  const RegSnapshot once = ReadRegistration();
  ExpectHr(dll.registerServer(), S_OK, "DllRegisterServer a second time");
  const RegSnapshot twice = ReadRegistration();

  // The path from which the loaded module came; InprocServer32 must name this file.
  char modulePath[MAX_PATH] = {};
  GetModuleFileNameA(module, modulePath, sizeof modulePath);
  const std::string clsid = ClsidText();
  // 36 characters of digits and hyphens plus two braces. Another length would mean that the key
  // names built from it are wrong as well.
  if (clsid.size() != 38) Fail("class identifier text %s is not 38 characters", clsid.c_str());

  // What each entry must hold after registration.
  const std::string expected[] = {"", clsid, "", "VeskPlugin.Color", modulePath, "Apartment"};
  // Index i means the same entry in `once`, `twice`, `before` and `expected`. An entry without an
  // expected text may hold any text but must not be blank.
  for (size_t i = 0; i < once.values.size(); ++i) {
    const std::string& where = once.values[i].first;
    const RegValue& v = once.values[i].second;
    if (!v.present) {
      Fail("registry %s is missing", where.c_str());
      continue;
    }
    if (v.type != REG_SZ) Fail("registry %s has type %lu, not REG_SZ", where.c_str(), v.type);
    // Compared without regard to case, since file paths and the hex digits of a class identifier
    // mean the same in either case.
    if (!expected[i].empty() && lstrcmpiA(AsText(v).c_str(), expected[i].c_str()) != 0) {
      Fail("registry %s = \"%s\", expected \"%s\"", where.c_str(), AsText(v).c_str(),
           expected[i].c_str());
    }
    if (expected[i].empty() && AsText(v).empty()) Fail("registry %s has an empty type name", where.c_str());
    const RegValue& again = twice.values[i].second;
    // Compares the stored bytes rather than the text, so even a changed terminator counts as a
    // change.
    if (again.present != v.present || again.type != v.type || again.data != v.data) {
      Fail("registry %s changed on the second registration", where.c_str());
    }
    // regsvr32 registered the same DLL before this run.
    const RegValue& first = before.values[i].second;
    if (first.present != v.present || first.data != v.data) {
      Fail("registry %s after DllRegisterServer differs from regsvr32's", where.c_str());
    }
  }
  // The last entry that ReadRegistration lists, so a new entry has to go in before it.
  const RegValue model = once.values.back().second;
  // Nine letters and the NUL make ten bytes. The explicit length keeps the NUL in the std::string;
  // built from the literal alone it would end at nine and the comparison would miss a terminator
  // that was not stored.
  if (model.data != std::string("Apartment", 10)) {
    Fail("ThreadingModel holds %u bytes, expected the 10 bytes of \"Apartment\" and its NUL",
         static_cast<unsigned>(model.data.size()));
  }
}

// ---------------------------------------------------------------------------
// The type library embedded in the DLL.

struct TypeLibMethod {
  const wchar_t* name;
  // The identifier inside the type library's interface, which differs from the one the object
  // answers to: ColorToRGB is 1 here and 3 in CheckNames.
  MEMBERID id;
  std::string params;  // S BSTR, L long, F float, V VARIANT*
  char result;         // S BSTR, L long, B VARIANT_BOOL, - void
  // One name for each letter of `params`, in the same order; CheckDispInterface indexes both
  // together.
  std::vector<const wchar_t*> paramNames;
};

// The members that the method table gives the interface `label`.
std::vector<TypeLibMethod> TableMembers(const char* label) {
  // Translates the rows of the method table into the letters used for the library: i to L, f to F,
  // t to S, and any other kind to V. A method that takes a text and three out-values thus becomes
  // SVVV. The names are borrowed pointers into the table.
  std::vector<TypeLibMethod> members;
  for (const VeskMethodRow& row : kVeskMethods) {
    if (std::strcmp(row.interfaceName, label) != 0) continue;
    TypeLibMethod m{row.name, row.interfaceId, "", row.result, {}};
    for (size_t k = 0; row.kinds[k] != '\0'; ++k) {
      const char kind = row.kinds[k];
      m.params.push_back(kind == 'i' ? 'L' : kind == 'f' ? 'F' : kind == 't' ? 'S' : 'V');
      m.paramNames.push_back(row.paramNames[k]);
    }
    members.push_back(m);
  }
  return members;
}

// The members of the two interfaces that scripts know, written out: the
// method table (TableMembers) must give the library these and may add more.
const TypeLibMethod kPluginMethods[] = {
    {L"ColorToRGB", 1, "SVVV", '-', {L"rgb", L"R", L"G", L"B"}},
    {L"GetRGB", 2, "LLL", 'S', {L"R", L"G", L"B"}},
    {L"ColorToHSL", 3, "SVVV", '-', {L"rgb", L"H", L"S", L"L"}},
    {L"CountColor", 4, "LLLLSF", 'L', {L"iLeft", L"iTop", L"iRight", L"iBottom", L"strColor", L"Similar"}},
    {L"FindMultiColor", 5, "LLLLSSF", 'S',
     {L"iLeft", L"iTop", L"iRight", L"iBottom", L"strColor", L"cmpColor", L"Similar"}},
    {L"FindMultiColorEx", 6, "LLLLSSFL", 'S',
     {L"iLeft", L"iTop", L"iRight", L"iBottom", L"strColor", L"cmpColor", L"Similar", L"iType"}},
    {L"FindShape", 7, "LLLLSF", 'S', {L"iLeft", L"iTop", L"iRight", L"iBottom", L"cmpColor", L"Similar"}},
    {L"GetPixelColor", 8, "LLL", 'S', {L"x", L"y", L"iStyle"}},
    {L"FindColor", 9, "LLLLSLF", 'S',
     {L"nLeft", L"nTop", L"nRight", L"nBottom", L"ptszColor", L"nDirect", L"fSimilarity"}},
    {L"FindColorBlock", 10, "LLLLSLLLF", 'S',
     {L"nLeft", L"nTop", L"nRight", L"nBottom", L"ptszColor", L"nWidth", L"nHeight", L"nDirect",
      L"fSimilarity"}},
    {L"CountBlockNum", 11, "LLLLSF", 'L',
     {L"nLeft", L"nTop", L"nRight", L"nBottom", L"ptszColor", L"fSimilarity"}},
    {L"GetBlockRange", 12, "LLLLSF", 'S',
     {L"nLeft", L"nTop", L"nRight", L"nBottom", L"ptszColor", L"fSimilarity"}},
    {L"IsDisplayDead", 13, "LLLLL", 'B', {L"nLeft", L"nTop", L"nRight", L"nBottom", L"nWaitTime"}},
};

// Identifiers start again at 1 in this interface. It can be checked only through the type library,
// because the object itself refuses the interface.
const TypeLibMethod kStandardMethods[] = {
    {L"Get_Plugin_Description", 1, "S", 'S', {L"bstrItemName"}},
    {L"Get_Plugin_Interpret_Template", 2, "S", 'S', {L"bstrItemName"}},
};

// Maps a library type to the letters of TypeLibMethod. A pointer is V only if it leads to a
// VARIANT, and anything unforeseen becomes a question mark, which equals no expected letter and so
// is reported as a mismatch.
char TypeLetter(const TYPEDESC& t) {
  switch (t.vt) {
    case VT_BSTR: return 'S';
    case VT_I4: return 'L';
    case VT_R4: return 'F';
    case VT_BOOL: return 'B';
    case VT_VOID: return '-';
    case VT_PTR: return t.lptdesc && t.lptdesc->vt == VT_VARIANT ? 'V' : '?';
    default: return '?';
  }
}

// Checks one dispinterface against two sources at once: the method table, which must match it in
// number, and the short list written out above, whose length N is taken from the array. The table
// may grow beyond that list but may not fall short of it.
template <size_t N>
void CheckDispInterface(ITypeLib* lib, const GUID& iid, const char* label,
                        const TypeLibMethod (&known)[N]) {
  ITypeInfo* info = nullptr;
  HRESULT hr = lib->GetTypeInfoOfGuid(iid, &info);
  if (FAILED(hr) || info == nullptr) {
    Fail("type library has no %s: %s", label, HrName(hr));
    return;
  }
  std::vector<TypeLibMethod> methods = TableMembers(label);
  // Taken before the written-out list is appended, because the library's function count must equal
  // the table's rows alone.
  const size_t listed = methods.size();
  if (listed < N) Fail("the method table gives %s %u methods, fewer than %u", label, unsigned(listed), unsigned(N));
  TYPEATTR* attr = nullptr;
  if (SUCCEEDED(info->GetTypeAttr(&attr))) {
    if (attr->typekind != TKIND_DISPATCH) Fail("%s is not a dispinterface", label);
    if (attr->cFuncs != listed) Fail("%s has %u methods, expected %u", label, attr->cFuncs, unsigned(listed));
    info->ReleaseTypeAttr(attr);
  }
  // Members that scripts know are now examined twice, once as the table gives them and once as
  // written out. If the table and the library changed together, the second pass would still
  // notice.
  methods.insert(methods.end(), std::begin(known), std::end(known));
  for (const TypeLibMethod& m : methods) {
    const std::string name = std::string(label) + "." + Narrow(m.name);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(m.name)};
    MEMBERID id = -1;
    hr = info->GetIDsOfNames(names, 1, &id);
    if (FAILED(hr) || id != m.id) {
      Fail("%s: id %ld (%s), expected %ld", name.c_str(), id, HrName(hr), m.id);
      // Without the right identifier there is no description to look for, so the rest would only
      // repeat the same failure.
      continue;
    }
    // The description of that member: parameter types, result, names.
    bool found = false;
    // Searches by identifier because the order of functions in the library is not assumed.
    // GetFuncDesc fails past the last function and ends the search; the bound merely stops the
    // loop if that failure does not come.
    for (UINT index = 0; index < listed + 8 && !found; ++index) {
      FUNCDESC* f = nullptr;
      if (FAILED(info->GetFuncDesc(index, &f))) break;
      if (f->memid == m.id) {
        found = true;
        std::string params;
        for (SHORT p = 0; p < f->cParams; ++p) params.push_back(TypeLetter(f->lprgelemdescParam[p].tdesc));
        if (params != m.params) Fail("%s parameters %s, expected %s", name.c_str(), params.c_str(), m.params.c_str());
        const char result = TypeLetter(f->elemdescFunc.tdesc);
        if (result != m.result) Fail("%s result %c, expected %c", name.c_str(), result, m.result);
        if (f->funckind != FUNC_DISPATCH) Fail("%s is not a dispatch member", name.c_str());
        // GetNames returns the member's own name first and its parameters after it, hence the 1 +
        // in the comparison. Twelve slots leave room for eleven parameters; the longest
        // written-out method, FindColorBlock, has nine.
        BSTR got[12] = {};
        UINT count = 0;
        info->GetNames(m.id, got, 12, &count);
        if (count != 1 + m.params.size()) {
          Fail("%s has %u names, expected %u", name.c_str(), count, unsigned(1 + m.params.size()));
        }
        // Starts at 1 to skip the member's name. The second bound protects paramNames, which would
        // be overrun if the library reported more names than expected.
        for (UINT k = 1; k < count && k <= m.params.size(); ++k) {
          if (got[k] == nullptr || m.paramNames[k - 1] == nullptr || wcscmp(got[k], m.paramNames[k - 1]) != 0) {
            Fail("%s parameter %u is named %s, expected %s", name.c_str(), k, Narrow(got[k]).c_str(),
                 Narrow(m.paramNames[k - 1]).c_str());
          }
        }
        // The caller owns each BSTR that GetNames hands out.
        for (UINT k = 0; k < count; ++k) SysFreeString(got[k]);
      }
      info->ReleaseFuncDesc(f);
    }
    if (!found) Fail("%s: no function description with id %ld", name.c_str(), m.id);
  }
  info->Release();
}

// The handle serves the resource lookup and the path serves the load. Neither goes through the
// registry, so what is judged is the library inside this very file.
void CheckTypeLibrary(const wchar_t* dllPath, HMODULE module) {
  std::printf("-- type library\n");
  // The resource: TYPELIB 1 in Chinese (PRC), 2052.
  if (FindResourceExW(module, L"TYPELIB", MAKEINTRESOURCEW(1), MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)) == nullptr) {
    Fail("no resource TYPELIB 1 in language 2052");
  }
  ITypeLib* lib = nullptr;
  // REGKIND_NONE loads the library without registering it, so the check leaves the registry as it
  // was.
  HRESULT hr = LoadTypeLibEx(dllPath, REGKIND_NONE, &lib);
  if (FAILED(hr) || lib == nullptr) {
    Fail("LoadTypeLibEx(%s): %s", Narrow(dllPath).c_str(), HrName(hr));
    return;
  }
  TLIBATTR* attr = nullptr;
  if (SUCCEEDED(lib->GetLibAttr(&attr))) {
    if (!IsEqualGUID(attr->guid, LIBID_VeskPlugin)) Fail("library GUID differs from LIBID_VeskPlugin");
    if (attr->wMajorVerNum != 1 || attr->wMinorVerNum != 0) {
      Fail("library version %u.%u, expected 1.0", attr->wMajorVerNum, attr->wMinorVerNum);
    }
    // Each DLL carries the type library of its own bitness.
#if defined(_WIN64)
    const SYSKIND expectedKind = SYS_WIN64;
#else
    const SYSKIND expectedKind = SYS_WIN32;
#endif
    if (attr->syskind != expectedKind) {
      Fail("library system kind %d, expected %d", static_cast<int>(attr->syskind),
           static_cast<int>(expectedKind));
    }
    lib->ReleaseTLibAttr(attr);
  }
  BSTR libName = nullptr;
  // Index -1 asks about the library itself instead of one of its types.
  if (SUCCEEDED(lib->GetDocumentation(-1, &libName, nullptr, nullptr, nullptr))) {
    if (libName == nullptr || wcscmp(libName, L"VeskPlugin") != 0) Fail("library name %s", Narrow(libName).c_str());
    SysFreeString(libName);
  }
  CheckDispInterface(lib, DIID_IVeskPlugin, "IVeskPlugin", kPluginMethods);
  CheckDispInterface(lib, DIID_IVeskPluginStandard, "IVeskPluginStandard", kStandardMethods);

  // The class: creatable, IVeskPlugin its default, IVeskPluginStandard beside it.
  ITypeInfo* cls = nullptr;
  if (FAILED(lib->GetTypeInfoOfGuid(CLSID_Color, &cls)) || cls == nullptr) {
    Fail("type library has no class Color");
  } else {
    TYPEATTR* ca = nullptr;
    if (SUCCEEDED(cls->GetTypeAttr(&ca))) {
      if (ca->typekind != TKIND_COCLASS) Fail("Color is not a coclass");
      if (!(ca->wTypeFlags & TYPEFLAG_FCANCREATE)) Fail("Color is not creatable");
      if (ca->cImplTypes != 2) Fail("Color implements %u interfaces, expected 2", ca->cImplTypes);
      // An implemented interface is reached in two steps, a reference handle and then its type
      // information, while the default mark is a flag on the relation and not on the interface.
      // Together with the count of two above, this allows exactly the two known interfaces, with
      // IVeskPlugin as the default.
      for (UINT i = 0; i < ca->cImplTypes; ++i) {
        HREFTYPE ref = 0;
        ITypeInfo* impl = nullptr;
        INT flags = 0;
        cls->GetImplTypeFlags(i, &flags);
        if (SUCCEEDED(cls->GetRefTypeOfImplType(i, &ref)) && SUCCEEDED(cls->GetRefTypeInfo(ref, &impl))) {
          TYPEATTR* ia = nullptr;
          if (SUCCEEDED(impl->GetTypeAttr(&ia))) {
            const bool isDefault = (flags & IMPLTYPEFLAG_FDEFAULT) != 0;
            if (IsEqualGUID(ia->guid, DIID_IVeskPlugin) && !isDefault) Fail("IVeskPlugin is not Color's default");
            if (IsEqualGUID(ia->guid, DIID_IVeskPluginStandard) && isDefault) Fail("IVeskPluginStandard is the default");
            if (!IsEqualGUID(ia->guid, DIID_IVeskPlugin) && !IsEqualGUID(ia->guid, DIID_IVeskPluginStandard)) {
              Fail("Color implements an unexpected interface");
            }
            impl->ReleaseTypeAttr(ia);
          }
          impl->Release();
        }
      }
      // Attributes go back to the type information that gave them, so this has to come before its
      // Release.
      cls->ReleaseTypeAttr(ca);
    }
    cls->Release();
  }
  lib->Release();
}

// ---------------------------------------------------------------------------
// The object's interfaces and names.

void CheckInterfaces(IDispatch* object) {
  std::printf("-- QueryInterface\n");
  IUnknown* unknown = nullptr;
  IDispatch* dispatch = nullptr;
  IDispatch* plugin = nullptr;
  ExpectHr(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK, "QI(IUnknown)");
  ExpectHr(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK, "QI(IDispatch)");
  ExpectHr(object->QueryInterface(DIID_IVeskPlugin, reinterpret_cast<void**>(&plugin)), S_OK, "QI(IVeskPlugin)");
  // COM requires the same IUnknown pointer for one object each time; this check goes further and
  // wants all three interfaces to be one pointer. Late binding through IDispatch and through
  // IVeskPlugin then reaches the same table of functions.
  if (unknown != static_cast<IUnknown*>(object) || dispatch != object || plugin != object) {
    Fail("IUnknown, IDispatch and IVeskPlugin are not the same pointer");
  }
  if (unknown) unknown->Release();
  if (dispatch) dispatch->Release();
  if (plugin) plugin->Release();

  // Interfaces the object must not claim. The first is described in the type library but not
  // offered here, and the last is a class identifier used where an interface identifier belongs.
  const std::pair<const GUID*, const char*> refused[] = {
      {&DIID_IVeskPluginStandard, "IVeskPluginStandard"},
      {&IID_IClassFactory, "IClassFactory"},
      {&IID_IMarshal, "IMarshal"},
      {&IID_IProvideClassInfo, "IProvideClassInfo"},
      {&CLSID_Color, "the class identifier"},
  };
  for (const auto& r : refused) {
    void* p = reinterpret_cast<void*>(1);
    ExpectHr(object->QueryInterface(*r.first, &p), E_NOINTERFACE, std::string("QI(") + r.second + ")");
    if (p != nullptr) Fail("QI(%s) left a pointer", r.second);
  }
  ExpectHr(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER, "QI with a null out pointer");

  // No type information is offered: its identifiers are not the object's.
  UINT count = 99;
  ExpectHr(object->GetTypeInfoCount(&count), S_OK, "GetTypeInfoCount");
  if (count != 0) Fail("GetTypeInfoCount gives %u, expected 0", count);
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
  ExpectHr(object->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), DISP_E_BADINDEX, "GetTypeInfo(0)");
  if (info != nullptr) Fail("GetTypeInfo left a pointer");
}

void CheckNames(IDispatch* object) {
  std::printf("-- GetIDsOfNames\n");
  // The identifiers that scripts know, in several letter cases; then every
  // name of the method table.
  const std::pair<const wchar_t*, DISPID> known[] = {
      {L"Get_Plugin_Description", 1}, {L"get_plugin_interpret_template", 2}, {L"ColorToRGB", 3},
      {L"GETRGB", 4}, {L"ColorToHsl", 5}, {L"countcolor", 6}, {L"FindMutiColor", 7},
      {L"FindMultiColor", 8}, {L"FINDMUTICOLOREX", 9}, {L"FindMultiColorEx", 10},
      {L"findShape", 11}, {L"GetPixelColor", 12}, {L"FindColor", 13}, {L"findcolor", 13},
      {L"FINDCOLOR", 13}, {L"FindColorBlock", 14}, {L"CountBlockNum", 15},
      {L"GetBlockRange", 16}, {L"IsDisplayDead", 17}, {L"isdisplaydead", 17},
  };
  // The written-out list holds the identifiers fixed, while the table rows check that each listed
  // name resolves. With the table alone, reordered identifiers would still agree with themselves.
  // FindMutiColor and FindMultiColor are separate entries with separate identifiers, 7 and 8.
  std::vector<std::pair<const wchar_t*, DISPID>> names(std::begin(known), std::end(known));
  for (const VeskMethodRow& row : kVeskMethods) names.push_back({row.name, row.id});
  for (const auto& k : names) {
    HRESULT hr = S_OK;
    const DISPID id = IdOf(object, k.first, &hr);
    if (hr != S_OK || id != k.second) {
      Fail("GetIDsOfNames(%s) = %ld (%s), expected %ld", Narrow(k.first).c_str(), id, HrName(hr), k.second);
    }
  }
  // Near misses: one letter more or less, a leading space, and characters that a loose comparison
  // might fold away, such as the full-width C, the dotless i and the no-break space. Matching may
  // ignore the case of letters but nothing else.
  const wchar_t* unknown[] = {
      L"NoSuchMethod", L"", L"ColorToRGBx", L"ColorToRG", L" ColorToRGB", L"Color_To_RGB",
      L"FindMultiColorEX2", L"\xFF23olorToRGB" /* full-width C */, L"ColorToRGB\x0131",
      L"Get_Plugin_Description\x00A0",
  };
  for (const wchar_t* name : unknown) {
    HRESULT hr = S_OK;
    const DISPID id = IdOf(object, name, &hr);
    // Both halves count: the error code for callers that test it, and DISPID_UNKNOWN in the slot
    // for callers that look only at the identifier.
    if (hr != DISP_E_UNKNOWNNAME || id != DISPID_UNKNOWN) {
      Fail("GetIDsOfNames(%s) = %ld (%s), expected DISPID_UNKNOWN (DISP_E_UNKNOWNNAME)",
           Narrow(name).c_str(), id, HrName(hr));
    }
  }
  // Parameter names are not known: the method keeps its identifier, the
  // parameter gets DISPID_UNKNOWN and the request reports the unknown name.
  {
    LPOLESTR names[3] = {const_cast<LPOLESTR>(L"colortorgb"), const_cast<LPOLESTR>(L"rgb"),
                         const_cast<LPOLESTR>(L"R")};
    DISPID ids[3] = {0, 0, 0};
    const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 3, LOCALE_USER_DEFAULT, ids);
    if (hr != DISP_E_UNKNOWNNAME || ids[0] != 3 || ids[1] != DISPID_UNKNOWN || ids[2] != DISPID_UNKNOWN) {
      Fail("GetIDsOfNames(colortorgb, rgb, R) = %s {%ld, %ld, %ld}, expected DISP_E_UNKNOWNNAME {3, -1, -1}",
           HrName(hr), ids[0], ids[1], ids[2]);
    }
  }
  {
    LPOLESTR names[1] = {const_cast<LPOLESTR>(L"GetRGB")};
    DISPID id = 0;
    // The riid parameter is reserved and must be IID_NULL, so any other value will do here; this
    // one belongs to no interface the checks use.
    static const GUID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    ExpectHr(object->GetIDsOfNames(other, names, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNINTERFACE,
             "GetIDsOfNames with a riid other than IID_NULL");
  }
}

// ---------------------------------------------------------------------------
// Invoke: boundary errors, then results and out-values.

// The object under test, for the cases that pass it as an argument to itself.
IDispatch* g_self = nullptr;

void CheckInvokeErrors(IDispatch* object) {
  std::printf("-- Invoke errors\n");
  // The makers in the mismatch table are plain function pointers and cannot capture `object`, so
  // they find it here. No reference is added: the caller keeps the object alive while this
  // function runs.
  g_self = object;
  // Identifiers outside the table.
  const long past = kVeskMethodCount + 1;
  // The table's identifiers start at 1, so 0 and the count plus one are the nearest values outside
  // it on either side; the others are negative or far away. Code that used the identifier as an
  // index without a range test would read outside the table.
  for (DISPID id : {0L, past, -1L, past + 1, 1000L, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)}) {
    // Three numbers fit GetRGB, so the refusal has to come from the identifier and not from the
    // arguments.
    std::vector<Var> args = Args(Var::I4(1), Var::I4(2), Var::I4(3));
    char what[64];
    std::snprintf(what, sizeof what, "Invoke(%ld)", id);
    ExpectHr(Invoke(object, id, args, nullptr), DISP_E_MEMBERNOTFOUND, what);
  }

  struct CountCase {
    const wchar_t* name;
    size_t count;
  };
  // Counts just below and just above what the methods take, along with none at all. ColorToRGB
  // takes four, so it is tried with three and with five.
  const CountCase counts[] = {
      {L"GetRGB", 0}, {L"GetRGB", 2}, {L"GetRGB", 4}, {L"ColorToRGB", 3}, {L"ColorToRGB", 5},
      {L"Get_Plugin_Description", 0}, {L"Get_Plugin_Description", 2}, {L"FindColor", 6},
      {L"FindColorBlock", 10}, {L"IsDisplayDead", 4}, {L"FindMutiColor", 8}, {L"FindMutiColorEx", 7},
  };
  for (const CountCase& c : counts) {
    std::vector<Var> args;
    // Zeros are good numbers, so what is left to object to is how many there are.
    for (size_t i = 0; i < c.count; ++i) args.push_back(Var::I4(0));
    Var result;
    ExpectHr(Invoke(object, IdOf(object, c.name), args, &result), DISP_E_BADPARAMCOUNT,
             Narrow(c.name) + " with " + std::to_string(c.count) + " arguments");
    if (result.type() != VT_EMPTY) Fail("%s with a bad count gave a result", Narrow(c.name).c_str());
  }

  // Arguments that do not convert: puArgErr names the rgvarg slot.
  struct MismatchCase {
    const char* what;
    const wchar_t* name;
    int badPosition;  // in call order
    // A maker instead of a value, since each case needs a fresh VARIANT that its argument list can
    // own and free.
    Var (*bad)();
  };
  const MismatchCase mismatches[] = {
      {"GetRGB(\"abc\", 0, 0)", L"GetRGB", 0, [] { return Var::Str(L"abc"); }},
      {"GetRGB(0, 0, \"12x\")", L"GetRGB", 2, [] { return Var::Str(L"12x"); }},
      {"GetRGB(0, \"\", 0)", L"GetRGB", 1, [] { return Var::Str(L""); }},
      {"GetRGB(Null, 0, 0)", L"GetRGB", 0, [] { return Var::Null(); }},
      {"GetRGB(0, 3e9, 0)", L"GetRGB", 1, [] { return Var::R8(3e9); }},
      {"GetRGB(0, 0, \"99999999999\")", L"GetRGB", 2, [] { return Var::Str(L"99999999999"); }},
      {"ColorToRGB(Null, ...)", L"ColorToRGB", 0, [] { return Var::Null(); }},
      // The object itself: its value (DISPID_VALUE) is no member, so it does
      // not convert, and the conversion does not loop back into a method.
      {"GetRGB(the object, 0, 0)", L"GetRGB", 0, [] { return Var::Object(g_self); }},
      {"ColorToRGB(the object, ...)", L"ColorToRGB", 0, [] { return Var::Object(g_self); }},
      {"GetRGB(0, a null object, 0)", L"GetRGB", 1, [] { return Var::Object(nullptr); }},
  };
  for (const MismatchCase& m : mismatches) {
    std::vector<Var> args;
    // Targets for the out-values of ColorToRGB. They stay VT_EMPTY as long as the method does not
    // run, which the end of the loop checks.
    Var outs[3];
    const DISPID id = IdOf(object, m.name);
    const bool colorToRgb = id == 3;
    for (int i = 0; i < (colorToRgb ? 4 : 3); ++i) {
      if (i == m.badPosition) {
        args.push_back(m.bad());
      } else if (colorToRgb) {
        // Position 0 is the text and positions 1 to 3 are the out-values, hence i - 1. This relies
        // on the table: a ColorToRGB case must have its bad value at position 0, or the index
        // would start at -1.
        args.push_back(Var::Ref(outs[i - 1]));
      } else {
        args.push_back(Var::I4(1));
      }
    }
    UINT argErr = 0;
    Var result;
    ExpectHr(Invoke(object, id, args, &result, &argErr), DISP_E_TYPEMISMATCH, m.what);
    // puArgErr counts in rgvarg order, from the end. A bad first argument is slot 2 for GetRGB
    // with its three arguments and slot 3 for ColorToRGB with its four.
    const UINT expectedSlot = static_cast<UINT>(args.size() - 1 - m.badPosition);
    if (argErr != expectedSlot) Fail("%s: puArgErr %u, expected %u", m.what, argErr, expectedSlot);
    for (const Var& o : outs) {
      if (o.type() != VT_EMPTY) Fail("%s changed an out-value though the method must not run", m.what);
    }
  }

  // No DISPPARAMS, or a count without its array.
  {
    Var result;
    // Calls the interface directly because the Invoke helper always supplies a DISPPARAMS.
    ExpectHr(object->Invoke(4, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, nullptr, &result.v, nullptr, nullptr),
             E_INVALIDARG, "Invoke without DISPPARAMS");
    // Claims three arguments with a null array, so a callee that trusts the count alone would read
    // through a null pointer.
    DISPPARAMS hollow = {nullptr, nullptr, 3, 0};
    ExpectHr(object->Invoke(4, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &hollow, &result.v, nullptr, nullptr),
             E_INVALIDARG, "Invoke with three arguments and no array");
  }

  // Named arguments, assignment, and a foreign riid.
  {
    std::vector<Var> args = Args(Var::I4(1), Var::I4(2), Var::I4(3));
    CallOptions named;
    named.namedArgs = 1;
    ExpectHr(Invoke(object, 4, args, nullptr, nullptr, named), DISP_E_NONAMEDARGS, "GetRGB with a named argument");
    CallOptions put;
    // The form in which a host sends an assignment: the put flag and one argument named
    // DISPID_PROPERTYPUT. The flags must be judged before the named argument, since the expected
    // answer is that there is no such member and not DISP_E_NONAMEDARGS.
    put.flags = DISPATCH_PROPERTYPUT;
    put.namedArgs = 1;
    ExpectHr(Invoke(object, 4, args, nullptr, nullptr, put), DISP_E_MEMBERNOTFOUND, "assigning to GetRGB");
    static const GUID other = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    CallOptions foreign;
    foreign.riid = other;
    ExpectHr(Invoke(object, 4, args, nullptr, nullptr, foreign), DISP_E_UNKNOWNINTERFACE,
             "Invoke with a riid other than IID_NULL");
  }
}

// One color text with the values both conversions must give. The text puts blue first: in 3C14DC
// the last pair DC is red 220, 14 is green 20 and 3C is blue 60.
struct ColorRow {
  const wchar_t* text;
  LONG r, g, b;
  double h, s, l;
};

// Out-values into typed references (VT_BYREF | type), as C++ hosts and some
// COM bridges pass their variables: each receives the value converted to its
// type; a type that cannot hold it fails the call with DISP_E_TYPEMISMATCH at
// that argument, and then no reference is written.
void CheckTypedReferences(IDispatch* object) {
  // Storage for one reference of each type, filled with a marker first.
  union Slot {
    // All members share one address, so a case can pass the slot's address whatever its type is,
    // and the read-back then picks the member that belongs to that type.
    CHAR i1; BYTE ui1; SHORT i2; USHORT ui2; LONG i4; ULONG ui4; LONGLONG i8;
    FLOAT r4; DOUBLE r8; VARIANT_BOOL b; BSTR text; CY cy; DATE date; IDispatch* object;
  };
  struct RefCase {
    const char* what;
    const wchar_t* method;
    VARTYPE type;
    HRESULT hr;
    double expected[3];  // what each reference holds afterwards, as a double
    UINT argErr;         // rgvarg index reported on a mismatch
  };
  // 0000FF is pure red, so the first reference gets 255, which separates the types: it fits an
  // unsigned byte but not a signed one. As a boolean it becomes VARIANT_TRUE and reads back as -1.
  const RefCase cases[] = {
      {"ColorToRGB into longs", L"ColorToRGB", VT_I4, S_OK, {255, 0, 0}, 0},
      {"ColorToRGB into doubles", L"ColorToRGB", VT_R8, S_OK, {255, 0, 0}, 0},
      {"ColorToRGB into bytes", L"ColorToRGB", VT_UI1, S_OK, {255, 0, 0}, 0},
      {"ColorToRGB into shorts", L"ColorToRGB", VT_I2, S_OK, {255, 0, 0}, 0},
      {"ColorToRGB into 64-bit integers", L"ColorToRGB", VT_I8, S_OK, {255, 0, 0}, 0},
      {"ColorToRGB into texts", L"ColorToRGB", VT_BSTR, S_OK, {255, 0, 0}, 0},
      {"ColorToRGB into booleans", L"ColorToRGB", VT_BOOL, S_OK, {-1, 0, 0}, 0},
      {"ColorToHSL into doubles", L"ColorToHSL", VT_R8, S_OK, {0, 240, 120}, 0},
      {"ColorToHSL into floats", L"ColorToHSL", VT_R4, S_OK, {0, 240, 120}, 0},
      {"ColorToHSL into longs", L"ColorToHSL", VT_I4, S_OK, {0, 240, 120}, 0},
      {"ColorToHSL into currency", L"ColorToHSL", VT_CY, S_OK, {0, 240, 120}, 0},
      // 255 does not fit a signed byte: the red reference (argument 2 of 4,
      // rgvarg index 2) refuses it.
      {"ColorToRGB into signed bytes", L"ColorToRGB", VT_I1, DISP_E_TYPEMISMATCH, {-7, -7, -7}, 2},
      // 240 does not fit either: the saturation (rgvarg index 1).
      {"ColorToHSL into signed bytes", L"ColorToHSL", VT_I1, DISP_E_TYPEMISMATCH, {-7, -7, -7}, 1},
      {"ColorToRGB into objects", L"ColorToRGB", VT_DISPATCH, DISP_E_TYPEMISMATCH, {-7, -7, -7}, 2},
  };
  for (const RefCase& c : cases) {
    Slot slots[3];
    // Zero makes the text and object members null, so a callee that frees the old content before
    // writing meets no stray pointer.
    std::memset(slots, 0, sizeof slots);
    std::vector<Var> args = Args(Var::Str(L"0000FF"), Var(), Var(), Var());
    for (int k = 0; k < 3; ++k) {
      Slot& slot = slots[k];
      switch (c.type) {
        case VT_I1: slot.i1 = -7; break;
        // A real BSTR, since a callee may free the old text of a text reference and put its own
        // there. Whatever text the slot ends up with is freed after the read-back.
        case VT_BSTR: slot.text = SysAllocString(L"-7"); break;
        default: break;
      }
      // Written straight into the VARIANT because the factories of Var know only references to a
      // VARIANT and to a long. It turns the empty argument into a borrowed pointer to the slot.
      V_VT(&args[k + 1].v) = VT_BYREF | c.type;
      V_BYREF(&args[k + 1].v) = &slot;
    }
    UINT argErr = 0xFFFFFFFFu;
    Var result;
    HRESULT hr = S_OK;
    const DISPID id = IdOf(object, c.method, &hr);
    hr = Invoke(object, id, args, &result, &argErr);
    ExpectHr(hr, c.hr, c.what);
    if (c.hr == DISP_E_TYPEMISMATCH && argErr != c.argErr) {
      Fail("%s: puArgErr %u, expected %u", c.what, argErr, c.argErr);
    }
    for (int k = 0; k < 3; ++k) {
      Slot& slot = slots[k];
      double got = 0;
      switch (c.type) {
        case VT_I1: got = slot.i1; break;
        case VT_UI1: got = slot.ui1; break;
        case VT_I2: got = slot.i2; break;
        case VT_I4: got = slot.i4; break;
        case VT_I8: got = static_cast<double>(slot.i8); break;
        case VT_R4: got = slot.r4; break;
        case VT_R8: got = slot.r8; break;
        case VT_BOOL: got = slot.b; break;
        // Currency is a 64-bit integer scaled by 10,000, so 240 is stored as 2400000 and comes
        // back as 240 after the division.
        case VT_CY: got = static_cast<double>(slot.cy.int64) / 10000.0; break;
        // A null text reads as -99, which no case expects, so a reference that lost its text is
        // reported.
        case VT_BSTR: got = slot.text != nullptr ? _wtof(slot.text) : -99; break;
        // An object slot has no number to mark it with. The null it started as is read as -7, so
        // untouched means the same here as in the other refused cases.
        case VT_DISPATCH: got = slot.object == nullptr ? -7 : -99; break;
        default: break;
      }
      if (got != c.expected[k]) Fail("%s: reference %d holds %g, expected %g", c.what, k + 1, got, c.expected[k]);
      if (c.type == VT_BSTR) SysFreeString(slot.text);
      // The VARIANTs only point at the slots: nothing for ~Var to free.
      V_VT(&args[k + 1].v) = VT_EMPTY;
    }
  }
}

void CheckResults(IDispatch* object) {
  std::printf("-- results and out-values\n");
  // GetRGB as a method call, as a property get, and without a result slot.
  {
    Var result;
    // 18, 171 and 12 are 12, AB and 0C in hex, and the text lists blue first: 0CAB12. Three
    // different values make any swap of channels visible.
    ExpectHr(Call(object, L"GetRGB", Args(Var::I4(18), Var::I4(171), Var::I4(12)), &result), S_OK, "GetRGB");
    if (!IsStr(result, L"0CAB12")) Fail("GetRGB(18, 171, 12) = %s, expected VT_BSTR 0CAB12", result.Describe().c_str());
    std::vector<Var> args = Args(Var::I4(255), Var::I4(0), Var::I4(0));
    CallOptions get;
    // Script hosts send both flags when they cannot tell a method call from a property read, so
    // the pair has to work like a plain call.
    get.flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    Var got;
    ExpectHr(Invoke(object, 4, args, &got, nullptr, get), S_OK, "GetRGB as METHOD|PROPERTYGET");
    if (!IsStr(got, L"0000FF")) Fail("GetRGB(255, 0, 0) = %s", got.Describe().c_str());
    CallOptions noResult;
    noResult.wantResult = false;
    ExpectHr(Invoke(object, 4, args, nullptr, nullptr, noResult), S_OK, "GetRGB with a null pVarResult");
  }

  // The out-values: VT_I4 for R, G, B and VT_R8 for H, S, L, whatever the
  // VARIANTs held before.
  const ColorRow rows[] = {
      {L"0000FF", 255, 0, 0, 0, 240, 120},      {L"3C14DC", 220, 20, 60, 232, 200, 113},
      {L"0100FF", 255, 0, 1, 240, 240, 120},    {L"C0C0C0", 192, 192, 192, 160, 0, 181},
      {L"0a141e", 30, 20, 10, 20, 120, 19},     {L"#0000FF", 0, 0, 0, 160, 0, 0},
      {L"123456789", 255, 255, 255, 160, 0, 240}, {L"", 0, 0, 0, 160, 0, 0},
  };
  // Odd texts are no errors here: the row with a leading # gives black and the nine-digit one
  // gives white, both with S_OK.
  for (const ColorRow& row : rows) {
    // The targets start as a text, a double and Null. The method has to replace the type along
    // with the value and must not convert its answer to what was there before.
    Var r = Var::Str(L"old"), g = Var::R8(1.5), b = Var::Null();
    // Starts with a value so that a method without a result must clear it; a 77 left in place is
    // reported.
    Var result = Var::I4(77);
    ExpectHr(Call(object, L"ColorToRGB", Args(Var::Str(row.text), Var::Ref(r), Var::Ref(g), Var::Ref(b)), &result),
             S_OK, "ColorToRGB(" + Narrow(row.text) + ")");
    if (!IsI4(r, row.r) || !IsI4(g, row.g) || !IsI4(b, row.b)) {
      Fail("ColorToRGB(%s) = %s, %s, %s; expected VT_I4 %ld, %ld, %ld", Narrow(row.text).c_str(),
           r.Describe().c_str(), g.Describe().c_str(), b.Describe().c_str(), row.r, row.g, row.b);
    }
    if (result.type() != VT_EMPTY) Fail("ColorToRGB has a result: %s", result.Describe().c_str());
    Var h = Var::I4(5), s, l = Var::Str(L"x");
    ExpectHr(Call(object, L"ColorToHSL", Args(Var::Str(row.text), Var::Ref(h), Var::Ref(s), Var::Ref(l)), &result),
             S_OK, "ColorToHSL(" + Narrow(row.text) + ")");
    if (!IsR8(h, row.h) || !IsR8(s, row.s) || !IsR8(l, row.l)) {
      Fail("ColorToHSL(%s) = %s, %s, %s; expected VT_R8 %g, %g, %g", Narrow(row.text).c_str(),
           h.Describe().c_str(), s.Describe().c_str(), l.Describe().c_str(), row.h, row.s, row.l);
    }
  }

  // Plain values in out positions are taken and left as they were; a typed
  // reference between them receives its value.
  {
    // Green of 0000FF is 0, so the variable starts at 42 to show that it was written.
    LONG raw = 42;
    Var plainR = Var::I4(7), plainB = Var::Str(L"keep");
    std::vector<Var> args = Args(Var::Str(L"0000FF"), std::move(plainR), Var::RefI4(&raw), std::move(plainB));
    Var result;
    ExpectHr(Invoke(object, 3, args, &result), S_OK, "ColorToRGB with plain values for out-values");
    // The plain values were moved into `args`, so that is where they must be looked up; the named
    // locals are empty by now.
    if (!IsI4(args[1], 7) || args[3].str() != L"keep" || raw != 0) {
      Fail("ColorToRGB with plain values: %s, %ld, %s; expected VT_I4 7, 0, keep", args[1].Describe().c_str(), raw,
           args[3].Describe().c_str());
    }
  }

  CheckTypedReferences(object);

  // The automation coercion of each parameter type.
  struct Coercion {
    const char* what;
    // Built when the case runs, not when the table is made, because some makers first set the
    // variable that their reference points to.
    std::vector<Var> (*args)();
    const wchar_t* expected;
  };
  static Var byRefTarget;
  // Static for two reasons: lambdas that serve as function pointers can use only static variables,
  // and the references they return must still have a target after the lambda has ended.
  static LONG byRefLong;
  // Doubles follow automation's rounding, with halves going to the even number: 2.5 gives 2, 3.5
  // gives 4 and -0.4 gives 0, which reads 000402 with blue first. The extremes show clamping,
  // INT_MAX to FF and INT_MIN to 00.
  const Coercion coercions[] = {
      {"GetRGB of texts", [] { return Args(Var::Str(L"18"), Var::Str(L"171"), Var::Str(L"12")); }, L"0CAB12"},
      {"GetRGB of doubles rounded to even", [] { return Args(Var::R8(2.5), Var::R8(3.5), Var::R8(-0.4)); }, L"000402"},
      {"GetRGB of booleans", [] { return Args(Var::I4(0), Var::I4(0), Var::Bool(true)); }, L"FFFFFF"},
      {"GetRGB of Empty", [] { return Args(Var::Empty(), Var::Empty(), Var::I4(1)); }, L"010000"},
      {"GetRGB of extremes", [] { return Args(Var::I4(INT_MAX), Var::I4(INT_MIN), Var::I4(0)); }, L"0000FF"},
      {"GetRGB through a VARIANT reference", [] {
         byRefTarget = Var::Str(L"255");
         return Args(Var::Ref(byRefTarget), Var::I4(0), Var::I4(0));
       }, L"0000FF"},
      {"GetRGB through a long reference", [] {
         byRefLong = 171;
         return Args(Var::I4(0), Var::RefI4(&byRefLong), Var::I4(0));
       }, L"00AB00"},
  };
  for (const Coercion& c : coercions) {
    Var result;
    std::vector<Var> args = c.args();
    ExpectHr(Invoke(object, 4, args, &result), S_OK, c.what);
    if (!IsStr(result, c.expected)) {
      Fail("%s = %s, expected %s", c.what, result.Describe().c_str(), Narrow(c.expected).c_str());
    }
  }

  // Text parameters: numbers convert to their text, embedded NULs end the
  // text, a null BSTR is the empty text.
  struct TextCase {
    const char* what;
    Var (*text)();
    LONG r, g, b;
  };
  // A number is turned into decimal text first and then read as hex digits: 255 becomes the text
  // 255, whose last pair 55 is red and whose 2 is green. The length 13 covers six digits, the NUL
  // and six more, so the second half is really inside the BSTR when the method stops before it.
  const TextCase texts[] = {
      {"the number 255 as color text", [] { return Var::I4(255); }, 0x55, 0x02, 0},
      {"a double as color text", [] { return Var::R8(12.0); }, 0x12, 0, 0},
      {"a null BSTR", [] { return Var::NullStr(); }, 0, 0, 0},
      {"Empty as color text", [] { return Var::Empty(); }, 0, 0, 0},
      {"a text with a NUL inside", [] { return Var::Str(std::wstring(L"0000FF\0FFFFFF", 13)); }, 255, 0, 0},
      {"a text of 100,000 digits", [] { return Var::Str(std::wstring(100000, L'F')); }, 255, 255, 255},
  };
  for (const TextCase& t : texts) {
    Var r, g, b;
    ExpectHr(Call(object, L"ColorToRGB", Args(t.text(), Var::Ref(r), Var::Ref(g), Var::Ref(b))), S_OK, t.what);
    if (!IsI4(r, t.r) || !IsI4(g, t.g) || !IsI4(b, t.b)) {
      Fail("ColorToRGB(%s) = %s, %s, %s; expected %ld, %ld, %ld", t.what, r.Describe().c_str(),
           g.Describe().c_str(), b.Describe().c_str(), t.r, t.g, t.b);
    }
  }

  // The identifiers are the object's, not the type library's: 3 is
  // ColorToRGB, and 1 is Get_Plugin_Description, which takes one argument.
  {
    if (IdOf(object, L"ColorToRGB") != 3) Fail("ColorToRGB is not identifier 3");
    Var r, g, b;
    std::vector<Var> args = Args(Var::Str(L"0000FF"), Var::Ref(r), Var::Ref(g), Var::Ref(b));
    // In the type library 1 is ColorToRGB and these arguments would suit it. The wrong-count error
    // proves that the object uses its own numbering, where 1 takes a single argument.
    ExpectHr(Invoke(object, 1, args, nullptr), DISP_E_BADPARAMCOUNT, "identifier 1 with ColorToRGB's arguments");
    // Row 0 of the description table: the plug-in itself, with an empty
    // template. The rig starts without a language file, in code page 936.
    const std::pair<DISPID, const wchar_t*> described[] = {
        {1, L"\x989C\x8272\x63D2\x4EF6"},  // the plug-in's one-line description
        {2, L""},
    };
    for (const auto& d : described) {
      std::vector<Var> one = Args(Var::Str(L""));
      Var result;
      ExpectHr(Invoke(object, d.first, one, &result), S_OK, "identifier " + std::to_string(d.first) + " with the empty name");
      if (!IsStr(result, d.second)) {
        Fail("identifier %ld with the empty name gave %s, expected VT_BSTR %s", d.first, result.Describe().c_str(),
             Narrow(d.second).c_str());
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Hostile arguments: every method, every position, each gives an in-band
// answer or a standard automation error, and the process survives.

struct MethodSpec {
  // A method as RunBadInput needs it: what to pass at each position and which result type a
  // successful call must have.
  const wchar_t* name;
  const char* params;  // i int, f float, t text, o VARIANT&
  VARTYPE result;      // VT_EMPTY for none
  // Call position of the wait, or -1 for methods without one.
  int waitPosition;    // IsDisplayDead's wait: no huge values there
};

// Every method of the table; IsDisplayDead's wait is its nWaitTime.
std::vector<MethodSpec> Methods() {
  // Derived from the method table, so a method added there is covered by the hostile calls and by
  // --list-methods without a change here.
  std::vector<MethodSpec> methods;
  for (const VeskMethodRow& row : kVeskMethods) {
    int wait = -1;
    for (int k = 0; row.kinds[k] != '\0'; ++k) {
      // The wait is recognized by its parameter name, so that name in the table matters: under
      // another name the position would count as an ordinary integer and be given INT_MAX.
      if (wcscmp(row.paramNames[k], L"nWaitTime") == 0) wait = k;
    }
    const VARTYPE result = row.result == 'S' ? VT_BSTR : row.result == 'L' ? VT_I4
                         : row.result == 'B' ? VT_BOOL : VT_EMPTY;
    methods.push_back({row.name, row.kinds, result, wait});
  }
  return methods;
}

struct BadValue {
  const char* label;
  // Makes a fresh VARIANT for each use, so each call owns its argument and the long texts exist
  // only while they are needed.
  Var (*make)();
};

// Appends whole units while they still fit, so the result can be a little shorter than asked: the
// 11 characters of 1|1|FFFFFF, fit 9090 times into 100,000, which gives 99,990. The unit must not
// be empty, or the length would never grow and the loop would not end.
std::wstring Repeat(const wchar_t* unit, size_t totalChars) {
  std::wstring out;
  const size_t n = wcslen(unit);
  while (out.size() + n <= totalChars) out += unit;
  return out;
}

// Some of these convert and others cannot. RunBadInput accepts either a result of the declared
// type or a type mismatch at this argument, so the table does not have to say which it will be.
const BadValue kBadInts[] = {
    {"INT_MIN", [] { return Var::I4(INT_MIN); }},
    {"INT_MAX", [] { return Var::I4(INT_MAX); }},
    {"-1", [] { return Var::I4(-1); }},
    {"text abc", [] { return Var::Str(L"abc"); }},
    {"empty text", [] { return Var::Str(L""); }},
    {"text 2147483648", [] { return Var::Str(L"2147483648"); }},
    {"NaN double", [] { return Var::R8(std::numeric_limits<double>::quiet_NaN()); }},
    {"infinite double", [] { return Var::R8(std::numeric_limits<double>::infinity()); }},
    {"Null", [] { return Var::Null(); }},
    {"Empty", [] { return Var::Empty(); }},
};

// Waits that end soon whatever the implementation does with them.
const BadValue kBadWaits[] = {
    {"INT_MIN", [] { return Var::I4(INT_MIN); }},
    {"-1", [] { return Var::I4(-1); }},
    {"-100", [] { return Var::I4(-100); }},
    {"text abc", [] { return Var::Str(L"abc"); }},
    {"Null", [] { return Var::Null(); }},
};

// Values that slip past simple range tests: any ordered comparison with NaN is false, and 1e300
// fits a double but not a float.
const BadValue kBadFloats[] = {
    {"NaN", [] { return Var::R4(std::numeric_limits<float>::quiet_NaN()); }},
    {"+inf", [] { return Var::R4(std::numeric_limits<float>::infinity()); }},
    {"-inf", [] { return Var::R4(-std::numeric_limits<float>::infinity()); }},
    {"FLT_MAX", [] { return Var::R4(std::numeric_limits<float>::max()); }},
    {"-FLT_MAX", [] { return Var::R4(-std::numeric_limits<float>::max()); }},
    {"denormal", [] { return Var::R4(std::numeric_limits<float>::denorm_min()); }},
    {"-0.0", [] { return Var::R4(-0.0f); }},
    {"double 1e300", [] { return Var::R8(1e300); }},
    {"text x", [] { return Var::Str(L"x"); }},
    {"text 0.5", [] { return Var::Str(L"0.5"); }},
    {"INT_MIN", [] { return Var::I4(INT_MIN); }},
};

// Aimed at parsers: texts far longer than a fixed buffer, thousands of groups, separators without
// content, numbers just past 32 bits, and percent signs that would show if a text were ever used
// as a format string.
const BadValue kBadTexts[] = {
    {"empty", [] { return Var::Str(L""); }},
    {"null BSTR", [] { return Var::NullStr(); }},
    {"100,000 x A", [] { return Var::Str(std::wstring(100000, L'A')); }},
    {"100,000 x 0", [] { return Var::Str(std::wstring(100000, L'0')); }},
    {"100,000 of features", [] { return Var::Str(Repeat(L"1|1|FFFFFF,", 100000)); }},
    {"100,000 of separators", [] { return Var::Str(Repeat(L"|,", 100000)); }},
    {"Chinese text", [] { return Var::Str(L"\x989C\x8272\x63D2\x4EF6"); }},
    {"bytes above 0x7F", [] { return Var::Str(L"\x00FF\x00FE\x00A1\x00FE\x0080"); }},
    {"unpaired surrogate and U+FFFF", [] { return Var::Str(L"\xD800\xFFFF\xDC00"); }},
    {"-2147483649", [] { return Var::Str(L"-2147483649"); }},
    {"format specifiers", [] { return Var::Str(L"%s%s%n%x%ld"); }},
    {"offsets at the extremes", [] { return Var::Str(L"2147483647|-2147483648|FFFFFF,-2147483648|2147483647|0"); }},
    {"number INT_MIN", [] { return Var::I4(INT_MIN); }},
    {"NaN double", [] { return Var::R8(std::numeric_limits<double>::quiet_NaN()); }},
    {"boolean", [] { return Var::Bool(true); }},
    {"Null", [] { return Var::Null(); }},
};

// Plain values where a reference belongs. They are legal arguments with nowhere to write to, as
// CheckResults shows for ColorToRGB.
const BadValue kBadOuts[] = {
    {"Empty plain", [] { return Var::Empty(); }},
    {"text plain", [] { return Var::Str(L"x"); }},
    {"Null plain", [] { return Var::Null(); }},
};

// A harmless value for one position, so that a hostile call has just one thing wrong with it.
Var Sane(char type, int position, const MethodSpec& m) {
  // Static because the reference that is returned must still have a target after this function
  // ends. Each position has its own slot, so the out-values of one call do not share a target;
  // positions must stay below 16.
  static Var outTargets[16];
  switch (type) {
    case 'i': {
      // A small rectangle at the top left; widths and directions of 1.
      const LONG rect[4] = {0, 0, 20, 20};
      // Four leading integers are taken as a rectangle. For a method with three integers params[3]
      // is the terminator, so its arguments all become 1.
      if (position < 4 && m.params[0] == 'i' && m.params[3] == 'i') return Var::I4(rect[position]);
      return Var::I4(1);
    }
    case 'f': return Var::R4(0.9f);
    case 't': return Var::Str(L"0000FF");
    default: outTargets[position] = Var(); return Var::Ref(outTargets[position]);
  }
}

// The rig shows its client scene during the hostile calls: a square of
// 0000FF at (100, 100), 10 x 10, on black. Each screen path must still read
// it after every method's hostile calls; a method that leaks device contexts,
// bitmaps or memory makes the later captures fail.
void CheckScreenStillRead(IDispatch* object, const char* when) {
  struct Probe {
    const wchar_t* name;
    std::vector<Var> (*args)();
    Var (*expected)();
  };
  // The answers follow from the scene: the square covers 100 to 109 in both directions, so the
  // area from 90 to 119 holds all 10 x 10 = 100 of its pixels, and the first one from the top left
  // is 100|100.
  const Probe probes[] = {
      {L"GetPixelColor", [] { return Args(Var::I4(105), Var::I4(105), Var::I4(0)); },
       [] { return Var::Str(L"0000FF"); }},
      {L"CountColor", [] { return Args(Var::I4(90), Var::I4(90), Var::I4(119), Var::I4(119), Var::Str(L"0000FF"), Var::R4(1.0f)); },
       [] { return Var::I4(100); }},
      {L"FindColor", [] { return Args(Var::I4(0), Var::I4(0), Var::I4(300), Var::I4(200), Var::Str(L"0000FF"), Var::I4(0), Var::R4(1.0f)); },
       [] { return Var::Str(L"100|100"); }},
      {L"CountBlockNum", [] { return Args(Var::I4(0), Var::I4(0), Var::I4(300), Var::I4(200), Var::Str(L"0000FF"), Var::R4(1.0f)); },
       [] { return Var::I4(1); }},
  };
  for (const Probe& p : probes) {
    Var result;
    const HRESULT hr = Call(object, p.name, p.args(), &result);
    const Var expected = p.expected();
    // The types must agree before the values are compared. The order matters, since reading a
    // number out of a VARIANT that holds a text would look at the wrong member of the union.
    const bool same = hr == S_OK && result.type() == expected.type() &&
                      (expected.type() == VT_BSTR ? result.str() == expected.str()
                                                  : V_I4(&result.v) == V_I4(&expected.v));
    if (!same) {
      Fail("%s: %s of the client scene gave %s %s, expected %s", when, Narrow(p.name).c_str(), HrName(hr),
           result.Describe().c_str(), expected.Describe().c_str());
    }
  }
}

// Bytes of the process's address space in use (reserved or committed); a
// 32-bit process has 2 GiB or so, which a leak of screen copies soon fills.
size_t AddressSpaceInUse() {
  MEMORYSTATUSEX status = {};
  // The call checks this size and fails if it is not set.
  status.dwLength = sizeof status;
  // A failed query gives 0. The figure is used only in a line of output, so no check depends on
  // it.
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return static_cast<size_t>(status.ullTotalVirtual - status.ullAvailVirtual);
}

// `only`: the method to run, or null for all of them.
int RunBadInput(IDispatch* object, const wchar_t* only) {
  int calls = 0;
  // Run before the first hostile call, so that a scene that is not on display is not blamed on a
  // method.
  CheckScreenStillRead(object, "before the hostile calls");
  for (const MethodSpec& m : Methods()) {
    if (only != nullptr && wcscmp(only, m.name) != 0) continue;
    const size_t memoryBefore = AddressSpaceInUse();
    HRESULT hr = S_OK;
    const DISPID id = IdOf(object, m.name, &hr);
    if (FAILED(hr)) {
      Fail("GetIDsOfNames(%s): %s", Narrow(m.name).c_str(), HrName(hr));
      continue;
    }
    const size_t count = std::strlen(m.params);
    // One hostile value at one position, the others sane; then whole
    // rectangles at the extremes.
    struct Plan {
      // Call position of the hostile value, or -1 for a rectangle plan, which has no value and
      // changes the four edges instead.
      int position;
      const BadValue* value;
      std::string label;
      std::vector<LONG> rect;  // when not empty: the four edges
    };
    std::vector<Plan> plans;
    for (size_t p = 0; p < count; ++p) {
      const BadValue* first = nullptr;
      size_t n = 0;
      switch (m.params[p]) {
        case 'i':
          // INT_MAX as a wait would block the run for weeks, so the wait's position draws from a
          // list of its own.
          if (static_cast<int>(p) == m.waitPosition) { first = kBadWaits; n = std::size(kBadWaits); }
          else { first = kBadInts; n = std::size(kBadInts); }
          break;
        case 'f': first = kBadFloats; n = std::size(kBadFloats); break;
        case 't': first = kBadTexts; n = std::size(kBadTexts); break;
        default: first = kBadOuts; n = std::size(kBadOuts); break;
      }
      for (size_t k = 0; k < n; ++k) {
        // The label counts arguments from 1, the position from 0. The stored pointer leads into
        // one of the static tables, so it stays valid for as long as the plans do.
        plans.push_back({static_cast<int>(p), &first[k], std::string("argument ") + std::to_string(p + 1) + " = " + first[k].label, {}});
      }
    }
    if (count >= 4 && std::strncmp(m.params, "iiii", 4) == 0) {
      // Among them are edges past 32-bit arithmetic once subtracted, areas wholly off the screen,
      // one that crosses the corner of a 1920 x 1080 display, and reversed edges.
      const std::vector<std::vector<LONG>> rects = {
          {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
          {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, INT_MIN, INT_MIN},
          {-5000, -5000, -1, -1}, {100000, 100000, 100010, 100010}, {1919, 1079, 1925, 1085},
          {0, 0, 1919, 1079}, {10, 10, 0, 0}, {0, 5, 10, 4},
          // Edges reversed across the screen: ordered after the screen
          // clamp, they span more than the screen (and more than 32767).
          {0, 40000, 20, 20}, {40000, 0, 20, 20}, {0, INT_MAX, 20, 20},
      };
      for (const auto& r : rects) {
        char label[96];
        std::snprintf(label, sizeof label, "rectangle (%ld, %ld, %ld, %ld)", r[0], r[1], r[2], r[3]);
        plans.push_back({-1, nullptr, label, r});
      }
    }

    for (const Plan& plan : plans) {
      std::vector<Var> args;
      for (size_t p = 0; p < count; ++p) {
        if (static_cast<int>(p) == plan.position) {
          args.push_back(plan.value->make());
        } else if (!plan.rect.empty() && p < 4) {
          args.push_back(Var::I4(plan.rect[p]));
        } else {
          // The positions that the plan does not touch. A rectangle plan ends up here from the
          // fifth argument on.
          args.push_back(Sane(m.params[p], static_cast<int>(p), m));
        }
      }
      const std::string what = Narrow(m.name) + ", " + plan.label;
      // Printed and flushed before the call. If the process dies inside the method, the last line
      // of the log names the arguments that did it.
      std::printf("   %s", what.c_str());
      std::fflush(stdout);
      Var result;
      UINT argErr = 0;
      hr = Invoke(object, id, args, &result, &argErr);
      std::printf(" -> %s %s\n", HrName(hr), hr == S_OK ? result.Describe().c_str() : "");
      ++calls;
      if (hr == S_OK) {
        // Success alone is not enough: the result must have the type the table declares, even for
        // nonsense input.
        if (result.type() != m.result) Fail("%s: result %s, expected type %u", what.c_str(), result.Describe().c_str(), m.result);
      } else if (hr == DISP_E_TYPEMISMATCH) {
        // A refusal must point at the hostile argument. With seven arguments and the bad one at
        // position 4, that is slot 2. Rectangle plans have no single position, so the slot is not
        // compared for them.
        if (argErr != count - 1 - plan.position && plan.position >= 0) {
          Fail("%s: type mismatch in rgvarg slot %u, expected %u", what.c_str(), argErr, unsigned(count - 1 - plan.position));
        }
      } else {
        // Anything but success or a type mismatch fails the check, including codes for unexpected
        // errors and lack of memory.
        Fail("%s: %s", what.c_str(), HrName(hr));
      }
    }
    // Repeated after each method, so a screen path that stops working is tied to the method that
    // was called last.
    CheckScreenStillRead(object, (std::string("after the hostile calls of ") + Narrow(m.name)).c_str());
    // For the reader of the log; growth here does not fail the run. The difference is taken in
    // signed 64-bit numbers because the use can also go down, and an unsigned subtraction would
    // then wrap to a huge figure.
    std::printf("   %s: address space %+ld KiB over %u calls\n", Narrow(m.name).c_str(),
                static_cast<long>((static_cast<long long>(AddressSpaceInUse()) - static_cast<long long>(memoryBefore)) / 1024),
                static_cast<unsigned>(plans.size()));
  }
  std::printf("%d hostile calls made\n", calls);
  std::fflush(stdout);
  return calls;
}

// Creates Color by its ProgID as a client of this bitness does and prints
// what each step answered: "CLSIDFromProgID S_OK, CoCreateInstance S_OK,
// GetRGB 030201" when it works; the first failure ends the line.
void ReportCreation() {
  // Nothing here calls Fail, and wmain ends with status 0 after it whatever happened. The printed
  // line is the whole answer, and a caller has to read it.
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(L"VeskPlugin.Color", &clsid);
  std::printf("CLSIDFromProgID %s", HrName(hr));
  if (SUCCEEDED(hr)) {
    IDispatch* object = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&object));
    std::printf(", CoCreateInstance %s", HrName(hr));
    if (SUCCEEDED(hr) && object != nullptr) {
      std::vector<Var> args = Args(Var::I4(1), Var::I4(2), Var::I4(3));
      Var result;
      hr = Invoke(object, 4, args, &result);
      std::printf(", GetRGB %s", hr == S_OK ? Narrow(result.str().c_str()).c_str() : HrName(hr));
      object->Release();
    }
  }
  std::printf("\n");
}

// ---------------------------------------------------------------------------
// One object called from several threads at once. The object is
// apartment-threaded, but a host may still call one object from threads of
// its own without marshalling; every call must then answer what it answers
// alone, whatever the others copy at the same time (small rectangles and the
// whole screen, two images at once in IsDisplayDead, rectangles past the
// display's edge).

struct ThreadCall {
  const wchar_t* name;
  // Makes the arguments anew for each call. No two threads ever share a VARIANT, only this
  // constant table.
  std::vector<Var> (*args)();
  const wchar_t* expected;  // the answer on the client scene, or null
};

// Large, small and partly outside areas are mixed so that overlapping calls want copies of
// different sizes. Where the scene fixes the answer it is written down: the FindColor with
// direction 3 gives the square's last pixel, 109|109, and in the FindMultiColorEx call the offset
// 9|9 is the opposite corner while 10|10 lies just outside.
const ThreadCall kThreadCalls[] = {
    {L"GetPixelColor", [] { return Args(Var::I4(105), Var::I4(105), Var::I4(0)); }, L"0000FF"},
    {L"GetPixelColor", [] { return Args(Var::I4(99), Var::I4(99), Var::I4(1)); }, L"000000"},
    {L"GetPixelColor", [] { return Args(Var::I4(1919), Var::I4(1079), Var::I4(0)); }, nullptr},
    {L"GetPixelColor", [] { return Args(Var::I4(-1), Var::I4(-1), Var::I4(0)); }, L"000000"},
    {L"CountColor", [] { return Args(Var::I4(90), Var::I4(90), Var::I4(119), Var::I4(119), Var::Str(L"0000FF"), Var::R4(1.0f)); }, nullptr},
    {L"CountColor", [] { return Args(Var::I4(0), Var::I4(0), Var::I4(1919), Var::I4(1079), Var::Str(L"0000FF"), Var::R4(1.0f)); }, nullptr},
    {L"CountColor", [] { return Args(Var::I4(-20), Var::I4(-20), Var::I4(104), Var::I4(104), Var::Str(L"000000"), Var::R4(0.9f)); }, nullptr},
    {L"FindColor", [] { return Args(Var::I4(0), Var::I4(0), Var::I4(300), Var::I4(200), Var::Str(L"0000FF"), Var::I4(0), Var::R4(1.0f)); }, L"100|100"},
    {L"FindColor", [] { return Args(Var::I4(0), Var::I4(0), Var::I4(1919), Var::I4(1079), Var::Str(L"0000FF"), Var::I4(3), Var::R4(1.0f)); }, L"109|109"},
    {L"FindColorBlock", [] { return Args(Var::I4(0), Var::I4(0), Var::I4(300), Var::I4(200), Var::Str(L"0000FF"), Var::I4(5), Var::I4(5), Var::I4(1), Var::R4(1.0f)); }, nullptr},
    {L"FindMultiColorEx", [] { return Args(Var::I4(0), Var::I4(0), Var::I4(300), Var::I4(200), Var::Str(L"0000FF"), Var::Str(L"9|9|0000FF,10|10|-0000FF"), Var::R4(1.0f), Var::I4(0)); }, L"100|100"},
    {L"FindShape", [] { return Args(Var::I4(95), Var::I4(95), Var::I4(130), Var::I4(130), Var::Str(L"1|0|0,0|1|0"), Var::R4(1.0f)); }, nullptr},
    {L"CountBlockNum", [] { return Args(Var::I4(0), Var::I4(0), Var::I4(1919), Var::I4(1079), Var::Str(L"0000FF"), Var::R4(1.0f)); }, nullptr},
    {L"GetBlockRange", [] { return Args(Var::I4(0), Var::I4(0), Var::I4(300), Var::I4(200), Var::Str(L"0000FF"), Var::R4(1.0f)); }, nullptr},
    {L"IsDisplayDead", [] { return Args(Var::I4(90), Var::I4(90), Var::I4(119), Var::I4(119), Var::I4(-100)); }, nullptr},
    {L"IsDisplayDead", [] { return Args(Var::I4(0), Var::I4(0), Var::I4(319), Var::I4(239), Var::I4(0)); }, nullptr},
};

// A call's outcome as one comparable text.
std::wstring Outcome(HRESULT hr, const Var& result) {
  // An error becomes part of the text, so a call that fails on its own must fail with the same
  // code on each thread. The result is read only after S_OK.
  if (hr != S_OK) return L"hr " + std::to_wstring(static_cast<unsigned long>(hr));
  switch (result.type()) {
    case VT_BSTR: return result.str();
    case VT_I4: return std::to_wstring(V_I4(&result.v));
    case VT_BOOL: return V_BOOL(&result.v) ? L"true" : L"false";
    default: return L"vt " + std::to_wstring(result.type());
  }
}

// What one thread gets and what it gives back. The object, identifiers and answers are shared and
// only read; the counters and the text are written by one thread and read by the main thread after
// that thread has ended, so no lock is needed.
struct ThreadRun {
  IDispatch* object = nullptr;
  const std::vector<DISPID>* ids = nullptr;
  const std::vector<std::wstring>* alone = nullptr;
  // The common start signal, owned by CheckManyThreads.
  HANDLE go = nullptr;
  int first = 0;   // the call this thread starts each round with
  int rounds = 0;
  int calls = 0;
  // Counts every deviating answer, while the text below keeps only the first.
  int differ = 0;
  std::string firstDifference;
};

DWORD WINAPI CallFromThread(void* p) {
  ThreadRun& run = *static_cast<ThreadRun*>(p);
  // The thread joins the multithreaded apartment, but the pointer it uses comes straight from the
  // main thread's apartment with no proxy between them. The calls therefore really overlap inside
  // the object.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // Waits until all threads exist. Otherwise the first ones could be through their rounds before
  // the last had started, with little overlap.
  WaitForSingleObject(run.go, INFINITE);
  const int n = static_cast<int>(std::size(kThreadCalls));
  for (int r = 0; r < run.rounds; ++r) {
    for (int j = 0; j < n; ++j) {
      // Wraps round the table from the thread's own starting point. With 16 calls and a start of 5
      // the order is 5 to 15 and then 0 to 4, so the threads are mostly in different methods at
      // the same moment.
      const int k = (run.first + j) % n;
      std::vector<Var> args = kThreadCalls[k].args();
      Var result;
      // Outcome takes the result by reference and reads it in its body, which runs after Invoke
      // has filled it in.
      const std::wstring got = Outcome(Invoke(run.object, (*run.ids)[k], args, &result), result);
      ++run.calls;
      // The increment sits behind the comparison, so it happens only for a deviating answer, and
      // its old value of 0 picks out the first one for the text.
      if (got != (*run.alone)[k] && run.differ++ == 0) {
        run.firstDifference = Narrow(kThreadCalls[k].name) + " (call " + std::to_string(k + 1) + ") gave " +
                              Narrow(got.c_str()) + ", alone " + Narrow((*run.alone)[k].c_str());
      }
    }
  }
  // Only a successful initialization may be undone; a failed one has nothing to balance.
  if (SUCCEEDED(init)) CoUninitialize();
  return 0;
}

// Makes each call once on this thread, keeps the answers as the standard, and then has all threads
// repeat the same calls at once and compare. Reporting is left until the threads have ended.
void CheckManyThreads(IDispatch* object, int threads, int rounds) {
  std::printf("-- one object, %d threads at once\n", threads);
  std::vector<DISPID> ids;
  std::vector<std::wstring> alone;
  for (const ThreadCall& c : kThreadCalls) {
    HRESULT hr = S_OK;
    ids.push_back(IdOf(object, c.name, &hr));
    if (FAILED(hr)) {
      Fail("GetIDsOfNames(%s): %s", Narrow(c.name).c_str(), HrName(hr));
      // No thread and no event exists yet at this point, so there is nothing to clean up.
      return;
    }
    std::vector<Var> args = c.args();
    Var result;
    alone.push_back(Outcome(Invoke(object, ids.back(), args, &result), result));
    std::printf("   %s alone: %s\n", Narrow(c.name).c_str(), Narrow(alone.back().c_str()).c_str());
    // The answer alone becomes the standard for the threads, so where it is known it is checked
    // first; otherwise a steady wrong answer would pass.
    if (c.expected != nullptr && alone.back() != c.expected) {
      Fail("%s alone gave %s, expected %s", Narrow(c.name).c_str(), Narrow(alone.back().c_str()).c_str(),
           Narrow(c.expected).c_str());
    }
  }
  // Sized once and not changed afterwards. The threads keep pointers to its elements, and growing
  // the vector would move them.
  std::vector<ThreadRun> runs(static_cast<size_t>(threads));
  std::vector<HANDLE> handles;
  // A manual-reset event stays set, so one SetEvent releases all threads, including one that
  // reaches its wait later. An auto-reset event would let only one through.
  HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  for (size_t t = 0; t < runs.size(); ++t) {
    ThreadRun& run = runs[t];
    run.object = object;
    run.ids = &ids;
    run.alone = &alone;
    run.go = go;
    // Steps of 5 over 16 calls spread the starting points: eight threads begin at 0, 5, 10, 15, 4,
    // 9, 14 and 3, all different.
    run.first = static_cast<int>(t * 5 % std::size(kThreadCalls));
    run.rounds = rounds;
    HANDLE h = CreateThread(nullptr, 0, CallFromThread, &run, 0, nullptr);
    if (h == nullptr) {
      Fail("CreateThread: error %lu", GetLastError());
    } else {
      // Collected for a single wait on all of them. That wait takes at most 64 handles, which
      // limits how many threads may be asked for.
      handles.push_back(h);
    }
  }
  SetEvent(go);
  // Threads that do not end in time leave the process with a failure: their
  // calls may still be running on the object.
  if (!handles.empty() &&
      WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, 240000) != WAIT_OBJECT_0) {
    Fail("the threads did not end within 240 s");
    std::fflush(stdout);
    // Returning is not an option: threads that still run use `runs`, `ids` and `alone` on this
    // stack frame, as well as the object the caller is about to release.
    ExitProcess(1);
  }
  for (HANDLE h : handles) CloseHandle(h);
  CloseHandle(go);
  int calls = 0;
  for (const ThreadRun& run : runs) {
    calls += run.calls;
    if (run.differ != 0) {
      Fail("a thread had %d answers other than the call's alone; the first: %s", run.differ,
           run.firstDifference.c_str());
    }
  }
  std::printf("   %d calls on %d threads\n", calls, threads);
}

// ---------------------------------------------------------------------------
// A change of the display while an object lives. The object keeps what its
// copies reuse (a display context, its canvases, the display's size and
// bounds as last read); after a change of resolution it must answer as an
// object made after the change does. Run on a virtual desktop of wine, whose
// resolution a program may change (an X server without such modes refuses).

struct DisplayProbe {
  const wchar_t* name;
  // Takes the desktop's color because that is only known at run time; probes that need no color
  // ignore it.
  std::vector<Var> (*args)(const std::wstring& color);
};

// Chosen around 1280 x 720: column 1500 exists only on a wider screen, 1279, 719 is the last pixel
// of the smaller one, and edges of 4000 lie past it, so these answers depend on the size the
// object believes the display has.
const DisplayProbe kDisplayProbes[] = {
    {L"GetPixelColor", [](const std::wstring&) { return Args(Var::I4(1500), Var::I4(100), Var::I4(0)); }},
    {L"GetPixelColor", [](const std::wstring&) { return Args(Var::I4(1279), Var::I4(719), Var::I4(0)); }},
    {L"CountColor", [](const std::wstring& c) { return Args(Var::I4(0), Var::I4(0), Var::I4(4000), Var::I4(4000), Var::Str(c), Var::R4(1.0f)); }},
    {L"CountColor", [](const std::wstring& c) { return Args(Var::I4(1200), Var::I4(600), Var::I4(1400), Var::I4(800), Var::Str(c), Var::R4(1.0f)); }},
    {L"FindColor", [](const std::wstring&) { return Args(Var::I4(0), Var::I4(0), Var::I4(4000), Var::I4(4000), Var::Str(L"000000"), Var::I4(0), Var::R4(1.0f)); }},
    {L"GetBlockRange", [](const std::wstring& c) { return Args(Var::I4(0), Var::I4(0), Var::I4(4000), Var::I4(4000), Var::Str(c), Var::R4(1.0f)); }},
    {L"FindMultiColorEx", [](const std::wstring& c) { return Args(Var::I4(1000), Var::I4(500), Var::I4(1919), Var::I4(1079), Var::Str(c), Var::Str(L"1|0|000000"), Var::R4(1.0f), Var::I4(0)); }},
    {L"IsDisplayDead", [](const std::wstring&) { return Args(Var::I4(0), Var::I4(0), Var::I4(4000), Var::I4(4000), Var::I4(0)); }},
};

// Answers in the order of the probe table, so two lists can be compared index by index. A failed
// call becomes an error text and takes part in the comparison as well.
std::vector<std::wstring> ProbeDisplay(IDispatch* object, const std::wstring& color) {
  std::vector<std::wstring> out;
  for (const DisplayProbe& p : kDisplayProbes) {
    Var result;
    const HRESULT hr = Call(object, p.name, p.args(color), &result);
    out.push_back(Outcome(hr, result));
  }
  return out;
}

bool ChangeResolution(int width, int height) {
  DEVMODEW mode = {};
  // Windows tells the version of the structure by its size, so this must be set before the call.
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  // Says which members are filled in; the color depth and refresh rate are left for the system to
  // keep or choose.
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  // A null device is the primary display, and flags of 0 make the change a temporary one that is
  // not stored as the user's setting.
  const LONG status = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr);
  if (status != DISP_CHANGE_SUCCESSFUL) {
    Fail("ChangeDisplaySettingsEx(%d x %d) = %ld", width, height, status);
    return false;
  }
  return true;
}

void CheckDisplayChange() {
  std::printf("-- a change of resolution while an object lives\n");
  // Made before any change and kept throughout; it is the object whose remembered state is under
  // test.
  IDispatch* kept = CreateColor();
  if (kept == nullptr) return;
  // The desktop's own color: the virtual desktop shows nothing else.
  Var desktop;
  Call(kept, L"GetPixelColor", Args(Var::I4(5), Var::I4(5), Var::I4(0)), &desktop);
  const std::wstring color = desktop.str();
  // Read before the first change, because the second round uses it to go back to the original
  // resolution.
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int sizes[][2] = {{1280, 720}, {width, height}};
  // The answers are thrown away; only the effect counts. Without a copy made beforehand, the kept
  // object would have nothing outdated to remember and the comparison would prove little.
  ProbeDisplay(kept, color);  // the object has copied the screen before the change
  for (const auto& size : sizes) {
    if (!ChangeResolution(size[0], size[1])) break;
    // Longer than the object waits before it looks at the display again.
    Sleep(300);
    std::printf("   %d x %d (desktop %s)\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                Narrow(color.c_str()).c_str());
    // Both lists are taken after the change. The names tell when the object was made: `before`
    // holds the answers of the kept one, `after` those of the fresh one.
    const std::vector<std::wstring> before = ProbeDisplay(kept, color);
    IDispatch* fresh = CreateColor();
    if (fresh == nullptr) break;
    const std::vector<std::wstring> after = ProbeDisplay(fresh, color);
    fresh->Release();
    for (size_t k = 0; k < after.size(); ++k) {
      std::printf("   %s: %s\n", Narrow(kDisplayProbes[k].name).c_str(), Narrow(after[k].c_str()).c_str());
      // The fresh object is the standard, so the expected answers need not be written down for
      // each resolution.
      if (before[k] != after[k]) {
        Fail("%d x %d: %s (probe %u) gave %s on the object made before the change, %s on a new one",
             size[0], size[1], Narrow(kDisplayProbes[k].name).c_str(), static_cast<unsigned>(k + 1),
             Narrow(before[k].c_str()).c_str(), Narrow(after[k].c_str()).c_str());
      }
    }
  }
  kept->Release();
}

// Status 2 tells a wrong command line apart from status 1, which stands for failed checks.
int Usage() {
  std::fprintf(stderr,
               "usage: vesk_e2e_client.exe DLL_PATH\n"
               "       vesk_e2e_client.exe --bad-input [--method NAME] DLL_PATH\n"
               "       vesk_e2e_client.exe --threads DLL_PATH\n"
               "       vesk_e2e_client.exe --display-change DLL_PATH\n"
               "       vesk_e2e_client.exe --list-methods\n"
               "       vesk_e2e_client.exe --create\n");
  return 2;
}

}  // namespace

// Reads the options, sets up COM on this thread and runs one mode. If several modes are given,
// --create comes first, then --bad-input, --threads and --display-change; without any, the
// boundary checks run. An argument that is no option is taken as the DLL path, and a later one
// replaces an earlier one.
int wmain(int argc, wchar_t** argv) {
  bool badInput = false;
  bool create = false;
  bool threads = false;
  bool displayChange = false;
  const wchar_t* dllPath = nullptr;
  const wchar_t* only = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (wcscmp(argv[i], L"--bad-input") == 0) {
      badInput = true;
    } else if (wcscmp(argv[i], L"--create") == 0) {
      create = true;
    } else if (wcscmp(argv[i], L"--threads") == 0) {
      threads = true;
    } else if (wcscmp(argv[i], L"--display-change") == 0) {
      displayChange = true;
    } else if (wcscmp(argv[i], L"--method") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (wcscmp(argv[i], L"--list-methods") == 0) {
      // Answered from the compiled-in table during parsing, so it needs neither COM nor a DLL
      // path.
      for (const MethodSpec& m : Methods()) std::printf("%s\n", Narrow(m.name).c_str());
      return 0;
    } else {
      dllPath = argv[i];
    }
  }
  // Only --create may go without a path. The other modes must be given one, though just the
  // boundary checks load the DLL from it.
  if (dllPath == nullptr && !create) return Usage();

  // A single-threaded apartment, as a script host has. CheckManyThreads depends on this too, since
  // its threads then call the object from outside its apartment.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
    std::printf("FAIL CoInitializeEx\n");
    return 1;
  }
  if (create) {
    ReportCreation();
    CoUninitialize();
    return 0;
  }
  if (badInput) {
    IDispatch* object = CreateColor();
    if (object != nullptr) {
      RunBadInput(object, only);
      object->Release();
    }
  } else if (threads) {
    IDispatch* object = CreateColor();
    if (object != nullptr) {
      // Eight threads with six rounds of 16 calls make 768 calls in all.
      CheckManyThreads(object, 8, 6);
      object->Release();
    }
  } else if (displayChange) {
    CheckDisplayChange();
  } else {
    // Loaded by path so that the raw exports can be called. The module stays loaded through all
    // checks of this mode, whatever the runtime does with its own reference.
    HMODULE module = LoadLibraryW(dllPath);
    if (module == nullptr) {
      Fail("LoadLibrary(%s): error %lu", Narrow(dllPath).c_str(), GetLastError());
    } else {
      Exports dll;
      dll.getClassObject = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
      dll.canUnloadNow = reinterpret_cast<NoArgFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
      dll.registerServer = reinterpret_cast<NoArgFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
      if (!dll.getClassObject || !dll.canUnloadNow || !dll.registerServer) {
        Fail("the DLL lacks one of DllGetClassObject, DllCanUnloadNow, DllRegisterServer");
      } else {
        // The DLL is meant to have no such export, so finding one counts as a failure.
        if (GetProcAddress(module, "DllUnregisterServer") != nullptr) Fail("the DLL exports DllUnregisterServer");
        CheckMachine(module);
        // Has to come before the CreateColor below: a living object would turn each expected S_OK
        // of DllCanUnloadNow into S_FALSE.
        CheckEntryPoints(dll);
        CheckRegistration(dll, module);
      }
      CheckTypeLibrary(dllPath, module);
    }
    // Tried even if the load by path failed, because this object comes through the registry and
    // its checks can still tell something.
    IDispatch* object = CreateColor();
    if (object != nullptr) {
      CheckInterfaces(object);
      CheckNames(object);
      CheckInvokeErrors(object);
      CheckResults(object);
      // Released while the DLL is still loaded and COM still initialized. The final Release runs
      // code inside the DLL, so it has to come before FreeLibrary and CoUninitialize.
      object->Release();
    }
    if (module != nullptr) FreeLibrary(module);
  }
  CoUninitialize();
  // Printed with zero failures as well, so a log without this line means that the run did not
  // reach its end.
  std::printf("%s: %d failure(s)\n",
              badInput ? "bad input" : (threads ? "threads" : (displayChange ? "display change" : "boundary")),
              g_failures);
  return g_failures == 0 ? 0 : 1;
}
