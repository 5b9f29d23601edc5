// Sets and semicontinuous columns as binaries and linear rows: the reformulation that
// a MIP solve puts on the model itself, its undo, the values of the new binaries at a
// point, and the writer of the reformulated model.
#include "mip/mip_reform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "env/options/mip_options.h"
#include "mip/mip_report.h"
#include "model/load_common.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/guard.h"
#include "runtime/mem.h"
#include "runtime/c_locale.h"

namespace {

constexpr double kBigM = kMipSetBigM;
constexpr double kInf = 1e30;
// Propagated member bounds below this count as a bound 0 (see member_big_m).
constexpr double kTinyBigM = 1e-6;

// One set or semicontinuous entry that is reformulated.
struct Entry {
  int kind;      // 1, 2, 3, 4 as the set types; 5 a semicontinuous column
  int beg, len;  // members (sets); the column and its level (semicontinuous)
  int card;
  int column;
  double level;
  int firstBin;  // position of its first binary among the new columns
};

int binaries_of(const Entry &e) {
  switch (e.kind) {
    case 1:
    case 4: return e.len;
    case 2: return e.len - 1;
    case 5: return 1;
    default: return 0;
  }
}

int rows_of(const Entry &e) {
  switch (e.kind) {
    case 1:
    case 2:
    case 4: return e.len + 1;
    case 3: return 1;
    case 5: return 2;
    default: return 0;
  }
}

struct Plan {
  std::vector<Entry> entries;
  int rows = 0, bins = 0, colEntries = 0, rowEntries = 0;
  unsigned counts[5] = {0, 0, 0, 0, 0};  // SOS1, SOS2, SOS3, cardinality, semicontinuous
};

Plan make_plan(KXmodel m) {
  Plan p;
  if (m->nSets > 0 && m->pachSETtype && m->paiSETbegcol && m->paiSETvarndx) {
    for (int s = 0; s < m->nSets; ++s) {
      const MipSetSpan set = mip_set_span(m, s);
      if (!mip_set_reformulated(set)) continue;
      Entry e{};
      e.kind = set.kind;
      e.beg = set.beg;
      e.len = set.len;
      e.card = set.card;
      e.firstBin = p.bins;
      p.entries.push_back(e);
      p.bins += binaries_of(e);
      p.rows += rows_of(e);
      p.rowEntries += e.len;
      if (e.kind == 2) p.colEntries += 3 * (e.len - 1);
      else if (e.kind != 3) p.colEntries += 2 * e.len;
      ++p.counts[e.kind == 4 ? 3 : e.kind - 1];
    }
  }
  if (m->nSCVars > 0 && m->paiSCvarndx && m->padSClower) {
    for (int k = 0; k < m->nSCVars; ++k) {
      const int j = m->paiSCvarndx[k];
      if (!(m->padSClower[k] > 0.0) || j < 0 || j >= m->nVars) continue;
      Entry e{};
      e.kind = 5;
      e.column = j;
      e.level = m->padSClower[k];
      e.firstBin = p.bins;
      p.entries.push_back(e);
      p.bins += 1;
      p.rows += 2;
      p.rowEntries += 2;
      p.colEntries += 2;
      ++p.counts[4];
    }
  }
  return p;
}

int member(KXmodel m, const Entry &e, int t) { return m->paiSETvarndx[e.beg + t]; }

// The value of each new binary at the point x (one value per column before the
// reformulation), written at x[n0 + position].
void binaries_at_point(KXmodel m, const Plan &p, int n0, double eps, double *x) {
  // A member that may be negative is nonzero below -eps too.
  auto nonzero = [&](int j) { return x[j] > eps || (m->padL[j] < 0.0 && x[j] < -eps); };
  for (const Entry &e : p.entries) {
    double *b = x + n0 + e.firstBin;
    switch (e.kind) {
      case 1:
      case 4:
        for (int t = 0; t < e.len; ++t) b[t] = nonzero(member(m, e, t)) ? 1.0 : 0.0;
        break;
      case 2: {
        const int k = e.len;
        for (int t = 0; t < k - 1; ++t) b[t] = 0.0;
        if (nonzero(member(m, e, 0))) b[0] = 1.0;
        if (nonzero(member(m, e, k - 1))) b[k - 2] = 1.0;
        for (int t = 1; t <= k - 2; ++t) {
          if (b[t] != 0.0 || !nonzero(member(m, e, t)) || b[t - 1] != 0.0) continue;
          if (t == k - 2 || b[t + 1] == 0.0) b[t] = 1.0;
        }
        break;
      }
      case 5: b[0] = x[e.column] > eps ? 1.0 : 0.0; break;
      default: break;
    }
  }
}

// Grows an owned array of old entries to size entries, the new ones 0; the array is
// untouched when the allocation fails (false).
bool grow_zeroed(double **a, int old, int size) {
  double *fresh = nullptr;
  if (mem_calloc_doubles(&fresh, std::max(size, 1), MEM_HERE) != 0) return false;
  if (old > 0) std::memcpy(fresh, *a, sizeof(double) * static_cast<size_t>(std::min(old, size)));
  mem_free(a);
  *a = fresh;
  return true;
}

double sos3_bound(double v, double want) { return v != want ? want : v; }

// Rows (row-wise, over the model's own columns) and binaries (column-wise, over the new
// rows) of the plan; u holds the big-M value of every column.
struct Build {
  std::vector<int> rowStart{0}, rowCols;
  std::vector<double> rowVals, rhs;
  std::string rowTypes;
  std::vector<int> colStart{0}, colRows;
  std::vector<double> colVals;
};

void add_row(Build &b, char type, double rhs) {
  b.rowTypes.push_back(type);
  b.rhs.push_back(rhs);
  b.rowStart.push_back(static_cast<int>(b.rowCols.size()));
}

void add_row_entry(Build &b, int col, double v) {
  b.rowCols.push_back(col);
  b.rowVals.push_back(v);
}

void close_column(Build &b) { b.colStart.push_back(static_cast<int>(b.colRows.size())); }

void add_col_entry(Build &b, int row, double v) {
  b.colRows.push_back(row);
  b.colVals.push_back(v);
}

// Members of the sets with binaries (types 1, 2 and cardinality) that can take negative
// values need a second row, x_t + l_t b_t >= 0 (l_t = min(-L_t, 1e8), L_t the propagated
// lower bound), or the member rows, which only cap x_t from above, would let a member
// be negative while its binary is 0. These rows follow all the other new rows, so a
// model whose members are all nonnegative keeps the layout above. The extra row of
// each such member, -1 for the others, in the order of the entries and members.
std::vector<int> lower_rows(KXmodel m, const Plan &p, const std::vector<double> &lo, int *count) {
  std::vector<int> rows;
  *count = 0;
  for (const Entry &e : p.entries) {
    if (e.kind != 1 && e.kind != 2 && e.kind != 4) continue;
    for (int t = 0; t < e.len; ++t) {
      const bool negative = lo[static_cast<size_t>(member(m, e, t))] < 0.0;
      rows.push_back(negative ? (*count)++ : -1);
    }
  }
  return rows;
}

// The big-M value of a member whose propagated bound on its side is `reach`: the bound
// itself, capped at 1e8, or 0 when the member cannot leave 0 that way.  A bound that
// propagation leaves just above 0 (rounding of rows that pin the member at 0) would put
// a binary coefficient of the size of that rounding into the member row, which the LP
// tolerances cannot tell from 0, and the root solve then reaches a wrong verdict.  Such
// a member is held at 0 on that side, which moves it by less than the tolerances.
double member_big_m(double reach) {
  if (reach > 0.0 && reach < kTinyBigM) return 0.0;
  return std::min(std::max(reach, 0.0), kBigM);
}

void build_rows(KXmodel m, const Plan &p, const std::vector<double> &lo, const std::vector<double> &up,
                Build &b) {
  const int m0 = m->nCons;
  auto bigM = [&](int j) { return member_big_m(up[static_cast<size_t>(j)]); };
  auto lowM = [&](int j) { return member_big_m(-lo[static_cast<size_t>(j)]); };
  int nLower = 0;
  const std::vector<int> lowerRow = lower_rows(m, p, lo, &nLower);
  const int lowBase = m0 + p.rows;
  size_t next = 0;  // position in lowerRow of the entry's first member
  Build low;
  for (const Entry &e : p.entries) {
    const int r0 = m0 + static_cast<int>(b.rowTypes.size());
    if (e.kind == 3) {
      for (int t = 0; t < e.len; ++t) add_row_entry(b, member(m, e, t), 1.0);
      add_row(b, 'E', 1.0);
      continue;
    }
    if (e.kind == 5) {
      // An infinite upper level takes the propagated upper bound, capped as a set
      // member's: a row scaled down to 1e-8 x - 1e8 b <= 0 would let a binary of 1e-16 x,
      // which counts as 0, carry any x between 0 and the level.
      const double u = m->padU[e.column];
      add_row_entry(b, e.column, 1.0);
      add_row(b, 'L', 0.0);
      add_row_entry(b, e.column, 1.0);
      add_row(b, 'G', 0.0);
      add_col_entry(b, r0, u < kInf ? -u : -bigM(e.column));
      add_col_entry(b, r0 + 1, -e.level);
      close_column(b);
      continue;
    }
    const int *own = lowerRow.data() + next;
    next += static_cast<size_t>(e.len);
    for (int t = 0; t < e.len; ++t) {
      add_row_entry(b, member(m, e, t), 1.0);
      add_row(b, 'L', 0.0);
      if (own[t] >= 0) {
        add_row_entry(low, member(m, e, t), 1.0);
        add_row(low, 'G', 0.0);
      }
    }
    const int sumRow = r0 + e.len;
    add_row(b, 'L', e.kind == 4 ? static_cast<double>(e.card) : 1.0);
    auto lower_entry = [&](int t) {
      if (own[t] >= 0) add_col_entry(b, lowBase + own[t], lowM(member(m, e, t)));
    };
    if (e.kind == 2) {
      for (int t = 0; t + 1 < e.len; ++t) {
        add_col_entry(b, r0 + t, -bigM(member(m, e, t)));
        add_col_entry(b, r0 + t + 1, -bigM(member(m, e, t + 1)));
        add_col_entry(b, sumRow, 1.0);
        lower_entry(t);
        lower_entry(t + 1);
        close_column(b);
      }
    } else {
      for (int t = 0; t < e.len; ++t) {
        add_col_entry(b, r0 + t, -bigM(member(m, e, t)));
        add_col_entry(b, sumRow, 1.0);
        lower_entry(t);
        close_column(b);
      }
    }
  }
  // The lower rows after all the others.
  const int base = static_cast<int>(b.rowCols.size());
  b.rowCols.insert(b.rowCols.end(), low.rowCols.begin(), low.rowCols.end());
  b.rowVals.insert(b.rowVals.end(), low.rowVals.begin(), low.rowVals.end());
  b.rowTypes += low.rowTypes;
  b.rhs.insert(b.rhs.end(), low.rhs.begin(), low.rhs.end());
  for (size_t k = 1; k < low.rowStart.size(); ++k) b.rowStart.push_back(base + low.rowStart[k]);
}

void sos3_members(KXmodel m, const Plan &p) {
  for (const Entry &e : p.entries) {
    if (e.kind != 3) continue;
    for (int t = 0; t < e.len; ++t) {
      int j = member(m, e, t);
      if (j < 0 || j >= m->nVars) continue;
      double lo = sos3_bound(m->padL[j], 0.0), up = sos3_bound(m->padU[j], 1.0);
      if (m->padL[j] != 0.0) (void)KXmodifyLowerBounds(m, 1, &j, &lo);
      if (m->padU[j] != 1.0) (void)KXmodifyUpperBounds(m, 1, &j, &up);
      const char type = m->pachVarTypes ? m->pachVarTypes[j] : 'C';
      if (type != 'B' && type != 'I') (void)KXmodifyVariableType(m, 1, &j, "B");
    }
  }
}

// Reattaches a start point that was kept aside during the edits: resized to the column
// capacity with zeros for the new columns, or, when that fails, kept aside whole until
// the undo puts it back as the host loaded it.
void reattach_start(double **slot, double **kept, double *point, int n0, int cap) {
  if (!point) return;
  if (grow_zeroed(&point, n0, cap)) {
    *slot = point;
  } else {
    *kept = point;
  }
}

// The rows and columns the reformulation appends, and their removal by the undo, are
// edits of the solve's own: the analysis results the host found on the model (an
// infeasible or unbounded set) name its rows and columns only, so they are kept out of
// the edits, which would release them.
class AnalysesAside {
 public:
  explicit AnalysesAside(KXmodel m) : m_(m), iis_(m->pIisResult), ius_(m->pIusResult) {
    m->pIisResult = nullptr;
    m->pIusResult = nullptr;
  }
  ~AnalysesAside() {
    mdl_free_iis_record(&m_->pIisResult);
    mdl_free_ius_record(&m_->pIusResult);
    m_->pIisResult = iis_;
    m_->pIusResult = ius_;
  }
  AnalysesAside(const AnalysesAside &) = delete;
  AnalysesAside &operator=(const AnalysesAside &) = delete;

