// A hash index beside a table kept in a vector: name -> position of its first entry.
// The table stays the record (its order and limits are what the compile reports); the
// index only makes a lookup cost the same at any table size. It follows the table lazily,
// so entries appended or a table cleared anywhere are seen at the next lookup.
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>

class NameIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // The position of the first entry of `table` whose name (name_of(entry)) is `name`, or npos.
  template <class Table, class NameOf>
  std::size_t Find(const Table& table, const std::string& name, NameOf name_of) {
    if (table.size() < indexed_) Reset();
    for (; indexed_ < table.size(); ++indexed_) positions_.emplace(name_of(table[indexed_]), indexed_);
    auto it = positions_.find(name);
    if (it != positions_.end() && it->second < table.size() && name_of(table[it->second]) == name) return it->second;
    if (it == positions_.end()) return npos;
    // An entry was renamed in place: index the table anew.
    Reset();
    return Find(table, name, name_of);
  }

  void Reset() {
    positions_.clear();
    indexed_ = 0;
  }

 private:
  std::unordered_map<std::string, std::size_t> positions_;
  std::size_t indexed_ = 0;
};
