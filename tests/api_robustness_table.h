// Every exported function, called with arguments drawn from a Probe: the model and
// environment handles, one integer for every int argument, one double for every double
// argument, and for every pointer either null or one of the probe's buffers.  The
// buffers are filled with marker values, so that a call that writes an output, or
// changes an input array, is seen.  The list follows kavor.h: a new exported function
// needs a line here (Robustness.SweepCoversEveryExportedFunction names the ones that
// have none).
#pragma once

#include <climits>
#include <cstring>
#include <vector>

#include "kavor.h"

namespace kxrobust {

// A call that takes an int buffer as input sees this as its data: KXdeleteVariables with count 1
// gets the index -2. The value -1 would not serve, because it is accepted as a row number in
// places, such as the row list of KXsetGradcalc.
constexpr int kIntMark = -2;  // below every valid index, start, length and count
// A finite number far from ordinary results, so an output that happens to equal it is very
// unlikely. As an input array it gives each coefficient or bound the same huge negative value.
constexpr double kDoubleMark = -7.25e77;
// A buffer full of this letter has no terminating zero, so it is not a C string. The table
// therefore passes it where text is written and uses S() where text is read.
constexpr char kCharMark = 'Q';
// Number of items in each buffer, whatever the item type. A call that is given buffers together
// with a count or a model size has this many cells behind each pointer, so the values put into a
// Probe and the models used with it have to fit.
constexpr int kCells = 4096;

// Holds everything a table row can pass. The caller sets the handles, the scalars and
// nullPointers, hands the probe to Entry::call and can then ask buffers_untouched() whether
// anything was written. A default probe has null handles, zero numbers and null pointers. As there
// is one buffer for each item type, two pointers of the same type in one call have the same
// address.
struct Probe {
  // Stays null unless the caller sets it, so a default probe tries the null handle. KXgetDualModel
  // and KXrestoreSolution receive it twice, as both of their models.
  KXmodel model = nullptr;
  // Passed by value to the functions that work on an environment, KXcreateModel, KXcreateRG and
  // KXsampCreate among them. It is separate from model, so one may be null while the other is
  // real.
  KXenv env = nullptr;
  // Kept apart from model because these functions may delete what it points to or overwrite it.
  // KXdeleteModel, KXgetEnvModelList and KXmodelReduction get its address, so a caller who puts a
  // model here must expect the handle to be changed by the row.
  KXmodel modelSlot = nullptr;  // for the functions that take a KXmodel*
  // KXdeleteEnv gets its address as the environment to delete, KXgetModelEnv as the place to write
  // one. After the second call it may hold an environment that belongs to the model, so it should
  // not be deleted merely because it is no longer null.
  KXenv envSlot = nullptr;      // for the functions that take a KXenv*
  // Null by default, in which case KXdisposeRG gets a valid address holding a null generator. That
  // differs from passing a null address.
  KXrg rgSlot = nullptr;        // for the functions that take a KXrg*
  // Used by KXsampDelete alone. The sample that the KXsampCreate row makes lives in a local
  // variable and does not pass through here.
  KXsamp sampSlot = nullptr;    // for the functions that take a KXsamp*
  // Used by KXdeleteSPV alone. The object is a pointer to a struct, so the slot's address has one
  // more level than the plain handles.
  KXspv *spvSlot = nullptr;     // for the functions that take a KXspv**
  // The same value becomes count, index, code and flag within one call. With i = 1, KXmodifyAj is
  // asked to change 1 entry of column 1, and with buffers its row list begins with the marker -2.
  // A value that is valid in one position can thus be wrong in another.
  int i = 0;                    // every int argument
  // Like the int, it fills all double positions at once. With d = 0.5, KXcalcCdfNormal gets 0.5
  // for each of its three parameters.
  double d = 0.0;               // every double argument
  // Passed by KXmodifyCone, KXmodifySET and KXaddLRWconstraint, the rows with a single-character
  // argument.
  char c = 'C';                 // every char argument
  // Switches all the accessor methods below together, so a call gets either null or buffers in
  // those positions, not a mixture. Scalars, handles and the addresses of the slots do not depend
  // on it, nor do arguments written as nullptr in the table.
  bool nullPointers = true;     // pointers are null, or else the buffers below
  // The vector is built with parentheses on purpose. Braces would make a list of two numbers, 4096
  // and -2, instead of 4096 cells holding the marker. The same form is used for the other buffers.
  std::vector<int> ints = std::vector<int>(kCells, kIntMark);
  // Also stands behind V() and the int64_t pointers, so it may receive data that is not a double.
  std::vector<double> doubles = std::vector<double>(kCells, kDoubleMark);
  std::vector<char> chars = std::vector<char>(kCells, kCharMark);
  // Null is the marker here, so a written handle is noticed when it is not null.
  std::vector<void *> handles = std::vector<void *>(kCells, nullptr);
  // A file name in a folder that does not exist: readers find no file, writers
  // cannot create one.
  const char *path = "/nonexistent-kavor-folder/file";
  // Copies the pointer in path, which is why it is declared after it: members are initialised in
  // the order of their declaration. Four names stand behind SS(), fewer than the cells of the
  // other buffers.
  const char *paths[4] = {path, path, path, path};