 private:
  KXmodel m_;
  IisResult *iis_;
  IusResult *ius_;
};

int reform(KXmodel m, double **point) {
  Plan p = make_plan(m);
  if (p.entries.empty()) {
    // Semicontinuous entries of level 0 or below need no rows: their columns are plain
    // [0, u] columns. They are marked as held by the solve all the same, so that the
    // search may move their bounds as it moves any other column's (the undo clears it).
    if (m->nSCVars > 0) m->nSCReformulated = 1;
    return 0;
  }
  const MipOptions *mo = m->pMipOptions;
  if (!point && mo && mo->nPrintLevel > 0 && m->pfLogRelay) {
    char buf[256];
    mip_log(MipReport{m, buf, 1}, "\nInserting (Sets (s1,s2,s3,card), SC )= (%5u,%5u,%5u,%5u), %6u \n",
            p.counts[0], p.counts[1], p.counts[2], p.counts[3], p.counts[4]);
  }
  const int m0 = m->nCons, n0 = m->nVars, nz0 = m->nNonz;
  // Grown here so that an allocation failure leaves the caller's point untouched.
  if (point && p.bins > 0 && !grow_zeroed(point, n0, n0 + p.bins)) return KXERR_NOT_ENOUGH_MEMORY;
  MipSolution *sol = m->pMipSolution;
  double *start = m->padVarStartPoint, *mipStart = m->padMIPStartPoint;
  m->pMipSolution = nullptr;
  m->padVarStartPoint = nullptr;
  m->padMIPStartPoint = nullptr;
  int rc = 0;
  // A failed allocation part-way still records what was appended (so that the undo
  // takes it off) and puts the solution and start points back.
  try {
    {
      AnalysesAside analyses(m);
      // The members of type-3 sets become binaries before the big-M values are
      // propagated: the reformulated model keeps points where a member is 0 or 1, so
      // bounds implied by a member's old range (a lower bound of 2, say) would cut
      // those points off through the big-M of the other columns.
      sos3_members(m, p);
      std::vector<double> lo(static_cast<size_t>(n0) + 1), up(static_cast<size_t>(n0) + 1);
      rc = mip_propagated_bounds(m, lo.data(), up.data());
      Build b;
      if (rc == 0) {
        build_rows(m, p, lo, up, b);
        // The lower rows of members that can be negative come beyond the plan's counts.
        const int rows = static_cast<int>(b.rowTypes.size());
        const int entries = static_cast<int>(b.rowCols.size() + b.colRows.size());
        const int nz = nz0 + std::max(entries, p.colEntries + p.rowEntries);
        rc = KXsetProbAllocSizes(m, n0 + p.bins, m0 + rows, -1, nz, -1, -1);
      }
      if (rc == 0)
        rc = KXaddConstraints(m, static_cast<int>(b.rowTypes.size()), b.rowTypes.c_str(), nullptr,
                              b.rowStart.data(), b.rowVals.data(), b.rowCols.data(), b.rhs.data());
      if (rc == 0 && p.bins > 0) {
        const std::string types(static_cast<size_t>(p.bins), 'B');
        const std::vector<double> zero(static_cast<size_t>(p.bins), 0.0), one(static_cast<size_t>(p.bins), 1.0);
        rc = KXaddVariables(m, p.bins, types.c_str(), nullptr, b.colStart.data(), nullptr, b.colVals.data(),
                            b.colRows.data(), zero.data(), zero.data(), one.data());
      }
    }
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  m->nReformRowsAdded = m->nCons - m0;
  m->nReformColsAdded = m->nVars - n0;
  if (rc == 0) {
    m->nSetsReformulated = 1;
    m->nSCReformulated = 1;
  }
  m->pMipSolution = sol;
  if (rc == 0 && p.bins > 0) {
    const double eps = mo && mo->dPivotTol > 0.0 ? mo->dPivotTol : 1e-7;
    double *x = nullptr;
    if (point) {
      x = *point;
    } else if (sol) {
      if (grow_zeroed(&sol->padX, sol->padX ? sol->nXLen : 0, m->nVars)) {
        sol->nXLen = m->nVars;
        if (sol->nMipStatus == KX_STATUS_OPTIMAL || sol->nMipStatus == KX_STATUS_FEASIBLE) x = sol->padX;
      } else {
        rc = KXERR_NOT_ENOUGH_MEMORY;
      }
    }
    if (x) binaries_at_point(m, p, n0, eps, x);
  }
  const int cap = std::max(m->nVarsAlloc, m->nVars);
  reattach_start(&m->padVarStartPoint, &m->padReformKeptStart, start, n0, cap);
  reattach_start(&m->padMIPStartPoint, &m->padReformKeptMIPStart, mipStart, n0, cap);
  return rc;
}

}  // namespace

MipSetSpan mip_set_span(KXmodel m, int s) {
  MipSetSpan set;
  const char t = m->pachSETtype[s];
  set.kind = t >= '1' && t <= '4' ? t - '0' : static_cast<int>(t);
  set.beg = m->paiSETbegcol[s];
  set.len = m->panSETlen ? m->panSETlen[s] : m->paiSETbegcol[s + 1] - set.beg;
  set.card = m->paiCardnum ? m->paiCardnum[s] : 0;
  return set;
}

bool mip_set_reformulated(const MipSetSpan &set) {
  switch (set.kind) {
    case 1: return set.len >= 2;
    case 2: return set.len >= 3;
    case 3: return true;
    case 4: return set.len >= 2 || (set.len == 1 && set.card == 0);
    default: return false;
  }
}

int mip_reform_sets_sc(KXmodel model, double **point) {
  if (!model) return KXERR_ILLEGAL_NULL_POINTER;
  try {
    return reform(model, point);
  } catch (const std::bad_alloc &) {
    return KXERR_NOT_ENOUGH_MEMORY;
  }
}

void mip_reform_binaries_at_point(KXmodel model, double *x) {
  if (!model || !x || model->nReformColsAdded <= 0) return;
  const Plan p = make_plan(model);
  const int n0 = model->nVars - model->nReformColsAdded;
  if (p.bins != model->nReformColsAdded || n0 < 0) return;
  const MipOptions *mo = model->pMipOptions;
  binaries_at_point(model, p, n0, mo && mo->dPivotTol > 0.0 ? mo->dPivotTol : 1e-7, x);
}

void mip_undo_reformulation(KXmodel model) {
  if (!model) return;
  const int rows = std::min(model->nReformRowsAdded, model->nCons);
  const int cols = std::min(model->nReformColsAdded, model->nVars);
  if (rows > 0 || cols > 0) {
    MipSolution *sol = model->pMipSolution;
    double *start = model->padVarStartPoint, *mipStart = model->padMIPStartPoint;
    model->pMipSolution = nullptr;
    model->padVarStartPoint = nullptr;
    model->padMIPStartPoint = nullptr;
    AnalysesAside analyses(model);
    // Without the index list, or when a call with the list is refused (out of memory),
    // the rest goes one at a time (last first), so that the appended rows and columns
    // never stay while the counts are cleared.
    const int varsKept = model->nVars - cols, consKept = model->nCons - rows;
    std::vector<int> list;
    bool haveList = true;
    try {
      list.resize(static_cast<size_t>(std::max(rows, cols)));
    } catch (const std::bad_alloc &) {
      haveList = false;
    }
    if (haveList) {
      for (int k = 0; k < cols; ++k) list[static_cast<size_t>(k)] = model->nVars - cols + k;
      if (cols > 0) (void)KXdeleteVariables(model, cols, list.data());
      for (int k = 0; k < rows; ++k) list[static_cast<size_t>(k)] = model->nCons - rows + k;
      if (rows > 0) (void)KXdeleteConstraints(model, rows, list.data());
    }
    while (model->nVars > varsKept) {
      int j = model->nVars - 1;
      if (KXdeleteVariables(model, 1, &j) != 0) break;
    }
    while (model->nCons > consKept) {
      int i = model->nCons - 1;
      if (KXdeleteConstraints(model, 1, &i) != 0) break;
    }
    model->pMipSolution = sol;
    model->padVarStartPoint = start;
    model->padMIPStartPoint = mipStart;
  }
  // A start point that could not be resized comes back as the host loaded it.
  if (model->padReformKeptStart) {
    mem_free(&model->padVarStartPoint);
    model->padVarStartPoint = model->padReformKeptStart;
    model->padReformKeptStart = nullptr;
  }
  if (model->padReformKeptMIPStart) {
    mem_free(&model->padMIPStartPoint);
    model->padMIPStartPoint = model->padReformKeptMIPStart;
    model->padReformKeptMIPStart = nullptr;
  }
  model->nReformRowsAdded = 0;
  model->nReformColsAdded = 0;
  model->nSetsReformulated = 0;
  model->nSCReformulated = 0;
}

KXAPI int KXwriteWithSetsAndSC(KXmodel pModel, const char *pszFname, int nFormat) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  if (!pModel) return KXERR_ILLEGAL_NULL_POINTER;
  if (mdl_has_no_data(pModel)) return KXERR_MODEL_DATA_NOT_LOADED;
  if (!pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  return run_model_change(pModel, [&] {
    const int rc = mip_reform_sets_sc(pModel, nullptr);
    int wrc = 0;
    if (rc == 0) wrc = KXwriteMPSFile(pModel, pszFname, nFormat);
    mip_undo_reformulation(pModel);
    return rc ? rc : wrc;
  });
}
