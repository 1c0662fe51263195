// zk_demo_db --out FILE|postgresql://... [--size N] [--seed S] [--schema NAME] [--hostile-texts]
// Writes the demo operating centre's database: N clients (about 80
// transactions each), the same data for the same seed; into a SQLite file or
// into the schema NAME (default ZK) of a PostgreSQL database, which it
// replaces.
#include <cstdio>
#include <cstring>
#include <string>

#include "DemoGenerator.h"
#include "SysUtils.h"

namespace {

// main prints this text to stdout for --help, and Usage appends it to the message of each rejected
// command line on stderr.
const char* const UsageText =
    "usage: zk_demo_db --out FILE|postgresql://... [--size N] [--seed S] [--schema NAME] [--hostile-texts]\n"
    "Writes the demo operating centre's database into FILE, or into a PostgreSQL\n"
    "database given by its URI: N clients (default 10, about 80 transactions\n"
    "each), the same data for the same seed S. --hostile-texts gives a few\n"
    "clients markup, control characters, over-long texts and Windows-1251 bytes\n"
    "(a SQLite file only), to check that every document stays valid.\n";

// Returns 2 so that main can end with return Usage(...). A script can then tell a wrong command
// line (2) from a write that failed (1).
int Usage(const char* message) {
  std::fprintf(stderr, "zk_demo_db: %s\n%s", message, UsageText);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  TDemoOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "-h" || option == "--help") {
      std::fputs(UsageText, stdout);
      return 0;
    }
    // The one flag without a value besides help. It must be handled before the lines below, which
    // would take the next argument as its value.
    if (option == "--hostile-texts") {
      options.HostileTexts = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(("no value after " + option).c_str());
    const std::string value = argv[++i];
    // Text that is no number, or a negative one, fails the numeric branch and ends as a bad
    // option: --size abc gives "bad option --size abc", while --size 0 parses and gets the range
    // message.
    int64_t number = 0;
    if (option == "--out") {
      out = value;
    } else if (option == "--schema") {
      options.Schema = value;
    } else if ((option == "--size" || option == "--seed") && TryStrToInt64(value, number) && number >= 0) {
      if (option == "--size") {
        // The range is checked on the 64-bit number, before the cast to int could cut it.
        if (number < 1 || number > 10000000) return Usage("--size must be between 1 and 10000000");
        options.Size = static_cast<int>(number);
      } else {
        options.Seed = static_cast<uint64_t>(number);
      }
    } else {
      return Usage(("bad option " + option + " " + value).c_str());
    }
  }
  if (out.empty()) return Usage("--out is required");
  // Checked only after the loop, because --out may stand before or after --hostile-texts.
  if (options.HostileTexts && IsServerDatabase(out))
    return Usage("--hostile-texts writes a SQLite file only (a server keeps its texts in UTF-8)");
  try {
    const TDemoStats s = WriteDemoDatabase(out, options);
    // The casts make each argument match %lld whatever integer type the counters have.
    std::printf("%s: %lld issuers, %lld outlets, %lld clients, %lld cards, %lld transactions, %lld payments\n",
                out.c_str(), static_cast<long long>(s.Emitents), static_cast<long long>(s.Outlets),
                static_cast<long long>(s.Clients), static_cast<long long>(s.Cards),
                static_cast<long long>(s.Transactions), static_cast<long long>(s.Payments));
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zk_demo_db: %s\n", e.what());
    return 1;
  }
}
