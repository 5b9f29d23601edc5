// Sampling an event tree that is too large or continuous: every event gets a sample,
// an optional target correlation is induced, and each sampled stage becomes one block
// of equally likely realizations in a complete second record, the sampled copy, which
// the solve then works on.
#include <algorithm>
#include <memory>
#include <vector>

#include "factor/containers.h"
#include "model/model.h"
#include "nlp/loader/records.h"
#include "random/samp.h"
#include "stoch/element_locate.h"
#include "stoch/event_add.h"
#include "stoch/ilist_core.h"
#include "stoch/sp_solve.h"
#include "stoch/stage_blocks.h"
#include "stoch/stage_load.h"
#include "stoch/stoc_data.h"
#include "stoch/stoc_mem.h"
#include "stoch/stoc_query.h"
#include "stoch/stoc_sample.h"
#include "stoch/stoc_services.h"

void spc_copy_options(StocData *dst, const StocData *src) {
  // The option block only; the name formats that follow it stay the copy's own.
  if (dst && src && dst != src) dst->opt = src->opt;
}

int spc_event_param_index(const StocData *s, int e) {
  const StocEvent &ev = s->tree.events[e];
  const ElemLoc *loc = ev.discrete ? &ev.discrete->loc : ev.param ? &ev.param->loc : nullptr;
  if (loc && loc->kind == SP_KIND_INSTRUCTION) return loc->pos;
  return e;
}

int spc_element_coords(const StocData *s, int block, int pos, int kind, int *row, int *col) {
  int param = -1;
  const int rc = sp_public_location(&s->stoc, block, pos, kind, row, col, &param);
  if (!rc && (s->stoc.sflags & SP_SF_ILIST)) *col = param;
  return rc;
}

namespace {

// The elements of one realization of a sampled stage.
struct Elements {
  std::vector<int> rows, cols, stvs;
  std::vector<double> values;
  void reserve_more() {
    // Room for 100 elements at first, then 40 % more whenever full.
    if (values.size() < values.capacity()) return;
    const size_t n = values.capacity() < 100 ? 100 : values.capacity() + values.capacity() * 2 / 5;
    rows.reserve(n);
    cols.reserve(n);
    stvs.reserve(n);
    values.reserve(n);
  }
};

class TreeSampler {
 public:
  explicit TreeSampler(StocData *s) : s_(s), st_(&s->stoc), t_(&s->tree) {}

  int run() {
    int rc = complete_sizes();
    if (rc) return rc;
    int nspars = 0;
    rc = KXgetInfo(s_->model, KX_IINFO_NUM_SPARS, &nspars);
    if (rc) return rc;
    nspars_ = nspars;
    sp_log(s_, 2, "\nSampling an event tree.");
    sp_log(s_, 2, "\nMax sample size is %d.", max_size_);
    sp_log(s_, 2, "\nSampling seed is %d.", s_->opt.rg_seed);
    sp_log(s_, 2, "\nVariance control method is %d.\n", s_->opt.varcontrol_method);
    if (!s_->rg) return KXERR_RANDOM_GENERATOR_NOT_SET;
    if (KXgetInitSeed(s_->rg) == 0) KXsetRGSeed(s_->rg, static_cast<unsigned int>(s_->opt.rg_seed));
    rc = make_copy();
    if (!rc && max_size_ < 1) rc = KXERR_INTERNAL_ERROR;
    if (!rc) rc = make_samples();
    if (!rc) rc = sample_stages();
    if (!rc) rc = copy_chance();
    return rc;
  }

 private:
  // Step 2: every stage that needs a size gets one.
  int complete_sizes() {
    const int T = st_->nstages;
    int *size = st_->sample_sizes;
    const int D = s_->opt.nsample_stage;
    const bool contOnly = s_->opt.samp_cont_only != 0;
    std::vector<int> events(static_cast<size_t>(T), 0);
    cont_.assign(static_cast<size_t>(T), 0);
    for (int e = 0; e < t_->nevents; ++e) {
      const int st = t_->events[e].stage;
      if (st < 0 || st >= T) continue;
      ++events[static_cast<size_t>(st)];
      if (t_->events[e].param) ++cont_[static_cast<size_t>(st)];
    }
    bool missing = false, unsized = false;
    max_size_ = D;
    for (int t = 1; t < T; ++t) {
      max_size_ = std::max(max_size_, size[t]);
      if (size[t] < 1) {
        unsized = true;
        if ((contOnly ? cont_ : events)[static_cast<size_t>(t)] > 0) missing = true;
      }
    }
    if (missing) {
      if (D < 1) return KXERR_INVALID_SAMPLE_SIZE;
      for (int t = 1; t < T; ++t)
        if (size[t] < 1 && (!contOnly || cont_[static_cast<size_t>(t)] > 0)) size[t] = D;
    } else if (unsized && !contOnly) {
      if (D < 1) return KXERR_INVALID_SAMPLE_SIZE;
      for (int t = 0; t < T; ++t) size[t] = D;
    }
    return 0;
  }

