// Smooth convex models (instruction lists, so the local solve runs with a limited-memory
// Hessian) in which some columns carry a scale of 1e-4: such a column enters every term
// as x / 1e-4, and its bound takes a multiplier near 1e4.  The solver's scaled optimality
// error divides the complementarity of every bound by the size of the multipliers, so
// products of 5e-5 left at the other active bounds passed as converged and the run
// stopped as locally optimal 1e-4 of the objective short.  A start moved inside a bound by
// many units of such a column's scale can make the objective's slope there so large that
// the solver scales the objective down for the whole run and stops as optimal with its
// slope far from zero; the run goes on from that point unscaled.  The optima were computed
// independently by an interior-point solve with exact second derivatives at tolerance
// 1e-11 (no bound relaxation); each model is convex, so that optimum is the only one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "api_support.h"
#include "kavor.h"

namespace {

enum Kind { kExp, kXlnx, kSqr, kPow4, kLse, kLin, kNegLn, kRosen };

// c * f(...) of the columns' scaled values z = x / scale:
// exp: c e^(a z_i + b); xlnx: c z_i ln z_i; sqr: c (z_i - a)^2; pow4: c (z_i - a)^4;
// lse: c ln(e^z_i + e^z_k); lin: c z_i; negln: -c ln z_i;
// rosen: c (100 (z_k - z_i^2)^2 + (1 - z_i)^2).
struct Term {
  Kind kind;
  int i, k;
  double c, a, b;
};

struct Fn {
  std::vector<Term> terms;
  double constant;
};

struct Case {
  const char *what;
  int sense;
  std::vector<double> scale, lo, up, start;
  Fn obj;
  std::vector<Fn> rows;
  std::string rowTypes;
  double optimum;
  double tol = 2e-6;  // relative
};

const double kInf = 1e30;

double fn_value(const Fn &f, const Case &c, const double *x) {
  auto z = [&](int j) { return x[j] / c.scale[j]; };
  double v = f.constant;
  for (const Term &t : f.terms) {
    switch (t.kind) {
      case kExp: v += t.c * std::exp(t.a * z(t.i) + t.b); break;
      case kXlnx: v += t.c * z(t.i) * std::log(z(t.i)); break;
      case kSqr: v += t.c * (z(t.i) - t.a) * (z(t.i) - t.a); break;
      case kPow4: v += t.c * std::pow(z(t.i) - t.a, 4); break;
      case kLse: v += t.c * std::log(std::exp(z(t.i)) + std::exp(z(t.k))); break;
      case kLin: v += t.c * z(t.i); break;
      case kNegLn: v -= t.c * std::log(z(t.i)); break;
      case kRosen: {
        const double u = z(t.k) - z(t.i) * z(t.i), w = 1 - z(t.i);
        v += t.c * (100 * u * u + w * w);
        break;
      }
    }
  }
  return v;
}

struct Coder {
  const Case &c;
  std::vector<int> code;
  std::vector<double> nums;
  void num(double v) {
    code.push_back(EP_PUSH_NUM);
    code.push_back(static_cast<int>(nums.size()));
    nums.push_back(v);
  }
  void var(int j) {
    code.push_back(EP_PUSH_VAR);
    code.push_back(j);
    if (c.scale[j] != 1.0) {
      num(c.scale[j]);
      code.push_back(EP_DIVIDE);
    }
  }
  void op(int o) { code.push_back(o); }
  void term(const Term &t) {
    num(t.kind == kNegLn ? -t.c : t.c);
    switch (t.kind) {
      case kExp: num(t.a); var(t.i); op(EP_MULTIPLY); num(t.b); op(EP_PLUS); op(EP_EXP); break;
      case kXlnx: var(t.i); var(t.i); op(EP_LN); op(EP_MULTIPLY); break;
      case kSqr: var(t.i); num(t.a); op(EP_MINUS); op(EP_SQR); break;
      case kPow4: var(t.i); num(t.a); op(EP_MINUS); num(4); op(EP_POWER); break;
      case kLse: var(t.i); op(EP_EXP); var(t.k); op(EP_EXP); op(EP_PLUS); op(EP_LN); break;
      case kLin: var(t.i); break;
      case kNegLn: var(t.i); op(EP_LN); break;
      case kRosen:
        num(100); var(t.k); var(t.i); op(EP_SQR); op(EP_MINUS); op(EP_SQR); op(EP_MULTIPLY);
        num(1); var(t.i); op(EP_MINUS); op(EP_SQR); op(EP_PLUS);
        break;
    }
    op(EP_MULTIPLY);
  }
  void fn(const Fn &f) {
    for (const Term &t : f.terms) {
      const bool first = &t == &f.terms.front();
      term(t);
      if (!first) op(EP_PLUS);
    }
    num(f.constant);
    op(EP_PLUS);
  }
};

int load(KXmodel m, const Case &c) {
  Coder k{c, {}, {}};
  k.fn(c.obj);
  int ob = 0, ol = static_cast<int>(k.code.size()), sense = c.sense;
  std::vector<int> rb, rl;
  for (const Fn &r : c.rows) {
    rb.push_back(static_cast<int>(k.code.size()));
    k.fn(r);
    rl.push_back(static_cast<int>(k.code.size()) - rb.back());
  }
  const int n = static_cast<int>(c.lo.size()), nr = static_cast<int>(c.rows.size());
  std::string vt(static_cast<size_t>(n), 'C'), rt = c.rowTypes;
  std::vector<double> lo = c.lo, up = c.up, x0 = c.start;
  return KXloadInstruct(m, nr, 1, n, static_cast<int>(k.nums.size()), &sense, &rt[0], &vt[0],
                        k.code.data(), static_cast<int>(k.code.size()), nullptr, k.nums.data(),
                        x0.data(), &ob, &ol, rb.data(), rl.data(), lo.data(), up.data());
}

std::vector<Case> cases() {
  std::vector<Case> t;
  t.push_back({"eleven columns, four of them scaled, one equality row", KX_MIN,
               {1000, 0.0001, 1, 1, 0.0001, 1, 0.0001, 1000, 1, 1, 100},
               {-2829.422198746111, -0.00013714563900091531, -2.1677726532520012,
                0.79960808549461548, 3.7775941410904056e-05, -kInf, -kInf, 27.763333106808822,
                -1.8523026320018998, 0.52309200489829522, 0.11435920816373782},
               {381.41513709722028, 5.0342282945859524e-06, 0.33674379456197379,
                2.1254062625583772, kInf, kInf, 0.00010263969393870427, 2859.7812446964222,
                0.076102294637325096, 1.7171680776517328, 217.78875022801648},
               {-1224.0035308244455, -6.6055705353164674e-05, -0.9155144293450137,
                0.79960808549461548, 0.00013777594141090407, 0, 2.6396939387042687e-06,
                1443.7722889016156, -0.88810016868228736, 0.52309200489829522,
                108.95155471809011},
               {{{kSqr, 4, 2, 0.61054391703267274, 1.8010633761290382, 0},
                 {kExp, 5, 1, 0.57649064240861336, -0.40049839919986863, -0.27217777192355752},
                 {kNegLn, 10, 1, 2.2166779283200393, 0, 0},
                 {kLin, 0, 5, -0.80972524383526734, 0, 0},
                 {kLse, 9, 3, 1.9704697097941821, 0, 0},
                 {kLin, 8, 2, 0.46635113538684214, 0, 0},
                 {kPow4, 6, 1, 0.23041085568032885, 1.1799814338669816, 0},
                 {kLin, 6, 4, 1.125364824504917, 0, 0},
                 {kPow4, 5, 7, 2.8915066180660483, 0.69132691270940549, 0},
                 {kXlnx, 7, 4, 0.53971179911392908, 0, 0},
                 {kSqr, 2, 1, 2.7287586096881822, -1.1532951365620046, 0}},
                1.684639515361698},
               {{{{kLin, 0, 0, 0.36656790040021159, 0, 0},
                  {kLin, 2, 2, -1.2068479085551305, 0, 0},
                  {kLin, 3, 3, 0.34218152509240696, 0, 0},
                  {kLin, 4, 4, 1.9530510643694616, 0, 0},
                  {kLin, 6, 6, -0.65410475948811864, 0, 0},
                  {kLin, 7, 7, -0.93270412814745818, 0, 0},
                  {kLin, 8, 8, 0.15102874710153191, 0, 0}},
                 -2.6552291659814751}},
               "E", 2.46363436122});
  t.push_back({"maximisation, two scaled columns, a convex row and two equalities", KX_MAX,
               {1, 1, 0.0001, 1, 0.0001},
               {-1.5236903809451119, 0.3744811527542331, -4.6655186359543424e-05, -kInf,
                -0.0001138130512603919},
               {kInf, 3.2967026408576983, 0.00020781744040106995, kInf, kInf},
               {-0.52369038094511189, 1.8355918968059657, 8.0581127020763258e-05, 0,
                -1.3813051260391896e-05},
               {{{kLse, 2, 0, -1.0217115090736031, 0, 0},
                 {kExp, 0, 1, -2.0972919217125598, -1.2975150748741264, 0.23121792367666516},
                 {kExp, 1, 3, -2.2927326063542526, -0.40242272233868648, 0.31257695434535115},
                 {kLse, 0, 1, -2.6690514487103498, 0, 0},
                 {kLse, 1, 3, -0.79139875203903709, 0, 0},
                 {kPow4, 0, 4, -2.6755442684773008, -1.1183315756007437, 0},
                 {kPow4, 4, 1, -1.2564316631192138, -0.67874950824156244, 0},
                 {kSqr, 4, 0, -1.1002562417832225, 1.9825570992867232, 0},
                 {kSqr, 3, 1, -2.5981914135503845, -0.81076498586742596, 0}},
                -0.67606232191388926},
               {{{{kPow4, 0, 3, 0.014447539938466765, 0.77318352753215391, 0},
                  {kLin, 0, 3, 0.0028779297038315742, 0, 0}},
                 -0.014049175528423179},
                {{{kLin, 2, 2, 0.017611700082828415, 0, 0},
                  {kLin, 3, 3, 0.0054540394531341057, 0, 0},
                  {kLin, 4, 4, 0.0091109497208194858, 0, 0}},
                 -0.0093492796205870369},
                {{{kLin, 3, 3, 0.64143786058063235, 0, 0},
                  {kLin, 4, 4, 0.18189360401593557, 0, 0}},
                 -0.26608029895757546}},
               "LEE", -19.9627099677});
  // The start is moved 0.01 inside the upper bound of x4, which is 100 units of its
  // scale: there the objective's slope is 1e10 and the solver scales the objective by
  // 1e-8 for the whole run.  The run stopped as optimal at 8.13 with the free column x7
  // (scale 1e4) left near 0 and a slope of 0.36 in the objective unscaled.
  t.push_back({"a pushed start that scales the objective down by 1e-8", KX_MIN,
               {1, 1, 1, 1, 0.0001, 1, 1, 10000, 1},
               {0.0010485706105227341, 0.73721493298270913, 0.0032730197874092106,
                -0.74590776285587079, -kInf, -0.28404515240005423, 0.012016459143669432, -kInf,
                0.020266221317914144},
               {1.5985117791094845, 4.5633570681263285, 3.0004978468125327, 2.9470780719172698,
                -0.00016096688872986926, 0.41454137657946399, 2.7424770340048892, kInf,
                2.7519421238042474},
               {0.0010485706105227341, 2.6502860005545186, 1.5018854332999709,
                1.1005851545306995, -0.00026096688872986927, 0.065248112089704879,
                0.012016459143669432, 0, 0.020266221317914144},
               {{{kXlnx, 8, 6, 2.7586172333906216, 0, 0},
                 {kLin, 3, 2, 1.4652711514954575, 0, 0},
                 {kPow4, 0, 3, 0.53692091214817839, 1.8868832334867318, 0},
                 {kNegLn, 6, 5, 2.9867697014846342, 0, 0},
                 {kSqr, 2, 5, 2.4382363112573473, 0.94811296544194423, 0},
                 {kSqr, 7, 5, 0.60881661557777544, 0.06185623285080899, 0},
                 {kXlnx, 0, 8, 1.0120291013176961, 0, 0},
                 {kPow4, 4, 2, 0.26757089489192221, -1.4312878942509442, 0},
                 {kNegLn, 2, 4, 2.6744859404404431, 0, 0},
                 {kSqr, 7, 2, 2.4965855012455145, 1.4306333753640219, 0},
                 {kSqr, 2, 4, 2.3738122723701824, -0.63537120273790171, 0},
                 {kPow4, 4, 3, 1.9730288563836396, -0.8529538446540581, 0}},
                1.8968602582245824},
               {}, "", 3.93358143594});
  // The same with a slope of 3.5e-4 left (the objective scaled by 5e-5): the stop was
  // 1.6e-2 of the objective short; going on ends within 2e-5 of the optimum.  x0 is
  // fixed, so the Rosenbrock term is convex in x1.
  t.push_back({"a slope of 3.5e-4 left at the optimal stop, two equality rows", KX_MIN,
               {1, 0.0001, 1, 10000, 1, 1, 1, 1, 10000, 1},
               {0.86476095962498478, -0.00017550150728681005, 0.29702971095371422, -kInf,
                0.51332553665631364, 0.2813012912206605, -2.9215013715170008,
                0.61092597433328644, -kInf, 0.0059326853033270718},
               {0.86476095962498478, 0.00010415193283608047, 1.5324105279636862, kInf,
                1.7185666799687036, 3.2531983887219504, -1.570263766108309, 1.5832009655811077,
                17431.620791939971, 0.67745201399096389},
               {-0.38656329229967357, -3.5674787225364795e-05, 0.91472011945870024, 0,
                0.51332553665631364, 0.2813012912206605, -2.9215013715170008,
                1.0970634699571971, 7431.6207919399703, 0.34169234964714545},
               {{{kRosen, 0, 1, 1, 0, 0},
                 {kSqr, 3, 1, 2.0917844267929753, -0.6645425038281092, 0},
                 {kSqr, 3, 1, 0.91511410553510841, 1.4709165259750332, 0},
                 {kExp, 0, 4, 2.2732879151240613, -1.0367138129509621, -0.24173883160293952},
                 {kPow4, 9, 6, 1.9876729194514255, -0.98545457314957696, 0},
                 {kPow4, 1, 8, 2.0318744019896529, -1.8051179474312364, 0},
                 {kSqr, 0, 7, 0.701316235633618, 0.8473933590793159, 0},
                 {kNegLn, 9, 2, 1.6060943817775681, 0, 0},
                 {kSqr, 9, 5, 2.4269108747768104, -0.014454660036438804, 0},
                 {kExp, 3, 2, 1.8466650598697785, 1.0455570584072835, 0.20327397332948838},
                 {kSqr, 8, 0, 0.66456118074644865, -0.10297245501199592, 0},
                 {kPow4, 4, 0, 2.8485689246727719, -0.72855303457848897, 0},
                 {kXlnx, 2, 7, 1.2708169001163707, 0, 0}},
                0.017532832436981227},
               {{{{kLin, 0, 0, 706.29617616972814, 0, 0},
                  {kLin, 1, 1, 1951.3712276446017, 0, 0},
                  {kLin, 3, 3, 744.88875832611302, 0, 0},
                  {kLin, 4, 4, 1909.7933549516649, 0, 0},
                  {kLin, 7, 7, -1968.1960629156317, 0, 0},
                  {kLin, 8, 8, 1242.4636120199978, 0, 0}},
                 -3220.1303446716133},
                {{{kLin, 1, 1, 0.31524666402917001, 0, 0},
                  {kLin, 3, 3, 0.25597306808430087, 0, 0},
                  {kLin, 4, 4, -1.8519036525881982, 0, 0},
                  {kLin, 5, 5, 1.1271268629654476, 0, 0},
                  {kLin, 7, 7, 1.0704291411704316, 0, 0},
                  {kLin, 8, 8, -1.624560573885979, 0, 0},
                  {kLin, 9, 9, -1.7619970901776112, 0, 0}},
                 2.0177025649431974}},
               "EE", 80.4856345412, 2e-5});
  // Seven columns of scales 1e-4 to 1e4, two convex rows: the start meets slopes of
  // 1e4 and more, and the run stopped as optimal with an unscaled slope of 8e-5 left (800
  // times the tolerance), 6e-4 of the objective short.  The optimum is that of an
  // exact-Hessian interior-point solve at tolerance 1e-10.
  t.push_back(
      {"a slope of 8e-5 left at the optimal stop, two convex rows",
       KX_MIN,
       {1, 100, 0.0001, 10000, 0.01, 0.01, 100},
       {0.43700543773142758, 27.710538248716983, -3.7770062014092835e-05, 334.61822937981509,
        0.002107556287950659, 0.0027517120151787583, -141.32212908957979},
       {kInf, 347.72954295459903, kInf, 40226.967747002782, kInf, 0.022861201861752337,
        174.13591436102237},
       {0.44700543773142759, 206.95715611006355, 0.00032793669886125513, 19634.971749283686,
        0.033339850065473485, 0.0053842174735438276, -68.73772323279718},
       {{{kPow4, 6, 5, 1.7633079012605057, 1.4161792407945941, 0.84805514787718028},
         {kExp, 0, 1, 1.371839089588375, 1.3831425665447177, -0.49725331299882447},
         {kLin, 3, 3, -1.935537272923735, 1.4305833742692728, -0.8669289392351911},
         {kLse, 0, 1, 0.82032370427981571, -0.94200014051664649, 0.40517263162516071},
         {kLse, 5, 0, 2.8496968321399074, 0.01843458396653963, -0.7260507407340866},
         {kSqr, 6, 3, 1.1121392783619009, -0.82330308040971523, -0.78450769073520266},
         {kPow4, 6, 6, 0.8337425552775628, 0.15742949557484032, -0.011972467134444442},
         {kSqr, 0, 0, 0.1627967437740761, 1.3493799405761671, 0},
         {kSqr, 1, 1, 0.32075621546949812, -0.34425950433611718, 0},
         {kSqr, 2, 2, 0.94917514394566416, -0.8755487044502106, 0},
         {kSqr, 3, 3, 0.26173932725264132, -1.5214320315304173, 0},
         {kSqr, 4, 4, 0.41824865556236696, -1.2993960268524023, 0},
         {kSqr, 5, 5, 0.23644470196252826, 0.62374152753529266, 0},
         {kSqr, 6, 6, 0.64314400955158479, -0.78162843629218126, 0}},
        1.5315154827267605},
       {
           {{{kPow4, 1, 3, 0.98909174727405058, -0.47744036806161128, -0.6439378860832432},
             {kPow4, 6, 1, 1.5578668485329001, 0.69864134438983694, 0.16985078058651837}},
            -999.57243876720986},
           {{{kExp, 2, 5, 1.8066458082234456, -0.70197322393328654, 0.23641525606936908}},
            -0.56614999929030541},
       },
       "LL",
       19.57011263});
  return t;
}

// A concave maximisation whose limited-memory run stops as optimal at -71.34 with a
// slope of 13.7 at an interior column; the unscaled run-on from there reaches -56.98
// within its bound without ending optimal.
Case concave_stop_case() {
  return {"a concave maximisation stopped at -71.34 with a slope of 13.7 at an interior column",
       KX_MAX,
       {1, 1, 1, 1, 1, 0.0001, 1, 10000},
       {0.28140133386828825, 0.19769581257179006, -kInf, 0.29690942047576191,
        -0.093025845642961791, -kInf, -1.2793707344105345, 4504.5720205931766},
       {4.8445395196199357, kInf, kInf, kInf, kInf, 0.00038489232777699138, 1.5666554175030631,
        38379.942831695516},
       {2.3610082550532279, 3.8298177295598679, 0.63489166738568503, 0.94389015902766493,
        3.7012299391155592, 1.6429460498390293e-05, 0.15693002239815557, 38379.932831695514},
       {{{kLse, 7, 4, -0.58188573900307872, -1.1305297827157594, -0.21057237015832508},
         {kPow4, 3, 5, -1.3073459261172664, 1.5043841369563733, -0.45695360319947553},
         {kExp, 1, 5, -2.1239680028272114, 0.16690864735843602, 0.38087685968726359},
         {kLse, 6, 6, -1.7669157092152705, -1.9939358302853176, -0.22831291488886407},
         {kSqr, 6, 5, -0.7157007152048942, 1.8233671949033696, -0.43203316428736693},
         {kSqr, 2, 1, -2.6192674949525641, -0.63156415979624114, 0.1768505767160955},
         {kExp, 7, 0, -0.21665477303928726, -1.5703722673710625, 0.26652193182336603},
         {kExp, 6, 2, -2.008491145073696, 1.1586483797245042, 0.50314446037997596},
         {kLin, 1, 1, -1.6018928304945366, 0.045659359731859528, -0.94484075909572329},
         {kPow4, 4, 5, -2.3349657065335614, -1.4635455940174522, -0.48795764729023272},
         {kPow4, 5, 1, -0.20463904273899808, -1.5652078719093323, 0.04305534573185188},
         {kNegLn, 0, 5, -1.739546567132052, -0.88035909785771516, 0.91051909661940611},
         {kLse, 4, 2, -1.3163756053777151, 0.51525185034828613, 0.85584610328020183},
         {kNegLn, 7, 5, -2.8486995123232868, -0.74524098066372235, -0.6610222676538795},
         {kXlnx, 3, 1, -2.8311439430432204, 0.25009378239128122, 0.30959833816016258},
         {kSqr, 0, 0, -0.66872353459430334, 1.3656284882929279, 0},
         {kSqr, 1, 1, -0.79895730068437099, -0.0064392967082973485, 0},
         {kSqr, 2, 2, -0.1199405482198055, 1.2890882489801228, 0},
         {kSqr, 3, 3, -0.10030163193143243, -0.8191255855846924, 0},
         {kSqr, 4, 4, -0.078653380738560916, -1.8309557504597731, 0},
         {kSqr, 5, 5, -0.8608435600943769, -1.1962001252174206, 0},
         {kSqr, 6, 6, -0.79033992557279498, 0.84034626648874911, 0},
         {kSqr, 7, 7, -0.46143624847407777, -1.8733528946040301, 0}},
        0.51966278120280007},
       {
           {{{kLin, 0, 0, 1.1011085742051256, 0, 0},
             {kLin, 1, 1, 1.8413121349725468, 0, 0},
             {kLin, 2, 2, -1.3332874528547691, 0, 0},
             {kLin, 4, 4, 0.3269963264729161, 0, 0},
             {kLin, 6, 6, -1.2686653701834527, 0, 0},
             {kLin, 7, 7, -0.321610599576309, 0, 0}},
            -14.886701766402922},
           {{{kLin, 1, 1, -1.8917777764483652, 0, 0},
             {kLin, 2, 2, 0.00010512847393329139, 0, 0},
             {kLin, 3, 3, -0.58481261945432328, 0, 0},
             {kLin, 6, 6, 0.066864945089438965, 0, 0},
             {kLin, 7, 7, 0.3700216360625177, 0, 0}},
            9.2098127036791535},
           {{{kSqr, 5, 2, 2.1333259745628435, 1.2681274197079251, -0.59485707776330488},
             {kSqr, 6, 5, 1.4309873048566129, -1.9418103967316174, -0.17530244036605813}},
            -8.4142596024406284},
       },
       "EEL",
       -56.53518464};
}

// Models whose limited-memory run stops as optimal with a slope left that the unscaled
// run-on cannot remove within its bound; the optimum is as above.
std::vector<Case> slope_left_cases() {
  std::vector<Case> t;
  t.push_back(concave_stop_case());
  return t;
}

// Solves the case and checks that its point meets the bounds and rows; returns the
// model status and the objective there.
void solve_feasible(const Case &c, int *status, double *f) {
  EnvModel em;
  ASSERT_EQ(load(em.model, c), 0);
  ASSERT_EQ(KXoptimize(em.model, KX_METHOD_NLP, status), 0);
  std::vector<double> x(c.lo.size());
  ASSERT_EQ(KXgetPrimalSolution(em.model, x.data()), 0);
  for (size_t j = 0; j < x.size(); ++j) {
    EXPECT_GE(x[j], c.lo[j]) << "column " << j;
    EXPECT_LE(x[j], c.up[j]) << "column " << j;
  }
  for (size_t i = 0; i < c.rows.size(); ++i) {
    const double g = fn_value(c.rows[i], c, x.data());
    if (c.rowTypes[i] == 'E') {
      EXPECT_NEAR(g, 0.0, 1e-6) << "row " << i;
    } else {
      EXPECT_LE(g, 1e-6) << "row " << i;
    }
  }
  *f = fn_value(c.obj, c, x.data());
}

}  // namespace

