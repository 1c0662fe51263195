#include "StatementCache.h"

#include <list>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "SqlLexer.h"

struct TDBStatementCache::TState {
  TFactory Factory;
  size_t Capacity;
  uint64_t Generation = 0;  // moves on with every Clear
  uint64_t Prepared = 0;
  uint64_t Reused = 0;
  // Idle statements, most recently used first, and their places by text.
  using TEntry = std::pair<std::string, std::unique_ptr<IDBStatement>>;
  std::list<TEntry> Idle;
  std::unordered_map<std::string, std::list<TEntry>::iterator> Index;

  void Trim() {
    while (Idle.size() > Capacity) {
      Index.erase(Idle.back().first);
      Idle.pop_back();
    }
  }

  void Return(std::unique_ptr<IDBStatement> statement) {
    if (Capacity == 0) return;
    const std::string& sql = statement->SQL();
    if (Index.count(sql)) return;  // one idle statement per text is enough
    Idle.emplace_front(sql, std::move(statement));
    Index.emplace(Idle.front().first, Idle.begin());
    Trim();
  }
};

// A statement lent out by the cache; it goes back when released, unless the
// cache was emptied meanwhile or a run of it failed.
class TDBStatementCache::TLease : public IDBStatement {
 public:
  TLease(const std::shared_ptr<TState>& owner, std::unique_ptr<IDBStatement> statement, bool keep)
      : FOwner(owner), FGeneration(owner->Generation), FStatement(std::move(statement)), FKeep(keep) {}
  ~TLease() override {
    std::shared_ptr<TState> owner = FOwner.lock();
    if (owner && FKeep && owner->Generation == FGeneration) owner->Return(std::move(FStatement));
  }

  const std::string& SQL() const override { return FStatement->SQL(); }
  const std::vector<std::string>& ParamNames() const override { return FStatement->ParamNames(); }
  void Bind(std::string_view name, const Variant& value, TDBType type) override {
    FStatement->Bind(name, value, type);
  }
  void ClearBindings() override { FStatement->ClearBindings(); }

  std::unique_ptr<IDBCursor> Open() override {
    return Lent([this] { return FStatement->Open(); });
  }
  int64_t Execute() override {
    return Lent([this] { return FStatement->Execute(); });
  }
  void ExecuteDeferred() override {
    Lent([this] { FStatement->ExecuteDeferred(); });
  }

 private:
  // A run of the statement; one that fails does not go back.
  template <class TRun>
  auto Lent(TRun run) -> decltype(run()) {
    try {
      if constexpr (std::is_void_v<decltype(run())>) {
        run();
        AfterRun();
      } else {
        auto result = run();
        AfterRun();
        return result;
      }
    } catch (...) {
      FKeep = false;
      AfterRun();
      throw;
    }
  }

  // A text that changes the schema empties the cache once more after it
  // ran: what was prepared before may describe objects that changed.
  void AfterRun() {
    if (FKeep) return;
    if (std::shared_ptr<TState> owner = FOwner.lock(); owner && ChangesSchema(FStatement->SQL())) {
      ++owner->Generation;
      owner->Idle.clear();
      owner->Index.clear();
    }
  }

  std::weak_ptr<TState> FOwner;
  uint64_t FGeneration;
  std::unique_ptr<IDBStatement> FStatement;
  bool FKeep;
};

TDBStatementCache::TDBStatementCache(TFactory factory, size_t capacity)
    : FState(std::make_shared<TState>()) {
  FState->Factory = std::move(factory);
  FState->Capacity = capacity;
}

TDBStatementCache::~TDBStatementCache() = default;

std::unique_ptr<IDBStatement> TDBStatementCache::Acquire(std::string_view sql) {
  TState& s = *FState;
  if (ChangesSchema(sql)) {
    Clear();
    ++s.Prepared;
    return std::make_unique<TLease>(FState, s.Factory(sql), false);
  }
  if (auto it = s.Index.find(std::string(sql)); it != s.Index.end()) {
    std::unique_ptr<IDBStatement> statement = std::move(it->second->second);
    s.Idle.erase(it->second);
    s.Index.erase(it);
    statement->ClearBindings();
    ++s.Reused;
    return std::make_unique<TLease>(FState, std::move(statement), true);
  }
  std::unique_ptr<IDBStatement> statement = s.Factory(sql);
  ++s.Prepared;
  return std::make_unique<TLease>(FState, std::move(statement), true);
}

void TDBStatementCache::Clear() {
  ++FState->Generation;
  FState->Idle.clear();
  FState->Index.clear();
}

size_t TDBStatementCache::Capacity() const { return FState->Capacity; }

void TDBStatementCache::SetCapacity(size_t capacity) {
  FState->Capacity = capacity;
  FState->Trim();
}

size_t TDBStatementCache::IdleCount() const { return FState->Idle.size(); }
uint64_t TDBStatementCache::Prepared() const { return FState->Prepared; }
uint64_t TDBStatementCache::Reused() const { return FState->Reused; }

bool TDBStatementCache::ChangesSchema(std::string_view sql) {
  static constexpr std::string_view Words[] = {"CREATE", "DROP",     "ALTER",  "ATTACH",
                                               "DETACH", "TRUNCATE", "RENAME", "VACUUM"};
  size_t i = 0;
  while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n')) ++i;
  const bool comment = i + 1 < sql.size() && ((sql[i] == '-' && sql[i + 1] == '-') || (sql[i] == '/' && sql[i + 1] == '*'));
  if (comment) {  // rare: the lexer finds the first word
    TSqlLexer lexer(sql);
    for (std::string_view w : Words)
      if (lexer.IsWord(0, w)) return true;
    return false;
  }
  // Only the first word counts; lexing every text would cost much of what
  // the cache saves.
  size_t e = i;
  while (e < sql.size() && ((sql[e] >= 'A' && sql[e] <= 'Z') || (sql[e] >= 'a' && sql[e] <= 'z'))) ++e;
  const std::string_view word = sql.substr(i, e - i);
  for (std::string_view w : Words)
    if (SqlSameName(word, w)) return true;
  return false;
}
