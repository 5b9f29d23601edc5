// The solver's journal, turned into MESSAGE lines: text is gathered until a line ends,
// and every line goes out in the second count; lines of the summary levels (errors,
// strong warnings and the closing summary) also in the third.  Nothing of the solver's
// output reaches standard output.
#include <IpIpoptApplication.hpp>
#include <IpJournalist.hpp>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/coi/coi_journal.h"

namespace {

constexpr int kLineWidth = 132;

class CoiJournal : public Ipopt::Journal {
 public:
  explicit CoiJournal(const CoiControl &c) : Journal("coi", Ipopt::J_ITERSUMMARY), c_(c) {}
  ~CoiJournal() override { FlushBufferImpl(); }

 protected:
  void PrintImpl(Ipopt::EJournalCategory, Ipopt::EJournalLevel level, const char *str) override {
    if (!str) return;
    for (const char *p = str; *p; ++p) {
      if (line_.empty() || level < level_) level_ = level;
      if (*p == '\n') {
        emit();
      } else {
        line_.push_back(*p);
        if (static_cast<int>(line_.size()) >= kLineWidth) emit();
      }
    }
  }

  void PrintfImpl(Ipopt::EJournalCategory category, Ipopt::EJournalLevel level,
                  const char *pformat, va_list ap) override {
    char buf[1024];
    va_list copy;
    va_copy(copy, ap);
    const int len = std::vsnprintf(buf, sizeof buf, pformat, copy);
    va_end(copy);
    if (len < 0) return;
    if (len < static_cast<int>(sizeof buf)) {
      PrintImpl(category, level, buf);
      return;
    }
    std::string big(static_cast<size_t>(len) + 1, '\0');
    va_copy(copy, ap);
    std::vsnprintf(&big[0], big.size(), pformat, copy);
    va_end(copy);
    PrintImpl(category, level, big.c_str());
  }

  void FlushBufferImpl() override {
    if (!line_.empty()) emit();
  }

 private:
  void emit() {
    // Blank lines carry nothing for the caller's log.
    if (line_.find_first_not_of(' ') != std::string::npos)
      coi_message_line(c_, line_.c_str(), static_cast<int>(line_.size()),
                       level_ <= Ipopt::J_SUMMARY);
    line_.clear();
    level_ = Ipopt::J_ALL;
  }

  const CoiControl &c_;
  std::string line_;
  Ipopt::EJournalLevel level_ = Ipopt::J_ALL;
};

}  // namespace

void coi_message_line(const CoiControl &c, const char *text, int length, bool summary) {
  if (!c.message || !text || length <= 0) return;
  char line[kLineWidth + 1];
  const int len = length < kLineWidth ? length : kLineWidth;
  for (int k = 0; k < len; ++k) line[k] = text[k];
  line[len] = '\0';
  const int llen[1] = {len};
  c.message(0, 1, summary ? 1 : 0, llen, c.usrmem, line, kLineWidth + 1);
}

void coi_attach_journal(Ipopt::IpoptApplication &app, const CoiControl &c) {
  if (!c.message) return;
  Ipopt::SmartPtr<Ipopt::Journal> j = new CoiJournal(c);
  j->SetAllPrintLevels(Ipopt::J_ITERSUMMARY);
  app.Jnlst()->AddJournal(j);
}
