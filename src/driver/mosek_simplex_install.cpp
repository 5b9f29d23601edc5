// The interior-point layer's simplex engine is not available yet, so environment
// creation installs no external solver.
#include "driver/ext_solver.h"

int opt_install_mosek_simplex(KXenv) { return 0; }
