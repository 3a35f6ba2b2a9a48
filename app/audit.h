// The family audit (`dovrenna --audit DATA_DIR`): reads a run's event log and checks, rule by
// rule, that the run kept the family rules: ad requests marked for children, no app-open ad,
// no interstitial at the start of a launch, full-screen ads that close quickly, no secret in
// any line, and no address or Wi-Fi picker opened without a passed grown-ups' gate.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

// A line of the log that breaks a rule: its number (from 1), why, and its text.
struct AuditOffence {
  std::size_t line = 0;
  std::string why;
  std::string text;
};

struct AuditVerdict {
  std::string rule;
  std::vector<AuditOffence> offences;
  bool holds() const { return offences.empty(); }
};

struct AuditReport {
  std::size_t lines = 0;
  std::vector<AuditVerdict> verdicts;  // every rule, in a fixed order
  bool holds() const;
};

// Checks the lines of an events.jsonl. A line that is not a service call (not JSON, or
// without its t, svc and call) breaks the first rule and is left out of the others.
AuditReport AuditEventLog(std::istream& events);

// The audit of one launch's log; `name` says which in the printed lines ("events/0003.jsonl"),
// empty when the log is the only one.
struct LaunchAudit {
  std::string name;
  AuditReport report;
};

// One line per rule over every launch, "RULE: ok" or "RULE:" and its offending lines below
// it (each named by its launch's log when there are several), then the sum.
void PrintAudit(const std::vector<LaunchAudit>& launches, std::ostream& out);

// The --audit mode, over the folder's every launch: the logs of the earlier launches kept
// in events/ and the last one's events.jsonl, each audited on its own (a launch's first
// minute is its own). 0 when every rule holds in every launch, 1 when one does not, 2 when
// there is nothing to audit (no such folder, no events.jsonl in it, or a log cannot be read).
int RunAudit(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

}  // namespace app
