// The stoch file of a record (the model's own or a sampled copy): the discrete and
// parametric INDEP events, the BLOCKS events, the explicit scenarios and the chance
// constraints, written so that reading the file back gives the stored data (the
// modification rule in the section headers, a third distribution parameter, the
// probabilistic-objective type of a chance constraint).  Beside an instruction-list core
// file, the events of a core that was mapped onto LP name the parameters behind their
// elements, as the core file does.
#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "model/model.h"
#include "stoch/element_locate.h"
#include "stoch/smps_io.h"
#include "stoch/smps_write.h"
#include "stoch/sp_solve.h"
#include "stoch/spar_unmap.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_query.h"
#include "stoch/stoc_services.h"
#include "stoch/stoc_sort.h"
#include "runtime/util.h"

namespace {

std::string num(double v) {
  char buf[64];
  sp_sprint_exact_num(buf, v);
  return buf;
}

std::string num_g(double v) {
  char buf[64];
  sp_sprint_exact_g(buf, v);
  return buf;
}

// The parameters of -X for a distribution of X whose mirror image lies in the same
// family: location families keep their scale, the ends of a range swap.  False when
// the family holds no such form (a skewed or one-sided distribution).
bool mirrored_params(int dist, int n, const double *p, std::vector<double> *out) {
  out->assign(p, p + n);
  switch (dist) {
    case KX_DIST_NORMAL:
    case KX_DIST_CAUCHY:
    case KX_DIST_LAPLACE:
    case KX_DIST_LOGISTIC:
      if (n >= 1) (*out)[0] = -p[0];
      return true;
    case KX_DIST_STUDENTS_T:  // centred at 0
      return true;
    case KX_DIST_UNIFORM:
      if (n >= 2) {
        (*out)[0] = -p[1];
        (*out)[1] = -p[0];
      }
      return true;
    case KX_DIST_TRIANGULAR:  // lower end, upper end, mode
      if (n >= 2) {
        (*out)[0] = -p[1];
        (*out)[1] = -p[0];
      }
      if (n >= 3) (*out)[2] = -p[2];
      return true;
    default:
      return false;
  }
}

// Two parametric events with one distribution.
bool same_distribution(const StocEvent &a, const StocEvent &b) {
  if (a.type != b.type || a.rule != b.rule || a.stage != b.stage || !a.param || !b.param) return false;
  if (a.param->nparams != b.param->nparams) return false;
  for (int k = 0; k < a.param->nparams; ++k)
    if (a.param->params[k] != b.param->params[k]) return false;
  return true;
}

std::string pad8(const char *s) {
  char buf[300];
  std::snprintf(buf, sizeof buf, "%-8s", s);
  return buf;
}

class StocWriter {
 public:
  // unmap: the core was mapped onto LP but is written as an instruction list, so the
  // stored elements are written as the parameters they were mapped from.
  StocWriter(StocData *s, std::FILE *f, bool negate, const SparUnmap *unmap)
      : s_(s), m_(s->model), f_(f), negate_(negate), unmap_(unmap) {}

  int run() {
    const EventTree &t = s_->tree;
    std::fprintf(f_, "%s\n%s\n", kSmpsRuler1, kSmpsRuler2);
    const char *title = s_->stoc_prob_name ? s_->stoc_prob_name
                        : s_->parent && s_->parent->stoc_prob_name ? s_->parent->stoc_prob_name
                                                                   : "NEWTITLE";
    if ((s_->stoc.sflags & SP_SF_ILIST) || unmap_) std::fprintf(f_, "STOCH        %s\n", title);
    else std::fprintf(f_, "STOCH         %s\n", title);
    int rc = 0;
    if (t.n_indep) rc = discrete_section();
    if (!rc && t.n_cont) rc = param_section();
    if (!rc && t.n_block) rc = block_section();
    if (!rc && t.nexplicit) rc = scenario_section();
    if (!rc && s_->chance.items) rc = chance_section();
    if (rc) return rc;
    std::fprintf(f_, "ENDATA\n");
    return written_ ? 0 : KXERR_FEATURE_NOT_YET_SUPPORTED;
  }