  // Steps 5 and 6: the copy with its stages and its own stage blocks.
  int make_copy() {
    int rc = 0;
    StocData *c = sp_stoc_new(s_->model, &rc);
    if (!c) return rc ? rc : KXERR_NOT_ENOUGH_MEMORY;
    s_->sampled = c;
    c->sample_no = 1;
    c->parent = s_;
    spc_copy_options(c, s_);
    const int T = st_->nstages, m = st_->nrows, n = st_->ncols;
    rc = spc_set_num_stages(&c->stoc, T);
    if (rc) return rc;
    // The stage of every row and column in the model's own numbering: the copy puts
    // the model into the same stage order as the record did, so that both number
    // rows and columns alike.
    std::vector<int> rs(static_cast<size_t>(std::max(m, 1))), cs(static_cast<size_t>(std::max(n, 1)));
    const bool ordered = (st_->sflags & SP_SF_ORDERED) && st_->row_order && st_->col_order;
    for (int i = 0; i < m; ++i) {
      const int stage = st_->row_stage ? st_->row_stage[i] : sp_element_stage(st_, i, 3);
      rs[static_cast<size_t>(ordered ? st_->row_order[i] : i)] = stage;
    }
    for (int j = 0; j < n; ++j) {
      const int stage = st_->col_stage ? st_->col_stage[j] : sp_element_stage(st_, j, 0);
      cs[static_cast<size_t>(ordered ? st_->col_order[j] : j)] = stage;
    }
    rc = spc_set_row_stages(&c->stoc, m, rs.data());
    if (!rc) rc = spc_set_col_stages(&c->stoc, n, cs.data());
    if (rc) return rc;
    if (st_->sflags & SP_SF_ILIST) {
      // The model's own parameter table (the record's holds positions of its working
      // code by now), with the stages and values the record holds.
      KXmodel model = s_->model;
      const InstructionList *il = model->nInstructLoaded ? model->pInstructList : nullptr;
      if (!il || !il->pOccurrences || !st_->spar_table) return KXERR_NO_STOCHASTIC_PARAMETERS_IN_CORE_FILE;
      const int np = st_->spar_table->count;
      std::vector<int> stages(static_cast<size_t>(std::max(np, 1)));
      std::vector<double> values(static_cast<size_t>(std::max(np, 1)));
      rc = KXgetStocParData(model, stages.data(), values.data());
      if (!rc) rc = spc_copy_loader_table(&c->stoc, il->pOccurrences);
      if (!rc) rc = spc_set_spar_stages(c->stoc.spar_table, T, stages.data(), values.data());
      if (!rc) {
        c->stoc.sflags |= SP_SF_ILIST;
        rc = spc_setup_core_mpi(&c->stoc, model);
      }
    } else {
      rc = spc_build_stage_blocks(&c->stoc, s_->model);
    }
    if (!rc) rc = spc_init_stage_arrays(&c->stoc, &c->tree);
    if (!rc) rc = copy_aggregation_scheme(c);
    return rc;
  }

  // A stage aggregation scheme the host set before sampling: the copy has the same
  // stages, and everything that reads a scheme afterwards (the scheme query, the block
  // structure of the equivalent, nested Benders) reads the copy's.
  int copy_aggregation_scheme(StocData *c) {
    const EventTree &from = s_->tree;
    if (!from.aggr_scheme || from.aggr_groups <= 0 || c->tree.aggr_scheme) return 0;
    if (sp_calloc(&c->tree.aggr_scheme, from.aggr_groups)) return KXERR_NOT_ENOUGH_MEMORY;
    std::copy(from.aggr_scheme, from.aggr_scheme + from.aggr_groups, c->tree.aggr_scheme);
    c->tree.aggr_groups = from.aggr_groups;
    return 0;
  }

