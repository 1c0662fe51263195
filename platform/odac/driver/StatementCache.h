// Prepared statements kept for reuse, per connection, by SQL text.
//
// Acquire hands out a statement for a text: one kept from an earlier use
// (its bindings cleared, so that it behaves as a fresh one) or a new one
// from the factory. The statement goes back to the cache when the caller
// releases it; while it is in use nobody else gets it, so a cursor opened
// from it stays valid as long as the caller keeps it. The cache keeps at
// most Capacity() idle statements and drops the least recently used first.
// A text that changes the schema (CREATE, DROP, ALTER, ...) is never kept and
// empties the cache, and statements in use at that moment are dropped when
// they come back: a kept statement never outlives the objects it was
// prepared against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "DBDriver.h"

class TDBStatementCache {
 public:
  using TFactory = std::function<std::unique_ptr<IDBStatement>(std::string_view sql)>;
  static constexpr size_t DefaultCapacity = 128;

  explicit TDBStatementCache(TFactory factory, size_t capacity = DefaultCapacity);
  ~TDBStatementCache();
  TDBStatementCache(const TDBStatementCache&) = delete;
  TDBStatementCache& operator=(const TDBStatementCache&) = delete;

  // A statement for the text; raises as the factory does.
  std::unique_ptr<IDBStatement> Acquire(std::string_view sql);
  // Drops the idle statements; those in use are dropped when released.
  void Clear();

  size_t Capacity() const;
  void SetCapacity(size_t capacity);  // 0 keeps nothing
  size_t IdleCount() const;
  uint64_t Prepared() const;  // statements the factory made
  uint64_t Reused() const;    // statements handed out again

  // Whether a text changes the schema (and so is not kept).
  static bool ChangesSchema(std::string_view sql);

 private:
  struct TState;
  class TLease;
  std::shared_ptr<TState> FState;
};
