// The kind of a model as the IIS and IUS finders classify it: its counts of integer
// columns, quadratic, nonlinear and cone nonzeros, columns and rows.
#pragma once

#include "kavor.h"

struct IisModelKind {
  int nBin = 0, nInt = 0, nQc = 0, nNlp = 0, nNlpObj = 0, nCone = 0, nVars = 0, nCons = 0;
  // The binary count takes set members and semicontinuous columns in, so a model whose
  // only discrete part is a set or a semicontinuous column is analysed as a MIP.
  bool integers() const { return nBin + nInt > 0; }
  bool quadratic() const { return nQc > 0; }
  bool nonlinear() const { return nNlp > 0; }
  bool cones() const { return nCone > 0; }
  bool pureLp() const { return !integers() && !quadratic() && !nonlinear() && !cones(); }
};

// Reads the counts of the model; 0, or 2015 when one cannot be read.
inline int iis_read_model_kind(KXmodel model, IisModelKind *k) {
  const struct {
    int item;
    int *to;
  } counts[] = {{KX_IINFO_NUM_BIN, &k->nBin},           {KX_IINFO_NUM_INT, &k->nInt},
                {KX_IINFO_NUM_QC_NONZ, &k->nQc},        {KX_IINFO_NUM_NLP_NONZ, &k->nNlp},
                {KX_IINFO_NUM_NLPOBJ_NONZ, &k->nNlpObj}, {KX_IINFO_NUM_CONE_NONZ, &k->nCone},
                {KX_IINFO_NUM_VARS, &k->nVars},         {KX_IINFO_NUM_CONS, &k->nCons}};
  for (const auto &c : counts)
    if (KXgetInfo(model, c.item, c.to)) return KXERR_INTERNAL_ERROR;
  return 0;
}
