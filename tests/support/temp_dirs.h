// How the folders of Make_temp_dir are removed: by the tests' main, through a listener of the
// test events.
#pragma once

enum class TempDirLife { test, test_suite, program };

// Removes every folder made by Make_temp_dir that lives as long as `life` says (program:
// every folder left).
void Remove_temp_dirs(TempDirLife life);
