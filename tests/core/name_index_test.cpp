// The hash index beside the symbol and label tables follows its table however the table
// changes: appended entries, a cleared table, an entry renamed in place; the first of two
// equal names is the one found, as a scan of the table finds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/name_index.h"

namespace {

std::size_t Find(NameIndex& index, const std::vector<std::string>& table, const std::string& name) {
  return index.Find(table, name, [](const std::string& e) -> const std::string& { return e; });
}

TEST(NameIndex, FollowsItsTable) {
  NameIndex index;
  std::vector<std::string> table = {"LOOP", "DONE", "LOOP"};
  EXPECT_EQ(Find(index, table, "LOOP"), 0u);
  EXPECT_EQ(Find(index, table, "DONE"), 1u);
  EXPECT_EQ(Find(index, table, "NONE"), NameIndex::npos);
  table.push_back("NONE");
  EXPECT_EQ(Find(index, table, "NONE"), 3u);
  table[1] = "FINISH";
  EXPECT_EQ(Find(index, table, "DONE"), NameIndex::npos);
  EXPECT_EQ(Find(index, table, "FINISH"), 1u);
  table.clear();
  EXPECT_EQ(Find(index, table, "LOOP"), NameIndex::npos);
  table.push_back("DONE");
  EXPECT_EQ(Find(index, table, "DONE"), 0u);
}

}  // namespace
