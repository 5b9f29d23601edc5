// Writing a model's block structure as a block and time structure file: the block of
// every row and column by name (explicit form), or the first row and column of every
// block (implicit form, for a structure loaded that way).
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "decomp/block.h"
#include "model/model.h"
#include "model/solution.h"
#include "runtime/c_locale.h"
#include "runtime/util.h"

namespace {

void log_text(KXmodel m, const char *text) {
  if (m->pfLogRelay) m->pfLogRelay(m, text, m->pvLogData);
}
void log_text(KXmodel m, const std::string &text) { log_text(m, text.c_str()); }

// The name of row, column or period i from its getter; a model holding no names of that
// kind (or an empty name, which could not be read back) gives the generated name.
int name_of(KXmodel m, char kind, int i, std::string *out) {
  // The buffer holds the stored name whole.
  const int *ofs = kind == 'R' ? m->paiConNameOfs : kind == 'C' ? m->paiVarNameOfs : m->paiStageNameOfs;
  const char *text = kind == 'R' ? m->pachConNames : kind == 'C' ? m->pachVarNames : m->pachStageNames;
  const int count = kind == 'R' ? m->nCons : kind == 'C' ? m->nVars : m->nStages;
  size_t need = 64;
  if (ofs && text && i >= 0 && i < count) need += std::strlen(text + ofs[i]);
  std::vector<char> buf(need, '\0');
  const int rc = kind == 'R'   ? KXgetConstraintNamei(m, i, buf.data())
                 : kind == 'C' ? KXgetVariableNamej(m, i, buf.data())
                               : KXgetStageName(m, i, buf.data());
  // Stage names held from an earlier read may be fewer than the blocks of a structure
  // found or loaded since; the blocks past them are written under generated names.
  const bool pastStageNames = kind == 'T' && rc == KXERR_INDEX_OUT_OF_RANGE && i >= count;
  if (rc && rc != KXERR_INFORMATION_NOT_AVAILABLE && !pastStageNames) return rc;
  if (rc == 0 && buf[0] != '\0') {
    *out = buf.data();
    return 0;
  }
  char gen[32];
  if (kind == 'T') std::snprintf(gen, sizeof gen, "TIME%04d", i);
  else std::snprintf(gen, sizeof gen, "%c%07d", kind, i);
  *out = gen;
  return 0;
}

// The implicit form names the first row and the first column of every block, so it
// can only be written when each block starts at a row and a column that exist; a block
// that starts past the last row or column (a later block with no rows or no columns)
// would be written under a name that no row or column carries, and the file could not
// be read back.  Such a structure is written in the explicit form, which holds the same
// blocks.
bool implicit_form_fits(KXmodel m, const BlockStructure *b) {
  if (!b->paiBlockFirstCol || !b->paiBlockFirstRow) return false;
  for (int k = 0; k < b->nBlocks; ++k) {
    const int r = b->paiBlockFirstRow[k], c = b->paiBlockFirstCol[k];
    if (r < 0 || r >= m->nCons || c < 0 || c >= m->nVars) return false;
  }
  return true;
}

int write_line(std::FILE *f, const std::string &a, const std::string &b, const std::string &c) {
  return std::fprintf(f, "    %-8s  %-8s                 %-8s\n", a.c_str(), b.c_str(), c.c_str()) < 0
             ? KXERR_COULD_NOT_OPEN_FILE
             : 0;
}

int write_file(KXmodel m, const char *fileName) {
  const BlockStructure *b = m->pBlockStructure;
  if (!b) return KXERR_INFORMATION_NOT_AVAILABLE;
  if (b->nBlocks < 1 || !b->panBlockCols) return KXERR_STAGE_NUMBER_NOT_SET;
  log_text(m, std::string("\nWriting block/time structure to ") + fileName + "\n");
  int openRc = 0;
  UtilFile f(util_fopen(fileName, "w", &openRc));
  if (!f) return openRc;
  std::FILE *fp = f.get();
  std::fputs("*000000001111111111222222222233333333334444444444555555555566\n", fp);
  std::fputs("*>>4>678901<34>678901<34>6789012345<789>123456<89>1234567890<\n", fp);
  std::fprintf(fp, "TIME          %s\n", b->pszTitle && b->pszTitle[0] ? b->pszTitle : "NEWTITLE");
  std::string a, c, t;
  int rc = 0;
  if (implicit_form_fits(m, b)) {
    std::fputs("PERIODS       LP\n", fp);
    for (int k = 0; k < b->nBlocks && !rc; ++k) {
      rc = name_of(m, 'C', b->paiBlockFirstCol[k], &a);
      if (!rc) rc = name_of(m, 'R', b->paiBlockFirstRow[k], &c);
      if (!rc) rc = name_of(m, 'T', k, &t);
      if (!rc) rc = write_line(fp, a, c, t);
    }
  } else {
    // A model without rows (or columns) holds no stage array for them, and needs none.
    if ((m->nCons > 0 && !b->panRowMap) || (m->nVars > 0 && !b->panColMap)) return KXERR_INTERNAL_ERROR;
    std::fputs("PERIODS       EXPLICIT\n", fp);
    std::vector<std::string> periods(static_cast<size_t>(b->nBlocks));
    for (int k = 0; k < b->nBlocks && !rc; ++k) {
      rc = name_of(m, 'T', k, &periods[static_cast<size_t>(k)]);
      if (!rc && std::fprintf(fp, "    %-8s\n", periods[static_cast<size_t>(k)].c_str()) < 0)
        rc = KXERR_COULD_NOT_OPEN_FILE;
    }
    auto period = [&](int blk) -> const std::string & {
      static const std::string none;
      return blk >= 0 && blk < b->nBlocks ? periods[static_cast<size_t>(blk)] : none;
    };
    if (!rc) std::fputs("ROWS\n", fp);
    for (int i = 0; i < m->nCons && !rc; ++i) {
      rc = name_of(m, 'R', i, &a);
      if (!rc) rc = write_line(fp, a, period(b->panRowMap[i]), "");
    }
    if (!rc) std::fputs("COLUMNS\n", fp);
    for (int j = 0; j < m->nVars && !rc; ++j) {
      rc = name_of(m, 'C', j, &a);
      if (!rc) rc = write_line(fp, a, period(b->panColMap[j]), "");
    }
  }
  if (rc) return rc;
  std::fputs("ENDATA\n", fp);
  if (std::ferror(fp)) return KXERR_COULD_NOT_OPEN_FILE;
  if (std::fclose(f.release()) != 0) return KXERR_COULD_NOT_OPEN_FILE;
  return 0;
}

}  // namespace

KXAPI int KXwriteBlockStructure(KXmodel pModel, const char *pszFname) {
  const CLocaleScope cNumbers;  // the file's numbers take a '.' in any host locale
  if (!pszFname) return KXERR_ILLEGAL_NULL_POINTER;
  if (!pModel) return KXERR_STOCHASTIC_DATA_NOT_LOADED;
  int rc = 0;
  try {
    rc = write_file(pModel, pszFname);
  } catch (const std::bad_alloc &) {
    rc = KXERR_NOT_ENOUGH_MEMORY;
  }
  if (rc) {
    log_text(pModel, "\nFailed to write time/block structure.");
    return rc;
  }
  char text[96];
  std::snprintf(text, sizeof text, "\nDone. Model contains %d explicit blocks.", pModel->pBlockStructure->nBlocks);
  log_text(pModel, text);
  return 0;
}
