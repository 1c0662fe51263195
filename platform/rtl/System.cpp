/*
 * Gives each pair of class name and parent one lasting address, so that descent checks can compare
 * pointers along the Parent links.
 */
#include "System.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

TClass InternClassInfo(const char* name, TClass parent) {
  struct TEntry {
    std::string Name;
    TClassInfo Info;
  };
  // Never freed: class references must outlive every static object that asks
  // for one, in whatever order modules go at exit.
  static auto* mutex = new std::mutex;
  // A deque keeps its elements in place as it grows at the end, so addresses already handed out
  // stay valid.
  static auto* entries = new std::deque<TEntry>;
  static auto* index = new std::map<std::pair<std::string, TClass>, TClass>;
  std::lock_guard lock(*mutex);
  auto [it, added] = index->try_emplace({name, parent}, nullptr);
  if (added) {
    TEntry& entry = entries->emplace_back(TEntry{name, {}});
    // Set only once the entry is in place, since moving a short string can change its c_str
    // address.
    entry.Info = TClassInfo{entry.Name.c_str(), parent};
    it->second = &entry.Info;
  }
  return it->second;
}

// A class counts as its own descendant; a null cls gives false.
bool ClassInheritsFrom(TClass cls, TClass ancestor) {
  for (; cls; cls = cls->Parent)
    if (cls == ancestor) return true;
  return false;
}

void Assert(bool condition, const std::string& message, std::source_location where) {
  if (condition) return;
  throw EAssertionFailed(message + " (" + where.file_name() + ", line " + std::to_string(where.line()) + ")");
}

void Abort() { throw EAbort("Operation aborted"); }