 private:
  // The location part of an element line, through column 24.
  int location(int block, int pos, int kind, std::string *out) {
    char a[256], b[256];
    int rc = 0;
    if (kind == SP_KIND_INSTRUCTION) {
      // A sampled copy's parameters carry the names of its parent's.
      rc = sp_get_spar_name(s_->parent ? s_->parent : s_, pos, a);
      if (rc) return rc;
      *out = "    " + pad8("INST") + "  " + pad8(a) + "  ";
      return 0;
    }
    int row = 0, col = 0, param = 0;
    rc = sp_public_location(&s_->stoc, block, pos, kind, &row, &col, &param);
    if (rc) return rc;
    switch (kind) {
      case SP_KIND_FIXED:
      case SP_KIND_LOWER:
      case SP_KIND_UPPER:
        rc = spc_smps_row_name(m_, kind, a);
        if (!rc) rc = spc_smps_col_name(m_, col, b);
        if (rc) return rc;
        *out = std::string(kind == SP_KIND_FIXED ? " FX " : kind == SP_KIND_LOWER ? " LO " : " UP ") + pad8(a) +
               "  " + pad8(b) + "  ";
        return 0;
      case SP_KIND_OBJECTIVE:
        // The objective row as the core file names it: the model's objective name, or
        // the "OBJ" that the MPS writer gives a model without one.  Another name would
        // leave the reader without the row (2069).
        rc = spc_smps_col_name(m_, col, a);
        if (!rc) std::snprintf(b, sizeof b, "%s", m_->pszObjName && m_->pszObjName[0] ? m_->pszObjName : "OBJ");
        break;
      case SP_KIND_RHS:
        rc = rhs_set_name(a, sizeof a);
        if (!rc) rc = spc_smps_row_name(m_, row, b);
        break;
      default:
        rc = spc_smps_col_name(m_, col, a);
        if (!rc) rc = spc_smps_row_name(m_, row, b);
        break;
    }
    if (rc) return rc;
    *out = "    " + pad8(a) + "  " + pad8(b) + "  ";
    return 0;
  }

