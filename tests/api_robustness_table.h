// Every exported function, called with arguments drawn from a Probe: the model and
// environment handles, one integer for every int argument, one double for every double
// argument, and for every pointer either null or one of the probe's buffers.  The
// buffers are filled with marker values, so that a call that writes an output, or
// changes an input array, is seen.  The list follows kavor.h: a new exported function
// needs a line here.
#pragma once

#include <climits>
#include <cstring>
#include <vector>

#include "kavor.h"

namespace kxrobust {

constexpr int kIntMark = -2;  // below every valid index, start, length and count
constexpr double kDoubleMark = -7.25e77;
constexpr char kCharMark = 'Q';
constexpr int kCells = 4096;

struct Probe {
  KXmodel model = nullptr;
  KXenv env = nullptr;
  KXmodel modelSlot = nullptr;  // for the functions that take a KXmodel*
  KXenv envSlot = nullptr;      // for the functions that take a KXenv*
  KXrg rgSlot = nullptr;        // for the functions that take a KXrg*
  KXsamp sampSlot = nullptr;    // for the functions that take a KXsamp*
  int i = 0;                    // every int argument
  double d = 0.0;               // every double argument
  char c = 'C';                 // every char argument
  bool nullPointers = true;     // pointers are null, or else the buffers below
  std::vector<int> ints = std::vector<int>(kCells, kIntMark);
  std::vector<double> doubles = std::vector<double>(kCells, kDoubleMark);
  std::vector<char> chars = std::vector<char>(kCells, kCharMark);
  std::vector<void *> handles = std::vector<void *>(kCells, nullptr);
  // A file name in a folder that does not exist: readers find no file, writers
  // cannot create one.
  const char *path = "/nonexistent-kavor-folder/file";
  const char *paths[4] = {path, path, path, path};

