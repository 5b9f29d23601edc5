// Model parameters switched for an internal solve and put back when the scope ends,
// on every path out of it.  A parameter that cannot be read is left alone.
#pragma once

#include "kavor.h"

struct IntParamScope {
  KXmodel m;
  int id, kept = 0;
  bool ok;
  IntParamScope(KXmodel model, int ident) : m(model), id(ident) {
    ok = KXgetModelIntParameter(m, id, &kept) == 0;
  }
  IntParamScope(const IntParamScope &) = delete;
  IntParamScope &operator=(const IntParamScope &) = delete;
  void set(int v) const {
    if (ok) (void)KXsetModelIntParameter(m, id, v);
  }
  ~IntParamScope() {
    if (ok) (void)KXsetModelIntParameter(m, id, kept);
  }
};

struct DouParamScope {
  KXmodel m;
  int id;
  double kept = 0.0;
  bool ok;
  DouParamScope(KXmodel model, int ident) : m(model), id(ident) {
    ok = KXgetModelDouParameter(m, id, &kept) == 0;
  }
  DouParamScope(const DouParamScope &) = delete;
  DouParamScope &operator=(const DouParamScope &) = delete;
  void set(double v) const {
    if (ok) (void)KXsetModelDouParameter(m, id, v);
  }
  ~DouParamScope() {
    if (ok) (void)KXsetModelDouParameter(m, id, kept);
  }
};