  // The right-hand-side set as the core file names it: the model's set name; without
  // one the MPS writer's "RHS1" when the core file has right-hand-side lines (a nonzero
  // right-hand side or objective constant), else the "RHS" that the reader gives a core
  // without any.
  int rhs_set_name(char *name, size_t size) const {
    if (m_->pszRhsName && m_->pszRhsName[0]) {
      std::snprintf(name, size, "%s", m_->pszRhsName);
      return 0;
    }
    int rows = 0;
    double constant = 0.0;
    int rc = KXgetInfo(m_, KX_IINFO_NUM_CONS, &rows);
    if (rc) return rc;
    std::vector<double> b(static_cast<size_t>(rows) + 1, 0.0);
    rc = KXgetLPData(m_, nullptr, &constant, nullptr, b.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    if (rc) return rc;
    bool lines = constant != 0.0;
    for (int i = 0; i < rows && !lines; ++i) lines = b[static_cast<size_t>(i)] != 0.0;
    std::snprintf(name, size, "%s", lines ? "RHS1" : "RHS");
    return 0;
  }

  // The value written for an element: a cost, or an amount added to or taken from one,
  // changes sign with the costs of the core file; a factor does not.
  double value(int kind, int rule, double v) const {
    if (negate_ && kind == SP_KIND_OBJECTIVE && (rule == KX_REPLACE || rule == KX_ADD || rule == KX_SUB)) return -v;
    return v;
  }

  // A section header with the rule of what follows, repeated when the rule changes.
  void header(const char *section, const char *keyword, int rule, int *current) {
    if (*current == rule) return;
    *current = rule;
    if (rule == KX_REPLACE) std::fprintf(f_, "%-14s%s\n", section, keyword);
    else std::fprintf(f_, "%-14s%-25s %s\n", section, keyword, sp_rule_name(rule));
  }

  // The element lines of one outcome: location part and value, or, for a mapped core
  // written as an instruction list, one line per parameter the elements came from.
  int element_lines(int n, const int *blocks, const int *positions, const std::int8_t *kinds, const double *values,
                    int rule) {
    std::string loc;
    if (unmap_) {
      std::vector<std::pair<int, double>> params;
      int rc = unmap_->outcome(&s_->stoc, n, blocks, positions, kinds, values, rule, &params);
      for (size_t i = 0; !rc && i < params.size(); ++i) {
        rc = location(0, params[i].first, SP_KIND_INSTRUCTION, &loc);
        if (!rc) std::fprintf(f_, "%s%s\n", loc.c_str(), num(params[i].second).c_str());
      }
      return rc;
    }
    for (int k = 0; k < n; ++k) {
      const int rc = location(blocks[k], positions[k], kinds[k], &loc);
      if (rc) return rc;
      std::fprintf(f_, "%s%s\n", loc.c_str(), num(value(kinds[k], rule, values[k])).c_str());
    }
    return 0;
  }

  // The parameter behind the element of a one-element event of a mapped core, and the
  // factor that turns the stored values into the parameter's.
  int single_param(const ElemLoc &l, int rule, int *k, int *entry, double *factor) const {
    int row = 0, col = 0, param = 0;
    int rc = sp_public_location(&s_->stoc, l.block, l.pos, l.kind, &row, &col, &param);
    if (!rc) rc = unmap_->find(row, col, k, entry);
    if (rc) return rc;
    const SparMap &m = unmap_->map(*k);
    *factor = sp_outcome_sign(m.signs[*entry] < 0.0 ? -1.0 : 1.0, rule);
    return 0;
  }

  int stage_names() {
    char buf[256];
    for (int e = 0; e < s_->tree.nevents; ++e) {
      const int rc = sp_stage_name_or_default(s_, s_->tree.events[e].stage, buf);
      if (rc) return rc;
    }
    return 0;
  }

  int discrete_section() {
    int rc = stage_names();
    if (rc) return rc;
    int rule = -1;
    char stage[256];
    std::string loc, last;
    for (int e = 0; e < s_->tree.nevents; ++e) {
      const StocEvent &ev = s_->tree.events[e];
      if (ev.type != KX_DIST_DISCRETE || !ev.discrete) continue;
      const DiscreteIndepData *d = ev.discrete;
      double factor = 1.0;
      if (unmap_) {
        int k = 0, entry = 0;
        rc = single_param(d->loc, ev.rule, &k, &entry, &factor);
        if (!rc && unmap_->count(k) != 1) rc = KXERR_FEATURE_NOT_YET_SUPPORTED;
        if (!rc) rc = location(0, k, SP_KIND_INSTRUCTION, &loc);
      } else {
        rc = location(d->loc.block, d->loc.pos, d->loc.kind, &loc);
      }
      if (!rc) rc = sp_stage_name_or_default(s_, ev.stage, stage);
      if (rc) return rc;
      // The reader takes consecutive lines of one element as one distribution: a second
      // event of the element that was just written starts under a header of its own.
      if (loc == last) rule = -1;
      last = loc;
      header("INDEP", "DISCRETE", ev.rule, &rule);
      for (int k = d->n - 1; k >= 0; --k)
        std::fprintf(f_, "%s%s    %-8s  %s\n", loc.c_str(),
                     num(unmap_ ? factor * d->values[k] : value(d->loc.kind, ev.rule, d->values[k])).c_str(), stage,
                     num(d->probs[k]).c_str());
      written_ = true;
    }
    return 0;
  }

  // The parametric events of a mapped core by parameter, each list in the order of the
  // parameter's elements; 2029 unless every element has exactly one event and all of
  // them carry one distribution.
  int group_param_events(std::map<int, std::vector<const StocEvent *>> *out) const {
    for (int e = 0; e < s_->tree.nevents; ++e) {
      const StocEvent &ev = s_->tree.events[e];
      if (!ev.param) continue;
      int k = 0, entry = 0;
      double factor = 1.0;
      const int rc = single_param(ev.param->loc, ev.rule, &k, &entry, &factor);
      if (rc) return rc;
      std::vector<const StocEvent *> &list = (*out)[k];
      list.resize(static_cast<size_t>(unmap_->count(k)), nullptr);
      if (list[static_cast<size_t>(entry)]) return KXERR_FEATURE_NOT_YET_SUPPORTED;
      list[static_cast<size_t>(entry)] = &ev;
    }
    for (const auto &kv : *out)
      for (const StocEvent *ev : kv.second)
        if (!ev || !same_distribution(*kv.second[0], *ev)) return KXERR_FEATURE_NOT_YET_SUPPORTED;
    return 0;
  }

  int param_section() {
    int rc = stage_names();
    if (rc) return rc;
    char stage[256];
    std::string loc;
    // On a mapped core a parameter that occurs in several places stands behind one
    // event per element: the event of its first element names the parameter, and the
    // others must carry the same distribution.
    std::map<int, std::vector<const StocEvent *>> byParam;
    if (unmap_) {
      rc = group_param_events(&byParam);
      if (rc) return rc;
    }
    for (int e = 0; e < s_->tree.nevents; ++e) {
      const StocEvent &ev = s_->tree.events[e];
      const ParamIndepData *p = ev.param;
      if (!p) continue;
      if (unmap_) {
        int k = -1;
        for (const auto &kv : byParam)
          if (kv.second[0] == &ev) k = kv.first;
        if (k < 0) continue;
        rc = location(0, k, SP_KIND_INSTRUCTION, &loc);
      } else {
        rc = location(p->loc.block, p->loc.pos, p->loc.kind, &loc);
      }
      int rule = -1;
      header("INDEP", sp_dist_name(ev.type), ev.rule, &rule);
      if (!rc) rc = sp_stage_name_or_default(s_, ev.stage, stage);
      if (rc) return rc;
      // A random cost beside a core file with flipped costs is written as the
      // distribution of its negation; a family that holds none cannot be written so.
      std::vector<double> prm(p->params, p->params + (p->nparams > 0 ? p->nparams : 0));
      if (!unmap_ && value(p->loc.kind, ev.rule, 1.0) < 0.0 && !mirrored_params(ev.type, p->nparams, p->params, &prm))
        return KXERR_FEATURE_NOT_YET_SUPPORTED;
      prm.resize(3, 0.0);
      std::string line = loc + num(prm[0]) + "    " + pad8(stage) + "  ";
      if (p->nparams > 1) line += num(prm[1]);
      // The third parameter goes into the next field, where the reader takes it.
      if (p->nparams > 2) line += "  " + num(prm[2]);
      std::fprintf(f_, "%s\n", line.c_str());
      written_ = true;
    }
    return 0;
  }

  int block_section() {
    int rc = stage_names();
    if (rc) return rc;
    int rule = -1;
    char stage[256];
    std::string loc;
    for (int e = 0; e < s_->tree.nevents; ++e) {
      const StocEvent &ev = s_->tree.events[e];
      if (ev.type != KX_DIST_DISCRETE_BLOCK || !ev.block) continue;
      header("BLOCKS", "DISCRETE", ev.rule, &rule);
      rc = sp_stage_name_or_default(s_, ev.stage, stage);
      if (rc) return rc;
      const BlockEventData *b = ev.block;
      for (int r = 0; r < b->nrealz; ++r) {
        std::fprintf(f_, " BL BLK%-5i  %-8s  %s\n", e, stage, num(b->probs[r]).c_str());
        const BlockRealization &z = b->realz[r];
        rc = element_lines(z.n, z.blocks, z.positions, z.kinds, z.values, ev.rule);
        if (rc) return rc;
      }
      written_ = true;
    }
    return 0;
  }

  // The scenario whose leaf the first-child chain from node reaches.
  int scenario_of_chain(const ScenarioNode *node) const {
    const ScenarioTable *t = s_->tree.scen_table;
    while (node && node->nchildren > 0) node = node->children[0];
    for (int j = 0; j < s_->tree.nexplicit; ++j)
      if (t->leaves[j] == node) return j;
    return -1;
  }

  int scenario_section() {
    const ScenarioTable *t = s_->tree.scen_table;
    if (!t || !t->leaves) return KXERR_INTERNAL_ERROR;
    const int T = s_->stoc.nstages;
    if (t->rule == KX_REPLACE) std::fprintf(f_, "SCENARIOS     DISCRETE\n");
    else std::fprintf(f_, "SCENARIOS     %-25s %s\n", "DISCRETE", sp_rule_name(t->rule));
    char name[256], parent[256], stage[256];
    std::string loc;
    for (int j = 0; j < s_->tree.nexplicit; ++j) {
      const ScenarioNode *node = t->leaves[j];
      if (!node) return KXERR_INTERNAL_ERROR;
      int stg = T - 1;
      while (node->parent && node->parent->nchildren > 0 && node->parent->children[0] == node) {
        node = node->parent;
        --stg;
      }
      int rc = sp_get_scenario_name(s_, j, name);
      if (rc) return rc;
      if (stg >= 0 && stg <= t->first_stage) {
        std::snprintf(parent, sizeof parent, "ROOT");
      } else {
        const int p = scenario_of_chain(node->parent);
        if (p < 0) return KXERR_INTERNAL_ERROR;
        rc = sp_get_scenario_name(s_, p, parent);
        if (rc) return rc;
      }
      rc = sp_stage_name_or_default(s_, j == 0 ? t->first_stage : stg, stage);
      if (rc) return rc;
      std::fprintf(f_, " SC %-8s  %-8s  %s   %-8s\n", name, parent, num(t->leaves[j]->prob).c_str(), stage);
      for (const ScenarioNode *n = node; n; n = n->nchildren > 0 ? n->children[0] : nullptr) {
        const ScenarioChanges &c = n->changes;
        rc = element_lines(c.n, c.blocks, c.positions, c.kinds, c.values, t->rule);
        if (rc) return rc;
      }
      written_ = true;
    }
    return 0;
  }

  int chance_section() {
    std::fprintf(f_, "*\nCHANCE\n");
    char name[256], row[256];
    for (int k = 0; k < s_->chance.count; ++k) {
      const ChanceConstraint &c = s_->chance.items[k];
      int rc = sp_cc_name_or_default(s_, c.index, name);
      if (rc) return rc;
      const bool g = c.sense == 'G';
      if (c.nrows > 1 || c.type != 0) {
        // A probabilistic objective (type 1) is an "NG"/"NL" constraint.
        const char *key = c.type != 0 ? (g ? "NG" : "NL") : (g ? "JG" : "JL");
        std::fprintf(f_, " %s %-8s  %-8s  %s\n", key, "CC1", name, num_g(c.prob).c_str());
        for (int i = 0; i < c.nrows; ++i) {
          rc = spc_smps_row_name(m_, c.rows[i], row);
          if (rc) return rc;
          std::fprintf(f_, "    %-8s\n", row);
        }
      } else if (c.nrows == 1) {
        rc = spc_smps_row_name(m_, c.rows[0], row);
        if (rc) return rc;
        std::fprintf(f_, " %s  %-8s  %-8s  %s\n", g ? "G" : "L", "CC1", row, num_g(c.prob).c_str());
      }
      written_ = true;
    }
    return 0;
  }

  StocData *s_;
  KXmodel m_;
  std::FILE *f_;
  bool negate_ = false;
  const SparUnmap *unmap_ = nullptr;
  bool written_ = false;
};

}  // namespace

bool sp_mps_flips_costs(KXmodel model) {
  int style = 0;
  return model && model->nObjSense == KX_MAX &&
         KXgetModelIntParameter(model, KX_IPARAM_MPS_OBJ_WRITESTYLE, &style) == 0 && style == 2;
}

int sp_smps_core_obj_style(KXmodel model) {
  const StocData *s = model ? model->pStocData : nullptr;
  if (!s || model->nObjSense != KX_MAX || s->chance.ntype1 == 0) return -1;
  int style = 0;
  if (KXgetModelIntParameter(model, KX_IPARAM_MPS_OBJ_WRITESTYLE, &style) == 0 && style != 0 && style != 2)
    return -1;
  return 1;
}

int sp_write_stoc_file(StocData *s, const char *name, bool negate_costs, bool smpi) {
  if (!s || !name) return KXERR_ILLEGAL_NULL_POINTER;
  if (s->tree.nevents == 0 && s->tree.nexplicit == 0) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  if (!sp_name_fits(name)) return KXERR_COULD_NOT_OPEN_FILE;
  int rc = 0;
  std::FILE *f = util_fopen(name, "w", &rc);
  if (!f) return rc;
  // Memory running out part-way is reported once the file is closed, so that the
  // stream and its buffer do not stay behind.
  try {
    // An instruction-list core mapped onto LP keeps its events on the LP elements;
    // beside the instruction-list core file they are written as its parameters.
    const StocData *owner = s->spars && s->spars->maps ? s : s->parent;
    const bool unmapped = smpi && !(s->stoc.sflags & SP_SF_ILIST) && owner && owner->spars && owner->spars->maps;
    const SparUnmap unmap(unmapped ? owner->spars : nullptr);
    StocWriter w(s, f, negate_costs, unmapped ? &unmap : nullptr);
    rc = w.run();
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  std::fclose(f);
  return rc;
}