  // Step 8: the samples, and the target correlation induced on them.
  int make_samples() {
    for (int e = 0; e < t_->nevents; ++e) {
      // A stage without a size is copied unchanged (only discrete events under
      // KX_IPARAM_STOC_SAMP_CONT_ONLY get that far): its events draw no points.
      const int stage = t_->events[e].stage;
      if (stage >= 0 && stage < st_->nstages && st_->sample_sizes[stage] < 1) continue;
      const int rc = spc_make_spar_sample(s_, &t_->events[e]);
      if (rc) return rc;
    }
    const SparseMat *corr = s_->corr;
    if (!corr || t_->n_block != 0) return 0;
    // One sample per parameter: a parameter's index must lie inside the table.
    const int dim = corr->order;
    std::vector<KXsamp> table(static_cast<size_t>(std::max(dim, 1)), nullptr);
    for (int e = 0; e < t_->nevents; ++e) {
      const int k = spc_event_param_index(s_, e);
      if (k < 0 || k >= dim) return KXERR_INDEX_OUT_OF_RANGE;
      const StocEvent &ev = t_->events[e];
      table[static_cast<size_t>(k)] = ev.discrete ? ev.discrete->samp : ev.param ? ev.param->samp : nullptr;
    }
    for (int k = 0; k < dim; ++k)
      if (!table[static_cast<size_t>(k)]) return KXERR_SAMPLE_POINTS_NOT_GENERATED;
    return KXsampInduceCorrelation(table.data(), dim, s_->opt.correlation_type, corr->count, corr->rows, corr->cols,
                                   corr->values);
  }

  // The next point of an event's sample.
  int next_point(StocEvent &ev, int n, double *x) {
    KXsamp smp = ev.discrete ? ev.discrete->samp : ev.block ? ev.block->samp : ev.param ? ev.param->samp : nullptr;
    if (!smp) return KXERR_SAMPLE_POINTS_NOT_GENERATED;
    const bool induced = smp->ci_points && smp->ci_count > 0;
    const int count = induced ? smp->ci_count : smp->npoints;
    if (smp->next_point >= n || smp->next_point >= count) return KXERR_ALL_SAMPLE_POINTS_USED;
    *x = (induced ? smp->ci_points : smp->points)[smp->next_point++];
    return 0;
  }

  // The value of one element after a sampled outcome x under the event's rule.
  int element(const StocEvent &ev, int block, int pos, int kind, double x, Elements *out) {
    double v = 0;
    int rc = spc_get_core_value(st_, block, pos, kind, &v);
    if (rc) return rc;
    int row = 0, col = 0;
    const bool ilist = (st_->sflags & SP_SF_ILIST) != 0;
    if (ilist) {
      row = col = pos;
    } else {
      int param = 0;
      rc = sp_public_location(st_, block, pos, kind, &row, &col, &param);
      if (rc) return rc;
    }
    // A sampled value, or one added or subtracted, follows the sign with which the
    // parameter entered the element; a sampled factor does not.
    if (ev.param && ev.param->src_param >= 0 && ev.rule != KX_MULTIPLY &&
        flips_sign(ev.param->src_param, block, pos, kind))
      x = -x;
    double value = 0;
    switch (ev.rule) {
      case KX_REPLACE: value = x; break;
      case KX_ADD: value = v + x; break;
      case KX_SUB: value = v - x; break;
      case KX_MULTIPLY: value = v * x; break;
      default: return KXERR_FEATURE_NOT_YET_SUPPORTED;
    }
    out->reserve_more();
    out->rows.push_back(row);
    out->cols.push_back(ilist ? KX_COL_STOC_PARAM : col);
    out->stvs.push_back(ilist ? pos : -1);
    out->values.push_back(value);
    return 0;
  }

  // True when the element is one of the parameter's mapped elements with sign -1.
  bool flips_sign(int k, int block, int pos, int kind) const {
    const StocParList *pl = s_->spars;
    if (!pl || !pl->maps || k >= pl->nmaps) return false;
    int row = 0, col = 0, param = 0;
    if (sp_public_location(st_, block, pos, kind, &row, &col, &param)) return false;
    const SparMap &m = pl->maps[k];
    for (int i = 0; i < m.count; ++i)
      if (m.rows[i] == row && m.cols[i] == col) return m.signs && m.signs[i] < 0;
    return false;
  }