TEST(NlpScaledColumnBounds, LocalOptimumReachesTheOptimum) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.what);
    int st = -1;
    double f = 0.0;
    ASSERT_NO_FATAL_FAILURE(solve_feasible(c, &st, &f));
    EXPECT_EQ(st, KX_STATUS_LOCAL_OPTIMAL);
    // A local optimum of a convex model is its optimum (the stops before were 1e-4,
    // 5e-6, 1.07, 1.6e-2 and 6e-4 of the objective short).
    EXPECT_NEAR(f, c.optimum, c.tol * std::fabs(c.optimum));
  }
}

// A point reported as locally optimal meets the optimality conditions, so on a convex
// model it is the optimum; a stop short of it is reported as a feasible point.
TEST(NlpScaledColumnBounds, StopShortOfTheOptimumIsOnlyFeasible) {
  for (const Case &c : slope_left_cases()) {
    SCOPED_TRACE(c.what);
    int st = -1;
    double f = 0.0;
    ASSERT_NO_FATAL_FAILURE(solve_feasible(c, &st, &f));
    const double tol = c.tol * std::fabs(c.optimum);
    if (st == KX_STATUS_LOCAL_OPTIMAL) {
      EXPECT_NEAR(f, c.optimum, tol);
    } else {
      EXPECT_EQ(st, KX_STATUS_FEASIBLE);
      // No feasible point beats the optimum.
      EXPECT_TRUE(c.sense == KX_MIN ? f >= c.optimum - tol : f <= c.optimum + tol) << f;
    }
  }
}

// The run-on past the concave maximisation's stop reaches a better feasible point than
// the stop's: that point is the one handed back, and the next pass of the local solve
// goes on from it to the optimum (the stop's -71.34 had been reported instead).
TEST(NlpScaledColumnBounds, BetterRunOnPointReplacesTheStop) {
  const Case c = concave_stop_case();
  int st = -1;
  double f = 0.0;
  ASSERT_NO_FATAL_FAILURE(solve_feasible(c, &st, &f));
  EXPECT_EQ(st, KX_STATUS_LOCAL_OPTIMAL);
  EXPECT_NEAR(f, c.optimum, c.tol * std::fabs(c.optimum));
}