  // Gives the same address each time. KXgetBasis, for instance, gets one array for both of its
  // outputs, so the buffer can tell that something was written but not through which argument.
  int *I() { return nullPointers ? nullptr : ints.data(); }
  // Some rows cast this pointer to int64_t * for 64-bit arguments. The items have the same size as
  // a double, so the cell count still holds.
  double *D() { return nullPointers ? nullptr : doubles.data(); }
  // Meant for outputs. As input it would be text without an end, see kCharMark.
  char *C() { return nullPointers ? nullptr : chars.data(); }
  // For the untyped arguments, such as parameter values, information items and user data of
  // callbacks. Pointing into the doubles gives an alignment that suits an int or a double, and
  // whatever is written there is found by the scan of that buffer.
  void *V() { return nullPointers ? nullptr : static_cast<void *>(doubles.data()); }
  // Used by the rows for Java handles, which take arrays or addresses of untyped pointers. The
  // calls with twelve such arguments get the same array twelve times.
  void **VV() { return nullPointers ? nullptr : handles.data(); }
  // Serves as file name and also as any other text input. Where a function expects letters for
  // constraint or variable types, as KXmodifyConstraintType does, the first one it sees is the
  // slash of the path. Unlike the buffers it is a proper string with an end, and it is not checked
  // afterwards because it is const.
  const char *S() { return nullPointers ? nullptr : path; }
  // For KXloadStringData, which takes an array of strings together with p.i as their number.
  const char *const *SS() { return nullPointers ? nullptr : paths; }
  // Compares every cell of the four buffers with its marker and stops at the first difference. It
  // does not look at the handles or the slots, so a changed modelSlot or envSlot has to be checked
  // by the caller. With nullPointers set no buffer was handed out, and the answer says nothing
  // about the call. The markers are not restored, so after a write the probe needs fresh buffers
  // before it can be checked again.
  bool buffers_untouched() const {
    // An output that happens to be -2 would look untouched, which is why the marker lies below the
    // valid values.
    for (int v : ints)
      if (v != kIntMark) return false;
    // Compares bytes instead of numbers, because an int, a pointer or an int64_t may have been
    // stored here through V() or a cast. Overwriting only half of a cell with different bytes is
    // found as well.
    for (double v : doubles)
      if (std::memcmp(&v, &kDoubleMark, sizeof v) != 0) return false;
    // Text written by a call is found by its first letter other than Q, or by the zero that ends
    // it. An empty string is therefore noticed too.
    for (char v : chars)
      if (v != kCharMark) return false;
    // Any non-null entry counts as written, since these cells start as null.
    for (void *v : handles)
      if (v) return false;
    return true;
  }
};

// One row of the table. It holds no state of its own: all arguments come from the probe given to
// call, so the same row can be run many times with different values.
struct Entry {
  // Made from the function's own identifier in the macro rows and typed by hand in the others. A
  // handwritten row must spell it as in kavor.h, since the coverage test goes by these names.
  const char *name;
  bool takesModel;  // the first argument is a model (or a KXmodel*)
  // Such a row returns a constant 0, which must not be read as success. It is also set for
  // KXgetInitSeed and KXgetDoubleRV: they do return something, but a number and not an error code.
  bool isVoid;      // returns nothing: only the absence of effects can be checked
  // A plain function pointer, so the lambdas cannot capture and must take what they need from the
  // probe. The result is 0 for success and nonzero for a refusal. Functions that return a handle
  // or a count are translated to that form by their rows.
  int (*call)(Probe &p);
};

// The rows of the common shapes: fn called with the given arguments, its return code
// (KXR_CALL) or 0 after a function that returns nothing (KXR_VOID); the row's name is
// fn's own.
#define KXR_CALL(fn, takesModel, ...) \
  { #fn, takesModel, false, [](Probe &p) -> int { return fn(__VA_ARGS__); } }
// The arguments are placed inside the lambda, so p.I() and the others are evaluated at each call
// and follow the probe's current nullPointers, not its state when the table was built. Rows that
// use nothing of the probe are written out by hand with an unnamed parameter, since p would be
// unused in them. Both macros are undefined after the table, so files that include this header do
// not see them.
#define KXR_VOID(fn, takesModel, ...) \
  { #fn, takesModel, true, [](Probe &p) -> int { fn(__VA_ARGS__); return 0; } }

// Builds the table on the first call and returns the same one afterwards; the language makes that
// first initialisation thread-safe, and inline gives all source files one shared table. A row uses
// KXR_CALL when the function returns an error code, KXR_VOID when it returns nothing, and a lambda
// when a result must be released or translated. Callback arguments are nullptr in every row, and
// so are the generator and sample handles outside the two disposal rows, whatever nullPointers
// says.
inline const std::vector<Entry> &entries() {
  static const std::vector<Entry> table = {
      {"KXcreateEnv", false, false, [](Probe &p) -> int {
        // The int pointer is the only argument, so this row tries creation with and without a
        // place for it. The new handle stays in a local variable and is not stored in the probe.
        auto h = KXcreateEnv(p.I());
        // The creator reports failure by a null handle, which is turned into 1. That 1 only means
        // refused and is not one of the library's error codes.
        if (!h) return 1;
        // The environment is released at once, so running the table does not pile up handles.
        // Deletion takes the address of the handle, hence the local variable instead of a
        // temporary.
        KXdeleteEnv(&h);
        return 0;
      }},
      KXR_CALL(KXdeleteEnv, false, &p.envSlot),
      {"KXcreateModel", false, false, [](Probe &p) -> int {
        // The outcome depends on p.env, so with a default probe this asks for a model in a null
        // environment.
        auto h = KXcreateModel(p.env, p.I());
        if (!h) return 1;
        // Deletes the model made here. The model in p.model, which other rows may still need, is
        // not touched.
        KXdeleteModel(&h);
        return 0;
      }},
      KXR_CALL(KXdeleteModel, true, &p.modelSlot),
      KXR_CALL(KXgetErrorMessage, false, p.env, p.i, p.C()),
      KXR_VOID(KXgetVersionInfo, false, p.C(), p.C()),
      KXR_VOID(KXbreakPathName, false, p.S(), p.C(), p.C()),
      KXR_CALL(KXsetEnvParameter, false, p.env, p.i, p.V()),
      KXR_CALL(KXgetEnvParameter, false, p.env, p.i, p.V()),
      KXR_CALL(KXsetEnvIntParameter, false, p.env, p.i, p.i),
      KXR_CALL(KXsetEnvDouParameter, false, p.env, p.i, p.d),
      KXR_CALL(KXgetEnvIntParameter, false, p.env, p.i, p.I()),
      KXR_CALL(KXgetEnvDouParameter, false, p.env, p.i, p.D()),
      KXR_CALL(KXgetIntParameterRange, false, nullptr, p.i, p.I(), p.I()),
      KXR_CALL(KXgetDouParameterRange, false, nullptr, p.i, p.D(), p.D()),
      KXR_CALL(KXsetModelParameter, true, p.model, p.i, p.V()),
      KXR_CALL(KXgetModelParameter, true, p.model, p.i, p.V()),
      KXR_CALL(KXsetModelIntParameter, true, p.model, p.i, p.i),
      KXR_CALL(KXsetModelDouParameter, true, p.model, p.i, p.d),
      KXR_CALL(KXgetModelIntParameter, true, p.model, p.i, p.I()),
      KXR_CALL(KXgetModelDouParameter, true, p.model, p.i, p.D()),
      KXR_CALL(KXreadEnvParameter, false, p.env, p.S()),
      KXR_CALL(KXreadModelParameter, true, p.model, p.S()),
      KXR_CALL(KXloadEnvParameter, false, p.env, p.S(), p.i, nullptr),
      KXR_CALL(KXloadModelParameter, true, p.model, p.S(), p.i, nullptr),
      KXR_CALL(KXwriteModelParameter, true, p.model, p.S()),
      KXR_CALL(KXsetModelLogfunc, true, p.model, nullptr, p.V()),
      KXR_CALL(KXsetEnvLogfunc, false, p.env, nullptr, p.V()),
      KXR_VOID(KXfreeSolverMemory, true, p.model),
      KXR_VOID(KXfreeHashMemory, true, p.model),
      KXR_VOID(KXfreeSolutionMemory, true, p.model),
      KXR_VOID(KXfreeMIPSolutionMemory, true, p.model),
      KXR_VOID(KXfreeGOPSolutionMemory, true, p.model),
      KXR_CALL(KXgetJavaHandle, false, p.model, p.i, p.i, p.VV()),
      KXR_CALL(KXsetJavaHandle, false, p.model, p.i, p.i, p.VV()),
      KXR_CALL(KXsetModelJavaHandles, true, p.model, p.VV(), p.VV(), p.VV(), p.VV(), p.VV(), p.VV(),
          p.VV(), p.VV(), p.VV(), p.VV(), p.VV(), p.VV()),
      KXR_CALL(KXgetModelJavaHandles, true, p.model, p.VV(), p.VV(), p.VV(), p.VV(), p.VV(), p.VV(),
          p.VV(), p.VV(), p.VV(), p.VV(), p.VV(), p.VV()),
      KXR_CALL(KXgetObjective, true, p.model, p.D()),
      KXR_CALL(KXgetPrimalSolution, true, p.model, p.D()),
      KXR_CALL(KXgetDualSolution, true, p.model, p.D()),
      KXR_CALL(KXgetSlacks, true, p.model, p.D()),
      KXR_CALL(KXgetReducedCosts, true, p.model, p.D()),
      KXR_CALL(KXgetReducedCostsCone, true, p.model, p.D()),
      KXR_CALL(KXgetSolution, true, p.model, p.i, p.D()),
      KXR_CALL(KXgetSolutionStatus, true, p.model, p.I()),
      KXR_CALL(KXgetBasis, true, p.model, p.I(), p.I()),
      KXR_CALL(KXgetErrorRowIndex, true, p.model, p.I()),
      KXR_CALL(KXgetMIPSolution, true, p.model, p.D(), p.D()),
      KXR_CALL(KXgetMIPPrimalSolution, true, p.model, p.D()),
      KXR_CALL(KXgetMIPSolutionStatus, true, p.model, p.I()),
      KXR_CALL(KXgetMIPDualSolution, true, p.model, p.D()),
      KXR_CALL(KXgetMIPReducedCosts, true, p.model, p.D()),
      KXR_CALL(KXgetMIPBasis, true, p.model, p.I(), p.I()),
      KXR_CALL(KXgetBlockStructure, true, p.model, p.I(), p.I(), p.I(), p.I()),
      KXR_CALL(KXfindBlockStructure, true, p.model, p.i, p.i),
      KXR_CALL(KXwriteBlockStructure, true, p.model, p.S()),
      KXR_CALL(KXreadBlockStructure, true, p.model, p.S()),
      KXR_CALL(KXsolveSBD, true, p.model, p.i, p.I(), p.I(), p.I()),
      KXR_CALL(KXgetIIS, true, p.model, p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I()),
      KXR_CALL(KXgetIUS, true, p.model, p.I(), p.I(), p.I()),
      KXR_CALL(KXgetModelEnv, true, p.model, &p.envSlot),
      KXR_CALL(KXgetEnvModelList, false, p.env, &p.modelSlot),
      KXR_CALL(KXgetEnvModelCount, false, p.env, p.I()),
      KXR_CALL(KXloadLPData, true, p.model, p.i, p.i, p.i, p.d, p.D(), p.D(), p.S(), p.i, p.I(),
          p.I(), p.D(), p.I(), p.D(), p.D()),
      KXR_CALL(KXgetDimensions, true, p.model, p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(),
          p.I(), p.I(), p.I(), p.I()),
      KXR_CALL(KXgetLPData, true, p.model, p.I(), p.D(), p.D(), p.D(), p.C(), p.I(), p.I(), p.D(),
          p.I(), p.D(), p.D()),
      KXR_CALL(KXgetConstraintDatai, true, p.model, p.i, p.C(), p.C(), p.D()),
      KXR_CALL(KXgetLPConstraintDatai, true, p.model, p.i, p.C(), p.D(), p.I(), p.I(), p.D()),
      KXR_CALL(KXgetLPVariableDataj, true, p.model, p.i, p.C(), p.D(), p.D(), p.D(), p.I(), p.I(),
          p.D()),
      KXR_CALL(KXgetVarType, true, p.model, p.C()),
      KXR_CALL(KXgetNameData, true, p.model, p.C(), p.C(), p.C(), p.C(), p.C(), nullptr, p.C(),
          nullptr, p.C()),
      KXR_CALL(KXgetVariableNamej, true, p.model, p.i, p.C()),
      KXR_CALL(KXgetConstraintNamei, true, p.model, p.i, p.C()),
      KXR_CALL(KXgetConeNamei, true, p.model, p.i, p.C()),
      KXR_CALL(KXgetVariableIndex, true, p.model, p.S(), p.I()),
      KXR_CALL(KXgetConstraintIndex, true, p.model, p.S(), p.I()),
      KXR_CALL(KXgetConeIndex, true, p.model, p.S(), p.I()),
      KXR_CALL(KXfreeNameData, true, p.model),
      KXR_CALL(KXgetSETSData, true, p.model, p.I(), p.I(), p.C(), p.I(), p.I(), p.I(), p.I()),
      KXR_CALL(KXgetSETSDatai, true, p.model, p.i, p.C(), p.I(), p.I(), p.I()),
      KXR_CALL(KXgetSemiContData, true, p.model, p.I(), p.I(), p.D(), p.D()),
      KXR_CALL(KXgetQCData, true, p.model, p.I(), p.I(), p.I(), p.D()),
      KXR_CALL(KXgetQCDatai, true, p.model, p.i, p.I(), p.I(), p.I(), p.D()),
      KXR_CALL(KXgetConeDatai, true, p.model, p.i, p.C(), p.I(), p.I()),
      KXR_CALL(KXgetNLPData, true, p.model, p.I(), p.I(), p.D(), p.I(), p.I(), p.I(), p.D(), p.C()),
      KXR_CALL(KXgetNLPConstraintDatai, true, p.model, p.i, p.I(), p.I(), p.D()),
      KXR_CALL(KXgetNLPVariableDataj, true, p.model, p.i, p.I(), p.I(), p.D()),
      KXR_CALL(KXgetNLPObjectiveData, true, p.model, p.I(), p.I(), p.D()),
      KXR_CALL(KXgetInstruct, true, p.model, p.I(), p.C(), p.C(), p.I(), p.D(), p.D(), p.I(), p.I(),
          p.I(), p.I(), p.D(), p.D()),
      KXR_CALL(KXgetConstraintProperty, true, p.model, p.i, p.I()),
      KXR_CALL(KXgetInfo, true, p.model, p.i, p.V()),
      KXR_CALL(KXgetSolutionInfo, true, p.model, p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(),
          p.I(), p.D(), p.D(), p.D(), p.D()),
      KXR_CALL(KXgetCurrentMIPSolutionInfo, true, p.model, p.I(), p.D(), p.D(), p.D(), p.D(), p.D(),
          p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(),
          p.I(), p.I(), p.I(), p.I(), p.I(), p.I()),
      KXR_CALL(KXsetCallback, true, p.model, nullptr, p.V()),
      KXR_CALL(KXsetMIPCallback, true, p.model, nullptr, p.V()),
      KXR_CALL(KXsetGOPCallback, true, p.model, nullptr, p.V()),
      KXR_CALL(KXsetFuncalc, true, p.model, nullptr, p.V()),
      KXR_CALL(KXsetGradcalc, true, p.model, nullptr, p.V(), p.i, p.I()),
      KXR_CALL(KXsetGradcalcFullPartial, true, p.model, nullptr, p.V(), p.i, p.I()),
      KXR_CALL(KXsetHessdccalc, true, p.model, nullptr, p.V()),
      KXR_CALL(KXsetFDECallback, true, p.model, nullptr, p.V()),
      KXR_CALL(KXsetUsercalc, true, p.model, nullptr, p.V()),
      KXR_CALL(KXgetCallbackInfo, true, p.model, p.i, p.i, p.V()),
      KXR_CALL(KXgetMIPCallbackInfo, true, p.model, p.i, p.V()),
      KXR_CALL(KXgetQuickbackInfo, true, p.model, p.i, p.i, p.V()),
      KXR_CALL(KXgetProgressInfo, true, p.model, p.i, p.i, p.V()),
      KXR_CALL(KXinstalExternalSolver, false, p.env, p.V(), nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr, p.V(), p.V(), nullptr, nullptr, nullptr),
      KXR_CALL(KXdeleteExternalSolver, false, p.env),
      KXR_CALL(KXgetFormattedInfo, true, p.model, p.S(), p.C(), p.C(), p.i),
      KXR_CALL(KXgetParamDescription, false, nullptr, p.i, p.C()),
      KXR_CALL(KXreadMPSFile, true, p.model, p.S(), p.i),
      KXR_CALL(KXreadMPSFileFR, true, p.model, p.S(), p.i, p.i, p.i),
      KXR_CALL(KXwriteMPSFile, true, p.model, p.S(), p.i),
      KXR_CALL(KXwriteDualMPSFile, true, p.model, p.S(), p.i, p.i),
      KXR_CALL(KXwriteReducedMPSFile, true, p.model, p.S(), p.i),
      KXR_CALL(KXgetFileError, true, p.model, p.I(), p.C()),
      KXR_CALL(KXreadMPIFile, true, p.model, p.S()),
      KXR_CALL(KXwriteMPIFile, true, p.model, p.S()),
      KXR_CALL(KXloadBasis, true, p.model, p.I(), p.I()),
      KXR_CALL(KXreadBasis, true, p.model, p.S(), p.i),
      KXR_CALL(KXwriteBasis, true, p.model, p.S(), p.i),
      KXR_CALL(KXloadVarPriorities, true, p.model, p.I()),
      KXR_CALL(KXreadVarPriorities, true, p.model, p.S()),
      KXR_CALL(KXloadVarStartPoint, true, p.model, p.D()),
      KXR_CALL(KXgetVarStartPoint, true, p.model, p.D()),
      KXR_CALL(KXreadVarStartPoint, true, p.model, p.S()),
      KXR_CALL(KXloadMIPVarStartPoint, true, p.model, p.D()),
      KXR_CALL(KXreadKAVORFile, true, p.model, p.S()),
      KXR_CALL(KXreadKAVORStream, true, p.model, p.S(), p.i),
      KXR_CALL(KXreadLPFile, true, p.model, p.S()),
      KXR_CALL(KXreadLPStream, true, p.model, p.S(), p.i),
      KXR_CALL(KXwriteKAVORFile, true, p.model, p.S()),
      KXR_CALL(KXwriteDualKAVORFile, true, p.model, p.S(), p.i),
      KXR_CALL(KXwriteBRAXEFile, true, p.model, p.S()),
      KXR_CALL(KXwriteSolution, true, p.model, p.S()),
      KXR_CALL(KXwriteSolutionOfType, true, p.model, p.S(), p.i),
      KXR_CALL(KXloadVarType, true, p.model, p.S()),
      KXR_CALL(KXloadNameData, true, p.model, p.S(), p.S(), p.S(), p.S(), p.S(), nullptr, nullptr,
          nullptr),
      KXR_CALL(KXloadQCData, true, p.model, p.i, p.I(), p.I(), p.I(), p.D()),
      KXR_CALL(KXloadConeData, true, p.model, p.i, p.S(), p.I(), p.I()),
      KXR_CALL(KXloadSETSData, true, p.model, p.i, p.S(), p.I(), p.I(), p.I()),
      KXR_CALL(KXloadSemiContData, true, p.model, p.i, p.I(), p.D(), p.D()),
      KXR_CALL(KXloadNLPData, true, p.model, p.I(), p.I(), p.D(), p.I(), p.i, p.I(), p.D()),
      KXR_CALL(KXaddQCterms, true, p.model, p.i, p.I(), p.I(), p.I(), p.D()),
      KXR_CALL(KXaddCones, true, p.model, p.i, p.S(), nullptr, p.I(), p.I()),
      KXR_CALL(KXaddSETS, true, p.model, p.i, p.S(), p.I(), p.I(), p.I()),
      KXR_CALL(KXgetRangeData, true, p.model, p.D()),
      KXR_CALL(KXloadModelStatus, true, p.model, p.I(), p.I()),
      KXR_CALL(KXloadPrimalSolution, true, p.model, p.I(), p.D(), p.D(), p.D(), p.D()),
      KXR_CALL(KXloadDualSolution, true, p.model, p.I(), p.D(), p.D(), p.D(), p.D()),
      KXR_CALL(KXloadSolutionInfo, true, p.model, p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(),
          p.I(), p.D(), p.D(), p.D(), p.D()),
      KXR_CALL(KXloadBlockStructure, true, p.model, p.i, p.I(), p.I(), p.i),
      KXR_CALL(KXloadTemporalBlockStructure, true, p.model, p.i, p.I(), p.I(), p.i),
      KXR_CALL(KXcheckQterms, true, p.model, p.i, p.I(), p.I()),
      KXR_CALL(KXoptimize, true, p.model, p.i, p.I()),
      KXR_CALL(KXcheckConvexity, true, p.model),
      KXR_CALL(KXsolveMIP, true, p.model, p.I()),
      KXR_CALL(KXsolveGOP, true, p.model, p.I()),
      KXR_CALL(KXoptimizeQP, true, p.model, p.I()),
      KXR_CALL(KXcalcObjFunc, true, p.model, p.D(), p.D()),
      KXR_CALL(KXcalcConFunc, true, p.model, p.i, p.D(), p.D()),
      KXR_CALL(KXcalcObjGrad, true, p.model, p.D(), p.i, p.I(), p.D()),
      KXR_CALL(KXcalcConGrad, true, p.model, p.i, p.D(), p.i, p.I(), p.D()),
      KXR_CALL(KXdoPivotij, true, p.model, p.i, p.i, p.i),
      KXR_CALL(KXdoPivotIn, true, p.model, p.I(), p.i),
      KXR_CALL(KXdoPivotOut, true, p.model, p.I(), p.i),
      KXR_CALL(KXdoBTRAN, true, p.model, p.I(), p.I(), p.D(), p.I(), p.I(), p.D()),
      KXR_CALL(KXdoFTRAN, true, p.model, p.I(), p.I(), p.D(), p.I(), p.I(), p.D()),
      KXR_CALL(KXgetDualModel, true, p.model, p.model),
      KXR_CALL(KXgetConstraintRanges, true, p.model, p.D(), p.D()),
      KXR_CALL(KXgetObjectiveRanges, true, p.model, p.D(), p.D()),
      KXR_CALL(KXgetBoundRanges, true, p.model, p.D(), p.D()),
      KXR_CALL(KXsetEnvExitFunc, false, p.env, nullptr, p.V()),
      KXR_CALL(KXmodifyRHS, true, p.model, p.i, p.I(), p.D()),
      KXR_CALL(KXmodifyConstraintType, true, p.model, p.i, p.I(), p.S()),
      KXR_CALL(KXmodifyVariableType, true, p.model, p.i, p.I(), p.S()),
      KXR_CALL(KXmodifyLowerBounds, true, p.model, p.i, p.I(), p.D()),
      KXR_CALL(KXmodifyUpperBounds, true, p.model, p.i, p.I(), p.D()),
      KXR_CALL(KXmodifyObjective, true, p.model, p.i, p.I(), p.D()),
      KXR_CALL(KXmodifyObjConstant, true, p.model, p.d),
      KXR_CALL(KXmodifyAj, true, p.model, p.i, p.i, p.I(), p.D()),
      KXR_CALL(KXdeleteAj, true, p.model, p.i, p.i, p.I()),
      KXR_CALL(KXmodifyCone, true, p.model, p.c, p.i, p.i, p.I()),
      KXR_CALL(KXmodifySET, true, p.model, p.c, p.i, p.i, p.I()),
      KXR_CALL(KXmodifySemiContVars, true, p.model, p.i, p.I(), p.D(), p.D()),
      KXR_CALL(KXaddConstraints, true, p.model, p.i, p.S(), nullptr, p.I(), p.D(), p.I(), p.D()),
      KXR_CALL(KXaddVariables, true, p.model, p.i, p.S(), nullptr, p.I(), p.I(), p.D(), p.I(),
          p.D(), p.D(), p.D()),
      KXR_CALL(KXaddEmptySpacesAcolumns, true, p.model, p.I()),
      KXR_CALL(KXsetProbAllocSizes, true, p.model, p.i, p.i, p.i, p.i, p.i, p.i),
      KXR_CALL(KXsetProbNameAllocSizes, true, p.model, p.i, p.i),
      KXR_CALL(KXaddNLPAj, true, p.model, p.i, p.i, p.I(), p.D()),
      KXR_CALL(KXaddNLPobj, true, p.model, p.i, p.I(), p.D()),
      KXR_CALL(KXaddEmptySpacesNLPAcolumns, true, p.model, p.I()),
      KXR_CALL(KXdeleteConstraints, true, p.model, p.i, p.I()),
      KXR_CALL(KXdeleteVariables, true, p.model, p.i, p.I()),
      KXR_CALL(KXdeleteQCterms, true, p.model, p.i, p.I()),
      KXR_CALL(KXdeleteSemiContVars, true, p.model, p.i, p.I()),
      KXR_CALL(KXdeleteCones, true, p.model, p.i, p.I()),
      KXR_CALL(KXdeleteSETS, true, p.model, p.i, p.I()),
      KXR_CALL(KXdeleteNLPobj, true, p.model, p.i, p.I()),
      KXR_VOID(KXcompressModel, true, p.model),
      KXR_CALL(KXcalinfeasMIPsolution, true, p.model, p.D(), p.D(), p.D()),
      KXR_CALL(KXgetExtremeRay, true, p.model, p.I(), p.D(), p.D()),
      {"KXcopyModel", true, false, [](Probe &p) -> int {
        // The copy is a second model beside p.model, and only the copy is released below. The row
        // can therefore run on a real model without taking it away from the caller.
        auto h = KXcopyModel(p.model, p.I());
        // Failure shows as a null handle, so the row gives 1 here too, and there is nothing to
        // delete.
        if (!h) return 1;
        KXdeleteModel(&h);
        return 0;
      }},
      {"KXcopyPermutedModel", true, false, [](Probe &p) -> int {
        // The three int arrays are one and the same buffer. With buffers in use each of them
        // begins with -2, so none holds a valid permutation or index list.
        auto h = KXcopyPermutedModel(p.model, p.i, p.I(), p.I(), p.I(), p.V());
        if (!h) return 1;
        // Reached when a copy was made, so that an accepted call leaves no extra model behind.
        KXdeleteModel(&h);
        return 0;
      }},
      KXR_CALL(KXfindIIS, true, p.model, p.i),
      KXR_CALL(KXfindIUS, true, p.model, p.i),
      KXR_CALL(KXwriteIIS, true, p.model, p.S()),
      KXR_CALL(KXwriteIUS, true, p.model, p.S()),
      KXR_CALL(KXLtf, true, p.model, p.I(), p.I(), p.I(), p.I()),
      KXR_CALL(KXloadInstruct, true, p.model, p.i, p.i, p.i, p.i, p.I(), p.S(), p.S(), p.I(), p.i,
          p.I(), p.D(), p.D(), p.I(), p.I(), p.I(), p.I(), p.D(), p.D()),
      KXR_CALL(KXloadNLPCode, true, p.model, p.i, p.i, p.i, p.i, p.I(), p.S(), p.S(), p.I(), p.i,
          p.I(), p.D(), p.D(), p.I(), p.I(), p.I(), p.I(), p.D(), p.D()),
      KXR_CALL(KXaddInstruct, true, p.model, p.i, p.i, p.i, p.i, p.I(), p.S(), p.S(), p.I(), p.i,
          p.I(), p.D(), p.D(), p.I(), p.I(), p.I(), p.I(), p.D(), p.D()),
      KXR_CALL(KXloadData2Inst, true, p.model),
      KXR_CALL(KXloadLPInstRowWise, true, p.model, p.i, p.i, p.i, p.S(), p.I(), p.D(), p.D(),
          p.D()),
      KXR_CALL(KXaddLRWNumbers, true, p.model, p.i, p.D(), p.I()),
      KXR_CALL(KXaddLRWobjective, true, p.model, p.i, p.i, p.I(), p.I()),
      KXR_CALL(KXaddLRWconstraint, true, p.model, p.c, p.i, p.I(), p.I()),
      KXR_CALL(KXbuildLRWModel, true, p.model),
      KXR_CALL(KXsetConstraintProperty, true, p.model, p.i, p.i),
      KXR_CALL(KXgetLnzInfo, true, p.model, p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(),
          p.I(), p.I()),
      KXR_CALL(KXloadStringData, true, p.model, p.i, p.SS()),
      KXR_CALL(KXloadString, true, p.model, p.S()),
      KXR_CALL(KXbuildStringData, true, p.model),
      KXR_CALL(KXgetStringValue, true, p.model, p.i, p.D()),
      KXR_CALL(KXdeleteStringData, true, p.model),
      KXR_CALL(KXdeleteString, true, p.model),
      KXR_CALL(KXexecuteInstruct, true, p.model, p.i, p.i, p.i, p.i, p.i, p.i, p.D(), p.D(), p.D(),
          p.D(), p.D(), p.D(), p.D()),
      KXR_CALL(KXinitializeCdfArray, false, p.D(), p.i),
      KXR_CALL(KXI_calcLogGama, false, p.d, p.D()),
      KXR_CALL(KXI_calcLogBetaFunction, false, p.d, p.d, p.D()),
      KXR_CALL(KXI_getFactorial, false, p.i),
      KXR_CALL(KXI_isNumberInteger, false, p.d),
      KXR_CALL(KXI_calcRegIncompleteBetaFunction, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXI_writeToLogFile, false, p.S()),
      KXR_CALL(KXcalcPdfBeta, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfBeta, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseBeta, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcPdfBinomial, false, p.i, p.i, p.d, p.D()),
      KXR_CALL(KXcalcCdfBinomial, false, p.i, p.i, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseBinomial, false, p.d, p.i, p.d, p.I()),
      KXR_CALL(KXcalcMultiplePdfBinomial, false, p.i, p.i, p.d, p.D(), p.D()),
      KXR_CALL(KXcalcMultipleCdfBinomial, false, p.i, p.i, p.d, p.D(), p.D()),
      KXR_CALL(KXcalcMultipleCdfInverseBinomial, false, p.d, p.i, p.d, p.D(), p.I()),
      KXR_CALL(KXcalcPdfCauchy, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfCauchy, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseCauchy, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcFirstPdfDerivativeCauchy, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcLimitingXCauchy, false, p.D(), p.D()),
      KXR_CALL(KXcalcPdfFDist, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfFDist, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseFDist, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcLimitingXFDist, false, p.d, p.d, p.i, p.D()),
      KXR_CALL(KXcalcPdfGeometric, false, p.i, p.d, p.D()),
      KXR_CALL(KXcalcCdfGeometric, false, p.i, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseGeometric, false, p.d, p.d, p.I()),
      KXR_CALL(KXcalcPdfGumbel, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfGumbel, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseGumbel, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcFirstPdfDerivativeGumbel, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcLimitingXGumbel, false, p.D(), p.D()),
      KXR_CALL(KXcalcPdfHyperGeometric, false, p.i, p.i, p.i, p.i, p.D()),
      KXR_CALL(KXcalcCdfHyperGeometric, false, p.i, p.i, p.i, p.i, p.D()),
      KXR_CALL(KXcalcCdfInverseHyperGeometric, false, p.d, p.i, p.i, p.i, p.I()),
      KXR_CALL(KXcalcMultiplePdfHyperGeometric, false, p.i, p.i, p.i, p.i, p.D(), p.D()),
      KXR_CALL(KXcalcMultipleCdfHyperGeometric, false, p.i, p.i, p.i, p.i, p.D(), p.D()),
      KXR_CALL(KXcalcMultipleCdfInverseHyperGeometric, false, p.d, p.i, p.i, p.i, p.D(), p.I()),
      KXR_CALL(KXcalcPdfGamma, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfGamma, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseGamma, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcLimitingXGamma, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXI_calcPdfGammaForLimit, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcPdfChiSquare, false, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfChiSquare, false, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseChiSquare, false, p.d, p.d, p.D()),
      KXR_CALL(KXcalcLimitingXChiSquare, false, p.d, p.d, p.D()),
      KXR_CALL(KXcalcPdfExponential, false, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfExponential, false, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseExponential, false, p.d, p.d, p.D()),
      KXR_CALL(KXcalcLimitingXExponential, false, p.d, p.D()),
      KXR_CALL(KXcalcPdfLaplace, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfLaplace, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseLaplace, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcFirstPdfDerivativeLaplace, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcLimitingXLaplace, false, p.D(), p.D()),
      KXR_CALL(KXcalcPdfLogistic, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfLogistic, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseLogistic, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcFirstPdfDerivativeLogistic, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcLimitingXLogistic, false, p.D(), p.D()),
      KXR_CALL(KXcalcPdfNormal, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfNormal, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseNormal, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcLimitingXNormal, false, p.D(), p.D()),
      KXR_CALL(KXcalcPdfLogNormal, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfLogNormal, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseLogNormal, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcFirstPdfDerivativeLogNormal, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcPdfLogarithmic, false, p.i, p.d, p.D()),
      KXR_CALL(KXcalcCdfLogarithmic, false, p.i, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseLogarithmic, false, p.d, p.d, p.I()),
      KXR_CALL(KXcalcLimitingXLogarithmic, false, p.d, p.I()),
      KXR_CALL(KXcalcMultiplePdfLogarithmic, false, p.i, p.d, p.D(), p.D()),
      KXR_CALL(KXcalcMultipleCdfLogarithmic, false, p.i, p.d, p.D(), p.D()),
      KXR_CALL(KXcalcMultipleCdfInverseLogarithmic, false, p.d, p.d, p.D(), p.I()),
      KXR_CALL(KXcalcPdfNegativeBinomial, false, p.i, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfNegativeBinomial, false, p.i, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseNegativeBinomial, false, p.d, p.d, p.d, p.I()),
      KXR_CALL(KXcalcLimitingXNegativeBinomial, false, p.d, p.d, p.i, p.I()),
      KXR_CALL(KXcalcMultiplePdfNegativeBinomial, false, p.i, p.d, p.d, p.D(), p.D()),
      KXR_CALL(KXcalcMultipleCdfNegativeBinomial, false, p.i, p.d, p.d, p.D(), p.D()),
      KXR_CALL(KXcalcMultipleCdfInverseNegativeBinomial, false, p.d, p.d, p.d, p.D(), p.I()),
      KXR_CALL(KXcalcPdfPareto, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfPareto, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInversePareto, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcLimitingXPareto, false, p.d, p.d, p.D()),
      KXR_CALL(KXcalcPdfTriangular, false, p.d, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfTriangular, false, p.d, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseTriangular, false, p.d, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcFirstPdfDerivativeTriangular, false, p.d, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcPdfUniform, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfUniform, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseUniform, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcPdfPoisson, false, p.i, p.d, p.D()),
      KXR_CALL(KXcalcCdfPoisson, false, p.i, p.d, p.D()),
      KXR_CALL(KXcalcCdfInversePoisson, false, p.d, p.d, p.I()),
      KXR_CALL(KXcalcLimitingXPoisson, false, p.d, p.i, p.I()),
      KXR_CALL(KXcalcPdfPoissonUsingLog, false, p.i, p.d, p.D()),
      KXR_CALL(KXcalcCdfPoissonUsingGamma, false, p.i, p.d, p.D()),
      KXR_CALL(KXcalcMultiplePdfPoisson, false, p.i, p.d, p.D(), p.D()),
      KXR_CALL(KXcalcMultipleCdfPoisson, false, p.i, p.d, p.D(), p.D()),
      KXR_CALL(KXcalcMultipleCdfInversePoisson, false, p.d, p.d, p.D(), p.I()),
      KXR_CALL(KXcalcPdfStudentsT, false, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfStudentsT, false, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseStudentsT, false, p.d, p.d, p.D()),
      KXR_CALL(KXcalcLimitingXStudentsT, false, p.d, p.D(), p.D()),
      KXR_CALL(KXcalcPdfWeibull, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfWeibull, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcCdfInverseWeibull, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcFirstPdfDerivativeWeibull, false, p.d, p.d, p.d, p.D()),
      KXR_CALL(KXcalcLimitingXWeibull, false, p.d, p.d, p.D()),
      {"KXcreateRG", false, false, [](Probe &p) -> int {
        // There is no argument for an error code here, so the null result is the only sign of a
        // refusal. The number p.i selects what is created.
        auto h = KXcreateRG(p.env, p.i);
        if (!h) return 1;
        // Goes through the local handle and not p.rgSlot, which the separate row for KXdisposeRG
        // uses.
        KXdisposeRG(&h);
        return 0;
      }},
      {"KXsetRGSeed", false, true, [](Probe &) -> int {
        // The seed is a fixed 1 and the generator is null, so nothing varies with the probe. The
        // row shows that the call returns when it has no generator to work on.
        KXsetRGSeed(nullptr, 1u);
        return 0;
      }},
      {"KXgetInitSeed", false, true, [](Probe &) -> int {
        (void)KXgetInitSeed(nullptr);
        // The value is dropped on purpose: it is a seed, and taking it for an error code would
        // make the row look refused or accepted by chance.
        return 0;
      }},
      {"KXgetDoubleRV", false, true, [](Probe &) -> int {
        (void)KXgetDoubleRV(nullptr);
        // As with the seed, a random number says nothing about success, so the row answers 0 once
        // the call has come back.
        return 0;
      }},
      KXR_CALL(KXgetInt32RV, false, nullptr, p.i, p.i),
      KXR_CALL(KXsetDistrRG, false, nullptr, p.i),
      KXR_CALL(KXsetDistrParamRG, false, nullptr, p.i, p.d),
      KXR_CALL(KXgetDistrRV, false, nullptr, p.D()),
      KXR_VOID(KXdisposeRG, false, &p.rgSlot),
      {"KXsampCreate", false, false, [](Probe &p) -> int {
        // Here p.i chooses the distribution, and the result is a handle that must be released,
        // which is why the row is not a macro.
        auto h = KXsampCreate(p.env, p.i, p.I());
        if (!h) return 1;
        // Releases the new sample through its own variable, so p.sampSlot keeps whatever the
        // caller put there.
        KXsampDelete(&h);
        return 0;
      }},
      KXR_CALL(KXsampDelete, false, &p.sampSlot),
      KXR_CALL(KXsampSetDistrParam, false, nullptr, p.i, p.d),
      KXR_CALL(KXsampGetDistrParam, false, nullptr, p.i, p.D()),
      {"KXsampSetRG", false, false, [](Probe &) -> int { return KXsampSetRG(nullptr, nullptr); }},
      KXR_CALL(KXsampSetUserDistr, false, nullptr, nullptr, p.V()),
      KXR_CALL(KXsampLoadDiscretePdfTable, false, nullptr, p.i, p.D(), p.D()),
      KXR_CALL(KXsampGetDiscretePdfTable, false, nullptr, p.I(), p.D(), p.D()),
      KXR_CALL(KXsampGetPointsPtr, false, nullptr, p.I(), nullptr),
      KXR_CALL(KXsampGetCIPointsPtr, false, nullptr, p.I(), nullptr),
      KXR_CALL(KXsampGetPoints, false, nullptr, p.I(), p.D()),
      KXR_CALL(KXsampGetCIPoints, false, nullptr, p.I(), p.D()),
      {"KXsampDoTest", false, false, [](Probe &) -> int { return KXsampDoTest(nullptr); }},
      KXR_CALL(KXsampEvalDistr, false, nullptr, p.i, p.d, p.D()),
      KXR_CALL(KXsampGenerate, false, nullptr, p.i, p.i),
      KXR_CALL(KXsampGetCorrelationMatrix, false, nullptr, p.i, p.i, p.i, p.I(), p.I(), p.I(), p.D()),
      KXR_CALL(KXsampInduceCorrelation, false, nullptr, p.i, p.i, p.i, p.I(), p.I(), p.D()),
      KXR_CALL(KXsampGetCorrDiff, true, p.model, nullptr, p.i, p.i, p.D(), p.D(), p.D()),
      KXR_CALL(KXsampGetInfo, false, nullptr, p.i, p.V()),
      KXR_CALL(KXgetHistogram, true, p.model, p.i, p.D(), p.D(), p.d, p.d, p.I(), p.I(), p.D(), p.D(),
               p.D(), p.D(), p.D()),
      KXR_CALL(KXsetNumStages, true, p.model, p.i),
      KXR_CALL(KXloadConstraintStages, true, p.model, p.I()),
      KXR_CALL(KXloadVariableStages, true, p.model, p.I()),
      KXR_CALL(KXloadStageData, true, p.model, p.i, p.I(), p.I()),
      KXR_CALL(KXloadStocParData, true, p.model, p.I(), p.D()),
      KXR_CALL(KXaddDiscreteIndep, true, p.model, p.i, p.i, p.i, p.i, p.D(), p.D(), p.i),
      KXR_CALL(KXaddParamDistIndep, true, p.model, p.i, p.i, p.i, p.i, p.i, p.D(), p.i),
      KXR_CALL(KXaddDiscreteBlocks, true, p.model, p.i, p.i, p.D(), p.I(), p.I(), p.I(), p.I(),
          p.D(), p.i),
      KXR_CALL(KXaddScenario, true, p.model, p.i, p.i, p.i, p.d, p.i, p.I(), p.I(), p.I(), p.D(),
          p.i),
      KXR_CALL(KXaddChanceConstraint, true, p.model, p.i, p.i, p.I(), p.d, p.i),
      KXR_CALL(KXdeduceStages, true, p.model, p.i, p.I(), p.I(), p.I()),
      KXR_CALL(KXfreeStocMemory, true, p.model),
      KXR_VOID(KXfreeStocHashMemory, true, p.model),
      KXR_CALL(KXsetModelStocParameter, true, p.model, p.i, p.V()),
      KXR_CALL(KXgetModelStocParameter, true, p.model, p.i, p.V()),
      KXR_CALL(KXsetModelStocIntParameter, true, p.model, p.i, p.i),
      KXR_CALL(KXgetModelStocIntParameter, true, p.model, p.i, p.I()),
      KXR_CALL(KXsetModelStocDouParameter, true, p.model, p.i, p.d),
      KXR_CALL(KXgetModelStocDouParameter, true, p.model, p.i, p.D()),
      KXR_CALL(KXgetStocInfo, true, p.model, p.i, p.i, p.V()),
      KXR_CALL(KXgetStocCCPInfo, true, p.model, p.i, p.i, p.i, p.V()),
      {"KXgetScenarioModel", true, false, [](Probe &p) -> int {
        // A local variable takes the error code, so this call gets a valid address even when
        // nullPointers is set. The row tests the model and the scenario number, not a missing
        // error pointer.
        int err = 0;
        KXmodel s = KXgetScenarioModel(p.model, p.i, &err);
        // The scenario model is handed over to the caller and has to be deleted here. The test for
        // null covers a refused call, which has no model to delete.
        if (s) KXdeleteModel(&s);
        // The code itself is returned, in contrast to the creator rows that answer 1. As err
        // starts at 0, a call that does not write it counts as success.
        return err;
      }},
      KXR_CALL(KXsolveSP, true, p.model, p.I()),
      {"KXgetDeteqModel", true, false, [](Probe &p) -> int {
        // Starts at 0 and is passed by address, as in the scenario row. The difference is in the
        // ownership of the model that comes back: this one must not be deleted by the row.
        int err = 0;
        (void)KXgetDeteqModel(p.model, p.i, &err);  // kept by the stochastic data
        return err;
      }},
      KXR_CALL(KXsetDeteqBlockStructure, true, p.model),
      {"KXgetSBDModel", true, false, [](Probe &p) -> int {
        int err = 0;
        // Takes no number from the probe, so the outcome depends on the model alone. The returned
        // model belongs to the caller, unlike the one from KXgetDeteqModel.
        KXmodel s = KXgetSBDModel(p.model, &err);
        // Runs before err is returned, so a model is released even if a nonzero code came with it.
        if (s) KXdeleteModel(&s);
        return err;
      }},
      KXR_CALL(KXloadStocParNames, true, p.model, p.i, nullptr),
      KXR_CALL(KXgetScenarioObjective, true, p.model, p.i, p.D()),
      KXR_CALL(KXgetScenarioPrimalSolution, true, p.model, p.i, p.D(), p.D()),
      KXR_CALL(KXgetScenarioSlacks, true, p.model, p.i, p.D()),
      KXR_CALL(KXgetScenarioDualSolution, true, p.model, p.i, p.D()),
      KXR_CALL(KXgetScenarioReducedCost, true, p.model, p.i, p.D()),
      KXR_CALL(KXgetNodePrimalSolution, true, p.model, p.i, p.i, p.D()),
      KXR_CALL(KXgetNodeDualSolution, true, p.model, p.i, p.i, p.D()),
      KXR_CALL(KXgetNodeSlacks, true, p.model, p.i, p.i, p.D()),
      KXR_CALL(KXgetNodeReducedCost, true, p.model, p.i, p.i, p.D()),
      KXR_CALL(KXgetDiscreteBlocks, true, p.model, p.i, p.I(), p.I(), p.I(), p.D(), p.I()),
      KXR_CALL(KXgetDiscreteBlockOutcomes, true, p.model, p.i, p.i, p.I(), p.I(), p.I(), p.I(), p.D()),
      KXR_CALL(KXgetDiscreteIndep, true, p.model, p.i, p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.D(),
          p.D(), p.I()),
      KXR_CALL(KXgetParamDistIndep, true, p.model, p.i, p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.D(),
          p.I()),
      KXR_CALL(KXgetScenario, true, p.model, p.i, p.I(), p.I(), p.D(), p.I(), p.I(), p.I(), p.I(), p.D(),
          p.I()),
      KXR_CALL(KXgetChanceConstraint, true, p.model, p.i, p.I(), p.I(), p.I(), p.D(), p.I()),
      KXR_CALL(KXgetSampleSizes, true, p.model, p.I()),
      KXR_CALL(KXgetConstraintStages, true, p.model, p.I()),
      KXR_CALL(KXgetVariableStages, true, p.model, p.I()),
      KXR_CALL(KXgetProbabilityByNode, true, p.model, p.i, p.D()),
      KXR_CALL(KXgetProbabilityByScenario, true, p.model, p.i, p.D()),
      KXR_CALL(KXgetNodeListByScenario, true, p.model, p.i, p.I(), p.I()),
      KXR_CALL(KXgetStocParOutcomes, true, p.model, p.i, p.D(), p.D()),
      KXR_CALL(KXaggregateStages, true, p.model, p.I(), p.i),
      KXR_CALL(KXgetStageAggScheme, true, p.model, p.I(), p.I()),
      KXR_CALL(KXgetScenarioIndex, true, p.model, p.S(), p.I()),
      KXR_CALL(KXgetScenarioName, true, p.model, p.i, p.C()),
      KXR_CALL(KXgetStageIndex, true, p.model, p.S(), p.I()),
      KXR_CALL(KXgetStageName, true, p.model, p.i, p.C()),
      KXR_CALL(KXgetStocParIndex, true, p.model, p.S(), p.I()),
      KXR_CALL(KXgetStocParName, true, p.model, p.i, p.C()),
      KXR_CALL(KXgetStocParData, true, p.model, p.I(), p.D()),
      KXR_CALL(KXreadSMPSFile, true, p.model, p.S(), p.S(), p.S(), p.i),
      KXR_CALL(KXreadSMPIFile, true, p.model, p.S(), p.S(), p.S()),
      KXR_CALL(KXwriteSMPSFile, true, p.model, p.S(), p.S(), p.S(), p.i),
      KXR_CALL(KXwriteSMPIFile, true, p.model, p.S(), p.S(), p.S()),
      KXR_CALL(KXloadSampleSizes, true, p.model, p.I()),
      KXR_CALL(KXloadCorrelationMatrix, true, p.model, p.i, p.i, p.i, p.I(), p.I(), p.D()),
      KXR_CALL(KXgetCorrelationMatrix, true, p.model, p.i, p.i, p.I(), p.I(), p.I(), p.D()),
      KXR_CALL(KXsetStocParRG, true, p.model, p.i, p.i, p.i, nullptr),
      {"KXgetStocParSample", true, false, [](Probe &p) -> int {
        // Holds the code for the call below, which returns a sample pointer instead of a code.
        // That pointer is dropped without KXsampDelete, because deleting it would leave the model
        // with a dead sample.
        int err = 0;
        (void)KXgetStocParSample(p.model, p.i, p.i, p.i, &err);  // owned by the model
        return err;
      }},
      KXR_CALL(KXwriteScenarioSolutionFile, true, p.model, p.i, p.S()),
      KXR_CALL(KXwriteNodeSolutionFile, true, p.model, p.i, p.i, p.S()),
      KXR_CALL(KXwriteScenarioMPIFile, true, p.model, p.i, p.S()),
      KXR_CALL(KXwriteScenarioMPSFile, true, p.model, p.i, p.S(), p.i),
      KXR_CALL(KXwriteScenarioKAVORFile, true, p.model, p.i, p.S()),
      KXR_CALL(KXwriteDeteqMPSFile, true, p.model, p.S(), p.i, p.i),
      KXR_CALL(KXwriteDeteqKAVORFile, true, p.model, p.S(), p.i),
      KXR_CALL(KXgetBestBounds, true, p.model, p.D(), p.D()),
      // MIP result functions
      KXR_CALL(KXgetDualMIPsolution, true, p.model, p.D(), p.D(), p.D(), p.I(), p.I()),
      KXR_CALL(KXgetMIPSlacks, true, p.model, p.D()),
      KXR_CALL(KXgetRoundMIPsolution, true, p.model, p.D(), p.D(), p.D(), p.D(), p.I(), p.i),
      KXR_CALL(KXgetDuplicateColumns, true, p.model, p.i, p.I(), p.I(), p.I()),
      KXR_CALL(KXbnbSolve, true, p.model, p.S()),
      KXR_CALL(KXgetKBestMIPSols, true, p.model, p.S(), nullptr, p.V(), p.i),
      KXR_CALL(KXsolveNextBestMIPsols, true, p.model, p.S(), nullptr, p.V(), p.i),
      KXR_CALL(KXgetNextBestMIPSol, true, p.model, p.I()),
      KXR_CALL(KXwriteWithSetsAndSC, true, p.model, p.S(), p.i),
      KXR_CALL(KXPreRelaxMIP, true, p.model, p.i, p.i, p.i, p.I()),
      KXR_VOID(KXfreeCutpool, true, p.model),
      KXR_CALL(KXcomputeFunction, false, p.i, p.D(), p.D()),
      KXR_CALL(KXsolveLSQ, true, p.model, p.I()),
      KXR_CALL(KXgetNLPRanges, true, p.model, p.I(), p.D(), p.D(), p.D(), p.D(), p.D(), p.D()),
      KXR_CALL(KXlinearizeModel, true, p.model, p.i),
      KXR_CALL(KXReformModel, true, p.model),
      KXR_CALL(KXconvexrelaxModel, true, p.model, p.i),
      // Model reduction and solution restoration
      KXR_CALL(KXmodelReduction, true, &p.modelSlot, p.model, p.I()),
      KXR_CALL(KXrestoreSolution, true, p.model, p.model),
      // File-based LP and sparse-vector files
      KXR_CALL(KXsolveFileLP, true, p.model, p.S(), p.S(), p.i, p.i, p.i, p.I(), p.I(),
               reinterpret_cast<int64_t *>(p.D()), reinterpret_cast<int64_t *>(p.D())),
      KXR_CALL(KXreadSolutionFileLP, false, p.S(), p.i, p.i, p.i, p.I(), p.D(), p.I(),
               reinterpret_cast<int64_t *>(p.D()), p.I(), p.I(), p.D(), p.D(), p.D()),
      {"KXcreateSPV", false, false, [](Probe &p) -> int {
        // The number p.i gives the requested size, so zero, negative and very large sizes can be
        // tried through the probe. No error pointer is involved, and null is the only sign of
        // failure.
        KXspv *h = KXcreateSPV(p.env, p.i);
        if (!h) return 1;
        // Takes the address of the local pointer. The row for KXdeleteSPV uses p.spvSlot instead
        // and so tries deletion separately from creation.
        KXdeleteSPV(&h);
        return 0;
      }},
      KXR_CALL(KXdeleteSPV, false, &p.spvSlot),
      {"KXbioNewFile", false, false, [](Probe &p) -> int {
        // The name is either null or the path in the folder that does not exist, so no file should
        // come into being and the expected answer is a null pointer.
        SpvFile *f = KXbioNewFile(p.env, p.S(), p.I());
        if (!f) return 1;
        // Needed in case a file was opened after all, since an open handle would otherwise outlive
        // the row. Closing takes the pointer itself, not its address as the delete functions do.
        KXbioCloseFile(f);
        return 0;
      }},
      {"KXbioOpenFile", false, false, [](Probe &p) -> int {
        // Uses the same name as the row above. As nothing exists under that path, opening should
        // fail in the same way as creating.
        SpvFile *f = KXbioOpenFile(p.env, p.S(), p.I());
        if (!f) return 1;
        // As for a new file, an opened one is closed before the row answers 0.
        KXbioCloseFile(f);
        return 0;
      }},
      {"KXbioCloseFile", false, false, [](Probe &) -> int { return KXbioCloseFile(nullptr); }},
      // The store functions count the items they move: none is a refusal.
      {"KXbioGetSPVCount", false, false,
       [](Probe &) -> int { return KXbioGetSPVCount(nullptr) > 0 ? 0 : 1; }},
      {"KXbioWriteIdxAt", false, false,
       [](Probe &p) -> int { return KXbioWriteIdxAt(nullptr, p.i, p.i) > 0 ? 0 : 1; }},
      {"KXbioReadIdxAt", false, false, [](Probe &p) -> int {
        // The function counts items, so its sense is turned round: one item read gives 0 for
        // success, while 0 or a negative number gives 1 for refused. The cast supplies a 64-bit
        // output cell from the doubles, where buffers_untouched() would notice a write. The file
        // is null in this row and in the other store rows around it.
        return KXbioReadIdxAt(nullptr, p.i, reinterpret_cast<int64_t *>(p.D())) > 0 ? 0 : 1;
      }},
      {"KXbioWriteSPVAt", false, false,
       [](Probe &p) -> int { return KXbioWriteSPVAt(nullptr, p.i, nullptr) > 0 ? 0 : 1; }},
      {"KXbioAppendSPV", false, false,
       [](Probe &) -> int { return KXbioAppendSPV(nullptr, nullptr) > 0 ? 0 : 1; }},
      {"KXbioReadSPVAt", false, false,
       [](Probe &p) -> int { return KXbioReadSPVAt(nullptr, p.i, nullptr) > 0 ? 0 : 1; }},
  };
  // Returned by reference to the static table, so callers can keep pointers to its rows for the
  // rest of the program.
  return table;
}

#undef KXR_CALL
#undef KXR_VOID

}  // namespace kxrobust