  // Step 9: stage by stage, one block event of n realizations in the copy.
  int sample_stages() {
    StocData *c = s_->sampled;
    const int T = st_->nstages;
    const bool contOnly = s_->opt.samp_cont_only != 0;
    for (int t = s_->chance.count > 0 ? 0 : 1; t < T; ++t) {
      const int n = st_->sample_sizes[t];
      const int cont = cont_[static_cast<size_t>(t)];
      if (n < 1 && (cont > 0 || !contOnly)) return KXERR_INVALID_SAMPLE_SIZE;
      if (n < 1 || (cont == 0 && contOnly)) {
        for (int e = 0; e < t_->nevents; ++e) {
          if (t_->events[e].stage != t) continue;
          const int rc = spc_copy_event(&c->stoc, &c->tree, &t_->events[e]);
          if (rc) return rc;
        }
        continue;
      }
      Elements all;
      std::vector<int> starts{0};
      for (int i = 0; i < n; ++i) {
        for (int e = 0; e < t_->nevents; ++e) {
          StocEvent &ev = t_->events[e];
          if (ev.stage != t) continue;
          double x = 0;
          int rc = next_point(ev, n, &x);
          if (rc) return rc;
          if (ev.discrete) {
            const DiscreteIndepData *d = ev.discrete;
            const int k = std::min(std::max(static_cast<int>(x), 0), d->n - 1);
            rc = element(ev, d->loc.block, d->loc.pos, d->loc.kind, d->values[k], &all);
          } else if (ev.block) {
            const BlockEventData *b = ev.block;
            const int k = std::min(std::max(static_cast<int>(x), 0), b->nrealz - 1);
            const BlockRealization &z = b->realz[k];
            for (int q = 0; q < z.n && !rc; ++q)
              rc = element(ev, z.blocks[q], z.positions[q], z.kinds[q], z.values[q], &all);
          } else if (ev.param) {
            rc = element(ev, ev.param->loc.block, ev.param->loc.pos, ev.param->loc.kind, x, &all);
          }
          if (rc) return rc;
        }
        starts.push_back(static_cast<int>(all.values.size()));
      }
      std::vector<double> probs(static_cast<size_t>(n), 1.0 / n);
      const int rc = spc_add_block_event(&c->stoc, &c->tree, t, n, probs.data(), starts.data(), all.rows.data(),
                                         all.cols.data(), all.stvs.data(), all.values.data(), KX_REPLACE);
      if (rc) return rc;
    }
    return 0;
  }

  // Step 10: the chance constraints.
  int copy_chance() {
    StocData *c = s_->sampled;
    if (s_->chance.count > 0) sp_log(s_, 2, "\nLoading chance-constraints to sampled problem.\n");
    for (int k = 0; k < s_->chance.count; ++k) {
      const ChanceConstraint &cc = s_->chance.items[k];
      const int rc = spc_add_chance_constraint(c, cc.sense, cc.nrows, cc.rows, cc.prob, cc.type);
      if (rc) return rc;
    }
    sp_log(s_, 2, "\nLoading sampled event tree.\n");
    return 0;
  }

  StocData *s_;
  StocStruct *st_;
  EventTree *t_;
  int max_size_ = 0;
  int nspars_ = 0;
  std::vector<int> cont_;
};

}  // namespace

int spc_sample_tree(StocData *s) {
  if (!s) return KXERR_ILLEGAL_NULL_POINTER;
  const StocStruct &st = s->stoc;
  if (s->tree.scen_table) return KXERR_SAMPLING_NOT_SUPPORTED_EXPLICIT_SCENARIOS;
  if (s->tree.nevents == 0) return KXERR_STOCHASTIC_EVENTS_NOT_LOADED;
  if ((st.row_stage == nullptr) != (st.col_stage == nullptr)) return KXERR_INTERNAL_ERROR;
  if (s->opt.samp_cont_only && s->tree.n_cont == 0) return KXERR_NO_CONTINUOUSLY_DISTRIBUTED_PARAMETERS;
  if (!st.sample_sizes) return KXERR_INTERNAL_ERROR;
  int rc = 0;
  try {
    TreeSampler sampler(s);
    rc = sampler.run();
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc) {
    // A failed run keeps neither a partial copy, which a later solve would take for the
    // program, nor the points it drew.
    sp_stoc_free(&s->sampled);
    spc_clear_event_samples(s);
  }
  return rc;
}