  int *I() { return nullPointers ? nullptr : ints.data(); }
  double *D() { return nullPointers ? nullptr : doubles.data(); }
  char *C() { return nullPointers ? nullptr : chars.data(); }
  void *V() { return nullPointers ? nullptr : static_cast<void *>(doubles.data()); }
  void **VV() { return nullPointers ? nullptr : handles.data(); }
  const char *S() { return nullPointers ? nullptr : path; }
  const char *const *SS() { return nullPointers ? nullptr : paths; }
  bool buffers_untouched() const {
    for (int v : ints)
      if (v != kIntMark) return false;
    for (double v : doubles)
      if (std::memcmp(&v, &kDoubleMark, sizeof v) != 0) return false;
    for (char v : chars)
      if (v != kCharMark) return false;
    for (void *v : handles)
      if (v) return false;
    return true;
  }
};

struct Entry {
  const char *name;
  bool takesModel;  // the first argument is a model (or a KXmodel*)
  bool isVoid;      // returns nothing: only the absence of effects can be checked
  int (*call)(Probe &p);
};

inline const std::vector<Entry> &entries() {
  static const std::vector<Entry> table = {
      {"KXcreateEnv", false, false, [](Probe &p) -> int {
        auto h = KXcreateEnv(p.I());
        if (!h) return 1;
        KXdeleteEnv(&h);
        return 0;
      }},
      {"KXdeleteEnv", false, false, [](Probe &p) -> int { return KXdeleteEnv(&p.envSlot); }},
      {"KXcreateModel", false, false, [](Probe &p) -> int {
        auto h = KXcreateModel(p.env, p.I());
        if (!h) return 1;
        KXdeleteModel(&h);
        return 0;
      }},
      {"KXdeleteModel", true, false, [](Probe &p) -> int { return KXdeleteModel(&p.modelSlot); }},
      {"KXgetErrorMessage", false, false, [](Probe &p) -> int {
        return KXgetErrorMessage(p.env, p.i, p.C());
      }},
      {"KXgetVersionInfo", false, true, [](Probe &p) -> int {
        KXgetVersionInfo(p.C(), p.C());
        return 0;
      }},
      {"KXbreakPathName", false, true, [](Probe &p) -> int {
        KXbreakPathName(p.S(), p.C(), p.C());
        return 0;
      }},
      {"KXsetEnvParameter", false, false, [](Probe &p) -> int {
        return KXsetEnvParameter(p.env, p.i, p.V());
      }},
      {"KXgetEnvParameter", false, false, [](Probe &p) -> int {
        return KXgetEnvParameter(p.env, p.i, p.V());
      }},
      {"KXsetEnvIntParameter", false, false, [](Probe &p) -> int {
        return KXsetEnvIntParameter(p.env, p.i, p.i);
      }},
      {"KXsetEnvDouParameter", false, false, [](Probe &p) -> int {
        return KXsetEnvDouParameter(p.env, p.i, p.d);
      }},
      {"KXgetEnvIntParameter", false, false, [](Probe &p) -> int {
        return KXgetEnvIntParameter(p.env, p.i, p.I());
      }},
      {"KXgetEnvDouParameter", false, false, [](Probe &p) -> int {
        return KXgetEnvDouParameter(p.env, p.i, p.D());
      }},
      {"KXgetIntParameterRange", false, false, [](Probe &p) -> int {
        return KXgetIntParameterRange(nullptr, p.i, p.I(), p.I());
      }},
      {"KXgetDouParameterRange", false, false, [](Probe &p) -> int {
        return KXgetDouParameterRange(nullptr, p.i, p.D(), p.D());
      }},
      {"KXsetModelParameter", true, false, [](Probe &p) -> int {
        return KXsetModelParameter(p.model, p.i, p.V());
      }},
      {"KXgetModelParameter", true, false, [](Probe &p) -> int {
        return KXgetModelParameter(p.model, p.i, p.V());
      }},
      {"KXsetModelIntParameter", true, false, [](Probe &p) -> int {
        return KXsetModelIntParameter(p.model, p.i, p.i);
      }},
      {"KXsetModelDouParameter", true, false, [](Probe &p) -> int {
        return KXsetModelDouParameter(p.model, p.i, p.d);
      }},
      {"KXgetModelIntParameter", true, false, [](Probe &p) -> int {
        return KXgetModelIntParameter(p.model, p.i, p.I());
      }},
      {"KXgetModelDouParameter", true, false, [](Probe &p) -> int {
        return KXgetModelDouParameter(p.model, p.i, p.D());
      }},
      {"KXreadEnvParameter", false, false, [](Probe &p) -> int {
        return KXreadEnvParameter(p.env, p.S());
      }},
      {"KXreadModelParameter", true, false, [](Probe &p) -> int {
        return KXreadModelParameter(p.model, p.S());
      }},
      {"KXloadEnvParameter", false, false, [](Probe &p) -> int {
        return KXloadEnvParameter(p.env, p.S(), p.i, nullptr);
      }},
      {"KXloadModelParameter", true, false, [](Probe &p) -> int {
        return KXloadModelParameter(p.model, p.S(), p.i, nullptr);
      }},
      {"KXwriteModelParameter", true, false, [](Probe &p) -> int {
        return KXwriteModelParameter(p.model, p.S());
      }},
      {"KXsetModelLogfunc", true, false, [](Probe &p) -> int {
        return KXsetModelLogfunc(p.model, nullptr, p.V());
      }},
      {"KXsetEnvLogfunc", false, false, [](Probe &p) -> int {
        return KXsetEnvLogfunc(p.env, nullptr, p.V());
      }},
      {"KXfreeSolverMemory", true, true, [](Probe &p) -> int {
        KXfreeSolverMemory(p.model);
        return 0;
      }},
      {"KXfreeHashMemory", true, true, [](Probe &p) -> int {
        KXfreeHashMemory(p.model);
        return 0;
      }},
      {"KXfreeSolutionMemory", true, true, [](Probe &p) -> int {
        KXfreeSolutionMemory(p.model);
        return 0;
      }},
      {"KXfreeMIPSolutionMemory", true, true, [](Probe &p) -> int {
        KXfreeMIPSolutionMemory(p.model);
        return 0;
      }},
      {"KXfreeGOPSolutionMemory", true, true, [](Probe &p) -> int {
        KXfreeGOPSolutionMemory(p.model);
        return 0;
      }},
      {"KXgetJavaHandle", false, false, [](Probe &p) -> int {
        return KXgetJavaHandle(p.model, p.i, p.i, p.VV());
      }},
      {"KXsetJavaHandle", false, false, [](Probe &p) -> int {
        return KXsetJavaHandle(p.model, p.i, p.i, p.VV());
      }},
      {"KXsetModelJavaHandles", true, false, [](Probe &p) -> int {
        return KXsetModelJavaHandles(p.model, p.VV(), p.VV(), p.VV(), p.VV(), p.VV(), p.VV(),
                                     p.VV(), p.VV(), p.VV(), p.VV(), p.VV(), p.VV());
      }},
      {"KXgetModelJavaHandles", true, false, [](Probe &p) -> int {
        return KXgetModelJavaHandles(p.model, p.VV(), p.VV(), p.VV(), p.VV(), p.VV(), p.VV(),
                                     p.VV(), p.VV(), p.VV(), p.VV(), p.VV(), p.VV());
      }},
      {"KXgetObjective", true, false, [](Probe &p) -> int {
        return KXgetObjective(p.model, p.D());
      }},
      {"KXgetPrimalSolution", true, false, [](Probe &p) -> int {
        return KXgetPrimalSolution(p.model, p.D());
      }},
      {"KXgetDualSolution", true, false, [](Probe &p) -> int {
        return KXgetDualSolution(p.model, p.D());
      }},
      {"KXgetSlacks", true, false, [](Probe &p) -> int { return KXgetSlacks(p.model, p.D()); }},
      {"KXgetReducedCosts", true, false, [](Probe &p) -> int {
        return KXgetReducedCosts(p.model, p.D());
      }},
      {"KXgetReducedCostsCone", true, false, [](Probe &p) -> int {
        return KXgetReducedCostsCone(p.model, p.D());
      }},
      {"KXgetSolution", true, false, [](Probe &p) -> int {
        return KXgetSolution(p.model, p.i, p.D());
      }},
      {"KXgetSolutionStatus", true, false, [](Probe &p) -> int {
        return KXgetSolutionStatus(p.model, p.I());
      }},
      {"KXgetBasis", true, false, [](Probe &p) -> int {
        return KXgetBasis(p.model, p.I(), p.I());
      }},
      {"KXgetErrorRowIndex", true, false, [](Probe &p) -> int {
        return KXgetErrorRowIndex(p.model, p.I());
      }},
      {"KXgetMIPSolution", true, false, [](Probe &p) -> int {
        return KXgetMIPSolution(p.model, p.D(), p.D());
      }},
      {"KXgetMIPPrimalSolution", true, false, [](Probe &p) -> int {
        return KXgetMIPPrimalSolution(p.model, p.D());
      }},
      {"KXgetMIPSolutionStatus", true, false, [](Probe &p) -> int {
        return KXgetMIPSolutionStatus(p.model, p.I());
      }},
      {"KXgetMIPDualSolution", true, false, [](Probe &p) -> int {
        return KXgetMIPDualSolution(p.model, p.D());
      }},
      {"KXgetMIPReducedCosts", true, false, [](Probe &p) -> int {
        return KXgetMIPReducedCosts(p.model, p.D());
      }},
      {"KXgetMIPBasis", true, false, [](Probe &p) -> int {
        return KXgetMIPBasis(p.model, p.I(), p.I());
      }},
      {"KXgetBlockStructure", true, false, [](Probe &p) -> int {
        return KXgetBlockStructure(p.model, p.I(), p.I(), p.I(), p.I());
      }},
      {"KXgetIIS", true, false, [](Probe &p) -> int {
        return KXgetIIS(p.model, p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I());
      }},
      {"KXgetIUS", true, false, [](Probe &p) -> int {
        return KXgetIUS(p.model, p.I(), p.I(), p.I());
      }},
      {"KXgetModelEnv", true, false, [](Probe &p) -> int {
        return KXgetModelEnv(p.model, &p.envSlot);
      }},
      {"KXgetEnvModelList", false, false, [](Probe &p) -> int {
        return KXgetEnvModelList(p.env, &p.modelSlot);
      }},
      {"KXgetEnvModelCount", false, false, [](Probe &p) -> int {
        return KXgetEnvModelCount(p.env, p.I());
      }},
      {"KXloadLPData", true, false, [](Probe &p) -> int {
        return KXloadLPData(p.model, p.i, p.i, p.i, p.d, p.D(), p.D(), p.S(), p.i, p.I(), p.I(),
                            p.D(), p.I(), p.D(), p.D());
      }},
      {"KXgetDimensions", true, false, [](Probe &p) -> int {
        return KXgetDimensions(p.model, p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(),
                               p.I(), p.I(), p.I());
      }},
      {"KXgetLPData", true, false, [](Probe &p) -> int {
        return KXgetLPData(p.model, p.I(), p.D(), p.D(), p.D(), p.C(), p.I(), p.I(), p.D(), p.I(),
                           p.D(), p.D());
      }},
      {"KXgetConstraintDatai", true, false, [](Probe &p) -> int {
        return KXgetConstraintDatai(p.model, p.i, p.C(), p.C(), p.D());
      }},
      {"KXgetLPConstraintDatai", true, false, [](Probe &p) -> int {
        return KXgetLPConstraintDatai(p.model, p.i, p.C(), p.D(), p.I(), p.I(), p.D());
      }},
      {"KXgetLPVariableDataj", true, false, [](Probe &p) -> int {
        return KXgetLPVariableDataj(p.model, p.i, p.C(), p.D(), p.D(), p.D(), p.I(), p.I(), p.D());
      }},
      {"KXgetVarType", true, false, [](Probe &p) -> int { return KXgetVarType(p.model, p.C()); }},
      {"KXgetNameData", true, false, [](Probe &p) -> int {
        return KXgetNameData(p.model, p.C(), p.C(), p.C(), p.C(), p.C(), nullptr, p.C(), nullptr,
                             p.C());
      }},
      {"KXgetVariableNamej", true, false, [](Probe &p) -> int {
        return KXgetVariableNamej(p.model, p.i, p.C());
      }},
      {"KXgetConstraintNamei", true, false, [](Probe &p) -> int {
        return KXgetConstraintNamei(p.model, p.i, p.C());
      }},
      {"KXgetConeNamei", true, false, [](Probe &p) -> int {
        return KXgetConeNamei(p.model, p.i, p.C());
      }},
      {"KXgetVariableIndex", true, false, [](Probe &p) -> int {
        return KXgetVariableIndex(p.model, p.S(), p.I());
      }},
      {"KXgetConstraintIndex", true, false, [](Probe &p) -> int {
        return KXgetConstraintIndex(p.model, p.S(), p.I());
      }},
      {"KXgetConeIndex", true, false, [](Probe &p) -> int {
        return KXgetConeIndex(p.model, p.S(), p.I());
      }},
      {"KXfreeNameData", true, false, [](Probe &p) -> int { return KXfreeNameData(p.model); }},
      {"KXgetSETSData", true, false, [](Probe &p) -> int {
        return KXgetSETSData(p.model, p.I(), p.I(), p.C(), p.I(), p.I(), p.I(), p.I());
      }},
      {"KXgetSETSDatai", true, false, [](Probe &p) -> int {
        return KXgetSETSDatai(p.model, p.i, p.C(), p.I(), p.I(), p.I());
      }},
      {"KXgetSemiContData", true, false, [](Probe &p) -> int {
        return KXgetSemiContData(p.model, p.I(), p.I(), p.D(), p.D());
      }},
      {"KXgetQCData", true, false, [](Probe &p) -> int {
        return KXgetQCData(p.model, p.I(), p.I(), p.I(), p.D());
      }},
      {"KXgetQCDatai", true, false, [](Probe &p) -> int {
        return KXgetQCDatai(p.model, p.i, p.I(), p.I(), p.I(), p.D());
      }},
      {"KXgetConeDatai", true, false, [](Probe &p) -> int {
        return KXgetConeDatai(p.model, p.i, p.C(), p.I(), p.I());
      }},
      {"KXgetNLPData", true, false, [](Probe &p) -> int {
        return KXgetNLPData(p.model, p.I(), p.I(), p.D(), p.I(), p.I(), p.I(), p.D(), p.C());
      }},
      {"KXgetNLPConstraintDatai", true, false, [](Probe &p) -> int {
        return KXgetNLPConstraintDatai(p.model, p.i, p.I(), p.I(), p.D());
      }},
      {"KXgetNLPVariableDataj", true, false, [](Probe &p) -> int {
        return KXgetNLPVariableDataj(p.model, p.i, p.I(), p.I(), p.D());
      }},
      {"KXgetNLPObjectiveData", true, false, [](Probe &p) -> int {
        return KXgetNLPObjectiveData(p.model, p.I(), p.I(), p.D());
      }},
      {"KXgetInstruct", true, false, [](Probe &p) -> int {
        return KXgetInstruct(p.model, p.I(), p.C(), p.C(), p.I(), p.D(), p.D(), p.I(), p.I(),
                             p.I(), p.I(), p.D(), p.D());
      }},
      {"KXgetConstraintProperty", true, false, [](Probe &p) -> int {
        return KXgetConstraintProperty(p.model, p.i, p.I());
      }},
      {"KXgetInfo", true, false, [](Probe &p) -> int { return KXgetInfo(p.model, p.i, p.V()); }},
      {"KXgetSolutionInfo", true, false, [](Probe &p) -> int {
        return KXgetSolutionInfo(p.model, p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(),
                                 p.D(), p.D(), p.D(), p.D());
      }},
      {"KXgetCurrentMIPSolutionInfo", true, false, [](Probe &p) -> int {
        return KXgetCurrentMIPSolutionInfo(p.model, p.I(), p.D(), p.D(), p.D(), p.D(), p.D(),
                                           p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(),
                                           p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(),
                                           p.I(), p.I(), p.I());
      }},
      {"KXsetCallback", true, false, [](Probe &p) -> int {
        return KXsetCallback(p.model, nullptr, p.V());
      }},
      {"KXsetMIPCallback", true, false, [](Probe &p) -> int {
        return KXsetMIPCallback(p.model, nullptr, p.V());
      }},
      {"KXsetGOPCallback", true, false, [](Probe &p) -> int {
        return KXsetGOPCallback(p.model, nullptr, p.V());
      }},
      {"KXsetFuncalc", true, false, [](Probe &p) -> int {
        return KXsetFuncalc(p.model, nullptr, p.V());
      }},
      {"KXsetGradcalc", true, false, [](Probe &p) -> int {
        return KXsetGradcalc(p.model, nullptr, p.V(), p.i, p.I());
      }},
      {"KXsetGradcalcFullPartial", true, false, [](Probe &p) -> int {
        return KXsetGradcalcFullPartial(p.model, nullptr, p.V(), p.i, p.I());
      }},
      {"KXsetHessdccalc", true, false, [](Probe &p) -> int {
        return KXsetHessdccalc(p.model, nullptr, p.V());
      }},
      {"KXsetFDECallback", true, false, [](Probe &p) -> int {
        return KXsetFDECallback(p.model, nullptr, p.V());
      }},
      {"KXsetUsercalc", true, false, [](Probe &p) -> int {
        return KXsetUsercalc(p.model, nullptr, p.V());
      }},
      {"KXgetCallbackInfo", true, false, [](Probe &p) -> int {
        return KXgetCallbackInfo(p.model, p.i, p.i, p.V());
      }},
      {"KXgetMIPCallbackInfo", true, false, [](Probe &p) -> int {
        return KXgetMIPCallbackInfo(p.model, p.i, p.V());
      }},
      {"KXgetQuickbackInfo", true, false, [](Probe &p) -> int {
        return KXgetQuickbackInfo(p.model, p.i, p.i, p.V());
      }},
      {"KXgetProgressInfo", true, false, [](Probe &p) -> int {
        return KXgetProgressInfo(p.model, p.i, p.i, p.V());
      }},
      {"KXinstalExternalSolver", false, false, [](Probe &p) -> int {
        return KXinstalExternalSolver(p.env, p.V(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, p.V(), p.V(), nullptr, nullptr,
                                      nullptr);
      }},
      {"KXdeleteExternalSolver", false, false, [](Probe &p) -> int {
        return KXdeleteExternalSolver(p.env);
      }},
      {"KXgetFormattedInfo", true, false, [](Probe &p) -> int {
        return KXgetFormattedInfo(p.model, p.S(), p.C(), p.C(), p.i);
      }},
      {"KXgetParamDescription", false, false, [](Probe &p) -> int {
        return KXgetParamDescription(nullptr, p.i, p.C());
      }},
      {"KXreadMPSFile", true, false, [](Probe &p) -> int {
        return KXreadMPSFile(p.model, p.S(), p.i);
      }},
      {"KXreadMPSFileFR", true, false, [](Probe &p) -> int {
        return KXreadMPSFileFR(p.model, p.S(), p.i, p.i, p.i);
      }},
      {"KXwriteMPSFile", true, false, [](Probe &p) -> int {
        return KXwriteMPSFile(p.model, p.S(), p.i);
      }},
      {"KXwriteDualMPSFile", true, false, [](Probe &p) -> int {
        return KXwriteDualMPSFile(p.model, p.S(), p.i, p.i);
      }},
      {"KXwriteReducedMPSFile", true, false, [](Probe &p) -> int {
        return KXwriteReducedMPSFile(p.model, p.S(), p.i);
      }},
      {"KXgetFileError", true, false, [](Probe &p) -> int {
        return KXgetFileError(p.model, p.I(), p.C());
      }},
      {"KXreadMPIFile", true, false, [](Probe &p) -> int { return KXreadMPIFile(p.model, p.S()); }},
      {"KXwriteMPIFile", true, false, [](Probe &p) -> int {
        return KXwriteMPIFile(p.model, p.S());
      }},
      {"KXloadBasis", true, false, [](Probe &p) -> int {
        return KXloadBasis(p.model, p.I(), p.I());
      }},
      {"KXreadBasis", true, false, [](Probe &p) -> int {
        return KXreadBasis(p.model, p.S(), p.i);
      }},
      {"KXwriteBasis", true, false, [](Probe &p) -> int {
        return KXwriteBasis(p.model, p.S(), p.i);
      }},
      {"KXloadVarPriorities", true, false, [](Probe &p) -> int {
        return KXloadVarPriorities(p.model, p.I());
      }},
      {"KXreadVarPriorities", true, false, [](Probe &p) -> int {
        return KXreadVarPriorities(p.model, p.S());
      }},
      {"KXloadVarStartPoint", true, false, [](Probe &p) -> int {
        return KXloadVarStartPoint(p.model, p.D());
      }},
      {"KXgetVarStartPoint", true, false, [](Probe &p) -> int {
        return KXgetVarStartPoint(p.model, p.D());
      }},
      {"KXreadVarStartPoint", true, false, [](Probe &p) -> int {
        return KXreadVarStartPoint(p.model, p.S());
      }},
      {"KXloadMIPVarStartPoint", true, false, [](Probe &p) -> int {
        return KXloadMIPVarStartPoint(p.model, p.D());
      }},
      {"KXreadKAVORFile", true, false, [](Probe &p) -> int {
        return KXreadKAVORFile(p.model, p.S());
      }},
      {"KXreadKAVORStream", true, false, [](Probe &p) -> int {
        return KXreadKAVORStream(p.model, p.S(), p.i);
      }},
      {"KXreadLPFile", true, false, [](Probe &p) -> int { return KXreadLPFile(p.model, p.S()); }},
      {"KXreadLPStream", true, false, [](Probe &p) -> int {
        return KXreadLPStream(p.model, p.S(), p.i);
      }},
      {"KXwriteKAVORFile", true, false, [](Probe &p) -> int {
        return KXwriteKAVORFile(p.model, p.S());
      }},
      {"KXwriteDualKAVORFile", true, false, [](Probe &p) -> int {
        return KXwriteDualKAVORFile(p.model, p.S(), p.i);
      }},
      {"KXwriteBRAXEFile", true, false, [](Probe &p) -> int {
        return KXwriteBRAXEFile(p.model, p.S());
      }},
      {"KXwriteSolution", true, false, [](Probe &p) -> int {
        return KXwriteSolution(p.model, p.S());
      }},
      {"KXwriteSolutionOfType", true, false, [](Probe &p) -> int {
        return KXwriteSolutionOfType(p.model, p.S(), p.i);
      }},
      {"KXloadVarType", true, false, [](Probe &p) -> int { return KXloadVarType(p.model, p.S()); }},
      {"KXloadNameData", true, false, [](Probe &p) -> int {
        return KXloadNameData(p.model, p.S(), p.S(), p.S(), p.S(), p.S(), nullptr, nullptr,
                              nullptr);
      }},
      {"KXloadQCData", true, false, [](Probe &p) -> int {
        return KXloadQCData(p.model, p.i, p.I(), p.I(), p.I(), p.D());
      }},
      {"KXloadConeData", true, false, [](Probe &p) -> int {
        return KXloadConeData(p.model, p.i, p.S(), p.I(), p.I());
      }},
      {"KXloadSETSData", true, false, [](Probe &p) -> int {
        return KXloadSETSData(p.model, p.i, p.S(), p.I(), p.I(), p.I());
      }},
      {"KXloadSemiContData", true, false, [](Probe &p) -> int {
        return KXloadSemiContData(p.model, p.i, p.I(), p.D(), p.D());
      }},
      {"KXloadNLPData", true, false, [](Probe &p) -> int {
        return KXloadNLPData(p.model, p.I(), p.I(), p.D(), p.I(), p.i, p.I(), p.D());
      }},
      {"KXaddQCterms", true, false, [](Probe &p) -> int {
        return KXaddQCterms(p.model, p.i, p.I(), p.I(), p.I(), p.D());
      }},
      {"KXaddCones", true, false, [](Probe &p) -> int {
        return KXaddCones(p.model, p.i, p.S(), nullptr, p.I(), p.I());
      }},
      {"KXaddSETS", true, false, [](Probe &p) -> int {
        return KXaddSETS(p.model, p.i, p.S(), p.I(), p.I(), p.I());
      }},
      {"KXgetRangeData", true, false, [](Probe &p) -> int {
        return KXgetRangeData(p.model, p.D());
      }},
      {"KXloadModelStatus", true, false, [](Probe &p) -> int {
        return KXloadModelStatus(p.model, p.I(), p.I());
      }},
      {"KXloadPrimalSolution", true, false, [](Probe &p) -> int {
        return KXloadPrimalSolution(p.model, p.I(), p.D(), p.D(), p.D(), p.D());
      }},
      {"KXloadDualSolution", true, false, [](Probe &p) -> int {
        return KXloadDualSolution(p.model, p.I(), p.D(), p.D(), p.D(), p.D());
      }},
      {"KXloadSolutionInfo", true, false, [](Probe &p) -> int {
        return KXloadSolutionInfo(p.model, p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(),
                                  p.D(), p.D(), p.D(), p.D());
      }},
      {"KXloadBlockStructure", true, false, [](Probe &p) -> int {
        return KXloadBlockStructure(p.model, p.i, p.I(), p.I(), p.i);
      }},
      {"KXloadTemporalBlockStructure", true, false, [](Probe &p) -> int {
        return KXloadTemporalBlockStructure(p.model, p.i, p.I(), p.I(), p.i);
      }},
      {"KXcheckQterms", true, false, [](Probe &p) -> int {
        return KXcheckQterms(p.model, p.i, p.I(), p.I());
      }},
      {"KXoptimize", true, false, [](Probe &p) -> int { return KXoptimize(p.model, p.i, p.I()); }},
      {"KXcheckConvexity", true, false, [](Probe &p) -> int { return KXcheckConvexity(p.model); }},
      {"KXsolveMIP", true, false, [](Probe &p) -> int { return KXsolveMIP(p.model, p.I()); }},
      {"KXcalcObjFunc", true, false, [](Probe &p) -> int {
        return KXcalcObjFunc(p.model, p.D(), p.D());
      }},
      {"KXcalcConFunc", true, false, [](Probe &p) -> int {
        return KXcalcConFunc(p.model, p.i, p.D(), p.D());
      }},
      {"KXcalcObjGrad", true, false, [](Probe &p) -> int {
        return KXcalcObjGrad(p.model, p.D(), p.i, p.I(), p.D());
      }},
      {"KXcalcConGrad", true, false, [](Probe &p) -> int {
        return KXcalcConGrad(p.model, p.i, p.D(), p.i, p.I(), p.D());
      }},
      {"KXdoPivotij", true, false, [](Probe &p) -> int {
        return KXdoPivotij(p.model, p.i, p.i, p.i);
      }},
      {"KXdoPivotIn", true, false, [](Probe &p) -> int {
        return KXdoPivotIn(p.model, p.I(), p.i);
      }},
      {"KXdoPivotOut", true, false, [](Probe &p) -> int {
        return KXdoPivotOut(p.model, p.I(), p.i);
      }},
      {"KXdoBTRAN", true, false, [](Probe &p) -> int {
        return KXdoBTRAN(p.model, p.I(), p.I(), p.D(), p.I(), p.I(), p.D());
      }},
      {"KXdoFTRAN", true, false, [](Probe &p) -> int {
        return KXdoFTRAN(p.model, p.I(), p.I(), p.D(), p.I(), p.I(), p.D());
      }},
      {"KXgetDualModel", true, false, [](Probe &p) -> int {
        return KXgetDualModel(p.model, p.model);
      }},
      {"KXgetConstraintRanges", true, false, [](Probe &p) -> int {
        return KXgetConstraintRanges(p.model, p.D(), p.D());
      }},
      {"KXgetObjectiveRanges", true, false, [](Probe &p) -> int {
        return KXgetObjectiveRanges(p.model, p.D(), p.D());
      }},
      {"KXgetBoundRanges", true, false, [](Probe &p) -> int {
        return KXgetBoundRanges(p.model, p.D(), p.D());
      }},
      {"KXsetEnvExitFunc", false, false, [](Probe &p) -> int {
        return KXsetEnvExitFunc(p.env, nullptr, p.V());
      }},
      {"KXmodifyRHS", true, false, [](Probe &p) -> int {
        return KXmodifyRHS(p.model, p.i, p.I(), p.D());
      }},
      {"KXmodifyConstraintType", true, false, [](Probe &p) -> int {
        return KXmodifyConstraintType(p.model, p.i, p.I(), p.S());
      }},
      {"KXmodifyVariableType", true, false, [](Probe &p) -> int {
        return KXmodifyVariableType(p.model, p.i, p.I(), p.S());
      }},
      {"KXmodifyLowerBounds", true, false, [](Probe &p) -> int {
        return KXmodifyLowerBounds(p.model, p.i, p.I(), p.D());
      }},
      {"KXmodifyUpperBounds", true, false, [](Probe &p) -> int {
        return KXmodifyUpperBounds(p.model, p.i, p.I(), p.D());
      }},
      {"KXmodifyObjective", true, false, [](Probe &p) -> int {
        return KXmodifyObjective(p.model, p.i, p.I(), p.D());
      }},
      {"KXmodifyObjConstant", true, false, [](Probe &p) -> int {
        return KXmodifyObjConstant(p.model, p.d);
      }},
      {"KXmodifyAj", true, false, [](Probe &p) -> int {
        return KXmodifyAj(p.model, p.i, p.i, p.I(), p.D());
      }},
      {"KXdeleteAj", true, false, [](Probe &p) -> int {
        return KXdeleteAj(p.model, p.i, p.i, p.I());
      }},
      {"KXmodifyCone", true, false, [](Probe &p) -> int {
        return KXmodifyCone(p.model, p.c, p.i, p.i, p.I());
      }},
      {"KXmodifySET", true, false, [](Probe &p) -> int {
        return KXmodifySET(p.model, p.c, p.i, p.i, p.I());
      }},
      {"KXmodifySemiContVars", true, false, [](Probe &p) -> int {
        return KXmodifySemiContVars(p.model, p.i, p.I(), p.D(), p.D());
      }},
      {"KXaddConstraints", true, false, [](Probe &p) -> int {
        return KXaddConstraints(p.model, p.i, p.S(), nullptr, p.I(), p.D(), p.I(), p.D());
      }},
      {"KXaddVariables", true, false, [](Probe &p) -> int {
        return KXaddVariables(p.model, p.i, p.S(), nullptr, p.I(), p.I(), p.D(), p.I(), p.D(),
                              p.D(), p.D());
      }},
      {"KXaddEmptySpacesAcolumns", true, false, [](Probe &p) -> int {
        return KXaddEmptySpacesAcolumns(p.model, p.I());
      }},
      {"KXsetProbAllocSizes", true, false, [](Probe &p) -> int {
        return KXsetProbAllocSizes(p.model, p.i, p.i, p.i, p.i, p.i, p.i);
      }},
      {"KXsetProbNameAllocSizes", true, false, [](Probe &p) -> int {
        return KXsetProbNameAllocSizes(p.model, p.i, p.i);
      }},
      {"KXaddNLPAj", true, false, [](Probe &p) -> int {
        return KXaddNLPAj(p.model, p.i, p.i, p.I(), p.D());
      }},
      {"KXaddNLPobj", true, false, [](Probe &p) -> int {
        return KXaddNLPobj(p.model, p.i, p.I(), p.D());
      }},
      {"KXaddEmptySpacesNLPAcolumns", true, false, [](Probe &p) -> int {
        return KXaddEmptySpacesNLPAcolumns(p.model, p.I());
      }},
      {"KXdeleteConstraints", true, false, [](Probe &p) -> int {
        return KXdeleteConstraints(p.model, p.i, p.I());
      }},
      {"KXdeleteVariables", true, false, [](Probe &p) -> int {
        return KXdeleteVariables(p.model, p.i, p.I());
      }},
      {"KXdeleteQCterms", true, false, [](Probe &p) -> int {
        return KXdeleteQCterms(p.model, p.i, p.I());
      }},
      {"KXdeleteSemiContVars", true, false, [](Probe &p) -> int {
        return KXdeleteSemiContVars(p.model, p.i, p.I());
      }},
      {"KXdeleteCones", true, false, [](Probe &p) -> int {
        return KXdeleteCones(p.model, p.i, p.I());
      }},
      {"KXdeleteSETS", true, false, [](Probe &p) -> int {
        return KXdeleteSETS(p.model, p.i, p.I());
      }},
      {"KXdeleteNLPobj", true, false, [](Probe &p) -> int {
        return KXdeleteNLPobj(p.model, p.i, p.I());
      }},
      {"KXcompressModel", true, true, [](Probe &p) -> int {
        KXcompressModel(p.model);
        return 0;
      }},
      {"KXcalinfeasMIPsolution", true, false, [](Probe &p) -> int {
        return KXcalinfeasMIPsolution(p.model, p.D(), p.D(), p.D());
      }},
      {"KXgetExtremeRay", true, false, [](Probe &p) -> int {
        return KXgetExtremeRay(p.model, p.I(), p.D(), p.D());
      }},
      {"KXcopyModel", true, false, [](Probe &p) -> int {
        auto h = KXcopyModel(p.model, p.I());
        if (!h) return 1;
        KXdeleteModel(&h);
        return 0;
      }},
      {"KXcopyPermutedModel", true, false, [](Probe &p) -> int {
        auto h = KXcopyPermutedModel(p.model, p.i, p.I(), p.I(), p.I(), p.V());
        if (!h) return 1;
        KXdeleteModel(&h);
        return 0;
      }},
      {"KXfindIIS", true, false, [](Probe &p) -> int { return KXfindIIS(p.model, p.i); }},
      {"KXfindIUS", true, false, [](Probe &p) -> int { return KXfindIUS(p.model, p.i); }},
      {"KXwriteIIS", true, false, [](Probe &p) -> int { return KXwriteIIS(p.model, p.S()); }},
      {"KXwriteIUS", true, false, [](Probe &p) -> int { return KXwriteIUS(p.model, p.S()); }},
      {"KXLtf", true, false, [](Probe &p) -> int {
        return KXLtf(p.model, p.I(), p.I(), p.I(), p.I());
      }},
      {"KXloadInstruct", true, false, [](Probe &p) -> int {
        return KXloadInstruct(p.model, p.i, p.i, p.i, p.i, p.I(), p.S(), p.S(), p.I(), p.i, p.I(),
                              p.D(), p.D(), p.I(), p.I(), p.I(), p.I(), p.D(), p.D());
      }},
      {"KXloadNLPCode", true, false, [](Probe &p) -> int {
        return KXloadNLPCode(p.model, p.i, p.i, p.i, p.i, p.I(), p.S(), p.S(), p.I(), p.i, p.I(),
                             p.D(), p.D(), p.I(), p.I(), p.I(), p.I(), p.D(), p.D());
      }},
      {"KXaddInstruct", true, false, [](Probe &p) -> int {
        return KXaddInstruct(p.model, p.i, p.i, p.i, p.i, p.I(), p.S(), p.S(), p.I(), p.i, p.I(),
                             p.D(), p.D(), p.I(), p.I(), p.I(), p.I(), p.D(), p.D());
      }},
      {"KXloadData2Inst", true, false, [](Probe &p) -> int { return KXloadData2Inst(p.model); }},
      {"KXloadLPInstRowWise", true, false, [](Probe &p) -> int {
        return KXloadLPInstRowWise(p.model, p.i, p.i, p.i, p.S(), p.I(), p.D(), p.D(), p.D());
      }},
      {"KXaddLRWNumbers", true, false, [](Probe &p) -> int {
        return KXaddLRWNumbers(p.model, p.i, p.D(), p.I());
      }},
      {"KXaddLRWobjective", true, false, [](Probe &p) -> int {
        return KXaddLRWobjective(p.model, p.i, p.i, p.I(), p.I());
      }},
      {"KXaddLRWconstraint", true, false, [](Probe &p) -> int {
        return KXaddLRWconstraint(p.model, p.c, p.i, p.I(), p.I());
      }},
      {"KXbuildLRWModel", true, false, [](Probe &p) -> int { return KXbuildLRWModel(p.model); }},
      {"KXsetConstraintProperty", true, false, [](Probe &p) -> int {
        return KXsetConstraintProperty(p.model, p.i, p.i);
      }},
      {"KXgetLnzInfo", true, false, [](Probe &p) -> int {
        return KXgetLnzInfo(p.model, p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(), p.I(),
                            p.I());
      }},
      {"KXloadStringData", true, false, [](Probe &p) -> int {
        return KXloadStringData(p.model, p.i, p.SS());
      }},
      {"KXloadString", true, false, [](Probe &p) -> int { return KXloadString(p.model, p.S()); }},
      {"KXbuildStringData", true, false, [](Probe &p) -> int {
        return KXbuildStringData(p.model);
      }},
      {"KXgetStringValue", true, false, [](Probe &p) -> int {
        return KXgetStringValue(p.model, p.i, p.D());
      }},
      {"KXdeleteStringData", true, false, [](Probe &p) -> int {
        return KXdeleteStringData(p.model);
      }},
      {"KXdeleteString", true, false, [](Probe &p) -> int { return KXdeleteString(p.model); }},
      {"KXexecuteInstruct", true, false, [](Probe &p) -> int {
        return KXexecuteInstruct(p.model, p.i, p.i, p.i, p.i, p.i, p.i, p.D(), p.D(), p.D(), p.D(),
                                 p.D(), p.D(), p.D());
      }},
      {"KXinitializeCdfArray", false, false, [](Probe &p) -> int {
        return KXinitializeCdfArray(p.D(), p.i);
      }},
      {"KXI_calcLogGama", false, false, [](Probe &p) -> int { return KXI_calcLogGama(p.d, p.D()); }},
      {"KXI_calcLogBetaFunction", false, false, [](Probe &p) -> int {
        return KXI_calcLogBetaFunction(p.d, p.d, p.D());
      }},
      {"KXI_getFactorial", false, false, [](Probe &p) -> int { return KXI_getFactorial(p.i); }},
      {"KXI_isNumberInteger", false, false, [](Probe &p) -> int {
        return KXI_isNumberInteger(p.d);
      }},
      {"KXI_calcRegIncompleteBetaFunction", false, false, [](Probe &p) -> int {
        return KXI_calcRegIncompleteBetaFunction(p.d, p.d, p.d, p.D());
      }},
      {"KXI_writeToLogFile", false, false, [](Probe &p) -> int {
        return KXI_writeToLogFile(p.S());
      }},
      {"KXcalcPdfBeta", false, false, [](Probe &p) -> int {
        return KXcalcPdfBeta(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfBeta", false, false, [](Probe &p) -> int {
        return KXcalcCdfBeta(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseBeta", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseBeta(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcPdfBinomial", false, false, [](Probe &p) -> int {
        return KXcalcPdfBinomial(p.i, p.i, p.d, p.D());
      }},
      {"KXcalcCdfBinomial", false, false, [](Probe &p) -> int {
        return KXcalcCdfBinomial(p.i, p.i, p.d, p.D());
      }},
      {"KXcalcCdfInverseBinomial", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseBinomial(p.d, p.i, p.d, p.I());
      }},
      {"KXcalcMultiplePdfBinomial", false, false, [](Probe &p) -> int {
        return KXcalcMultiplePdfBinomial(p.i, p.i, p.d, p.D(), p.D());
      }},
      {"KXcalcMultipleCdfBinomial", false, false, [](Probe &p) -> int {
        return KXcalcMultipleCdfBinomial(p.i, p.i, p.d, p.D(), p.D());
      }},
      {"KXcalcMultipleCdfInverseBinomial", false, false, [](Probe &p) -> int {
        return KXcalcMultipleCdfInverseBinomial(p.d, p.i, p.d, p.D(), p.I());
      }},
      {"KXcalcPdfCauchy", false, false, [](Probe &p) -> int {
        return KXcalcPdfCauchy(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfCauchy", false, false, [](Probe &p) -> int {
        return KXcalcCdfCauchy(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseCauchy", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseCauchy(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcFirstPdfDerivativeCauchy", false, false, [](Probe &p) -> int {
        return KXcalcFirstPdfDerivativeCauchy(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcLimitingXCauchy", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXCauchy(p.D(), p.D());
      }},
      {"KXcalcPdfFDist", false, false, [](Probe &p) -> int {
        return KXcalcPdfFDist(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfFDist", false, false, [](Probe &p) -> int {
        return KXcalcCdfFDist(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseFDist", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseFDist(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcLimitingXFDist", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXFDist(p.d, p.d, p.i, p.D());
      }},
      {"KXcalcPdfGeometric", false, false, [](Probe &p) -> int {
        return KXcalcPdfGeometric(p.i, p.d, p.D());
      }},
      {"KXcalcCdfGeometric", false, false, [](Probe &p) -> int {
        return KXcalcCdfGeometric(p.i, p.d, p.D());
      }},
      {"KXcalcCdfInverseGeometric", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseGeometric(p.d, p.d, p.I());
      }},
      {"KXcalcPdfGumbel", false, false, [](Probe &p) -> int {
        return KXcalcPdfGumbel(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfGumbel", false, false, [](Probe &p) -> int {
        return KXcalcCdfGumbel(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseGumbel", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseGumbel(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcFirstPdfDerivativeGumbel", false, false, [](Probe &p) -> int {
        return KXcalcFirstPdfDerivativeGumbel(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcLimitingXGumbel", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXGumbel(p.D(), p.D());
      }},
      {"KXcalcPdfHyperGeometric", false, false, [](Probe &p) -> int {
        return KXcalcPdfHyperGeometric(p.i, p.i, p.i, p.i, p.D());
      }},
      {"KXcalcCdfHyperGeometric", false, false, [](Probe &p) -> int {
        return KXcalcCdfHyperGeometric(p.i, p.i, p.i, p.i, p.D());
      }},
      {"KXcalcCdfInverseHyperGeometric", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseHyperGeometric(p.d, p.i, p.i, p.i, p.I());
      }},
      {"KXcalcMultiplePdfHyperGeometric", false, false, [](Probe &p) -> int {
        return KXcalcMultiplePdfHyperGeometric(p.i, p.i, p.i, p.i, p.D(), p.D());
      }},
      {"KXcalcMultipleCdfHyperGeometric", false, false, [](Probe &p) -> int {
        return KXcalcMultipleCdfHyperGeometric(p.i, p.i, p.i, p.i, p.D(), p.D());
      }},
      {"KXcalcMultipleCdfInverseHyperGeometric", false, false, [](Probe &p) -> int {
        return KXcalcMultipleCdfInverseHyperGeometric(p.d, p.i, p.i, p.i, p.D(), p.I());
      }},
      {"KXcalcPdfGamma", false, false, [](Probe &p) -> int {
        return KXcalcPdfGamma(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfGamma", false, false, [](Probe &p) -> int {
        return KXcalcCdfGamma(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseGamma", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseGamma(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcLimitingXGamma", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXGamma(p.d, p.d, p.d, p.D());
      }},
      {"KXI_calcPdfGammaForLimit", false, false, [](Probe &p) -> int {
        return KXI_calcPdfGammaForLimit(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcPdfChiSquare", false, false, [](Probe &p) -> int {
        return KXcalcPdfChiSquare(p.d, p.d, p.D());
      }},
      {"KXcalcCdfChiSquare", false, false, [](Probe &p) -> int {
        return KXcalcCdfChiSquare(p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseChiSquare", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseChiSquare(p.d, p.d, p.D());
      }},
      {"KXcalcLimitingXChiSquare", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXChiSquare(p.d, p.d, p.D());
      }},
      {"KXcalcPdfExponential", false, false, [](Probe &p) -> int {
        return KXcalcPdfExponential(p.d, p.d, p.D());
      }},
      {"KXcalcCdfExponential", false, false, [](Probe &p) -> int {
        return KXcalcCdfExponential(p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseExponential", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseExponential(p.d, p.d, p.D());
      }},
      {"KXcalcLimitingXExponential", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXExponential(p.d, p.D());
      }},
      {"KXcalcPdfLaplace", false, false, [](Probe &p) -> int {
        return KXcalcPdfLaplace(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfLaplace", false, false, [](Probe &p) -> int {
        return KXcalcCdfLaplace(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseLaplace", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseLaplace(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcFirstPdfDerivativeLaplace", false, false, [](Probe &p) -> int {
        return KXcalcFirstPdfDerivativeLaplace(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcLimitingXLaplace", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXLaplace(p.D(), p.D());
      }},
      {"KXcalcPdfLogistic", false, false, [](Probe &p) -> int {
        return KXcalcPdfLogistic(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfLogistic", false, false, [](Probe &p) -> int {
        return KXcalcCdfLogistic(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseLogistic", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseLogistic(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcFirstPdfDerivativeLogistic", false, false, [](Probe &p) -> int {
        return KXcalcFirstPdfDerivativeLogistic(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcLimitingXLogistic", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXLogistic(p.D(), p.D());
      }},
      {"KXcalcPdfNormal", false, false, [](Probe &p) -> int {
        return KXcalcPdfNormal(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfNormal", false, false, [](Probe &p) -> int {
        return KXcalcCdfNormal(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseNormal", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseNormal(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcLimitingXNormal", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXNormal(p.D(), p.D());
      }},
      {"KXcalcPdfLogNormal", false, false, [](Probe &p) -> int {
        return KXcalcPdfLogNormal(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfLogNormal", false, false, [](Probe &p) -> int {
        return KXcalcCdfLogNormal(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseLogNormal", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseLogNormal(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcFirstPdfDerivativeLogNormal", false, false, [](Probe &p) -> int {
        return KXcalcFirstPdfDerivativeLogNormal(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcPdfLogarithmic", false, false, [](Probe &p) -> int {
        return KXcalcPdfLogarithmic(p.i, p.d, p.D());
      }},
      {"KXcalcCdfLogarithmic", false, false, [](Probe &p) -> int {
        return KXcalcCdfLogarithmic(p.i, p.d, p.D());
      }},
      {"KXcalcCdfInverseLogarithmic", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseLogarithmic(p.d, p.d, p.I());
      }},
      {"KXcalcLimitingXLogarithmic", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXLogarithmic(p.d, p.I());
      }},
      {"KXcalcMultiplePdfLogarithmic", false, false, [](Probe &p) -> int {
        return KXcalcMultiplePdfLogarithmic(p.i, p.d, p.D(), p.D());
      }},
      {"KXcalcMultipleCdfLogarithmic", false, false, [](Probe &p) -> int {
        return KXcalcMultipleCdfLogarithmic(p.i, p.d, p.D(), p.D());
      }},
      {"KXcalcMultipleCdfInverseLogarithmic", false, false, [](Probe &p) -> int {
        return KXcalcMultipleCdfInverseLogarithmic(p.d, p.d, p.D(), p.I());
      }},
      {"KXcalcPdfNegativeBinomial", false, false, [](Probe &p) -> int {
        return KXcalcPdfNegativeBinomial(p.i, p.d, p.d, p.D());
      }},
      {"KXcalcCdfNegativeBinomial", false, false, [](Probe &p) -> int {
        return KXcalcCdfNegativeBinomial(p.i, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseNegativeBinomial", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseNegativeBinomial(p.d, p.d, p.d, p.I());
      }},
      {"KXcalcLimitingXNegativeBinomial", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXNegativeBinomial(p.d, p.d, p.i, p.I());
      }},
      {"KXcalcMultiplePdfNegativeBinomial", false, false, [](Probe &p) -> int {
        return KXcalcMultiplePdfNegativeBinomial(p.i, p.d, p.d, p.D(), p.D());
      }},
      {"KXcalcMultipleCdfNegativeBinomial", false, false, [](Probe &p) -> int {
        return KXcalcMultipleCdfNegativeBinomial(p.i, p.d, p.d, p.D(), p.D());
      }},
      {"KXcalcMultipleCdfInverseNegativeBinomial", false, false, [](Probe &p) -> int {
        return KXcalcMultipleCdfInverseNegativeBinomial(p.d, p.d, p.d, p.D(), p.I());
      }},
      {"KXcalcPdfPareto", false, false, [](Probe &p) -> int {
        return KXcalcPdfPareto(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfPareto", false, false, [](Probe &p) -> int {
        return KXcalcCdfPareto(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInversePareto", false, false, [](Probe &p) -> int {
        return KXcalcCdfInversePareto(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcLimitingXPareto", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXPareto(p.d, p.d, p.D());
      }},
      {"KXcalcPdfTriangular", false, false, [](Probe &p) -> int {
        return KXcalcPdfTriangular(p.d, p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfTriangular", false, false, [](Probe &p) -> int {
        return KXcalcCdfTriangular(p.d, p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseTriangular", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseTriangular(p.d, p.d, p.d, p.d, p.D());
      }},
      {"KXcalcFirstPdfDerivativeTriangular", false, false, [](Probe &p) -> int {
        return KXcalcFirstPdfDerivativeTriangular(p.d, p.d, p.d, p.d, p.D());
      }},
      {"KXcalcPdfUniform", false, false, [](Probe &p) -> int {
        return KXcalcPdfUniform(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfUniform", false, false, [](Probe &p) -> int {
        return KXcalcCdfUniform(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseUniform", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseUniform(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcPdfPoisson", false, false, [](Probe &p) -> int {
        return KXcalcPdfPoisson(p.i, p.d, p.D());
      }},
      {"KXcalcCdfPoisson", false, false, [](Probe &p) -> int {
        return KXcalcCdfPoisson(p.i, p.d, p.D());
      }},
      {"KXcalcCdfInversePoisson", false, false, [](Probe &p) -> int {
        return KXcalcCdfInversePoisson(p.d, p.d, p.I());
      }},
      {"KXcalcLimitingXPoisson", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXPoisson(p.d, p.i, p.I());
      }},
      {"KXcalcPdfPoissonUsingLog", false, false, [](Probe &p) -> int {
        return KXcalcPdfPoissonUsingLog(p.i, p.d, p.D());
      }},
      {"KXcalcCdfPoissonUsingGamma", false, false, [](Probe &p) -> int {
        return KXcalcCdfPoissonUsingGamma(p.i, p.d, p.D());
      }},
      {"KXcalcMultiplePdfPoisson", false, false, [](Probe &p) -> int {
        return KXcalcMultiplePdfPoisson(p.i, p.d, p.D(), p.D());
      }},
      {"KXcalcMultipleCdfPoisson", false, false, [](Probe &p) -> int {
        return KXcalcMultipleCdfPoisson(p.i, p.d, p.D(), p.D());
      }},
      {"KXcalcMultipleCdfInversePoisson", false, false, [](Probe &p) -> int {
        return KXcalcMultipleCdfInversePoisson(p.d, p.d, p.D(), p.I());
      }},
      {"KXcalcPdfStudentsT", false, false, [](Probe &p) -> int {
        return KXcalcPdfStudentsT(p.d, p.d, p.D());
      }},
      {"KXcalcCdfStudentsT", false, false, [](Probe &p) -> int {
        return KXcalcCdfStudentsT(p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseStudentsT", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseStudentsT(p.d, p.d, p.D());
      }},
      {"KXcalcLimitingXStudentsT", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXStudentsT(p.d, p.D(), p.D());
      }},
      {"KXcalcPdfWeibull", false, false, [](Probe &p) -> int {
        return KXcalcPdfWeibull(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfWeibull", false, false, [](Probe &p) -> int {
        return KXcalcCdfWeibull(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcCdfInverseWeibull", false, false, [](Probe &p) -> int {
        return KXcalcCdfInverseWeibull(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcFirstPdfDerivativeWeibull", false, false, [](Probe &p) -> int {
        return KXcalcFirstPdfDerivativeWeibull(p.d, p.d, p.d, p.D());
      }},
      {"KXcalcLimitingXWeibull", false, false, [](Probe &p) -> int {
        return KXcalcLimitingXWeibull(p.d, p.d, p.D());
      }},
      {"KXcreateRG", false, false, [](Probe &p) -> int {
        auto h = KXcreateRG(p.env, p.i);
        if (!h) return 1;
        KXdisposeRG(&h);
        return 0;
      }},
      {"KXsetRGSeed", false, true, [](Probe &) -> int {
        KXsetRGSeed(nullptr, 1u);
        return 0;
      }},
      {"KXgetInitSeed", false, true, [](Probe &) -> int {
        (void)KXgetInitSeed(nullptr);
        return 0;
      }},
      {"KXgetDoubleRV", false, true, [](Probe &) -> int {
        (void)KXgetDoubleRV(nullptr);
        return 0;
      }},
      {"KXgetInt32RV", false, false, [](Probe &p) -> int {
        return KXgetInt32RV(nullptr, p.i, p.i);
      }},
      {"KXsetDistrRG", false, false, [](Probe &p) -> int { return KXsetDistrRG(nullptr, p.i); }},
      {"KXsetDistrParamRG", false, false, [](Probe &p) -> int {
        return KXsetDistrParamRG(nullptr, p.i, p.d);
      }},
      {"KXgetDistrRV", false, false, [](Probe &p) -> int { return KXgetDistrRV(nullptr, p.D()); }},
      {"KXdisposeRG", false, true, [](Probe &p) -> int {
        KXdisposeRG(&p.rgSlot);
        return 0;
      }},
      {"KXsampCreate", false, false, [](Probe &p) -> int {
        auto h = KXsampCreate(p.env, p.i, p.I());
        if (!h) return 1;
        KXsampDelete(&h);
        return 0;
      }},
      {"KXsampDelete", false, false, [](Probe &p) -> int { return KXsampDelete(&p.sampSlot); }},
      {"KXsampSetDistrParam", false, false, [](Probe &p) -> int {
        return KXsampSetDistrParam(nullptr, p.i, p.d);
      }},
      {"KXsampGetDistrParam", false, false, [](Probe &p) -> int {
        return KXsampGetDistrParam(nullptr, p.i, p.D());
      }},
      {"KXsampSetRG", false, false, [](Probe &) -> int { return KXsampSetRG(nullptr, nullptr); }},
      {"KXsampSetUserDistr", false, false, [](Probe &p) -> int {
        return KXsampSetUserDistr(nullptr, nullptr, p.V());
      }},
      {"KXsampLoadDiscretePdfTable", false, false, [](Probe &p) -> int {
        return KXsampLoadDiscretePdfTable(nullptr, p.i, p.D(), p.D());
      }},
      {"KXsampGetDiscretePdfTable", false, false, [](Probe &p) -> int {
        return KXsampGetDiscretePdfTable(nullptr, p.I(), p.D(), p.D());
      }},
      {"KXsampGetPointsPtr", false, false, [](Probe &p) -> int {
        return KXsampGetPointsPtr(nullptr, p.I(), nullptr);
      }},
      {"KXsampGetCIPointsPtr", false, false, [](Probe &p) -> int {
        return KXsampGetCIPointsPtr(nullptr, p.I(), nullptr);
      }},
      {"KXsampGetPoints", false, false, [](Probe &p) -> int {
        return KXsampGetPoints(nullptr, p.I(), p.D());
      }},
      {"KXsampGetCIPoints", false, false, [](Probe &p) -> int {
        return KXsampGetCIPoints(nullptr, p.I(), p.D());
      }},
      {"KXsampDoTest", false, false, [](Probe &) -> int { return KXsampDoTest(nullptr); }},
      {"KXsampEvalDistr", false, false, [](Probe &p) -> int {
        return KXsampEvalDistr(nullptr, p.i, p.d, p.D());
      }},
      {"KXsampGenerate", false, false, [](Probe &p) -> int {
        return KXsampGenerate(nullptr, p.i, p.i);
      }},
  };
  return table;
}

}  // namespace kxrobust
